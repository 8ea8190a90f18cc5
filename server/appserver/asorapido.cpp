// The methods behind the quick ASO and the day book's attachments: the exams a
// scheduling had booked on the client portal (TsmClinico.ExameAgendadoAtendimento),
// the performer and periodicity of an existing complementary exam
// (TsmClinico.AtualizaExaComplementar) and the link of a stored file to a
// scheduling (TsmPrincipal.GerarRelacionamentoAnexosAtendimento). A session
// reaches only its customer's schedulings, employees and stored files.
#include "server/appserver/appserver.h"
#include "server/appserver/stubs.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace qv::appserver {

namespace asorapido {

// The longest file name a link keeps (the column's size).
constexpr int kMaxNomeArquivo = 255;
// A periodicity beyond ten years is not one.
constexpr int kMaxPeriodicidade = 120;
// The most portal exams one scheduling answers with.
constexpr int kMaxExamesPortal = 500;

void exigeSessao(MethodCall& c)
{
    if (!c.session || !c.session->loggedIn())
        throw MethodError(QStringLiteral("Sessão sem usuário autenticado."));
}

// Whether the scheduling belongs to the session's customer (by its post or by
// its núcleo); a support session reaches every one that exists.
bool agendamentoDaSessao(MethodCall& c, int ateCodigo)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ATENDIMENTO a WHERE a.ATECODIGO = ?");
    QVariantList v{ateCodigo};
    if (!c.session->support) {
        sql += QStringLiteral(
            " AND (a.PATCODIGO IN (SELECT p.PATCODIGO FROM PATENDIMENTO p JOIN NUCLEO n ON n.NUCCODIGO = p.NUCCODIGO "
            "WHERE n.CLICODIGO = ?) OR a.NUCCODIGO IN (SELECT n.NUCCODIGO FROM NUCLEO n WHERE n.CLICODIGO = ?))");
        v << c.session->customer << c.session->customer;
    }
    return c.server.db().scalar(sql, v).toLongLong() > 0;
}

// The portal's exams of the scheduling, each as the client's exam entry
// (exaCodigo, exaNomeComercial, exaAteTipo), in the order they were booked.
QJsonValue ExameAgendadoAtendimento(MethodCall& c, int pAteCodigo)
{
    exigeSessao(c);
    if (!agendamentoDaSessao(c, pAteCodigo))
        throw MethodError(QStringLiteral("Agendamento %1 não encontrado.").arg(pAteCodigo));
    const auto linhas = c.server.db().query(
        QStringLiteral("SELECT p.EXACODIGO, x.EXANOMECOMERCIAL, x.EXAATETIPO FROM ATEEXAMEPORTAL p "
                       "JOIN EXAME x ON x.EXACODIGO = p.EXACODIGO WHERE p.ATECODIGO = ? ORDER BY p.AEPCODIGO LIMIT ?"),
        {pAteCodigo, kMaxExamesPortal});
    QJsonArray exames;
    for (const QVariantList& l : linhas)
        exames.append(QJsonObject{{QStringLiteral("exaCodigo"), l[0].toInt()},
            {QStringLiteral("exaNomeComercial"), l[1].toString()}, {QStringLiteral("exaAteTipo"), l[2].toInt()}});
    return exames;
}

// The performer and periodicity of one complementary exam of the employee;
// false when the exam is not his or not the session's customer's.
bool AtualizaExaComplementar(MethodCall& c, int ProCodigo, int Period, int FeaCodigo, int FunCodigo)
{
    exigeSessao(c);
    if (Period < 0 || Period > kMaxPeriodicidade)
        throw MethodError(QStringLiteral("Periodicidade inválida: %1.").arg(Period));
    Database& db = c.server.db();
    QString sql
        = QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR t JOIN FUNCIONARIO f ON f.FUNCODIGO = t.FUNCODIGO "
                         "JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO "
                         "WHERE t.FEACODIGO = ? AND t.FUNCODIGO = ?");
    QVariantList v{FeaCodigo, FunCodigo};
    if (!c.session->support) {
        sql += QStringLiteral(" AND n.CLICODIGO = ?");
        v << c.session->customer;
    }
    if (db.scalar(sql, v).toLongLong() == 0)
        return false;
    if (ProCodigo > 0
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PROCODIGO = ?"), {ProCodigo}).toLongLong()
            == 0)
        throw MethodError(QStringLiteral("Profissional %1 não encontrado.").arg(ProCodigo));
    db.exec(QStringLiteral("UPDATE FUNEXAMECOMPLEMENTAR SET PROCODIGO = ?, FEAPERIODICIDADE = ? WHERE FEACODIGO = ?"),
        {ProCodigo > 0 ? QVariant(ProCodigo) : QVariant(), Period, FeaCodigo});
    return true;
}

// Links a file stored for the scheduling (its attachment row on ADMATENDIMENTO
// with that GUID) to the scheduling; a second link of the same file is kept once.
bool GerarRelacionamentoAnexosAtendimento(MethodCall& c, int pCliCodigo, int pNucCodigo, int pAteCodigo,
    const QString& pNomeArquivo, const QString& pGuid, QString& pRetorno)
{
    exigeSessao(c);
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    if (!c.session->support && pCliCodigo != c.session->customer) {
        pRetorno = QStringLiteral("Cliente inválido para esta sessão.");
        return false;
    }
    const QString nome = pNomeArquivo.trimmed();
    if (nome.isEmpty() || nome.size() > kMaxNomeArquivo || nome.contains(QLatin1Char('/'))
        || nome.contains(QLatin1Char('\\'))) {
        pRetorno = QStringLiteral("Nome de arquivo inválido.");
        return false;
    }
    if (!guid.match(pGuid.trimmed()).hasMatch()) {
        pRetorno = QStringLiteral("Identificador do arquivo inválido.");
        return false;
    }
    if (!agendamentoDaSessao(c, pAteCodigo)) {
        pRetorno = QStringLiteral("Agendamento %1 não encontrado.").arg(pAteCodigo);
        return false;
    }
    Database& db = c.server.db();
    const qint64 arquivos
        = db.scalar(QStringLiteral("SELECT COUNT(*) FROM NUCARQUIVO WHERE LOWER(ARQGUID) = LOWER(?) AND CLICODIGO = ? "
                                   "AND ARQTABELA = 'ADMATENDIMENTO' AND ARQCHAVE1 = ?"),
                {pGuid.trimmed(), pCliCodigo, pAteCodigo})
              .toLongLong();
    if (arquivos == 0) {
        pRetorno = QStringLiteral("Arquivo não encontrado para este agendamento.");
        return false;
    }
    const qint64 ligados = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATEANEXO WHERE ATECODIGO = ? AND "
                                                    "LOWER(ARQGUID) = LOWER(?)"),
                                 {pAteCodigo, pGuid.trimmed()})
                               .toLongLong();
    if (ligados == 0)
        db.exec(QStringLiteral("INSERT INTO ATEANEXO (ATECODIGO, NUCCODIGO, ARQGUID, ARQNOME) VALUES (?, ?, ?, ?)"),
            {pAteCodigo, pNucCodigo, pGuid.trimmed(), nome});
    pRetorno.clear();
    return true;
}

} // namespace asorapido

void registerAsoRapidoMethods(MethodRegistry& r)
{
    implement<metodos::TsmClinico::ExameAgendadoAtendimento>(
        r, asorapido::ExameAgendadoAtendimento, DbAccess::ReadsOnly);
    implement<metodos::TsmClinico::AtualizaExaComplementar>(r, asorapido::AtualizaExaComplementar);
    implement<metodos::TsmPrincipal::GerarRelacionamentoAnexosAtendimento>(
        r, asorapido::GerarRelacionamentoAnexosAtendimento);
}

} // namespace qv::appserver
