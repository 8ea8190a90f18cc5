// TsmFinanceiro: the boleto number of a receivable title (GerarBoleto). The
// number is the next of the title's account: one past the larger of the
// account's counter (CCONUMBOLETO, which the account register may change) and
// the last number the server ever drew for the account (FINBOLETONUMERO), so a
// number once drawn is never drawn again, even after the counter was lowered.
// Payables, titles of accounts that do not issue boletos and titles of other
// customers or núcleos are refused; the step is written to the title's log.
// Asked with the title's billing, the billing gets its boleto flag (FATBOLETO).
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QRegularExpression>

namespace qv::appserver {

namespace {

// The most digits the bank's layout has for the sequence of the nosso número
// (Banco do Brasil by the length of its convênio, the beneficiary code).
int digitosNossoNumero(const QString& banco, const QString& convenio)
{
    const int codigo = banco.trimmed().toInt();
    const qsizetype tamanhoConvenio = QString(convenio).remove(QRegularExpression(QStringLiteral("\\D"))).size();
    switch (codigo) {
    case 1:
        return tamanhoConvenio == 4 ? 7 : tamanhoConvenio == 6 ? 5 : 9;
    case 33:
    case 104:
    case 237:
        return 9;
    case 341:
        return 8;
    case 748:
        return 5;
    case 756:
        return 7;
    default:
        return 0;
    }
}

bool GerarBoleto(MethodCall& c, int pCliCodigo, int pNucCodigo, int pLanCodigo, int pFatCodigo, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    if (!c.session->support && pCliCodigo != c.session->customer) {
        pRetorno = QStringLiteral("Título %1 não encontrado.").arg(pLanCodigo);
        return false;
    }
    const auto titulos = d.query(QStringLiteral("SELECT t.LANTIPO, t.CCOCODIGO, COALESCE(t.LANNUMEROBOLETO, 0), "
                                                "t.NUCCODIGO, t.LANNUMERO, COALESCE(t.FATCODIGO, 0) "
                                                "FROM FINLANCAMENTO t WHERE t.LANCODIGO = ? AND t.CLICODIGO = ?"),
        {pLanCodigo, pCliCodigo});
    if (titulos.isEmpty() || titulos[0].value(3).toInt() != pNucCodigo) {
        pRetorno = QStringLiteral("Título %1 não encontrado.").arg(pLanCodigo);
        return false;
    }
    const QVariantList t = titulos[0];
    const QString numero = t.value(4).toString();
    if (pFatCodigo > 0 && t.value(5).toInt() != pFatCodigo) {
        pRetorno = QStringLiteral("O título %1 não é da fatura %2.").arg(numero).arg(pFatCodigo);
        return false;
    }
    if (t.value(0).toString() != QLatin1String("R")) {
        pRetorno = QStringLiteral("O título %1 é a pagar: só títulos a receber têm boleto.").arg(numero);
        return false;
    }
    const qint64 existente = t.value(2).toLongLong();
    if (existente > 0) {
        if (pFatCodigo > 0)
            d.exec(QStringLiteral("UPDATE FATFINANCEIRO SET FATBOLETO = 1 WHERE FATCODIGO = ?"), {pFatCodigo});
        pRetorno = QStringLiteral("O título %1 já tem o boleto %2.").arg(numero).arg(existente);
        return true;
    }
    if (t.value(1).isNull()) {
        pRetorno = QStringLiteral("O título %1 não tem conta corrente.").arg(numero);
        return false;
    }
    const int conta = t.value(1).toInt();
    const auto contas
        = d.query(QStringLiteral("SELECT cc.CCODESCRICAO, COALESCE(cc.CCOEMITEBOLETO, 0), "
                                 "COALESCE(cc.CCOATIVO, 1), cc.CCONUMBOLETO, b.BANCODFEBRABAN, "
                                 "cc.CCOCODBENEFECIARIO, COALESCE(s.FBNULTIMO, 0) "
                                 "FROM FINCONTACORRENTE cc LEFT JOIN BANCO b ON b.BANCODIGO = cc.BANCODIGO "
                                 "LEFT JOIN FINBOLETONUMERO s ON s.CCOCODIGO = cc.CCOCODIGO "
                                 "WHERE cc.CCOCODIGO = ? AND cc.CLICODIGO = ?"),
            {conta, pCliCodigo});
    if (contas.isEmpty()) {
        pRetorno = QStringLiteral("A conta corrente %1 do título %2 não foi encontrada.").arg(conta).arg(numero);
        return false;
    }
    const QVariantList cc = contas[0];
    const QString descricao = cc.value(0).toString();
    if (cc.value(1).toInt() != 1) {
        pRetorno = QStringLiteral("A conta corrente %1 não emite boletos.").arg(descricao);
        return false;
    }
    if (cc.value(2).toInt() == 0) {
        pRetorno = QStringLiteral("A conta corrente %1 está inativa.").arg(descricao);
        return false;
    }
    const int digitos = digitosNossoNumero(cc.value(4).toString(), cc.value(5).toString());
    if (digitos == 0) {
        pRetorno = QStringLiteral("O banco \"%1\" da conta corrente %2 não é suportado na emissão de boletos.")
                       .arg(cc.value(4).toString().trimmed(), descricao);
        return false;
    }
    bool numerico = false;
    const QString textoContador = cc.value(3).toString().trimmed();
    qint64 contador = textoContador.isEmpty() ? 0 : textoContador.toLongLong(&numerico);
    if (!textoContador.isEmpty() && (!numerico || contador < 0)) {
        pRetorno = QStringLiteral("O número de boleto \"%1\" da conta corrente %2 não é um número.")
                       .arg(textoContador, descricao);
        return false;
    }
    const qint64 proximo = std::max(contador, cc.value(6).toLongLong()) + 1;
    qint64 limite = 1;
    for (int i = 0; i < digitos; ++i)
        limite *= 10;
    if (proximo >= limite) {
        pRetorno = QStringLiteral("A numeração de boletos da conta corrente %1 se esgotou (%2 dígitos).")
                       .arg(descricao)
                       .arg(digitos);
        return false;
    }
    Transaction tx(d);
    d.exec(QStringLiteral("UPDATE FINLANCAMENTO SET LANNUMEROBOLETO = ? WHERE LANCODIGO = ?"), {proximo, pLanCodigo});
    d.exec(QStringLiteral("UPDATE FINCONTACORRENTE SET CCONUMBOLETO = ? WHERE CCOCODIGO = ?"),
        {QString::number(proximo), conta});
    d.exec(QStringLiteral("INSERT INTO FINBOLETONUMERO (CCOCODIGO, FBNULTIMO) VALUES (?, ?) "
                          "ON CONFLICT (CCOCODIGO) DO UPDATE SET FBNULTIMO = excluded.FBNULTIMO"),
        {conta, proximo});
    d.exec(QStringLiteral("INSERT INTO FINTITULOLOG (LLGCODIGO, LANCODIGO, LLGDESCRICAOLOG, LLGDATAHORA) "
                          "VALUES (?, ?, ?, ?)"),
        {nextKey(d, QStringLiteral("FINTITULOLOG"), QStringLiteral("LLGCODIGO")), pLanCodigo,
            QStringLiteral("Boleto gerado: nosso número %1 (%2)").arg(proximo).arg(descricao).left(100),
            c.server.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))});
    // The billing of the title has its boleto.
    if (pFatCodigo > 0)
        d.exec(QStringLiteral("UPDATE FATFINANCEIRO SET FATBOLETO = 1, FATNOSSONUMERO = ? WHERE FATCODIGO = ?"),
            {QString::number(proximo), pFatCodigo});
    tx.commit();
    pRetorno = QStringLiteral("Boleto %1 gerado para o título %2.").arg(proximo).arg(numero);
    return true;
}

} // namespace

void registerBoletoMethods(MethodRegistry& r)
{
    implement<metodos::TsmFinanceiro::GerarBoleto>(r, GerarBoleto);
}

} // namespace qv::appserver
