// Access levels at the server: the one table of what each provider and server
// method needs from the session user's group (acesso.h).
//
// A level is written as one or more codes separated by "|", any of which is
// enough: a module ("05": a level on any screen of the module) or a screen
// ("05002003"), or "livre" (any logged-in user of the customer). A group holds a
// level on a screen when its access-level row for that screen code grants any of
// the six permissions.
//
// A provider or method takes the level of its own entry, else its server class's.
// TsmPrincipal and TsmConsulta serve every module and have none of their own:
// each of their providers and methods is declared below, and one that is not is
// refused to every user bound to a customer (the server's tests list any such).
#include "server/appserver/acesso.h"

#include "server/appserver/database.h"
#include "server/appserver/methods.h"

#include <QHash>
#include <QStringList>

#include <mutex>

namespace qv::appserver {

namespace {

const char* const kNivelLivre = "livre";

const NomeNivel kNiveisModulos[] = {
    {"01", "Cadastros"},
    {"02", "Comercial"},
    {"03", "Administrativo"},
    {"04", "Técnico"},
    {"05", "Clínico"},
    {"06", "eSocial"},
    {"07", "Financeiro"},
};
// The screens some entries name on their own.
const NomeNivel kNiveisTelas[] = {
    {"01001009", "Níveis de Acesso"},
    {"02001001", "Pré-Clientes"},
    {"03001001", "Clientes"},
    {"03001014", "Laudo Audiométrico"},
    {"05002003", "Liberação"},
};

// The level of a whole server class (nullptr: each item declares its own).
struct NivelClasse {
    const char* classe;
    const char* nivel;
};
const NivelClasse kNiveisClasses[] = {
    {"TsmPrincipal", nullptr},
    {"TsmConsulta", nullptr},
    {"TsmCadastro", kNivelLivre}, // the general registers every module looks up
    {"TsmeSocial", kNivelLivre}, // eSocial's tables, which the absence and CAT wizards read
    {"TsmComercial", kNivelLivre},
    {"TsmAdmCadEmpresa", "03"},
    {"TsmAnaliseRisco", "04"},
    {"TsmPCMSO", "04"},
    {"TsmTecCadastro", "04"},
    {"TsmClinico", "05"},
    {"TsmRestBVAtendimento", "05"},
    {"TsmFinanceiro", "07"},
};

// Items with a level of their own: server class, level, and the names (separated
// by blanks) of its providers or of its methods.
struct NivelItens {
    const char* classe;
    const char* nivel;
    bool providers;
    const char* nomes;
};
const NivelItens kNiveisItens[] = {
    // TsmPrincipal
    {"TsmPrincipal", kNivelLivre, true,
        "dspControleNivelAcesso dspUsuNucleo dspAutUsuHistorico dspNucArquivos dspEmpArquivo dspConsNucleo"},
    {"TsmPrincipal", kNivelLivre, false,
        "AutenticaUsuario AutenticarAPIQV AutenticaUsuMaster SessaoUsuarioIni SessaoUsuarioFim TrimAppMemorySize "
        "TrocaSenha UsuarioExiste AcertaDataHora Ping VersaoServico ValidaModulo RealizaAtendimentoNucleo "
        "ExisteSolicitacaoPendente AbreTela FechaTela RetornaAssina GetParametro GetParametroFloat DadosNucleo "
        "NucValor EnviarArquivoAWS RetornaArqCodigo BaixarArquivoAWS ApagarArquivoAWS DocumentoAssinado "
        "GerarRegProfAssinatura InsereCertAssinatura ConsultarCEP ExisteFuncionario ExisteFuncionarioTemp "
        "ExisteProfissionalCadastrado ExisteTerceiroCadastrado getClienteQuilvane VerificaCargo Movimentacao "
        "ConfEmpresa Faturamento ValidaTipoFaturamento TerTransfFatura GerarBoletoServico"},
    {"TsmPrincipal", "04", false,
        "RiscoPCMSO CopiaAnaliseRisco CopiaGHEMestre AtivarAnaliseRisco AtualizaFcoFun ContaFuncionarioAR "
        "InsereGheModelo CopiaModeloLaudo CopiaModeloPCMSO CopiaModeloPPRA"},
    {"TsmPrincipal", "05", false,
        "GerarRelacionamentoAnexosAtendimento GerarMedicosTemp MedicoCoordenador AtendimentoValidacao "
        "ValidaAgendamento ConfAtendimento AteOrdemFila ExaProtocolo getCodigoClinico ExaClinicoPadrao "
        "RisAsoInexistente"},
    {"TsmPrincipal", "07", false, "MovimentoFinanceiro DesfazerBaixa GerarLogTitulo"},
    // the núcleos of the report templates' register (a support session's screen)
    {"TsmPrincipal", "01001023", true, "dspTodosNucleo"},
    // the external accounting system's tables the exports write
    {"TsmPrincipal", "07", true,
        "dspParceiro dspParceiroEndereco dspEstado dspContaReceber dspContaReceberParcela dspNFs dspNFsItem "
        "dspNFsRetencao"},

    // the companies the partner export reads
    {"TsmConsulta", "07", true, "dspExportaEmpresa"},
    // TsmConsulta: lookups and searches every module uses
    {"TsmConsulta", kNivelLivre, true,
        "dspCEP dspCidadeIBGE dspCidadeISS dspServicoNFSE dspCC dspStatusServico dspPerfil "
        "dspCaracteristicaProfissional dspTipoProfissional dspGrupoAcesso dspPAtendimento dspEmpresa "
        "dspConsEmpresa dspMovimentacao dsnConsAnaliseRisco dspEmpAnaliseRisco dspFunAnaliseAtiva "
        "dspPostoTrabalho dspSetor dspGHEPesquisa dspCargo dspConsFuncionario dspPesqFuncionario "
        "dspPesqFunImportacao dspPesqSetorGheFuncaoImp dspEmpresaProfissional dspPesqProfissional "
        "dspEmpProfissional dspPesqProPAtendimento dspPesqProExame dspProfExame dspEmpExame dspRisco "
        "dspAgenteRisco dspPerfilOcupacional dspProfissional dspRelatorio dspNucCertificado "
        "dspPesqTipoPericulosidade dspConsFunAtivo dspEtqFuncionario dspAteServico dspDetalheServico "
        "dspConsOrcamentoRel2 dspEmpBloqFaturamento dspParceiro dspProfParceiro dspParceiroFaturamento "
        "dspParceiroFaturamentoRes dspParceiroFaturamentoDet dspParceiroFaturamentoFuncionario "
        "dspParceiroPreviaFatGeracao"},
    {"TsmConsulta", kNivelLivre, false, "RetornarGHECodigo"},
    // the risk analyses, their documents and models
    {"TsmConsulta", "04", true,
        "dspFunPerIns dspConsOs dspAnaliseStatus dspModeloPPRA dspModeloPCMSO dspModeloLaudo dspModeloGHE "
        "dspModeloGHERisco dspModeloGHERisExame dspModeloGHEExame dspModeloGHEFuncao dspRelDocumento "
        "dspRAProvider dspCertDigProfissional"},
    // attendance, exams, sick notes and their reports
    {"TsmConsulta", "05", true,
        "dspFilaClinico dspTempFilaClinico dspAteProCons dspHoraAtesta dspHorarioAgenda dspExaProtocolo "
        "dspExternoVencido dspPesqFunAtestado dspFunAtestado dspFunAtestadoRank dspRelExameAlterado dspAudiometro "
        "dspPesqConduta "
        "dspAudioGrafico dspAudioSemGrafico dspRelAudioConduta dspRelExaRealizado dspRelCliAnamnese "
        "dspRelPosAtendimento dspRelDivergencia dspAteFuncionario dspAtendimentoAprovacao "
        "dspAtendimentoAprovacaoExames dspArqAtendimento "
        "dspEmissaoRecibo dspImpRecibo dspImpASOPeriodo"},
    // the audiometries the audiometric report (an administrative screen) reads
    {"TsmConsulta", "05|03001014", true,
        "dspRelAudiometrico dspGraficoAudiometria dspGraficoPainpse dspGraficoClassificacoes"},
    // external attendances: the attendance and the client registry's tab
    {"TsmConsulta", "05|03001001", true, "dspAtendimentoExterno"},
    // pending exams and the yearly and active-lives reports of the companies
    {"TsmConsulta", "03", true,
        "dspFiltroPendencia dspRelExaPendente dspRelExaPendOrcamento dspRelExaPendOrcPosto dspRelAnual "
        "dspRelVidasAtivas"},
    // billing, read by the administrative billing screens and by finance
    {"TsmConsulta", "03|07", true,
        "dspEmpFaturamento dspChecarFaturamento dspEmpFatFixo dspEmpFatFixoAssessoria dspEmpFatAdicional "
        "dspEmpFatAdicionalPosto dspEmpFatExame dspEmpFatExameAvulso dspEmpFatExamePosto dspFunExameAvulso "
        "dspEmpFatServicos dspEmpFatDet dspRelFatPosto dspRelExaFatFixo dspRelAdicionalFat dspPreviaFatAdm "
        "dspPreviaFatAdmDet dspPreviaFatAdmGeracao dspPreviaFatAvulso dspPreviaFatAvulsoDet "
        "dspEmpFatAvulsoGeracao dspEmpTerceiro dspRelEmpTerceiros dspRelAdicionalTerceiros dspProfFaturamento "
        "dspProfFaturamentoDet dspProfFaturamentoAdicional dspProfPreviaFaturamento dspProfPreviaFatGeracao "
        "dspFatProfissional dspPrestadorCliente"},

    // TsmCadastro: the registers that belong to one module or screen
    {"TsmCadastro", "01001009", true, "dspNivelAcesso"},
    {"TsmCadastro", "01", true, "dspModulo"},
    {"TsmCadastro", "03001014", true, "dspLaudoAudiometrico"},
    {"TsmCadastro", "03", true, "dspRelAudiometricoModelo"},
    {"TsmCadastro", "05", true, "dspRecibo dspAudiometro"},
    {"TsmCadastro", "05", false, "GerarRecibo"},

    // TsmAdmCadEmpresa: what the employee, attendance and risk screens read of a company
    {"TsmAdmCadEmpresa", kNivelLivre, true,
        "dspEmpresa dspPostoTrabalho dspCargo dspEmpProfissional dspTerceiro dspLibValidacao"},

    // TsmClinico: the release desk's list
    {"TsmClinico", "05002003", true, "dspLiberacao"},

    // TsmComercial: the pre-clients register
    {"TsmComercial", "02001001", false, "PromoverPreCliente ExcluirPreCliente"},
};

QString chaveNivel(const QString& serverClass, const QString& name, bool provider)
{
    return serverClass.toLower() + (provider ? QLatin1String("/p/") : QLatin1String("/m/")) + name.toLower();
}

QString nomeDoNivel(const NomeNivel* tabela, int n, const QString& codigo)
{
    for (int i = 0; i < n; ++i)
        if (codigo == QLatin1String(tabela[i].codigo))
            return QString::fromUtf8(tabela[i].nome);
    return QString();
}

struct TabelaNiveis {
    QHash<QString, QString> classes; // class (lower case) -> level text; empty: none
    QHash<QString, QString> itens;
    QList<NivelDeclarado> declarados;
};

const TabelaNiveis& tabelaNiveis()
{
    static const TabelaNiveis t = [] {
        TabelaNiveis t;
        for (const NivelClasse& c : kNiveisClasses)
            t.classes.insert(QString::fromLatin1(c.classe).toLower(), QString::fromLatin1(c.nivel ? c.nivel : ""));
        for (const NivelItens& i : kNiveisItens) {
            const QString classe = QString::fromLatin1(i.classe);
            for (const QString& nome : QString::fromLatin1(i.nomes).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                t.itens.insert(chaveNivel(classe, nome, i.providers), QString::fromLatin1(i.nivel));
                t.declarados.append({classe, nome, i.providers});
            }
        }
        return t;
    }();
    return t;
}

std::mutex& niveisDeclaradosMutex()
{
    static std::mutex m;
    return m;
}

QHash<QString, QString>& niveisDeClassesDeclarados()
{
    static QHash<QString, QString> h;
    return h;
}

std::optional<QString> textoDoNivel(const QString& serverClass, const QString& name, bool provider)
{
    const TabelaNiveis& t = tabelaNiveis();
    const auto item = t.itens.constFind(chaveNivel(serverClass, name, provider));
    if (item != t.itens.constEnd())
        return *item;
    QString classe = t.classes.value(serverClass.toLower());
    if (classe.isEmpty()) {
        const std::lock_guard<std::mutex> lock(niveisDeclaradosMutex());
        classe = niveisDeClassesDeclarados().value(serverClass.toLower());
    }
    if (classe.isEmpty())
        return std::nullopt;
    return classe;
}

QList<NivelExigido> niveisDoTexto(const QString& texto)
{
    QList<NivelExigido> out;
    for (const QString& codigo : texto.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        NivelExigido n;
        n.codigo = codigo;
        if (codigo == QLatin1String(kNivelLivre)) {
            n.tipo = NivelExigido::Tipo::Livre;
        } else if (codigo.size() == 2) {
            n.tipo = NivelExigido::Tipo::Modulo;
            n.nome = nomeDoNivel(kNiveisModulos, int(std::size(kNiveisModulos)), codigo);
        } else {
            n.tipo = NivelExigido::Tipo::Tela;
            n.nome = nomeDoNivel(kNiveisTelas, int(std::size(kNiveisTelas)), codigo);
        }
        out.append(n);
    }
    return out;
}

std::optional<NivelExigido> primeiroNivel(const std::optional<QString>& texto)
{
    if (!texto)
        return std::nullopt;
    const QList<NivelExigido> n = niveisDoTexto(*texto);
    if (n.isEmpty())
        return std::nullopt;
    return n.first();
}

// Whether the user's group grants any permission on the module or screen.
bool grupoTemNivel(Database& db, const CustomerScope& scope, const NivelExigido& n)
{
    if (n.tipo == NivelExigido::Tipo::Livre)
        return true;
    QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM NIVELACESSO n JOIN USUARIO u ON u.GRUCODIGO = n.GRUCODIGO "
        "WHERE u.USUCODIGO = ? AND u.CLICODIGO = ? AND n.MODCODIGO = ? "
        "AND (n.NIVINCLUI = 1 OR n.NIVALTERA = 1 OR n.NIVEXCLUI = 1 OR n.NIVVISUALIZA = 1 OR n.NIVIMPRIME = 1 "
        "OR n.NIVOPERA = 1)");
    QVariantList v{scope.user, scope.customer, n.codigo.left(2)};
    if (n.tipo == NivelExigido::Tipo::Tela) {
        sql += QStringLiteral(" AND n.ROTCODIGO = ? AND n.SRTCODIGO = ?");
        v << n.codigo.mid(2, 3) << n.codigo.mid(5, 3);
    }
    return db.scalar(sql, v).toLongLong() > 0;
}

QString descricaoNivel(const NivelExigido& n)
{
    const QString nome = n.nome.isEmpty() ? n.codigo : n.nome;
    return n.tipo == NivelExigido::Tipo::Modulo ? QStringLiteral("ao módulo %1").arg(nome)
                                                : QStringLiteral("à tela %1 (%2)").arg(nome, n.codigo);
}

} // namespace

std::optional<NivelExigido> nivelDeProvider(const QString& serverClass, const QString& provider)
{
    return primeiroNivel(textoDoNivel(serverClass, provider, true));
}

std::optional<NivelExigido> nivelDeMetodo(const QString& serverClass, const QString& method)
{
    return primeiroNivel(textoDoNivel(serverClass, method, false));
}

void exigeNivel(
    Database& db, const CustomerScope& scope, const QString& serverClass, const QString& name, bool provider)
{
    if (!scope.restricted)
        return;
    const std::optional<QString> texto = textoDoNivel(serverClass, name, provider);
    if (!texto)
        throw MethodError(QStringLiteral("O nível de acesso de %1.%2 não foi declarado neste servidor: "
                                         "a chamada não é permitida.")
                              .arg(serverClass, name));
    const QList<NivelExigido> aceitos = niveisDoTexto(*texto);
    QStringList faltam;
    for (const NivelExigido& n : aceitos) {
        if (grupoTemNivel(db, scope, n))
            return;
        faltam << descricaoNivel(n);
    }
    throw MethodError(
        QStringLiteral("Seu Grupo de Acesso não tem acesso %1.").arg(faltam.join(QStringLiteral(" nem "))));
}

void declaraNivelDeClasse(const QString& serverClass, const QString& nivel)
{
    const std::lock_guard<std::mutex> lock(niveisDeclaradosMutex());
    niveisDeClassesDeclarados().insert(serverClass.toLower(), nivel);
}

std::span<const NomeNivel> modulosDeAcesso()
{
    return kNiveisModulos;
}

QList<NivelDeclarado> niveisDeclarados()
{
    return tabelaNiveis().declarados;
}

} // namespace qv::appserver
