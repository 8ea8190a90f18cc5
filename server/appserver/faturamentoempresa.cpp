// The billing records of a client company: whether a date lies in a period
// already billed (TsmPrincipal.Faturamento, answered from the company's
// billing-control periods), and the rules the generic providers cannot say for
// its billing additionals, recurring billing and billing groups. The client
// registry checks the same before it opens its dialogs; a client that skips the
// screen meets the same refusals here.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

const QString kFatInserido = QStringLiteral("inserted");
const QString kFatExcluido = QStringLiteral("deleted");

// Whether the day of `data` lies inside one of the company's billed periods.
bool periodoFechado(Database& d, const QVariant& empresa, const QVariant& data)
{
    const QString dia = data.toString().left(10);
    if (empresa.isNull() || dia.size() != 10)
        return false;
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPCONTFATURAMENTO WHERE EMPCODIGO = ? "
                                   "AND substr(FATDATAINICIAL, 1, 10) <= ? AND substr(FATDATAFINAL, 1, 10) >= ?"),
                {empresa, dia, dia})
               .toLongLong()
        > 0;
}

bool bloqueada(Database& d, const QVariant& empresa)
{
    return !empresa.isNull()
        && d.scalar(QStringLiteral("SELECT COALESCE(EMPBLOQGERAL, 0) FROM EMPRESA WHERE EMPCODIGO = ?"), {empresa})
               .toLongLong()
        == 1;
}

QString Faturamento(MethodCall& c, int EMPCODIGO, const QDateTime& DATA)
{
    exigeSessaoAutenticada(c);
    if (!c.session->support
        && c.server.db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA e JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO "
                                       "WHERE e.EMPCODIGO = ? AND n.CLICODIGO = ?"),
                    {EMPCODIGO, c.session->customer})
                .toLongLong()
            == 0)
        throw MethodError(QStringLiteral("Empresa não encontrada."));
    if (!DATA.isValid())
        return QStringLiteral("S");
    return periodoFechado(c.server.db(), EMPCODIGO, dateTimeText(DATA)) ? QStringLiteral("N") : QStringLiteral("S");
}

// Whether the monthly invoice of the company for the period lists each
// employee's billing: the company bills per employee (a recurring item of kind
// 1, "Funcionário") in the period.
bool ValidaTipoFaturamento(MethodCall& c, int EmpCodigo, const QDateTime& DataFinal, const QDateTime& DataInicial)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    if (!c.session->support
        && d.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA e JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO "
                                   "WHERE e.EMPCODIGO = ? AND n.CLICODIGO = ?"),
                {EmpCodigo, c.session->customer})
                .toLongLong()
            == 0)
        throw MethodError(QStringLiteral("Empresa não encontrada."));
    const QString inicio = dateTimeText(DataInicial).left(10), fim = dateTimeText(DataFinal).left(10);
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPFATURAMENTOFIXO WHERE EMPCODIGO = ? AND FATTIPO = 1 "
                                   "AND (FATDATA IS NULL OR substr(FATDATA, 1, 10) <= ?) "
                                   "AND (FATDATAFINAL IS NULL OR substr(FATDATAFINAL, 1, 10) >= ?)"),
                {EmpCodigo, fim, inicio})
               .toLongLong()
        > 0;
}

// A billing additional: none for a blocked company, none dated (before or after
// the change) in a billed period.
RowVerdict adicional(const RowChange& c)
{
    const QVariant empresa = c.value(QStringLiteral("EMPCODIGO"));
    if (c.status != kFatExcluido && bloqueada(c.db, empresa))
        return RowVerdict::refuse(QStringLiteral("Empresa com faturamento bloqueado!"));
    if (c.status != kFatInserido
        && periodoFechado(
            c.db, c.original.value(QStringLiteral("EMPCODIGO")), c.original.value(QStringLiteral("FATDATA"))))
        return RowVerdict::refuse(QStringLiteral("Período com faturamento já fechado."));
    if (c.status != kFatExcluido && periodoFechado(c.db, empresa, c.value(QStringLiteral("FATDATA"))))
        return RowVerdict::refuse(QStringLiteral("Período com faturamento já fechado."));
    return {};
}

// Recurring billing: only for administered companies and third parties' with
// administered billing, and none changed for a blocked company but its active
// flag (rewritten each time the registry lists the items).
RowVerdict recorrente(const RowChange& c)
{
    const QVariant empresa = c.value(QStringLiteral("EMPCODIGO"));
    if (bloqueada(c.db, empresa)) {
        bool soAtivo = c.status == QLatin1String("modified");
        for (auto it = c.values.cbegin(); soAtivo && it != c.values.cend(); ++it)
            soAtivo = it.key() == QLatin1String("FATATIVO") || it.key() == QLatin1String("ASSINA");
        if (!soAtivo)
            return RowVerdict::refuse(QStringLiteral("Empresa com faturamento bloqueado!"));
    }
    if (c.status == kFatInserido) {
        const int tipo
            = c.db.scalar(QStringLiteral("SELECT TPEEMPRESA FROM EMPRESA WHERE EMPCODIGO = ?"), {empresa}).toInt();
        const QVariant terceiro
            = c.db.scalar(QStringLiteral("SELECT TERCODIGO FROM EMPRESA WHERE EMPCODIGO = ?"), {empresa});
        const bool terceiraAdministrada = tipo == 4 && !terceiro.isNull()
            && c.db.scalar(QStringLiteral("SELECT COALESCE(TERTIPOFATURAMENTO, 0) FROM TERCEIRO WHERE TERCODIGO = ?"),
                       {terceiro})
                    .toLongLong()
                == 0;
        if (tipo != 1 && !terceiraAdministrada)
            return RowVerdict::refuse(
                QStringLiteral("Esse registro só pode ser cadastrado em empresas administradas ou em "
                               "terceiras com faturamento de administradas"));
    }
    return {};
}

RowVerdict grupoFaturamento(const RowChange& c)
{
    if (c.status != kFatExcluido && c.value(QStringLiteral("GRFDESCRICAO")).toString().trimmed().isEmpty())
        return RowVerdict::refuse(QStringLiteral("Grupo de Faturamento inválido"));
    return {};
}

} // namespace

void registerFaturamentoEmpresaMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::Faturamento>(r, Faturamento, DbAccess::ReadsOnly);
    implement<metodos::TsmPrincipal::ValidaTipoFaturamento>(r, ValidaTipoFaturamento, DbAccess::ReadsOnly);
}

void registerFaturamentoEmpresaGuards(ProviderEngine& engine)
{
    const QString empresa = QStringLiteral("TsmAdmCadEmpresa");
    engine.setGuard(empresa, QStringLiteral("dspEmpFaturamento"), adicional);
    engine.setGuard(empresa, QStringLiteral("dspEmpFaturamentoFixo"), recorrente);
    engine.setGuard(empresa, QStringLiteral("dspEmpFatFixoDet"), recorrente);
    engine.setGuard(QStringLiteral("TsmCadastro"), QStringLiteral("dspGrupoFaturamento"), grupoFaturamento);
}

} // namespace qv::appserver
