// TsmAnaliseRisco: the sector an imported S-1060 environment is written into
// (AtualizarSetorESocial). The import sends the environment's name, eSocial
// code, description and launch mode ("inclusao", "alteracao", "exclusao") with
// the destination sector, or -1 and the analysis a new sector goes into. Only
// sectors and analyses of the session's customer are written; every value is a
// bound parameter.
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

// The company of an analysis of the session's customer; 0 when there is none.
int empresaDaAnalise(MethodCall& c, int anaCodigo)
{
    const auto linha
        = c.server.db().query(QStringLiteral("SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?"), {anaCodigo});
    if (linha.isEmpty() || !empresaDoClienteDaSessao(c, linha[0][0].toInt()))
        return 0;
    return linha[0][0].toInt();
}

bool AtualizarSetorESocial(MethodCall& c, const QString& pNmAmbiente, const QString& pCodAmbiente,
    const QString& pDscAmbiente, const QString& pStatus, int pAnaCodigo, int pSetCodigo, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    static const char* const kModos[] = {"inclusao", "alteracao", "exclusao"};
    int acao = 0;
    for (int i = 0; i < 3; ++i)
        if (pStatus.trimmed().compare(QLatin1String(kModos[i]), Qt::CaseInsensitive) == 0)
            acao = i + 1;
    if (acao == 0) {
        pRetorno = QStringLiteral("Modo de lançamento inválido: %1").arg(pStatus.left(20));
        return false;
    }
    const QString nome = pNmAmbiente.trimmed().left(60);
    const QString codigo = pCodAmbiente.trimmed().left(30);
    if (nome.isEmpty() || codigo.isEmpty()) {
        pRetorno = QStringLiteral("Nome e código do ambiente são obrigatórios.");
        return false;
    }
    Database& d = c.server.db();
    Transaction tx(d);
    if (pSetCodigo > 0) {
        const auto setor = d.query(QStringLiteral("SELECT ANACODIGO FROM SETOR WHERE SETCODIGO = ?"), {pSetCodigo});
        if (setor.isEmpty() || empresaDaAnalise(c, setor[0][0].toInt()) == 0) {
            pRetorno = QStringLiteral("Setor %1 não encontrado.").arg(pSetCodigo);
            return false;
        }
        d.exec(QStringLiteral("UPDATE SETOR SET SETNOME = ?, SETCODAMBESOCIAL = ?, SETDESCRICAO = ?, "
                              "TECACAOESOCIAL = ? WHERE SETCODIGO = ?"),
            {nome, codigo, pDscAmbiente, acao, pSetCodigo});
    } else {
        const int empresa = pAnaCodigo > 0 ? empresaDaAnalise(c, pAnaCodigo) : 0;
        if (empresa == 0) {
            pRetorno = QStringLiteral("Análise de risco %1 não encontrada.").arg(pAnaCodigo);
            return false;
        }
        const qint64 novo = nextKey(d, QStringLiteral("SETOR"), QStringLiteral("SETCODIGO"));
        d.exec(QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, EMPCODIGO, SETNOME, SETCODAMBESOCIAL, "
                              "SETDESCRICAO, TECACAOESOCIAL) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {novo, pAnaCodigo, empresa, nome, codigo, pDscAmbiente, acao});
    }
    tx.commit();
    return true;
}

} // namespace

void registerESocialSetorMethods(MethodRegistry& r)
{
    implement<metodos::TsmAnaliseRisco::AtualizarSetorESocial>(r, AtualizarSetorESocial);
}

} // namespace qv::appserver
