// TsmFinanceiro and TsmCadastro: the RPS and what feeds it.
// - GerarNumeroRPS: the next number of a núcleo's RPS series, drawn and
//   advanced in one transaction, so that two workstations never get the same.
// - The RPS rows (dspEmissaoRPS): the series is one of the núcleo's, the number
//   above 0 and, when an RPS takes another number or series, one its series
//   already gave; an RPS with its NFS-e or cancelled keeps its number and series.
// - The ISS cities (dspCidadeISS of TsmCadastro): a municipality of the IBGE
//   list, once per núcleo, with a rate from 0 to 100 % (or none).
// - The service groups (dspGrupoServico): a group has a description.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

const QString kInserido = QStringLiteral("inserted");
const QString kExcluido = QStringLiteral("deleted");

bool vazio(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

bool GerarNumeroRPS(MethodCall& c, int pNucCodigo, const QString& pSerie, int& pNumeroDoc, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const QString serie = pSerie.trimmed();
    if (serie.isEmpty() || serie.size() > 10) {
        pRetorno = QStringLiteral("Série de RPS inválida.");
        return false;
    }
    QString sql = QStringLiteral("SELECT COUNT(*) FROM NUCLEO n WHERE n.NUCCODIGO = ?");
    QVariantList v{pNucCodigo};
    limitaAoClienteDaSessao(c, sql, v);
    if (d.scalar(sql, v).toLongLong() == 0) {
        pRetorno = QStringLiteral("Núcleo de Serviços %1 não encontrado.").arg(pNucCodigo);
        return false;
    }
    Transaction tx(d);
    const auto linhas
        = d.query(QStringLiteral("SELECT COALESCE(RPSNUMERO, 0) FROM NUCRPSSERIE WHERE NUCCODIGO = ? AND RPSSERIE = ?"),
            {pNucCodigo, serie});
    if (linhas.isEmpty()) {
        pRetorno = QStringLiteral("A série %1 não está cadastrada no núcleo de serviços.").arg(serie);
        return false;
    }
    const qint64 proximo = proximoNumeroRps(d, pNucCodigo, serie, linhas[0].value(0).toLongLong());
    if (proximo == 0) {
        pRetorno = QStringLiteral("A numeração da série %1 se esgotou.").arg(serie);
        return false;
    }
    d.exec(QStringLiteral("UPDATE NUCRPSSERIE SET RPSNUMERO = ? WHERE NUCCODIGO = ? AND RPSSERIE = ?"),
        {proximo, pNucCodigo, serie});
    tx.commit();
    pNumeroDoc = int(proximo);
    pRetorno = QStringLiteral("RPS %1 da série %2.").arg(proximo).arg(serie);
    return true;
}

// The row's value after the change: what the change gives, else what is stored.
QVariant valorDoRPS(const RowChange& c, const char* campo)
{
    const QString nome = QLatin1String(campo);
    if (c.status == kInserido || c.changes(nome))
        return c.values.value(nome.toUpper());
    return c.original.value(nome.toUpper());
}

RowVerdict rps(const RowChange& c)
{
    if (c.status == kExcluido)
        return {};
    const bool novo = c.status == kInserido;
    const bool mudaChave = novo || c.changes(QStringLiteral("RPSNUMERO")) || c.changes(QStringLiteral("RPSSERIE"))
        || c.changes(QStringLiteral("NUCCODIGO"));
    if (!mudaChave)
        return {};
    const QVariant nucleo = valorDoRPS(c, "NUCCODIGO");
    const QString serie = valorDoRPS(c, "RPSSERIE").toString();
    const qint64 numero = valorDoRPS(c, "RPSNUMERO").toLongLong();
    if (numero <= 0)
        return RowVerdict::refuse(QStringLiteral("Número do RPS inválido: %1.").arg(numero));
    const auto series = c.db.query(
        QStringLiteral("SELECT COALESCE(RPSNUMERO, 0) FROM NUCRPSSERIE WHERE NUCCODIGO = ? AND RPSSERIE = ?"),
        {nucleo, serie});
    if (series.isEmpty())
        return RowVerdict::refuse(
            QStringLiteral("A série %1 não está cadastrada no núcleo de serviços do RPS.").arg(serie));
    if (novo)
        return {};
    // An RPS that went on to an NFS-e, or was cancelled, is known by its number.
    const auto guardado
        = c.db.query(QStringLiteral("SELECT RPSNOTA, COALESCE(RPSSTATUS, 0), RPSDATACANCELAMENTO FROM RPS "
                                    "WHERE NUCCODIGO = ? AND RPSNUMERO = ? AND RPSSERIE = ?"),
            {c.original.value(QStringLiteral("NUCCODIGO")), c.original.value(QStringLiteral("RPSNUMERO")),
                c.original.value(QStringLiteral("RPSSERIE"))});
    if (!guardado.isEmpty()) {
        const QVariantList& g = guardado[0];
        if (g.value(0).toLongLong() > 0)
            return RowVerdict::refuse(QStringLiteral("O RPS %1 já tem a NFS-e %2: seu número e série não mudam.")
                                          .arg(c.original.value(QStringLiteral("RPSNUMERO")).toLongLong())
                                          .arg(g.value(0).toLongLong()));
        if (g.value(1).toInt() == 3 || !vazio(g.value(2)))
            return RowVerdict::refuse(QStringLiteral("O RPS %1 está cancelado: seu número e série não mudam.")
                                          .arg(c.original.value(QStringLiteral("RPSNUMERO")).toLongLong()));
    }
    if (numero > series[0].value(0).toLongLong())
        return RowVerdict::refuse(
            QStringLiteral("O número %1 ainda não foi gerado para a série %2.").arg(numero).arg(serie));
    return {};
}

RowVerdict cidadeISS(const RowChange& c)
{
    if (c.status == kExcluido)
        return {};
    const QVariant nucleo = c.status == kInserido || c.changes(QStringLiteral("NUCCODIGO"))
        ? c.values.value(QStringLiteral("NUCCODIGO"))
        : c.original.value(QStringLiteral("NUCCODIGO"));
    const QVariant ibge = c.status == kInserido || c.changes(QStringLiteral("MUNIBGE"))
        ? c.values.value(QStringLiteral("MUNIBGE"))
        : c.original.value(QStringLiteral("MUNIBGE"));
    if (c.status == kInserido || c.changes(QStringLiteral("MUNIBGE")) || c.changes(QStringLiteral("NUCCODIGO"))) {
        if (vazio(ibge)
            || c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM CIDADEIBGE WHERE MUNIBGE = ?"), {ibge}).toLongLong()
                == 0)
            return RowVerdict::refuse(QStringLiteral("Cidade inválida: escolha um município da lista do IBGE."));
        if (c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM CIDADEISS WHERE NUCCODIGO = ? AND MUNIBGE = ?"),
                    {nucleo, ibge})
                .toLongLong()
            > 0)
            return RowVerdict::refuse(
                QStringLiteral("A cidade %1 já está cadastrada no núcleo de serviços.").arg(ibge.toString()));
    }
    if (c.changes(QStringLiteral("ISS")) || c.status == kInserido) {
        const QVariant iss = c.values.value(QStringLiteral("ISS"));
        // bcd values arrive scaled at 4 decimals: 0 to 100 % is 0 to 1000000.
        if (!iss.isNull() && (iss.toLongLong() < 0 || iss.toLongLong() > 1000000))
            return RowVerdict::refuse(QStringLiteral("Alíquota de ISS inválida: deve estar entre 0 e 100%."));
    }
    return {};
}

RowVerdict grupoServico(const RowChange& c)
{
    if (c.status == kExcluido)
        return {};
    if ((c.status == kInserido || c.changes(QStringLiteral("GRSDESCRICAO")))
        && vazio(c.values.value(QStringLiteral("GRSDESCRICAO"))))
        return RowVerdict::refuse(QStringLiteral("Descrição do grupo de serviço inválida."));
    return {};
}

} // namespace

void registerRPSMethods(MethodRegistry& r)
{
    implement<metodos::TsmFinanceiro::GerarNumeroRPS>(r, GerarNumeroRPS);
}

void registerRPSGuards(ProviderEngine& engine)
{
    engine.setGuard(QStringLiteral("TsmFinanceiro"), QStringLiteral("dspEmissaoRPS"), rps);
    engine.setGuard(QStringLiteral("TsmCadastro"), QStringLiteral("dspCidadeISS"), cidadeISS);
    engine.setGuard(QStringLiteral("TsmCadastro"), QStringLiteral("dspGrupoServico"), grupoServico);
}

} // namespace qv::appserver
