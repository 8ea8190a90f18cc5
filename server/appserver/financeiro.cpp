// TsmFinanceiro: the provisional finance entries of a billing run
// (GerarLancamentoProvisorio). Each entry becomes one billing (FATFINANCEIRO,
// not yet a title: FATFINANCEIRO 0) with its billed records (FATFINANCEIROITEM)
// and its attachments, stored as files of "ADMFATURAMENTO" under the billing's
// code. The run is taken whole or not at all: an entry of another customer, an
// unknown company or provider, a register code of another customer, a record
// already billed (by its table and key, in an earlier billing or twice in the
// run; receivables and payables apart) or an attachment that is not Base64
// refuses every entry, with a text that names each fault. Amounts are rounded
// to the cent on arrival; date-times are the wall-clock time the client wrote
// (its "Z" is not a zone).
#include "server/appserver/appserver.h"
#include "server/appserver/armazenamento.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include "platform/data/decimal.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <optional>

namespace qv::appserver {

namespace {

using qv::data::Decimal;
using qv::data::RoundingMode;

// Bounds of one call.
constexpr int kMaxLancamentos = 5000;
constexpr int kMaxItensPorLancamento = 10000;
// Counted over the whole run through totalItens. A list that would pass it is refused unread and
// adds nothing to the count.
constexpr qint64 kMaxItens = 200000;
constexpr int kMaxAnexosPorLancamento = 20;
// Faults past this number are only counted in the answer, not named.
constexpr int kMaxFalhas = 20; // faults named in the answer

// Written to ARQTABELA; together with ARQCHAVE1, which holds the billing's code, it ties a stored
// file to its billing.
const QString kTabelaArquivos = QStringLiteral("ADMFATURAMENTO");

// One billed record. origem (a table name) and chave identify it, and with the entry's R or P they
// form the key that stops it from being billed twice.
struct Item {
    qint64 chave = 0;
    QString assina, origem;
    Decimal valor;
};

// An attachment already decoded. The bytes of the whole run stay in memory until the write phase,
// because nothing is stored before every entry has passed.
struct Anexo {
    QString nome;
    QByteArray bytes;
};

// One entry as read from the JSON. A code of 0 means that the client sent none. The meaning of
// pessoa depends on tipo: a company (EMPCODIGO) for "R", a provider (PROCODIGO) for "P".
struct Lancamento {
    QString observacao, assina, tipo, numero;
    Decimal valor;
    QVariant liquidacao, vencimento, lancamento, inicio, fim; // text or null
    qint64 pessoa = 0, centroCusto = 0, cliente = 0, categoria = 0, conta = 0, condicao = 0, nucleo = 0;
    int origem = 0, qtdParcela = 0, numParcela = 0;
    QVector<Item> itens;
    QVector<Anexo> anexos;
};

// Reads the members of one entry, collecting what is wrong with them.
class Leitor {
public:
    // Keeps references to the object and to the fault list, so both must outlive the reader. That
    // is why callers put toObject() in a named variable first. onde is copied and opens each fault
    // text.
    Leitor(const QJsonObject& o, QStringList& falhas, const QString& onde) : o_(o), falhas_(falhas), onde_(onde) { }

    // Missing or null gives 0 without a fault; a wrong value also gives 0 but adds one. 12.0
    // passes, 12.5 and "12" do not. The bound of 2147483647 either way lets callers narrow the
    // result to int without loss. Negative numbers pass here.
    qint64 inteiro(const char* chave)
    {
        const QJsonValue v = o_.value(QLatin1String(chave));
        if (v.isUndefined() || v.isNull())
            return 0;
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || d != std::floor(d) || std::fabs(d) > 2147483647.0) {
            falha(QStringLiteral("\"%1\" não é um número inteiro").arg(QLatin1String(chave)));
            return 0;
        }
        return qint64(d);
    }
    // tamanho 0 means no limit. A text that is too long is reported but returned uncut, so code
    // that quotes it in a message must shorten it itself.
    QString texto(const char* chave, int tamanho)
    {
        const QJsonValue v = o_.value(QLatin1String(chave));
        if (v.isUndefined() || v.isNull())
            return QString();
        if (!v.isString()) {
            falha(QStringLiteral("\"%1\" não é um texto").arg(QLatin1String(chave)));
            return QString();
        }
        const QString s = v.toString();
        if (tamanho > 0 && s.size() > tamanho)
            falha(QStringLiteral("\"%1\" passa de %2 caracteres").arg(QLatin1String(chave)).arg(tamanho));
        return s;
    }
    // An amount: a JSON number rounded to the cent; negative only where the
    // caller allows it (a billed discount).
    Decimal valor(const char* chave, bool negativo = false)
    {
        const QJsonValue v = o_.value(QLatin1String(chave));
        Decimal d;
        if (v.isUndefined() || v.isNull())
            return d;
        // The type is tested first, so an amount sent as text, such as "10.50", is a fault and not
        // converted.
        if (!v.isDouble() || !Decimal::tryFromDouble(v.toDouble(), d)) {
            falha(QStringLiteral("\"%1\" não é um valor").arg(QLatin1String(chave)));
            return Decimal();
        }
        // Rounding comes before the sign test, so the sign is judged on whole cents: -0.004 counts
        // as 0.00, while -0.006 becomes -0.01 and is refused where negatives are not allowed.
        d = d.rescaled(2, RoundingMode::HalfAwayFromZero);
        if (d.isNegative() && !negativo)
            falha(QStringLiteral("\"%1\" é negativo").arg(QLatin1String(chave)));
        return d;
    }
    // A date-time as the client wrote it (wall-clock time, "Z" appended); the
    // zero date and null are no date.
    QVariant data(const char* chave)
    {
        const QJsonValue v = o_.value(QLatin1String(chave));
        if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty()))
            return QVariant();
        // A value that is not text gives an empty string here and is refused by the isString test
        // below.
        QString s = v.toString();
        // Dropped before parsing so that the time is read as plain local time and no zone enters
        // the value.
        if (s.endsWith(QLatin1Char('Z')))
            s.chop(1);
        const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        // 23 is the length of yyyy-MM-ddTHH:mm:ss.zzz. A time with an offset, such as
        // 2024-03-05T14:30:00-03:00 (25 characters), parses but is refused here, since its zone
        // would otherwise be lost silently.
        if (!v.isString() || !dt.isValid() || s.size() > 23) {
            falha(QStringLiteral("\"%1\" não é uma data").arg(QLatin1String(chave)));
            return QVariant();
        }
        // Midnight of 30 December 1899 is day zero of OLE Automation dates, the form an unset date
        // takes. Another time on that same day is kept as a real value.
        if (dt.date() == QDate(1899, 12, 30) && dt.time() == QTime(0, 0))
            return QVariant();
        // One fixed form whatever the precision sent: 2024-03-05 becomes 2024-03-05T00:00:00.000.
        return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    }
    // Missing or null is an empty list without a fault, so an entry may come without items or
    // attachments.
    QJsonArray lista(const char* chave)
    {
        const QJsonValue v = o_.value(QLatin1String(chave));
        if (v.isArray())
            return v.toArray();
        if (!v.isUndefined() && !v.isNull())
            falha(QStringLiteral("\"%1\" não é uma lista").arg(QLatin1String(chave)));
        return QJsonArray();
    }
    // Builds lines such as: Lançamento 3, item 2: "laiValor" não é um valor.
    void falha(const QString& texto) { falhas_ << onde_ + QStringLiteral(": ") + texto + QLatin1Char('.'); }

private:
    const QJsonObject& o_;
    // Shared by the readers of the run. Its growth is how the caller learns that an entry failed,
    // since the read methods return a default value on a fault.
    QStringList& falhas_;
    QString onde_;
};

// Standard Base64 with padding, nothing else; nullopt when it is not.
std::optional<QByteArray> base64Estrito(const QString& texto)
{
    // toLatin1 replaces characters it cannot hold, so the text is converted back and compared to
    // catch them. An empty text passes and gives zero bytes.
    const QByteArray a = texto.toLatin1();
    if (a.size() % 4 != 0 || QString::fromLatin1(a) != texto)
        return std::nullopt;
    auto r = QByteArray::fromBase64Encoding(a, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again catches forms that decode but are not canonical: "QR==" decodes to the single
    // byte "A", whose encoding is "QQ==", so it is refused.
    if (!r || r.decoded.toBase64() != a)
        return std::nullopt;
    return r.decoded;
}

// The name must be a bare file name: separators, colons and control characters are refused, as are
// "." and "..", which name directories, and names made only of blanks.
bool nomeDeArquivoValido(const QString& n)
{
    static const QRegularExpression proibidos(QStringLiteral("[/\\\\:\\x00-\\x1f]"));
    return !n.trimmed().isEmpty() && n.size() <= 250 && !n.contains(proibidos) && n != QLatin1String(".")
        && n != QLatin1String("..");
}

bool origemValida(const QString& o)
{
    // A letter and then up to 29 letters, digits or underscores, 30 characters in all. An empty
    // origin fails.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    return re.match(o).hasMatch();
}

// Whether a row of a customer's finance register exists with that code.
bool doCliente(Database& d, const char* tabela, const char* chave, qint64 codigo, qint64 cliente)
{
    // The table and column names are placed in the SQL text itself, so callers must pass only
    // constants of this code. The two values that come from the client are bound as parameters.
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND CLICODIGO = ?")
                        .arg(QLatin1String(tabela), QLatin1String(chave)),
                {codigo, cliente})
               .toLongLong()
        > 0;
}

// Reads on after a fault so that one answer can name several. The entry returned may therefore be
// partly filled, and the caller must compare the size of falhas before and after to know whether
// to use it. totalItens carries the item count from entry to entry.
Lancamento leLancamento(const QJsonObject& o, const QString& onde, QStringList& falhas, qint64& totalItens)
{
    Leitor l(o, falhas, onde);
    Lancamento x;
    x.observacao = l.texto("observacao", 0);
    x.valor = l.valor("valor");
    x.assina = l.texto("assina", 23);
    x.liquidacao = l.data("dataLiquidacao");
    x.vencimento = l.data("dataVencimento");
    x.tipo = l.texto("lanTipo", 1);
    x.pessoa = l.inteiro("empCodigo");
    x.centroCusto = l.inteiro("ccuCodigo");
    x.cliente = l.inteiro("cliCodigo");
    x.lancamento = l.data("dataLancamento");
    x.categoria = l.inteiro("catCodigo");
    x.conta = l.inteiro("ccoCodigo");
    x.condicao = l.inteiro("cpCodigo");
    x.origem = int(l.inteiro("lanOrigem"));
    x.numero = l.texto("lanNumero", 15);
    x.fim = l.data("dataFimFat");
    x.inicio = l.data("dataInicioFat");
    x.nucleo = l.inteiro("nucCodigo");
    x.qtdParcela = int(l.inteiro("qtdParcela"));
    x.numParcela = int(l.inteiro("numParcela"));
    // A missing type is an empty text and fails here too. Later code takes what is not "R" to be a
    // payable, so no other letter may get through.
    if (x.tipo != QLatin1String("R") && x.tipo != QLatin1String("P"))
        l.falha(QStringLiteral("tipo \"%1\" inválido (R receber, P pagar)").arg(x.tipo));

    const QJsonArray itens = l.lista("itens");
    // Both limits are tested on the list's size before any item is read, so an oversized list
    // costs one fault and no parsing.
    if (itens.size() > kMaxItensPorLancamento || totalItens + itens.size() > kMaxItens) {
        l.falha(QStringLiteral("itens demais (até %1 por lançamento e %2 por envio)")
                    .arg(kMaxItensPorLancamento)
                    .arg(kMaxItens));
    } else {
        totalItens += itens.size();
        int n = 0;
        for (const QJsonValue& v : itens) {
            ++n;
            // On a value that is not an object this is an empty object. The reader is still built
            // on it to report the fault with the item's position, and the item is then skipped to
            // avoid further faults about its missing members.
            const QJsonObject io = v.toObject();
            Leitor li(io, falhas, onde + QStringLiteral(", item %1").arg(n));
            if (!v.isObject()) {
                li.falha(QStringLiteral("não é um objeto"));
                continue;
            }
            Item it;
            it.chave = li.inteiro("laiChave1");
            it.assina = li.texto("assina", 23);
            // Normalized before it is checked, compared and stored, so " exame" and "EXAME" count
            // as one table when duplicates are sought.
            it.origem = li.texto("laiOrigem", 30).trimmed().toUpper();
            // A discount of the billing is a billed record of negative value.
            it.valor = li.valor("laiValor", true);
            // Cut to 30 characters because texto returns an overlong value whole.
            if (!origemValida(it.origem))
                li.falha(QStringLiteral("tabela de origem \"%1\" inválida").arg(it.origem.left(30)));
            // A missing key reads as 0, so this one test covers both absent and negative keys.
            if (it.chave <= 0)
                li.falha(QStringLiteral("sem a chave do registro faturado"));
            x.itens << it;
        }
    }

    const QJsonArray anexos = l.lista("anexos");
    if (anexos.size() > kMaxAnexosPorLancamento) {
        l.falha(QStringLiteral("anexos demais (até %1)").arg(kMaxAnexosPorLancamento));
    } else {
        int n = 0;
        for (const QJsonValue& v : anexos) {
            ++n;
            const QJsonObject ao = v.toObject();
            Leitor la(ao, falhas, onde + QStringLiteral(", anexo %1").arg(n));
            Anexo a;
            a.nome = la.texto("fileName", 250);
            const QString conteudo = la.texto("fileBase64", 0);
            // An attachment that is not an object has an empty name as well, and both cases end in
            // this one fault.
            if (!v.isObject() || !nomeDeArquivoValido(a.nome)) {
                la.falha(QStringLiteral("nome de arquivo inválido"));
                continue;
            }
            const auto bytes = base64Estrito(conteudo);
            if (!bytes) {
                la.falha(QStringLiteral("o conteúdo de \"%1\" não é Base64").arg(a.nome));
                continue;
            }
            a.bytes = *bytes;
            x.anexos << a;
        }
    }
    return x;
}

// The entry's people and codes belong to the customer; the billing's núcleo
// (the company's for a receivable, the entry's for a payable), 0 on a fault.
qint64 confereCodigos(MethodCall& c, const Lancamento& x, qint64 cliente, const QString& onde, QStringList& falhas)
{
    Database& d = c.server.db();
    const auto falha = [&](const QString& t) { falhas << onde + QStringLiteral(": ") + t + QLatin1Char('.'); };
    // Stops at once: the checks below filter by customer, so for an entry of another one they
    // would only add misleading "not found" faults.
    if (x.cliente != cliente) {
        falha(QStringLiteral("cliente %1 não é o cliente do usuário").arg(x.cliente));
        return 0;
    }
    qint64 nucleo = 0;
    if (x.tipo == QLatin1String("R")) {
        // The company is tied to its customer through its núcleo, hence the join. The núcleo the
        // client sent is not used for a receivable.
        const auto linha = d.query(QStringLiteral("SELECT e.NUCCODIGO FROM EMPRESA e JOIN NUCLEO n ON n.NUCCODIGO = "
                                                  "e.NUCCODIGO WHERE e.EMPCODIGO = ? AND n.CLICODIGO = ?"),
            {x.pessoa, cliente});
        if (linha.isEmpty())
            falha(QStringLiteral("empresa %1 não encontrada").arg(x.pessoa));
        else
            nucleo = linha[0][0].toLongLong();
    } else if (x.tipo == QLatin1String("P")) {
        // A missing provider does not end the checks, so a wrong núcleo in the same entry is named
        // as well. The fault added to the list is what refuses the run.
        if (!doCliente(d, "PROFISSIONAL", "PROCODIGO", x.pessoa, cliente))
            falha(QStringLiteral("prestador %1 não encontrado").arg(x.pessoa));
        if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM NUCLEO WHERE NUCCODIGO = ? AND CLICODIGO = ?"),
                 {x.nucleo, cliente})
                .toLongLong()
            == 0)
            falha(QStringLiteral("núcleo %1 não encontrado").arg(x.nucleo));
        else
            nucleo = x.nucleo;
    }
    // The optional codes, each with its register table, key column and fault text. A code of 0 was
    // not sent and is skipped; it is stored later as null.
    const struct {
        qint64 codigo;
        const char *tabela, *chave, *nome;
    } codigos[] = {{x.centroCusto, "FINCENTROCUSTO", "CCUCODIGO", "centro de custo %1 não encontrado"},
        {x.categoria, "FINCATEGORIA", "CATCODIGO", "categoria %1 não encontrada"},
        {x.conta, "FINCONTACORRENTE", "CCOCODIGO", "conta corrente %1 não encontrada"},
        {x.condicao, "FINCONDPAGAMENTO", "CP_CODIGO", "condição de pagamento %1 não encontrada"}};
    bool ok = nucleo != 0;
    for (const auto& k : codigos)
        if (k.codigo != 0 && !doCliente(d, k.tabela, k.chave, k.codigo, cliente)) {
            falha(QString::fromUtf8(k.nome).arg(k.codigo));
            ok = false;
        }
    return ok ? nucleo : 0;
}

// The amount as a whole number of cents: 10.5 is rescaled to 10.50, whose mantissa is 1050.
// Negative items keep their sign.
QVariant dinheiro(const Decimal& v)
{
    return v.rescaled(2, RoundingMode::HalfAwayFromZero).mantissa();
}

// An absent code goes to the database as null and not as 0.
QVariant codigo(qint64 v)
{
    return v == 0 ? QVariant() : QVariant(v);
}

// Works in three phases: read and check each entry, ask for the file storage if it is needed, then
// write everything in one transaction. Refusals return false with the reason in pRetorno;
// exceptions other than MethodError raised while writing pass on to the caller.
bool GerarLancamentoProvisorio(MethodCall& c, const QJsonValue& pArrLancamento, QString& pRetorno)
{
    // Comes before anything else because c.session is dereferenced below to choose the customer.
    exigeSessaoAutenticada(c);
    if (!pArrLancamento.isArray()) {
        pRetorno = QStringLiteral("Os lançamentos provisórios não vieram numa lista.");
        return false;
    }
    const QJsonArray lista = pArrLancamento.toArray();
    if (lista.isEmpty()) {
        pRetorno = QStringLiteral("Nenhum lançamento provisório foi enviado.");
        return false;
    }
    if (lista.size() > kMaxLancamentos) {
        pRetorno = QStringLiteral("Lançamentos demais num envio (até %1).").arg(kMaxLancamentos);
        return false;
    }

    // Everything is read and checked before anything is written.
    QStringList falhas;
    // lancamentos and nucleos run in parallel, and the write phase pairs them by index. Whatever
    // path appends to one must append to the other, which is why a faulty entry adds a 0.
    QVector<Lancamento> lancamentos;
    QVector<qint64> nucleos;
    QHash<QString, QString> faturados; // "tipo#TABELA#chave" -> where in the run
    qint64 totalItens = 0;
    bool temAnexos = false;
    Database& d = c.server.db();
    for (int i = 0; i < lista.size(); ++i) {
        const QString onde = QStringLiteral("Lançamento %1").arg(i + 1);
        if (!lista[i].isObject()) {
            falhas << onde + QStringLiteral(": não é um objeto.");
            continue;
        }
        // The list holds the faults of earlier entries too, so only its growth tells whether this
        // entry failed.
        const int antes = int(falhas.size());
        Lancamento x = leLancamento(lista[i].toObject(), onde, falhas, totalItens);
        const QString nome = x.numero.isEmpty() ? onde : onde + QStringLiteral(" (documento %1)").arg(x.numero);
        // An entry that could not be read is not checked against the database, and its records are
        // not entered in faturados. A duplicate of one of them is therefore named only once the
        // entry itself is readable.
        if (falhas.size() > antes) {
            lancamentos << x;
            nucleos << 0;
            continue;
        }
        // A support session may bill for whichever customer the entry names, even several in one
        // run, so the customer comparison always holds for it. Its codes must still belong to that
        // customer. Other sessions are held to their own.
        const qint64 cliente = c.session->support ? x.cliente : c.session->customer;
        nucleos << confereCodigos(c, x, cliente, nome, falhas);
        for (const Item& it : x.itens) {
            // A record is billed once as a receivable and once as a payable: the
            // exam a company pays for is also the exam its provider is paid for.
            const QString chave = x.tipo + QLatin1Char('#') + it.origem + QLatin1Char('#') + QString::number(it.chave);
            // Record 15 of table EXAME gives "R#EXAME#15" or "P#EXAME#15", two different keys. A
            // repeat is reported with the place of its first use and is not looked up in the
            // database again.
            if (faturados.contains(chave)) {
                falhas << QStringLiteral("%1: o registro %2 %3 aparece também em %4.")
                              .arg(nome, it.origem)
                              .arg(it.chave)
                              .arg(faturados.value(chave));
                continue;
            }
            faturados.insert(chave, nome);
            // The same rule against earlier billings. FATORIGEM is compared with the R or P letter
            // because that is what the insert below stores in it.
            const auto ja
                = d.query(QStringLiteral("SELECT i.FATCODIGO FROM FATFINANCEIROITEM i JOIN FATFINANCEIRO f ON "
                                         "f.FATCODIGO = i.FATCODIGO WHERE i.FAIORIGEM = ? AND i.FAICHAVE1 = ? "
                                         "AND f.FATORIGEM = ?"),
                    {it.origem, it.chave, x.tipo});
            if (!ja.isEmpty())
                falhas << QStringLiteral("%1: o registro %2 %3 já foi faturado (faturamento %4).")
                              .arg(nome, it.origem)
                              .arg(it.chave)
                              .arg(ja[0][0].toLongLong());
        }
        temAnexos = temAnexos || !x.anexos.isEmpty();
        lancamentos << x;
    }
    // Asked only when the run has no other fault and has something to store, so a run without
    // attachments does not depend on the storage.
    if (falhas.isEmpty() && temAnexos) {
        QString motivo;
        if (!armazenamentoDisponivel(c, motivo))
            falhas << motivo;
    }
    if (!falhas.isEmpty()) {
        // Taken before the list is cut: with 27 faults, 20 are named and the last line says 7
        // more.
        const int total = int(falhas.size());
        if (total > kMaxFalhas) {
            falhas = falhas.mid(0, kMaxFalhas);
            falhas << QStringLiteral("... e mais %1 problema(s).").arg(total - kMaxFalhas);
        }
        pRetorno = QStringLiteral("Nenhum lançamento provisório foi gerado:\n") + falhas.join(QLatin1Char('\n'));
        return false;
    }

    // Stored files are not undone by the database transaction, so their identifiers are kept to
    // delete them by hand.
    QStringList guardados; // removed again when the run fails
    try {
        // Declared inside the try block, so it is already destroyed when a handler starts to
        // remove files.
        Transaction tx(d);
        for (int i = 0; i < lancamentos.size(); ++i) {
            const Lancamento& x = lancamentos[i];
            const bool receber = x.tipo == QLatin1String("R");
            // Taken before the inserts because the billing, its items and its attachments all
            // carry this code.
            const qint64 fatura = nextKey(d, QStringLiteral("FATFINANCEIRO"), QStringLiteral("FATCODIGO"));
            // The names cross here: FATTIPO receives lanOrigem, and FATORIGEM receives the R or P
            // of lanTipo. Only one of EMPCODIGO and PROCODIGO is filled, the other is null.
            // FATDATA and FATDATALANCAMENTO get the same date, and gross and net the same amount,
            // with a discount of 0.
            d.exec(QStringLiteral(
                       "INSERT INTO FATFINANCEIRO (FATCODIGO, FATTIPO, EMPCODIGO, PROCODIGO, NUCCODIGO, CLICODIGO, "
                       "FATDATA, FATDATALANCAMENTO, FATDATAVENCIMENTO, FATDATALIQUIDACAO, FATDATAINICIO, FATDATAFIM, "
                       "FATBRUTO, FATLIQUIDO, FATVALORDESCONTO, FATFATURADO, FATFINANCEIRO, FATDOCUMENTO, "
                       "FATOBSERVACAO, FATORIGEM, CCUCODIGO, CCOCODIGO, CP_CODIGO, CATCODIGO, FATQTDPARCELA, "
                       "FATNUMPARCELA, ASSINA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?)"),
                {fatura, x.origem, receber ? QVariant(x.pessoa) : QVariant(), receber ? QVariant() : QVariant(x.pessoa),
                    nucleos[i], x.cliente, x.lancamento, x.lancamento, x.vencimento, x.liquidacao, x.inicio, x.fim,
                    dinheiro(x.valor), dinheiro(x.valor), x.numero, x.observacao, x.tipo, codigo(x.centroCusto),
                    codigo(x.conta), codigo(x.condicao), codigo(x.categoria), x.qtdParcela, x.numParcela, x.assina});
            for (const Item& it : x.itens)
                d.exec(QStringLiteral("INSERT INTO FATFINANCEIROITEM (FAICODIGO, FAIORIGEM, FAICHAVE1, FATCODIGO, "
                                      "FAIVALOR, ASSINA) VALUES (?, ?, ?, ?, ?, ?)"),
                    {nextKey(d, QStringLiteral("FATFINANCEIROITEM"), QStringLiteral("FAICODIGO")), it.origem, it.chave,
                        fatura, dinheiro(it.valor), it.assina});
            for (const Anexo& a : x.anexos) {
                QString guid, motivo;
                // A storage failure is raised as MethodError, so it leaves both loops, skips the
                // commit and becomes the answer's text in the first handler.
                if (!armazenaArquivo(c, a.bytes, a.nome, guid, motivo))
                    throw MethodError(QStringLiteral("Lançamento %1, anexo \"%2\": %3").arg(i + 1).arg(a.nome, motivo));
                // Noted before the insert that follows, so that the file is also removed when that
                // insert fails.
                guardados << guid;
                // The attachment takes the customer and núcleo of its billing, and its file name
                // serves as the description too.
                d.exec(QStringLiteral("INSERT INTO NUCARQUIVO (ARQCODIGO, CLICODIGO, NUCCODIGO, ARQTABELA, "
                                      "ARQCHAVE1, ARQGUID, ARQDESCRICAO, ARQNOME, ARQWEB, ASSINA) VALUES (?, ?, ?, ?, "
                                      "?, ?, ?, ?, 0, ?)"),
                    {nextKey(d, QStringLiteral("NUCARQUIVO"), QStringLiteral("ARQCODIGO")), x.cliente, nucleos[i],
                        kTabelaArquivos, fatura, guid, a.nome, a.nome, x.assina});
            }
        }
        // Inside the try block, so a commit that fails also leads to the removal of the files.
        tx.commit();
    } catch (const MethodError& e) {
        // Removes the files of the whole run, including those of entries that had been written
        // without trouble, since none of their billings remains.
        for (const QString& g : guardados)
            removeArquivoArmazenado(c, g);
        pRetorno = QStringLiteral("Nenhum lançamento provisório foi gerado: ") + e.message();
        return false;
    } catch (...) {
        // The same cleanup for errors of other kinds, such as those of the database; these are
        // rethrown and leave pRetorno without a text from here.
        for (const QString& g : guardados)
            removeArquivoArmazenado(c, g);
        throw;
    }
    pRetorno = lancamentos.size() == 1
        ? QStringLiteral("1 documento provisório gerado no financeiro.")
        : QStringLiteral("%1 documentos provisórios gerados no financeiro.").arg(lancamentos.size());
    return true;
}

} // namespace

// The one function of this code visible outside it, as the rest sits in an unnamed namespace. It
// ties the method's declaration in metodos to the implementation above.
void registerFinanceiroMethods(MethodRegistry& r)
{
    implement<metodos::TsmFinanceiro::GerarLancamentoProvisorio>(r, GerarLancamentoProvisorio);
}

} // namespace qv::appserver
