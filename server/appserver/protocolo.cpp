// The delivery protocol's numbers: a núcleo's counters (TsmPrincipal.NucValor,
// "PROTOCOLOENT" the next protocol number) and the registration of a protocol
// number on a performed exam (TsmPrincipal.ExaProtocolo). The client reads the
// counter and never advances it: registering a number moves the counter past
// it, so every exam of one protocol gets the number read before the first one
// was registered and the next protocol reads a new one. A session reaches only
// its customer's núcleos and exams.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

// The longest counter name (the column that keeps it).
constexpr int kMaxNome = 30;

QString nomeContador(const QString& nome)
{
    const QString n = nome.trimmed().toUpper();
    if (n.isEmpty() || n.size() > kMaxNome)
        throw MethodError(QStringLiteral("Nome de valor do núcleo inválido."));
    return n;
}

// The counter's value; a counter never used starts at 1.
qint64 valor(Database& db, int nucleo, const QString& nome)
{
    const QVariant v = db.scalar(
        QStringLiteral("SELECT NUCVALOR FROM NUCVALOR WHERE NUCCODIGO = ? AND ADMDESCRICAO = ?"), {nucleo, nome});
    return v.isNull() ? 1 : v.toLongLong();
}

QString NucValor(MethodCall& c, int NucCodigo, const QString& AdmDescricao)
{
    exigeSessaoAutenticada(c);
    exigeNucleoDaSessao(c, NucCodigo);
    return QString::number(valor(c.server.db(), NucCodigo, nomeContador(AdmDescricao)));
}

// Registers the number on the exam: the clinical exam (the ASO) for exam code
// 1, else the complementary exam, which must be of that exam and of an
// employee of a company of the núcleo. The counter moves past the number.
void ExaProtocolo(MethodCall& c, int NucCodigo, int ExaCodigo, int FeaCodigo, int Protocolo)
{
    exigeSessaoAutenticada(c);
    exigeNucleoDaSessao(c, NucCodigo);
    if (Protocolo <= 0)
        throw MethodError(QStringLiteral("Número de protocolo inválido: %1.").arg(Protocolo));
    Database& db = c.server.db();
    const bool aso = ExaCodigo == 1;
    const QString tabela = aso ? QStringLiteral("FUNEXAMECLINICO") : QStringLiteral("FUNEXAMECOMPLEMENTAR");
    QString sql
        = QStringLiteral("SELECT COUNT(*) FROM %1 x JOIN FUNCIONARIO f ON f.FUNCODIGO = x.FUNCODIGO "
                         "JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO WHERE x.FEACODIGO = ? AND e.NUCCODIGO = ?")
              .arg(tabela);
    QVariantList v{FeaCodigo, NucCodigo};
    if (!aso) {
        sql += QStringLiteral(" AND x.EXACODIGO = ?");
        v << ExaCodigo;
    }
    if (db.scalar(sql, v).toLongLong() == 0)
        throw MethodError(QStringLiteral("Exame %1 não encontrado no Núcleo de Serviços.").arg(FeaCodigo));
    db.exec(QStringLiteral("UPDATE %1 SET FEAPROTOCOLO = ? WHERE FEACODIGO = ?").arg(tabela), {Protocolo, FeaCodigo});
    const QString nome = QStringLiteral("PROTOCOLOENT");
    if (valor(db, NucCodigo, nome) <= Protocolo)
        db.exec(QStringLiteral("INSERT OR REPLACE INTO NUCVALOR (NUCCODIGO, ADMDESCRICAO, NUCVALOR) VALUES (?, ?, ?)"),
            {NucCodigo, nome, qint64(Protocolo) + 1});
}

} // namespace

void registerProtocoloMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::NucValor>(r, NucValor, DbAccess::ReadsOnly);
    implement<metodos::TsmPrincipal::ExaProtocolo>(r, ExaProtocolo);
}

} // namespace qv::appserver
