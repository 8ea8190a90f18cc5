// The attendance operations of the clinical module, as the server answers them:
// the release steps of a scheduling when its employee enters the release queue
// (TsmPrincipal.AtendimentoValidacao), from the núcleo's rules for the type of
// the employee's company, and the ticks of the earlier exams still valid
// (dspExamesDisponiveis), which are the recovery dialog's own and store nothing.
// A session reaches only its customer's schedulings.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

// The rule column of each company type (TPEEMPRESA 1 to 4).
QString colunaRegra(int tipoEmpresa)
{
    switch (tipoEmpresa) {
    case 1:
        return QStringLiteral("VALADMINISTRADA");
    case 2:
        return QStringLiteral("VARLAVULSA");
    case 3:
        return QStringLiteral("VALBALCAO");
    case 4:
        return QStringLiteral("VALTERCEIRA");
    default:
        return {};
    }
}

// The steps a scheduling needs before its employee is released: one per rule
// of the núcleo that applies to the company's type, each pending. A step the
// scheduling already has (same action and text) is kept as it is, so that
// queueing the employee again neither repeats nor resets a step.
void AtendimentoValidacao(MethodCall& c, int AteCodigo, int FunCodigo, int NucCodigo)
{
    exigeSessaoAutenticada(c);
    Database& db = c.server.db();
    QString sql = QStringLiteral(
        "SELECT a.FUNCODIGO, a.NUCCODIGO, e.TPEEMPRESA FROM ATENDIMENTO a JOIN NUCLEO n ON n.NUCCODIGO = a.NUCCODIGO "
        "LEFT JOIN FUNCIONARIO f ON f.FUNCODIGO = a.FUNCODIGO LEFT JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO "
        "WHERE a.ATECODIGO = ?");
    QVariantList valores{AteCodigo};
    limitaAoClienteDaSessao(c, sql, valores);
    const auto agendamento = db.query(sql, valores);
    if (agendamento.isEmpty())
        throw MethodError(QStringLiteral("Agendamento %1 não encontrado.").arg(AteCodigo));
    const QVariantList& a = agendamento.first();
    if (FunCodigo > 0 && !a[0].isNull() && a[0].toLongLong() != FunCodigo)
        throw MethodError(
            QStringLiteral("O funcionário %1 não pertence ao agendamento %2.").arg(FunCodigo).arg(AteCodigo));
    const QString coluna = colunaRegra(a[2].toInt());
    if (coluna.isEmpty())
        return;
    const int nucleo = NucCodigo > 0 ? NucCodigo : a[1].toInt();
    const auto regras
        = db.query(QStringLiteral("SELECT VALDESCRICAO, VALPARAMETRO FROM LIBVALIDACAO WHERE NUCCODIGO = ? "
                                  "AND COALESCE(%1, 0) = 1 ORDER BY VALCODIGO")
                       .arg(coluna),
            {nucleo});
    for (const QVariantList& regra : regras) {
        const bool existe = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATELIBVALIDACAO WHERE ATECODIGO = ? "
                                                     "AND VALPARAMETRO IS ? AND VALDESCRICAO IS ?"),
                                  {AteCodigo, regra[1], regra[0]})
                                .toLongLong()
            > 0;
        if (existe)
            continue;
        db.exec(QStringLiteral("INSERT INTO ATELIBVALIDACAO (ATECODIGO, VALCODIGO, VALDESCRICAO, VALPARAMETRO, "
                               "VALVALIDADO) VALUES (?, ?, ?, ?, 0)"),
            {AteCodigo, nextKey(db, QStringLiteral("ATELIBVALIDACAO"), QStringLiteral("VALCODIGO")), regra[0],
                regra[1]});
    }
}

// The recovery dialog ticks (SELECIONADO) and applies: a tick is taken and
// nothing is stored; any other change of an earlier exam is refused here.
RowVerdict exameDisponivel(const RowChange& c)
{
    if (c.status == QLatin1String("modified")) {
        for (auto it = c.values.constBegin(); it != c.values.constEnd(); ++it)
            if (it.key() != QLatin1String("SELECIONADO"))
                return RowVerdict::refuse(QStringLiteral("Os exames anteriores não são alterados por esta lista."));
        RowVerdict v;
        v.handled = true;
        return v;
    }
    return RowVerdict::refuse(QStringLiteral("Os exames anteriores não são alterados por esta lista."));
}

} // namespace

void registerClinicoOperacoesMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::AtendimentoValidacao>(r, AtendimentoValidacao);
}

void registerClinicoOperacoesGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmClinico"), QStringLiteral("dspExamesDisponiveis"), exameDisponivel);
}

} // namespace qv::appserver
