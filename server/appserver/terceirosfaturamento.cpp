// The billing of third parties' companies: TsmPrincipal.TerTransfFatura moves a
// company's billing of a period to its third party's own company, as a charge of
// the value on the third party's company and a discount of the same value on the
// company (two billing additionals dated the period's end, each with its
// description), recorded once per company and period end in TERTRANSFFATURA. A
// blocked company, a closed period and a second transfer are refused.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include "platform/data/decimal.h"

#include <cmath>

namespace qv::appserver {

namespace {

using qv::data::Decimal;
using qv::data::RoundingMode;

// The day of a billing period end, "YYYY-MM-DD".
QString diaDe(const QDateTime& d)
{
    // Fixed width with the year first, so the SQL below can compare days as text and still get
    // date order.
    return d.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// True when the day falls inside a billed period of the company, both ends included: a period from
// 2024-03-01 to 2024-03-31 closes 2024-03-31 as well. The stored dates are cut to ten characters
// so that their time part does not count.
bool periodoFechadoEm(Database& d, int empresa, const QString& dia)
{
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPCONTFATURAMENTO WHERE EMPCODIGO = ? "
                                   "AND substr(FATDATAINICIAL, 1, 10) <= ? AND substr(FATDATAFINAL, 1, 10) >= ?"),
                {empresa, dia, dia})
               .toLongLong()
        > 0;
}

// A null flag counts as not blocked.
bool faturamentoBloqueado(Database& d, int empresa)
{
    return d.scalar(QStringLiteral("SELECT COALESCE(EMPBLOQGERAL, 0) FROM EMPRESA WHERE EMPCODIGO = ?"), {empresa})
               .toLongLong()
        == 1;
}

QString razaoSocial(Database& d, int empresa)
{
    return d.scalar(QStringLiteral("SELECT EMPRAZAOSOCIAL FROM EMPRESA WHERE EMPCODIGO = ?"), {empresa}).toString();
}

// Adds one billing additional of quantity 1 and returns its key, which the caller stores in the
// transfer record. The value goes in as the decimal's mantissa, so it must already be at two
// places: 12.34 is stored as 1234.
qint64 insereAdicional(
    Database& d, int empresa, const QString& dia, const QString& descricao, const Decimal& valor, const QString& assina)
{
    const qint64 codigo = nextKey(d, QStringLiteral("EMPADICIONAL"), QStringLiteral("FATCODIGO"));
    d.exec(QStringLiteral("INSERT INTO EMPADICIONAL (FATCODIGO, EMPCODIGO, FATDATA, FATQUANTIDADE, FATDESCRICAO, "
                          "FATVALOR, ASSINA) VALUES (?, ?, ?, 1, ?, ?, ?)"),
        {codigo, empresa, dia + QStringLiteral("T00:00:00"), descricao, valor.mantissa(), assina});
    return codigo;
}

// TerCodigo is the code of the third party's own company in EMPRESA, not a key of TERCEIRO. Every
// check comes before the transaction, so a refusal leaves nothing written.
void TerTransfFatura(MethodCall& c, int TerCodigo, int EmpCodigo, double Valor, const QString& DescTer,
    const QString& DescEmp, const QDateTime& Data, const QString& Assina)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    if (!empresaAnalisavel(c, EmpCodigo))
        throw MethodError(QStringLiteral("Empresa %1 não encontrada.").arg(EmpCodigo));
    if (!empresaAnalisavel(c, TerCodigo))
        throw MethodError(QStringLiteral("Empresa do terceiro %1 não encontrada.").arg(TerCodigo));
    // The company is one of a third party whose own company receives the billing.
    const bool doTerceiro
        = d.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA e JOIN TERCEIRO te ON te.TERCODIGO = e.TERCODIGO "
                                  "WHERE e.EMPCODIGO = ? AND te.EMPCODIGO = ?"),
               {EmpCodigo, TerCodigo})
              .toLongLong()
        > 0;
    // A company can be its own third party's company and so pass the query; the charge and the
    // discount would then fall on the same company and cancel out.
    if (!doTerceiro || EmpCodigo == TerCodigo)
        throw MethodError(
            QStringLiteral("A empresa %1 não é uma empresa do terceiro da empresa %2.").arg(EmpCodigo).arg(TerCodigo));
    Decimal valor;
    // Infinity and NaN are turned away before the conversion to decimal.
    if (!std::isfinite(Valor) || !Decimal::tryFromDouble(Valor, valor))
        throw MethodError(QStringLiteral("Valor inválido para a transferência."));
    // Rounded before the sign test, so 0.004 becomes 0.00 and is refused instead of being recorded
    // as an empty transfer. 10.126 becomes 10.13.
    valor = valor.rescaled(2, RoundingMode::HalfAwayFromZero);
    if (valor.isNegative() || valor.isZero())
        throw MethodError(QStringLiteral("O valor a transferir deve ser maior que zero."));
    if (valor.digits() > 15)
        throw MethodError(QStringLiteral("Valor fora da capacidade decimal."));
    // The trimmed texts are the ones measured and stored, so blanks around a description neither
    // fill it nor count towards the 100 characters.
    const QString descTer = DescTer.trimmed(), descEmp = DescEmp.trimmed();
    if (descTer.isEmpty() || descEmp.isEmpty())
        throw MethodError(QStringLiteral("Informe as descrições da transferência."));
    if (descTer.size() > 100 || descEmp.size() > 100)
        throw MethodError(QStringLiteral("Descrição da transferência com mais de 100 caracteres."));
    if (Assina.size() > 23)
        throw MethodError(QStringLiteral("Assinatura do registro inválida."));
    if (!Data.isValid() || Data.date().year() < 1900)
        throw MethodError(QStringLiteral("Data da transferência inválida."));
    // From here on only the day matters; the time sent by the client is dropped.
    const QString dia = diaDe(Data);
    // Both companies receive an additional, so both must be open for billing on that day. The
    // company giving up the billing is checked first and its message wins when both fail.
    for (const int empresa : {EmpCodigo, TerCodigo}) {
        if (faturamentoBloqueado(d, empresa))
            throw MethodError(QStringLiteral("Empresa com faturamento bloqueado: %1 - %2.")
                                  .arg(empresa)
                                  .arg(razaoSocial(d, empresa)));
        if (periodoFechadoEm(d, empresa, dia))
            throw MethodError(QStringLiteral("Período com faturamento já fechado: %1 - %2.")
                                  .arg(empresa)
                                  .arg(razaoSocial(d, empresa)));
    }
    // The name and the date go in through a single arg() call, so a "%2" inside a company name is
    // not taken for a placeholder.
    const QString feito = QStringLiteral("O faturamento da empresa %1 - %2 até %3 já foi transferido.")
                              .arg(EmpCodigo)
                              .arg(razaoSocial(d, EmpCodigo), Data.date().toString(QStringLiteral("dd/MM/yyyy")));
    // The receiving company is not part of the condition: a company's billing for a day moves
    // once, whoever received it.
    if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM TERTRANSFFATURA WHERE EMPCODIGO = ? AND "
                                "substr(TTFDATA, 1, 10) = ?"),
             {EmpCodigo, dia})
            .toLongLong()
        > 0)
        throw MethodError(feito);

    // The charge, the discount and the record tying them together belong in one transaction; a
    // charge without its discount would bill the value twice.
    Transaction tx(d);
    // For a value of 150.00 this stores 15000 on the third party's company, and the next line
    // stores -15000 on the company.
    const qint64 paraTerceiro = insereAdicional(d, TerCodigo, dia, descTer, valor, Assina);
    const qint64 daEmpresa = insereAdicional(d, EmpCodigo, dia, descEmp, -valor, Assina);
    d.exec(QStringLiteral("INSERT INTO TERTRANSFFATURA (TTFCODIGO, TERCODIGO, EMPCODIGO, TTFDATA, TTFVALOR, "
                          "FATCODIGOTERCEIRO, FATCODIGOEMPRESA, ASSINA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {nextKey(d, QStringLiteral("TERTRANSFFATURA"), QStringLiteral("TTFCODIGO")), TerCodigo, EmpCodigo,
            dia + QStringLiteral("T00:00:00"), valor.mantissa(), paraTerceiro, daEmpresa, Assina});
    tx.commit();
}

} // namespace

void registerTerceiroFaturamentoMethods(MethodRegistry& r)
{
    // Registered with the default access, DbAccess::Writes, because the method inserts rows.
    implement<metodos::TsmPrincipal::TerTransfFatura>(r, TerTransfFatura);
}

} // namespace qv::appserver
