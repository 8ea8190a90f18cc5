// TsmClinico: the methods behind the quick ASO: the exams a scheduling had booked
// on the client portal (ExameAgendadoAtendimento) and the performer and
// periodicity of an existing complementary exam (AtualizaExaComplementar). A
// session reaches only its customer's schedulings and employees.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QJsonArray>
#include <QJsonObject>

namespace qv::appserver {

namespace asorapido {

// A periodicity beyond ten years is not one.
constexpr int kMaxPeriodicidade = 120;
// The most portal exams one scheduling answers with.
constexpr int kMaxExamesPortal = 500;

// The portal's exams of the scheduling, each as the client's exam entry
// (exaCodigo, exaNomeComercial, exaAteTipo), in the order they were booked.
QJsonValue ExameAgendadoAtendimento(MethodCall& c, int pAteCodigo)
{
    exigeSessaoAutenticada(c);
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
    exigeSessaoAutenticada(c);
    if (Period < 0 || Period > kMaxPeriodicidade)
        throw MethodError(QStringLiteral("Periodicidade inválida: %1.").arg(Period));
    Database& db = c.server.db();
    QString sql
        = QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR t JOIN FUNCIONARIO f ON f.FUNCODIGO = t.FUNCODIGO "
                         "JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO "
                         "WHERE t.FEACODIGO = ? AND t.FUNCODIGO = ?");
    QVariantList v{FeaCodigo, FunCodigo};
    limitaAoClienteDaSessao(c, sql, v);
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

} // namespace asorapido

void registerAsoRapidoMethods(MethodRegistry& r)
{
    implement<metodos::TsmClinico::ExameAgendadoAtendimento>(
        r, asorapido::ExameAgendadoAtendimento, DbAccess::ReadsOnly);
    implement<metodos::TsmClinico::AtualizaExaComplementar>(r, asorapido::AtualizaExaComplementar);
}

} // namespace qv::appserver
