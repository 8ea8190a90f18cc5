// TsmAnaliseRisco: the PCMSO methods: whether a risk of a GHE is shown on the ASO
// (RemoverRiscoAso; in the PCMSO: TsmPrincipal.RiscoPCMSO, analiserisco.cpp), and
// the removal of a PCMSO evaluator physician (excluirProfPCMSO) or of a
// professional's PCMSO link (excluirAnaProfPCMSO). A session reaches only its
// customer's analyses; values are always bound.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

void exigeGHEDoCliente(MethodCall& c, int gheCodigo)
{
    if (!gheDaSessao(c, gheCodigo))
        throw MethodError(QStringLiteral("GHE não encontrado."));
}

// 1 shows, 0 withdraws; anything else is no flag.
int acaoValida(int acao)
{
    if (acao != 0 && acao != 1)
        throw MethodError(QStringLiteral("Ação inválida: informe 1 para exibir ou 0 para retirar."));
    return acao;
}

void RemoverRiscoAso(
    MethodCall& c, int pGHECodigo, int pRisCodigo, int pAgtCodigo, int pAcao, const QString& pFonteGeradora)
{
    exigeGHEDoCliente(c, pGHECodigo);
    c.server.db().exec(QStringLiteral("UPDATE GHERISCO SET RISASO = ? WHERE GHECODIGO = ? AND RISCODIGO = ? AND "
                                      "AGTCODIGO = ? AND RISFONTEGERADORA = ?"),
        {acaoValida(pAcao), pGHECodigo, pRisCodigo, pAgtCodigo, pFonteGeradora});
}

// An evaluator physician entered for one analysis's PCMSO (its own code).
bool excluirProfPCMSO(MethodCall& c, int pPROCODIGO, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const int analise
        = d.scalar(QStringLiteral("SELECT ANACODIGO FROM ANAMEDPCMSO WHERE PROCODIGO = ?"), {pPROCODIGO}).toInt();
    const int empresa = analise > 0 ? empresaDaAnalise(d, analise) : 0;
    if (empresa <= 0 || !empresaDoClienteDaSessao(c, empresa)) {
        pRetorno = QStringLiteral("Profissional não encontrado.");
        return false;
    }
    d.exec(QStringLiteral("DELETE FROM ANAMEDPCMSO WHERE PROCODIGO = ?"), {pPROCODIGO});
    pRetorno.clear();
    return true;
}

// A professional of the register linked to the analysis: the link leaves the
// PCMSO; a link that also signs the safety documents stays for them. The
// analysis's coordinating physician is kept.
bool excluirAnaProfPCMSO(MethodCall& c, int pPROCODIGO, int pAnacodigo, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const int empresa = empresaDaAnalise(d, pAnacodigo);
    const bool ligado = empresa > 0
        && d.scalar(QStringLiteral("SELECT COUNT(*) FROM ANAPROFISSIONAL WHERE ANACODIGO = ? AND PROCODIGO = ? AND "
                                   "COALESCE(APRPCMSO, 0) = 1"),
                {pAnacodigo, pPROCODIGO})
                .toLongLong()
            > 0;
    if (!ligado || !empresaDoClienteDaSessao(c, empresa)) {
        pRetorno = QStringLiteral("Profissional não encontrado no PCMSO da Análise de Risco.");
        return false;
    }
    const QVariant coordenador = d.scalar(
        QStringLiteral("SELECT PROCODIGOMEDCOORDENADOR FROM ANALISERISCO WHERE ANACODIGO = ?"), {pAnacodigo});
    if (!coordenador.isNull() && coordenador.toInt() == pPROCODIGO) {
        pRetorno = QStringLiteral("O profissional é o Médico Coordenador do PCMSO desta Análise de Risco. Informe "
                                  "outro coordenador antes de excluí-lo.");
        return false;
    }
    d.exec(QStringLiteral("UPDATE ANAPROFISSIONAL SET APRPCMSO = 0 WHERE ANACODIGO = ? AND PROCODIGO = ?"),
        {pAnacodigo, pPROCODIGO});
    d.exec(QStringLiteral("DELETE FROM ANAPROFISSIONAL WHERE ANACODIGO = ? AND PROCODIGO = ? AND "
                          "COALESCE(APRPPRA, 0) = 0 AND COALESCE(APRLAUDO, 0) = 0"),
        {pAnacodigo, pPROCODIGO});
    pRetorno.clear();
    return true;
}

} // namespace

void registerPCMSOMethods(MethodRegistry& r)
{
    implement<metodos::TsmAnaliseRisco::RemoverRiscoAso>(r, RemoverRiscoAso);
    implement<metodos::TsmAnaliseRisco::excluirProfPCMSO>(r, excluirProfPCMSO);
    implement<metodos::TsmAnaliseRisco::excluirAnaProfPCMSO>(r, excluirAnaProfPCMSO);
}

} // namespace qv::appserver
