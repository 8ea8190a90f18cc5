// Signatures of the server methods this server knows, in the servers' own order
// of parameters. One line per method: name(params) -> result, where each
// parameter is [var ]TYPE NAME and the types are I integer, T text, D date-time,
// F double, B Boolean, J JSON value, S stream, O object.
#include "server/appserver/methods.h"

#include <QRegularExpression>

namespace qv::appserver {

namespace {

const char* const kTsmPrincipal[] = {
    "AutenticaUsuario(T Login, T Senha, I iTentativa, I iCliCOdigo, var T pRetorno, var B pBloqueado, var B bAutentica) J",
    "AutenticarAPIQV(T pUsuario, T pSenha) B",
    "AutenticaUsuMaster(I pCliCodigo, I pNucCodigo, T pLogin, T pSenha, var T pRetorno) B",
    "SessaoUsuarioIni(T Login, T Nucleo)",
    "SessaoUsuarioFim(T Login, T Nucleo)",
    "TrimAppMemorySize()",
    "TrocaSenha(I UsuCodigo, I NucCodigo, T SenhaNova, T Salt)",
    "UsuarioExiste(T UsuPesquisa, T TipoPesq, I CliCodigo, var T pRetorno) B",
    "AcertaDataHora() D",
    "Ping() T",
    "VersaoServico(var T pVersao) B",
    "ValidaModulo(I NUCCODIGO, I EMPCODIGO, T MODULO) T",
    "RealizaAtendimentoNucleo(I NucCodigo, I PatCodigo, var T pRetorno) B",
    "ExisteSolicitacaoPendente(I pNucCodigo) B",
    "AbreTela(T Usuario, T Modulo, T Tela)",
    "FechaTela(T Usuario, T Modulo, T Tela)",
    "RetornaAssina(T ASSINA) T",
    "GetParametro(I pNucCodigo, T pParametro) T",
    "GetParametroFloat(I pNucCodigo, T pParametro) F",
    "DadosNucleo(I pNucCodigo) J",
    "NucValor(I NucCodigo, T AdmDescricao) T",
    "EnviarArquivoAWS(S pFile, T pFileName, T pGuid, T pBucketName, var T pRetorno) B",
    "RetornaArqCodigo() I",
    "BaixarArquivoAWS(T pGuid, T pBucketName, var T pRetorno, var B bResult) J",
    "ApagarArquivoAWS(T pGuid, T pBucketName, var T pRetorno) B",
    "DocumentoAssinado(I pArqCodigo, var T pRetorno) B",
    "GerarRegProfAssinatura(I pArqCodigo, I pCodigoRef, I pTipoDocumento, var T pRetorno) B",
    "InsereCertAssinatura(I pArqCodigo, I pProCodigo, var T pRetorno) B",
    "GerarRelacionamentoAnexosAtendimento(I pCliCodigo, I pNucCodigo, I pAteCodigo, T pNomeArquivo, T pGuid, var T pRetorno) B",
    "ConsultarCEP(T pCEP, var T pRetorno) B",
    "ExisteFuncionario(I pEmpresa, I pFunCodigo, T pCPF) B",
    "ExisteFuncionarioTemp(I pEmpresa, T pCPF) B",
    "ExisteProfissionalCadastrado(T pProCNPJ, I pNucCodigo, var I pProCodigo) B",
    "ExisteTerceiroCadastrado(I pTerCodigo, I pNucCodigo, T pCPFCNPJ) B",
    "getClienteQuilvane(T pCnpj, var I pCodigo) B",
    "VerificaCargo(T Cargo, I EmpCodigo) I",
    "Movimentacao(I EMPCODIGO, I USUCODIGO, T MOVDESCRICAO, T MOVMOTIVO, T ASSINA)",
    "ConfEmpresa(I pEmpCodigo, B pNovaAnalise, B pGerarSetor, T pCNPJPosto, I pPostoLocalAmbiente, T pPostoCodLotacao, T pAssina, var I pAnaCodigo, var T pRetorno) B",
    "GerarMedicosTemp(I NucCodigo, I PatCodigo, T Assina, var T pRetorno) B",
    "MedicoCoordenador(I EmpCodigo, I pNucCodigo, I pFunCodigo, var I pProCodigo, var T pProNome) B",
    "Faturamento(I EMPCODIGO, D DATA) T",
    "AtendimentoValidacao(I AteCodigo, I FunCodigo, I NucCodigo)",
    "ValidaAgendamento(I FUNCODIGO, D AGEDATA) T",
    "ConfAtendimento(I AteCodigo, I NucCodigo, I ProCodigo, I ExaCodigo)",
    "AteOrdemFila(I AteCodigo, I AteOrdem, I Tipo)",
    "ExaProtocolo(I NucCodigo, I ExaCodigo, I FeaCodigo, I Protocolo)",
    "getCodigoClinico(I pNucCodigo) I",
    "ExaClinicoPadrao(I pNucCodigo) I",
    "RisAsoInexistente(I EmpCodigo) B",
    "GerarBoletoServico(I pAteCodigo, I pNucCodigo, T pNucCNPJ, T pUsuario, var T pRetorno) B",
    "RiscoPCMSO(I GHECODIGO, I RISCODIGO, I AGTCODIGO, I ACAO)",
    "CopiaAnaliseRisco(I ANACODIGO, I EMPCODIGONOVA, T ASSINA)",
    "CopiaGHEMestre(I GHECODIGOMESTRE, I SETCODIGO, T GHENOME, T ASSINA) I",
    "AtivarAnaliseRisco(I pEmpCodigo, I pAnaCodigoAnt, I pAnaCodigoNovo, T pXMLDEPara, T pAssina, F pDataAnalise, var T pRetorno) B",
    "AtualizaFcoFun(I AnaCodigo, D DataAnalise)",
    "ContaFuncionarioAR(I AnaCodigo) T",
    "InsereGheModelo(I ModCodigo, I GHECodigo, var T pRetorno) B",
    "CopiaModeloLaudo(I NucCodigo, I ModCodigo, T ModNome, T Assina, var T pRetorno) B",
    "CopiaModeloPCMSO(I NucCodigo, I ModCodigo, T ModNome, T Assina, var T pRetorno) B",
    "CopiaModeloPPRA(I NucCodigo, I ModCodigo, T ModNome, T Assina, var T pRetorno) B",
    "MovimentoFinanceiro(var T pRetorno, I pCliCodigo, I pLanCodigo, I TipoMovCod, I ContaCod, I CategCod, T Assina, T Obs, F pValorLancamento, D DtCredito, D DtBaixa, B pLiquidar) B",
    "DesfazerBaixa(I pCliCodigo, I pLanCodigo, T pMotivo, T pUsuario, T pAssina, var T pRetorno) B",
    "GerarLogTitulo(I pLanCodigo, T pDescricaoLog, T pAssina)",
    "TerTransfFatura(I TerCodigo, I EmpCodigo, F Valor, T DescTer, T DescEmp, D Data, T Assina)",
    "ValidaTipoFaturamento(I EmpCodigo, D DataFinal, D DataInicial) B",
};

ArgType typeOf(QChar c)
{
    switch (c.toLatin1()) {
    case 'I': return ArgType::Integer;
    case 'T': return ArgType::Text;
    case 'D': return ArgType::DateTime;
    case 'F': return ArgType::Double;
    case 'B': return ArgType::Boolean;
    case 'J': return ArgType::Json;
    case 'S': return ArgType::Stream;
    case 'O': return ArgType::Object;
    default: return ArgType::None;
    }
}

MethodSignature parse(const QString& serverClass, const QString& line)
{
    static const QRegularExpression re(QStringLiteral("^(\\w+)\\(([^)]*)\\)\\s*([A-Z])?$"));
    const auto m = re.match(line);
    MethodSignature s;
    s.serverClass = serverClass;
    if (!m.hasMatch())
        return s;
    s.name = m.captured(1);
    for (const QString& part : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        MethodParam p;
        if (!words.isEmpty() && words.first() == QLatin1String("var")) {
            p.isVar = true;
            words.removeFirst();
        }
        if (words.size() == 2) {
            p.type = typeOf(words[0].at(0));
            p.name = words[1];
        }
        s.params << p;
    }
    s.result = m.capturedLength(3) ? typeOf(m.captured(3).at(0)) : ArgType::None;
    return s;
}

} // namespace

void declareMethodTable(MethodRegistry& r)
{
    for (const char* line : kTsmPrincipal)
        r.declare(parse(QStringLiteral("TsmPrincipal"), QString::fromLatin1(line)));
}

} // namespace qv::appserver
