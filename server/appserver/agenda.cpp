// TsmPrincipal: the attendance day book's methods: whether an employee may be
// scheduled on a day (ValidaAgendamento: "N" when he already has a scheduling
// that is not cancelled), the confirmation of an attended exam (ConfAtendimento),
// the moves of an exam in a scheduling's exam order (AteOrdemFila) and the
// núcleo's clinical exam (ExaClinicoPadrao, also as getCodigoClinico). A session
// reaches only its customer's employees, schedulings and núcleos.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace agenda {
namespace {

QString ValidaAgendamento(MethodCall& c, int FUNCODIGO, const QDateTime& AGEDATA)
{
    exigeSessaoAutenticada(c);
    if (!AGEDATA.isValid())
        throw MethodError(QStringLiteral("Data de agendamento inválida."));
    const auto funcionario = linhasDaSessao(c,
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

// The scheduling of the session's customer (through its núcleo); refused when
// unknown or another customer's.
void exigeAgendamento(MethodCall& c, int AteCodigo)
{
    if (linhasDaSessao(c,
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
    exigeSessaoAutenticada(c);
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
    exigeSessaoAutenticada(c);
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

// The núcleo's default clinical exam; without one, the customer's first exam
// attended as a clinical exam; 0 when there is none.
int ExaClinicoPadrao(MethodCall& c, int pNucCodigo)
{
    exigeSessaoAutenticada(c);
    const auto linhas = linhasDaSessao(c,
        QStringLiteral("SELECT COALESCE(NULLIF(n.EXACODIGOCLIPADRAO, 0), (SELECT MIN(x.EXACODIGO) FROM EXAME x "
                       "WHERE x.CLICODIGO = n.CLICODIGO AND x.EXAATETIPO = 3), 0) FROM NUCLEO n WHERE n.NUCCODIGO = ?"),
        {pNucCodigo});
    if (linhas.isEmpty())
        throw MethodError(QStringLiteral("Núcleo não encontrado."));
    return linhas[0][0].toInt();
}

// The exam code of the núcleo's clinical exam, which the referral guides of
// clinical records look up among the company's providers: the núcleo's default,
// else the customer's first exam attended as a clinical exam; 0 when none.
int getCodigoClinico(MethodCall& c, int pNucCodigo)
{
    return ExaClinicoPadrao(c, pNucCodigo);
}

} // namespace
} // namespace agenda

void registerAgendaMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::ValidaAgendamento>(r, agenda::ValidaAgendamento, DbAccess::ReadsOnly);
    implement<metodos::TsmPrincipal::ConfAtendimento>(r, agenda::ConfAtendimento);
    implement<metodos::TsmPrincipal::AteOrdemFila>(r, agenda::AteOrdemFila);
    implement<metodos::TsmPrincipal::ExaClinicoPadrao>(r, agenda::ExaClinicoPadrao);
    implement<metodos::TsmPrincipal::getCodigoClinico>(r, agenda::getCodigoClinico, DbAccess::ReadsOnly);
}

} // namespace qv::appserver
