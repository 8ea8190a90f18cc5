// TsmPrincipal: the boleto of a service request ordered on the web portal. The
// stand-in does not talk to an invoice service: it checks the request as that
// service would and gives the boleto an identifier of its own.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QDate>
#include <QRegularExpression>

namespace qv::appserver {

namespace {

bool GerarBoletoServico(
    MethodCall& c, int pAteCodigo, int pNucCodigo, const QString& pNucCNPJ, const QString&, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    // Only a request of a núcleo of the session's customer.
    const auto linhas
        = d.query(QStringLiteral("SELECT a.ATEBOLETOGERADO, a.ATEVENCIMENTOBOLETO, a.SERVALOR, n.NUCCNPJ, n.CLICODIGO "
                                 "FROM ATESERVICO a JOIN NUCLEO n ON n.NUCCODIGO = a.NUCCODIGO "
                                 "WHERE a.ATECODIGO = ? AND a.NUCCODIGO = ?"),
            {pAteCodigo, pNucCodigo});
    if (linhas.isEmpty() || (!c.session->support && linhas[0].value(4).toLongLong() != c.session->customer)) {
        pRetorno = QStringLiteral("Solicitação de serviço não encontrada.");
        return false;
    }
    const QVariantList r = linhas[0];
    if (r.value(0).toInt() == 1) {
        pRetorno = QStringLiteral("O boleto desta solicitação já foi gerado.");
        return false;
    }
    auto digitos = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\D"))); };
    if (digitos(pNucCNPJ) != digitos(r.value(3).toString())) {
        pRetorno = QStringLiteral("O CNPJ informado não é o do núcleo da solicitação.");
        return false;
    }
    const QDate vencimento = QDate::fromString(r.value(1).toString().left(10), Qt::ISODate);
    if (!vencimento.isValid()) {
        pRetorno = QStringLiteral("Informe o vencimento do boleto.");
        return false;
    }
    if (vencimento < QDate::currentDate().addDays(2)) {
        pRetorno = QStringLiteral("A data mínima de vencimento do boleto deve ser 2 dias a mais da data atual.");
        return false;
    }
    if (r.value(2).toLongLong() <= 0) {
        pRetorno = QStringLiteral("A solicitação não tem valor a cobrar.");
        return false;
    }
    const qint64 id
        = d.scalar(QStringLiteral("SELECT COALESCE(MAX(ATEBOLETOID), 70000) + 1 FROM ATESERVICO")).toLongLong();
    d.exec(QStringLiteral("UPDATE ATESERVICO SET ATEBOLETOGERADO = 1, ATEBOLETOID = ? WHERE ATECODIGO = ?"),
        {id, pAteCodigo});
    pRetorno.clear();
    return true;
}

} // namespace

void registerSolicitacaoMethods(MethodRegistry& r)
{
    namespace S = metodos::TsmPrincipal;
    implement<S::GerarBoletoServico>(r, GerarBoletoServico);
}

} // namespace qv::appserver
