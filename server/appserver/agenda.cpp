// The attendance day book's methods: whether an employee may be scheduled on a
// day (TsmPrincipal.ValidaAgendamento: "N" when he already has a scheduling that
// is not cancelled) and the locator check of a provider's scheduling
// (TsmClinico.ValidarAtendimento), the confirmation of an attended exam
// (TsmPrincipal.ConfAtendimento) and the moves of an exam in a scheduling's exam
// order (TsmPrincipal.AteOrdemFila). A session reaches only its customer's
// employees and schedulings.
#include "server/appserver/appserver.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace agenda {
namespace {

// The longest locator a scheduling keeps.
constexpr int kMaxLocalizador = 20;

void exigeSessao(MethodCall& c)
{
    if (!c.session || !c.session->loggedIn())
        throw MethodError(QStringLiteral("Sessão sem usuário autenticado."));
}

// The rows of a query limited, unless it is a support session, to the session's
// customer through the núcleo aliased `n`.
QVector<QVariantList> daSessao(MethodCall& c, QString sql, QVariantList v)
{
    if (!c.session->support) {
        sql += QStringLiteral(" AND n.CLICODIGO = ?");
        v << c.session->customer;
    }
    return c.server.db().query(sql, v);
}

QString ValidaAgendamento(MethodCall& c, int FUNCODIGO, const QDateTime& AGEDATA)
{
    exigeSessao(c);
    if (!AGEDATA.isValid())
        throw MethodError(QStringLiteral("Data de agendamento inválida."));
    const auto funcionario = daSessao(c,
        QStringLiteral("SELECT f.FUNCODIGO FROM FUNCIONARIO f JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO "
                       "JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO WHERE f.FUNCODIGO = ?"),
        {FUNCODIGO});
    if (funcionario.isEmpty())
        throw MethodError(QStringLiteral("Funcionário não encontrado."));
    const qint64 agendados
        = c.server.db()
              .scalar(QStringLiteral("SELECT COUNT(*) FROM ATENDIMENTO WHERE FUNCODIGO = ? AND date(ATEDATA) = ? "
                                     "AND COALESCE(ATESTATUS, 0) <> 9"),
                  {FUNCODIGO, AGEDATA.date().toString(Qt::ISODate)})
              .toLongLong();
    return agendados > 0 ? QStringLiteral("N") : QStringLiteral("S");
}

bool ValidarAtendimento(MethodCall& c, int pProCodigo, int pAteCodigo, const QString& pLocalizador, QString& pRetorno)
{
    exigeSessao(c);
    const QString localizador = pLocalizador.trimmed().toUpper();
    if (localizador.isEmpty()) {
        pRetorno = QStringLiteral("Informe o Localizador.");
        return false;
    }
    if (localizador.size() > kMaxLocalizador) {
        pRetorno = QStringLiteral("Localizador inválido.");
        return false;
    }
    // The scheduling of the session's customer: by its post or by its núcleo.
    QString sql = QStringLiteral("SELECT a.PROCODIGO, a.ATELOCALIZADOR FROM ATENDIMENTO a WHERE a.ATECODIGO = ?");
    QVariantList v{pAteCodigo};
    if (!c.session->support) {
        sql += QStringLiteral(
            " AND (a.PATCODIGO IN (SELECT p.PATCODIGO FROM PATENDIMENTO p JOIN NUCLEO n ON n.NUCCODIGO = p.NUCCODIGO "
            "WHERE n.CLICODIGO = ?) OR a.NUCCODIGO IN (SELECT n.NUCCODIGO FROM NUCLEO n WHERE n.CLICODIGO = ?))");
        v << c.session->customer << c.session->customer;
    }
    const auto rows = c.server.db().query(sql, v);
    if (rows.isEmpty()) {
        pRetorno = QStringLiteral("Agendamento não encontrado.");
        return false;
    }
    if (rows[0][0].toInt() != pProCodigo) {
        pRetorno = QStringLiteral("O agendamento não pertence a este prestador.");
        return false;
    }
    const QString esperado = rows[0][1].toString().trimmed().toUpper();
    if (esperado.isEmpty() || esperado != localizador) {
        pRetorno = QStringLiteral("Localizador inválido para este agendamento.");
        return false;
    }
    pRetorno.clear();
    return true;
}

// The scheduling of the session's customer (through its núcleo); refused when
// unknown or another customer's.
void exigeAgendamento(MethodCall& c, int AteCodigo)
{
    if (daSessao(c,
            QStringLiteral("SELECT a.ATECODIGO FROM ATENDIMENTO a JOIN NUCLEO n ON n.NUCCODIGO = a.NUCCODIGO "
                           "WHERE a.ATECODIGO = ?"),
            {AteCodigo})
            .isEmpty())
        throw MethodError(QStringLiteral("Agendamento %1 não encontrado.").arg(AteCodigo));
}

// The exam of the professional's queue row done: the row is marked attended at
// the server's time, which is what the exam order reads as done.
void ConfAtendimento(MethodCall& c, int AteCodigo, int NucCodigo, int ProCodigo, int ExaCodigo)
{
    exigeSessao(c);
    exigeAgendamento(c, AteCodigo);
    Database& db = c.server.db();
    const QVariantList chave{AteCodigo, NucCodigo, ProCodigo, ExaCodigo};
    const qint64 linhas = db.scalar(QStringLiteral("SELECT COUNT(*) FROM FILAATENDIMENTO WHERE ATECODIGO = ? AND "
                                                   "NUCCODIGO = ? AND PROCODIGO = ? AND EXACODIGO = ?"),
                                chave)
                              .toLongLong();
    if (linhas == 0)
        throw MethodError(QStringLiteral("O exame %1 do profissional %2 não está na fila do agendamento %3.")
                              .arg(ExaCodigo)
                              .arg(ProCodigo)
                              .arg(AteCodigo));
    db.exec(QStringLiteral("UPDATE FILAATENDIMENTO SET FILATENDIDO = 1, FILHORAATENDIMENTO = ? WHERE ATECODIGO = ? "
                           "AND NUCCODIGO = ? AND PROCODIGO = ? AND EXACODIGO = ? AND COALESCE(FILATENDIDO, 0) = 0"),
        QVariantList{dateTimeText(c.server.now())} + chave);
}

// Moves the exam at position AteOrdem of the scheduling's order one place up
// (Tipo 1) or down (Tipo 2) and numbers the order 1, 2, ... again; the first
// exam does not go up, nor the last down.
void AteOrdemFila(MethodCall& c, int AteCodigo, int AteOrdem, int Tipo)
{
    exigeSessao(c);
    if (Tipo != 1 && Tipo != 2)
        throw MethodError(QStringLiteral("Movimento da ordem de fila inválido: %1.").arg(Tipo));
    exigeAgendamento(c, AteCodigo);
    Database& db = c.server.db();
    const auto ordem = db.query(
        QStringLiteral("SELECT ORDNUMERO FROM ORDEMFILA WHERE ATECODIGO = ? ORDER BY ORDNUMERO"), {AteCodigo});
    QVector<int> numeros;
    for (const QVariantList& r : ordem)
        numeros << r[0].toInt();
    const int i = numeros.indexOf(AteOrdem);
    if (i < 0)
        throw MethodError(
            QStringLiteral("Exame %1 não encontrado na ordem do agendamento %2.").arg(AteOrdem).arg(AteCodigo));
    const int j = Tipo == 1 ? i - 1 : i + 1;
    if (j >= 0 && j < numeros.size())
        numeros.swapItemsAt(i, j);
    // Through negative numbers, so that no two rows share a key on the way.
    for (int k = 0; k < numeros.size(); ++k)
        db.exec(QStringLiteral("UPDATE ORDEMFILA SET ORDNUMERO = ? WHERE ATECODIGO = ? AND ORDNUMERO = ?"),
            {-(k + 1), AteCodigo, numeros[k]});
    db.exec(QStringLiteral("UPDATE ORDEMFILA SET ORDNUMERO = -ORDNUMERO WHERE ATECODIGO = ? AND ORDNUMERO < 0"),
        {AteCodigo});
}

} // namespace
} // namespace agenda

void registerAgendaMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::ValidaAgendamento>(r, agenda::ValidaAgendamento, DbAccess::ReadsOnly);
    implement<metodos::TsmClinico::ValidarAtendimento>(r, agenda::ValidarAtendimento, DbAccess::ReadsOnly);
    implement<metodos::TsmPrincipal::ConfAtendimento>(r, agenda::ConfAtendimento);
    implement<metodos::TsmPrincipal::AteOrdemFila>(r, agenda::AteOrdemFila);
}

} // namespace qv::appserver
