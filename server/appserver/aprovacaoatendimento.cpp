// The approval of providers' attendances: TsmRestBVAtendimento.AprovaAtendimento
// approves or rejects whole attendances or the listed exams of one
// (FUNEXAMECOMPLEMENTAR.FEAAPROVACAO 1 approved, 2 rejected), refusing attendances
// awaiting payment, exams not of the attendance, attendances of another núcleo or
// provider and an empty list, all or nothing; and the approval list's own changes
// (dspAtendimentoAprovacao): its tick is taken without storing anything, "Atendido
// em" is stored on the attendance and on its exams, nothing else is written
// through it.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace qv::appserver {

namespace {

// The largest lists a call takes.
constexpr int kMaxAtendimentos = 5000;
constexpr int kMaxExamesPorAtendimento = 500;
// Checked on the raw feaCodigo text before it is split, so an oversized list is refused without
// being parsed.
constexpr int kMaxTextoExames = 4000;

// One attendance of the array, read and checked.
struct Aprovacao {
    int atendimento = 0;
    // The provider the client says the attendance belongs to; it is only compared with the stored
    // PROCODIGO, never written.
    int prestador = 0;
    QList<int> exames; // empty: every exam of the attendance
};

// Checks only the form of one item, without the database. It stops at the first problem and leaves
// its message in `erro`; `i` counts from 0, the message from 1.
bool leAprovacao(const QJsonValue& v, int i, Aprovacao& a, QString& erro)
{
    const QString item = QStringLiteral("Item %1 da lista: ").arg(i + 1);
    if (!v.isObject()) {
        erro = item + QStringLiteral("não é um atendimento.");
        return false;
    }
    const QJsonObject o = v.toObject();
    // JSON numbers arrive as doubles, so the range and the whole-number test come before the cast
    // to int, which is undefined for values out of range. 12 passes; 12.5, 0, the text "12" and a
    // missing key are refused.
    auto inteiro = [&](const char* chave, int& destino) {
        const QJsonValue x = o.value(QLatin1String(chave));
        const double n = x.toDouble(-1);
        if (!x.isDouble() || n < 1 || n > 2147483647 || n != std::floor(n)) {
            erro = item + QStringLiteral("\"%1\" inválido.").arg(QLatin1String(chave));
            return false;
        }
        destino = int(n);
        return true;
    };
    if (!inteiro("ateCodigo", a.atendimento) || !inteiro("proCodigo", a.prestador))
        return false;
    // An absent, null or empty feaCodigo is accepted and leaves `exames` empty, which
    // AprovaAtendimento later replaces with every exam of the attendance.
    const QJsonValue fea = o.value(QStringLiteral("feaCodigo"));
    if (!fea.isString() && !fea.isUndefined() && !fea.isNull()) {
        erro = item + QStringLiteral("\"feaCodigo\" deve ser um texto.");
        return false;
    }
    const QString texto = fea.toString();
    if (texto.size() > kMaxTextoExames) {
        erro = item + QStringLiteral("lista de exames longa demais.");
        return false;
    }
    for (const QString& parte : texto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int codigo = parte.trimmed().toInt(&ok);
        if (!ok || codigo <= 0) {
            erro = item + QStringLiteral("exame \"%1\" inválido.").arg(parte.trimmed());
            return false;
        }
        // A repeated code is kept once, so "7, 9,7" gives 7 and 9 and the limit below counts
        // distinct exams.
        if (!a.exames.contains(codigo))
            a.exames << codigo;
        if (a.exames.size() > kMaxExamesPorAtendimento) {
            erro = item + QStringLiteral("exames demais.");
            return false;
        }
    }
    return true;
}

// Works in two passes: the first reads and checks every item without writing, the second writes
// inside one transaction. On refusal pRetorno holds the reason, on success the totals.
bool AprovaAtendimento(MethodCall& c, int pNucCodigo, const QJsonValue& pAtendimentos, bool pAprovar, QString& pRetorno)
{
    exigeNucleoDaSessao(c, pNucCodigo);
    Database& d = c.server.db();
    if (!pAtendimentos.isArray()) {
        pRetorno = QStringLiteral("A lista de atendimentos não foi informada.");
        return false;
    }
    const QJsonArray lista = pAtendimentos.toArray();
    if (lista.isEmpty()) {
        pRetorno = QStringLiteral("Nenhum atendimento selecionado.");
        return false;
    }
    if (lista.size() > kMaxAtendimentos) {
        pRetorno = QStringLiteral("Atendimentos demais em uma operação (no máximo %1).").arg(kMaxAtendimentos);
        return false;
    }
    QList<Aprovacao> pedidos;
    for (int i = 0; i < lista.size(); ++i) {
        Aprovacao a;
        // A malformed item ends the call at once, unlike the failures of the next loop, which are
        // gathered and reported together.
        if (!leAprovacao(lista[i], i, a, pRetorno))
            return false;
        pedidos << a;
    }
    QStringList falhas;
    QSet<int> vistos;
    // Taken by non-const reference because an empty exam list is filled in here for the write
    // pass.
    for (Aprovacao& a : pedidos) {
        // The núcleo is part of the search, so an attendance of another núcleo gets the same
        // answer as one that does not exist.
        const auto linha = d.query(QStringLiteral("SELECT ATESTATUS, PROCODIGO FROM ATENDIMENTO WHERE ATECODIGO = ? "
                                                  "AND NUCCODIGO = ?"),
            {a.atendimento, pNucCodigo});
        if (linha.isEmpty()) {
            falhas << QStringLiteral("Atendimento %1 não encontrado.").arg(a.atendimento);
            continue;
        }
        if (linha[0].value(1).toInt() != a.prestador) {
            falhas << QStringLiteral("Atendimento %1 não é do prestador %2.").arg(a.atendimento).arg(a.prestador);
            continue;
        }
        if (linha[0].value(0).toInt() == 2) {
            falhas << QStringLiteral("Atendimento %1 aguardando pagamento: não pode ser aprovado ou reprovado.")
                          .arg(a.atendimento);
            continue;
        }
        // A second item for the same attendance would be written and counted twice. Only
        // attendances that passed the checks above enter `vistos`, so a repeated bad one reports
        // its own failure again.
        if (vistos.contains(a.atendimento)) {
            falhas << QStringLiteral("Atendimento %1 informado mais de uma vez.").arg(a.atendimento);
            continue;
        }
        vistos.insert(a.atendimento);
        QList<int> doAtendimento;
        for (const QVariantList& e :
            d.query(QStringLiteral("SELECT FEACODIGO FROM FUNEXAMECOMPLEMENTAR WHERE ATECODIGO = ? ORDER BY FEACODIGO"),
                {a.atendimento}))
            doAtendimento << e.value(0).toInt();
        if (doAtendimento.isEmpty()) {
            falhas << QStringLiteral("Atendimento %1 sem exames.").arg(a.atendimento);
            continue;
        }
        if (a.exames.isEmpty())
            a.exames = doAtendimento;
        // Each foreign exam gets its own line in the answer, so the loop goes on after the first.
        for (const int exame : std::as_const(a.exames))
            if (!doAtendimento.contains(exame))
                falhas << QStringLiteral("Exame %1 não pertence ao atendimento %2.").arg(exame).arg(a.atendimento);
    }
    // Nothing has been written at this point, so one bad item refuses the whole list without
    // anything to undo.
    if (!falhas.isEmpty()) {
        pRetorno = falhas.join(QLatin1Char('\n'));
        return false;
    }

    // Taken once, so all exams of the call carry the same approval time.
    const QString agora = c.server.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    Transaction tx(d);
    int exames = 0;
    for (const Aprovacao& a : std::as_const(pedidos)) {
        for (const int exame : a.exames) {
            // A rejection also records the time and the user; only FEAAPROVACAO tells it from an
            // approval.
            d.exec(QStringLiteral("UPDATE FUNEXAMECOMPLEMENTAR SET FEAAPROVACAO = ?, FEADTAPROVACAO = ?, "
                                  "FEAUSUAPROVACAO = ? WHERE FEACODIGO = ? AND ATECODIGO = ?"),
                {pAprovar ? 1 : 2, agora, c.session->userCode, exame, a.atendimento});
            ++exames;
        }
        // Every exam approved: attended; some: attended in part.
        const auto contagem = d.query(QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN FEAAPROVACAO = 1 THEN 1 ELSE 0 "
                                                     "END) FROM FUNEXAMECOMPLEMENTAR WHERE ATECODIGO = ?"),
            {a.atendimento});
        // Counted after the updates and over all exams of the attendance, not just those listed,
        // so earlier decisions weigh in. With 3 exams, approving 2 gives status 8 and approving
        // the third gives 4; rejecting one afterwards gives 8 again.
        const qint64 total = contagem[0].value(0).toLongLong(), aprovados = contagem[0].value(1).toLongLong();
        // With no exam approved, ATESTATUS keeps the value it had.
        if (aprovados > 0)
            d.exec(QStringLiteral("UPDATE ATENDIMENTO SET ATESTATUS = ? WHERE ATECODIGO = ?"),
                {aprovados == total ? 4 : 8, a.atendimento});
    }
    tx.commit();
    pRetorno = (pAprovar ? QStringLiteral("%1 atendimento(s) aprovado(s), %2 exame(s).")
                         : QStringLiteral("%1 atendimento(s) reprovado(s), %2 exame(s)."))
                   .arg(pedidos.size())
                   .arg(exames);
    return true;
}

// The approval list: the tick stores nothing; "Atendido em" is the attendance's
// and its exams' date of performance; nothing else changes through it.
RowVerdict atendimentoAprovacao(const RowChange& c)
{
    if (c.status != QLatin1String("modified"))
        return RowVerdict::refuse(QStringLiteral("Esta lista só altera a data do atendimento."));
    // One other column among the sent values refuses the whole change, rather than being dropped
    // silently.
    for (auto it = c.values.constBegin(); it != c.values.constEnd(); ++it)
        if (it.key() != QLatin1String("SELECIONADO") && it.key() != QLatin1String("FEADATAREALIZADO"))
            return RowVerdict::refuse(QStringLiteral("Esta lista só altera a data do atendimento."));
    // Only the tick came: `handled` is set with nothing written, so the change is accepted without
    // storing it.
    if (!c.changes(QStringLiteral("FEADATAREALIZADO"))) {
        RowVerdict v;
        v.handled = true;
        return v;
    }
    // Taken from the original row, as the loop above lets no ATECODIGO through among the new
    // values.
    const QVariant atendimento = c.original.value(QStringLiteral("ATECODIGO"));
    // The status is read from the database, not from the client's row, which may be older than a
    // cancellation.
    if (c.db.scalar(QStringLiteral("SELECT ATESTATUS FROM ATENDIMENTO WHERE ATECODIGO = ?"), {atendimento}).toInt()
        == 9)
        return RowVerdict::refuse(QStringLiteral("Atendimento cancelado: a data não pode ser alterada."));
    const QVariant data = c.value(QStringLiteral("FEADATAREALIZADO"));
    // The date goes to every exam of the attendance. `handled` stays unset in the verdict
    // returned, unlike for the tick, so the attendance's own date is left to the engine.
    c.db.exec(
        QStringLiteral("UPDATE FUNEXAMECOMPLEMENTAR SET FEADTREALIZADO = ? WHERE ATECODIGO = ?"), {data, atendimento});
    return {};
}

} // namespace

// The method and the guard are local to this file, so these two register functions are the only
// way to reach them from outside.
void registerAprovacaoAtendimentoMethods(MethodRegistry& r)
{
    implement<metodos::TsmRestBVAtendimento::AprovaAtendimento>(r, AprovaAtendimento);
}

void registerAprovacaoAtendimentoGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmConsulta"), QStringLiteral("dspAtendimentoAprovacao"), atendimentoAprovacao);
}

} // namespace qv::appserver
