// The provisional finance entries: the JSON of an entry against a file written
// by hand (in two time zones of the workstation), and runs sent to the stand-in:
// stored as billings with their items and downloadable files, a second send of
// the same records refused and shown as an error, and each refusal of the
// server's rules leaving nothing behind.
#include "finance/lancamento/faturamentoexporta.h"
#include "finance/tests/fixture.h"

#include "core/arquivos/armazenamento.h"
#include "core/util/mensagens.h"
#include "platform/data/decimal.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

using qv::data::Decimal;
using qv::data::TClientDataSet;
using namespace qv::finance;

namespace {

// The result is in local time, since no time spec is passed, so its instant depends on the TZ in
// force when it is built. The wall-clock parts are what the expected values are written from:
// momento(2021, 3, 10, 14, 5) is 14:05 in any zone.
QDateTime momento(int a, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(a, m, d), QTime(h, mi, s, ms));
}

// The amount arrives as text and goes straight to Decimal, so "1000.10" never passes through a
// binary double. origem and assina are read as Latin-1, so their literals must stay plain ASCII.
std::unique_ptr<TFaturamentoItem> item(int chave, const char* origem, const char* valor, const char* assina)
{
    auto i = std::make_unique<TFaturamentoItem>();
    i->SetLaiChave1(chave);
    i->SetLaiOrigem(QLatin1String(origem));
    i->SetLaiValor(Decimal::fromString(QString::fromLatin1(valor)));
    i->SetAssina(QLatin1String(assina));
    return i;
}

// The entry of the file written by hand.
std::unique_ptr<TFaturamentoExporta> lancamentoDoArquivo()
{
    auto l = std::make_unique<TFaturamentoExporta>();
    l->SetObservacao(QStringLiteral("Faturamento de março: exames admissionais"));
    l->SetValor(Decimal::fromString(u"1234.50"));
    l->SetAssina(QStringLiteral("10032021140500010000011"));
    l->SetDataVencimento(momento(2021, 4, 10));
    l->SetLanTipo(QStringLiteral("R"));
    l->SetEmpCodigo(1);
    l->SetCcuCodigo(22501);
    l->SetCliCodigo(1);
    l->SetDataLancamento(momento(2021, 3, 10, 14, 5));
    l->SetCatCodigo(22501);
    l->SetCcoCodigo(22500);
    l->SetCpCodigo(22501);
    l->SetLanOrigem(2);
    l->SetLanNumero(QStringLiteral("FAT-2021-03"));
    TFaturamentoExporta::Itens itens;
    // The items add up to the entry's value, 1000.10 + 234.40 = 1234.50; the send test expects the
    // same 123450 hundredths from the billing and from the sum of its items.
    itens.push_back(item(501, "ATENDIMENTO", "1000.10", "10032021140500010000021"));
    itens.push_back(item(502, "ATENDIMENTO", "234.40", "10032021140500010000031"));
    l->SetItens(std::move(itens));
    l->SetDataFimFat(momento(2021, 3, 31, 23, 59, 59, 999));
    l->SetDataInicioFat(momento(2021, 3, 1));
    TFaturamentoExporta::Anexos anexos;
    anexos.push_back(std::make_unique<TFaturaAnexo>());
    anexos.back()->SetFileName(QStringLiteral("fatura-marco.txt"));
    anexos.back()->SetConteudo(QStringLiteral("Fatura de março").toUtf8());
    l->SetAnexos(std::move(anexos));
    return l;
}

// EXPECT is used because gtest's ASSERT macros need a void function. If the file can't be opened,
// an empty array is returned, which parses to an empty object and stops the caller at its
// ASSERT_FALSE.
QByteArray arquivoEsperado()
{
    QFile f(qv::testing::sourceDir() + QStringLiteral("/finance/tests/dados/lancamento.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The workstation's time zone for the life of the object.
class FusoHorario {
public:
    explicit FusoHorario(const char* tz)
        : anterior_(qEnvironmentVariable("TZ")), tinha_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        // The C library keeps the zone it last read; tzset makes it read the new TZ, without which
        // local times could still follow the old one.
        tzset();
    }
    ~FusoHorario()
    {
        // An absent variable is removed again rather than set to an empty text, because an empty
        // TZ selects UTC on POSIX systems instead of the machine's zone.
        if (tinha_)
            qputenv("TZ", anterior_.toLocal8Bit());
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QString anterior_;
    // anterior_ is empty both for an unset and for an empty TZ; this flag tells the two apart.
    bool tinha_;
};

} // namespace

TEST(LancamentoProvisorio, JsonAsTheFileWrittenByHandInAnyTimeZone)
{
    const QByteArray texto = arquivoEsperado();
    const QJsonObject esperado = QJsonDocument::fromJson(texto).object();
    ASSERT_FALSE(esperado.isEmpty());
    // The zones lie on either side of UTC, at -3 and +9 hours. If the serialiser converted to UTC,
    // 14:05 would come out as 17:05 in the first and 05:05 in the second; the wall-clock time must
    // come out unchanged, with the Z merely appended.
    for (const char* tz : {"America/Sao_Paulo", "Asia/Tokyo"}) {
        SCOPED_TRACE(tz);
        FusoHorario fuso(tz);
        // Built inside the loop, after fuso has switched the zone, so the entry's local times are
        // made under the zone being checked.
        const auto l = lancamentoDoArquivo();
        const QJsonObject o = l->ToJSON();
        EXPECT_EQ(o, esperado) << QJsonDocument(o).toJson().toStdString();
        EXPECT_EQ(o.value(QStringLiteral("dataLancamento")).toString(), QStringLiteral("2021-03-10T14:05:00.000Z"));
    }
    // The members in field order are the ones of the file, in its order.
    QStringList chaves;
    // QJsonObject sorts its keys, so the file's order can only be read from its text. The pattern
    // takes a name preceded by exactly two spaces at the start of a line, which leaves out the
    // deeper members of itens and anexos; the file must keep that indentation.
    const QRegularExpression topo(QStringLiteral("^  \"(\\w+)\":"), QRegularExpression::MultilineOption);
    for (auto it = topo.globalMatch(QString::fromUtf8(texto)); it.hasNext();)
        chaves << it.next().captured(1);
    EXPECT_EQ(chaves, TFaturamentoExporta::Chaves());
    EXPECT_EQ(QStringList(esperado.value(QStringLiteral("itens")).toArray()[0].toObject().keys()).size(),
        TFaturamentoItem::Chaves().size());
}

TEST(LancamentoProvisorio, EmptyArraysAreNullAndNothingIsLeftOut)
{
    TFaturamentoExporta l;
    const QJsonObject o = l.ToJSON();
    EXPECT_EQ(o.keys().size(), TFaturamentoExporta::Chaves().size());
    for (const QString& k : TFaturamentoExporta::Chaves())
        EXPECT_TRUE(o.contains(k)) << k.toStdString();
    EXPECT_TRUE(o.value(QStringLiteral("itens")).isNull());
    EXPECT_TRUE(o.value(QStringLiteral("anexos")).isNull());
    // A text left unset is written as an empty string, not as null, unlike the arrays above.
    EXPECT_EQ(o.value(QStringLiteral("observacao")), QJsonValue(QString()));
    EXPECT_EQ(o.value(QStringLiteral("valor")), QJsonValue(0));
    for (const char* k : {"nucCodigo", "qtdParcela", "numParcela", "empCodigo"})
        EXPECT_EQ(o.value(QLatin1String(k)), QJsonValue(0)) << k;
    // An unset date is likewise written, as 1899-12-30 at midnight. The send test shows the server
    // storing such a settlement date as NULL.
    EXPECT_EQ(o.value(QStringLiteral("dataLiquidacao")).toString(), QStringLiteral("1899-12-30T00:00:00.000Z"));
    // Set with no elements is null too; amounts are rounded to the cent.
    l.SetItens({});
    l.SetValor(Decimal::fromString(u"10.005"));
    EXPECT_TRUE(l.ToJSON().value(QStringLiteral("itens")).isNull());
    EXPECT_EQ(l.ToJSON().value(QStringLiteral("valor")).toDouble(), 10.01);
    // A date without a time is midnight.
    l.SetDataVencimento(QDateTime(QDate(2021, 3, 10), QTime()));
    EXPECT_EQ(
        l.ToJSON().value(QStringLiteral("dataVencimento")).toString(), QStringLiteral("2021-03-10T00:00:00.000Z"));
}

namespace {

// Builds runs the server accepts, which the cases send as they are or spoil in one place, and
// counts the stored billings before and after.
class Envio : public financetest::Financeiro {
protected:
    // A receivable of demo company 1 and a payable of professional 2, with
    // records of the attendances given.
    LancamentosProvisorios run(int primeiro)
    {
        // The four items take consecutive keys: run(22700) uses 22700 and 22701 for the
        // receivable, 22702 and 22703 for the payable. The entries are new objects on each call,
        // but the same argument names the same records, which is how a repeated send is made.
        LancamentosProvisorios r;
        auto receber = lancamentoDoArquivo();
        // The server refuses an entry whose customer is not the user's, so the session's code
        // replaces the one of the written entry.
        receber->SetCliCodigo(Sessao.CliCodigo);
        TFaturamentoExporta::Itens itens;
        itens.push_back(item(primeiro, "ATENDIMENTO", "1000.10", "a"));
        itens.push_back(item(primeiro + 1, "ATENDIMENTO", "234.40", "b"));
        receber->SetItens(std::move(itens));
        r.push_back(std::move(receber));
        auto pagar = std::make_unique<TFaturamentoExporta>();
        pagar->SetLanTipo(QStringLiteral("P"));
        // With kind "P" this code is that of a professional and ends up in PROCODIGO. The payable
        // also carries its own núcleo, while the receivable leaves it unset and gets the
        // company's.
        pagar->SetEmpCodigo(2);
        pagar->SetNucCodigo(1);
        pagar->SetCliCodigo(Sessao.CliCodigo);
        pagar->SetLanOrigem(1);
        // 0.10 + 0.20 is the classic sum that binary floating point misses; the stored items must
        // still add to exactly 30 hundredths.
        pagar->SetValor(Decimal::fromString(u"0.30"));
        pagar->SetLanNumero(QStringLiteral("PRE-7"));
        pagar->SetDataLancamento(momento(2021, 3, 10, 9, 30));
        TFaturamentoExporta::Itens pi;
        pi.push_back(item(primeiro + 2, "ATEEXAMEPROFISSIONAL", "0.10", "c"));
        pi.push_back(item(primeiro + 3, "ATEEXAMEPROFISSIONAL", "0.20", "d"));
        pagar->SetItens(std::move(pi));
        r.push_back(std::move(pagar));
        return r;
    }
    int faturamentos() { return banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO")).toInt(); }
};

} // namespace

TEST_F(Envio, EntriesBecomeBillingsWithItemsAndFilesAndASecondSendIsRefusedAsAnError)
{
    qv::ScopedMessageRecorder caixas;
    const int antes = faturamentos();
    ASSERT_TRUE(GeraLancamentosProvisorios(run(22700)));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Information);
    EXPECT_EQ(caixas.last().text, QStringLiteral("2 documentos provisórios gerados no financeiro."));
    EXPECT_EQ(faturamentos(), antes + 2);

    // The receivable: its amounts exact, its dates as written, the company's núcleo.
    const int fatura
        = banco(QStringLiteral("SELECT FATCODIGO FROM FATFINANCEIRO WHERE FATDOCUMENTO = 'FAT-2021-03'")).toInt();
    // Amounts are stored as whole hundredths, so 1234.50 is read as 123450 and compared without
    // rounding.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT FATBRUTO FROM FATFINANCEIRO WHERE FATCODIGO = ?"), {fatura}).toLongLong(), 123450);
    EXPECT_EQ(banco(QStringLiteral("SELECT FATDATA FROM FATFINANCEIRO WHERE FATCODIGO = ?"), {fatura}).toString(),
        QStringLiteral("2021-03-10T14:05:00.000"));
    EXPECT_TRUE(
        banco(QStringLiteral("SELECT FATDATALIQUIDACAO FROM FATFINANCEIRO WHERE FATCODIGO = ?"), {fatura}).isNull());
    EXPECT_EQ(
        banco(QStringLiteral("SELECT SUM(FAIVALOR) FROM FATFINANCEIROITEM WHERE FATCODIGO = ?"), {fatura}).toLongLong(),
        123450);

    // Read back through the module: the billing, its items and its stored file.
    TClientDataSet* f = fin->cdsFaturamento;
    // Only the billing is opened here. Its items and stored files below are opened by the module
    // when the billing becomes the current record.
    reabre(f, {{"NUCCODIGO", 1}, {"TP", 1}, {"FATCODIGO", fatura}});
    ASSERT_EQ(f->RecordCount(), 1);
    EXPECT_EQ(f->FieldByName(QStringLiteral("DescOrigem"))->AsString(), QStringLiteral("Receber"));
    EXPECT_EQ(f->FieldByName(QStringLiteral("FATBRUTO"))->AsDecimal(), Decimal(123450, 2));
    EXPECT_EQ(f->FieldByName(QStringLiteral("SACADONOME"))->AsString(),
        banco(QStringLiteral("SELECT EMPRAZAOSOCIAL FROM EMPRESA WHERE EMPCODIGO = 1")).toString());
    EXPECT_EQ(coluna(fin->cdsFaturamentoItem, "FAICHAVE1"), QStringList({"22700", "22701"}));
    EXPECT_EQ(coluna(dmArqMain->cdsNucArquivos, "ARQNOME"), QStringList({"fatura-marco.txt"}));
    QTemporaryDir pasta;
    // The stored file is found by table name and billing code. ArqNome gives the name to write in
    // pasta, while nome comes back with the name the file was stored under.
    TArquivo arquivo;
    arquivo.SetCliCodigo(Sessao.CliCodigo);
    arquivo.SetNucCodigo(1);
    arquivo.SetTabela(QStringLiteral("ADMFATURAMENTO"));
    arquivo.SetChave1(fatura);
    arquivo.SetArqDir(pasta.path());
    arquivo.SetArqNome(QStringLiteral("baixado.txt"));
    QString nome;
    ASSERT_TRUE(VisualizarArquivo(QString(), arquivo, false, nome)) << caixas.texts().join('|').toStdString();
    EXPECT_EQ(nome, QStringLiteral("fatura-marco.txt"));
    QFile baixado(pasta.filePath(QStringLiteral("baixado.txt")));
    ASSERT_TRUE(baixado.open(QIODevice::ReadOnly)) << baixado.fileName().toStdString();
    EXPECT_EQ(QString::fromUtf8(baixado.readAll()), QStringLiteral("Fatura de março"));

    // The payable: the provider, the entry's núcleo, cents summed exactly.
    const int pagar = banco(QStringLiteral("SELECT FATCODIGO FROM FATFINANCEIRO WHERE FATDOCUMENTO = 'PRE-7'")).toInt();
    EXPECT_EQ(banco(QStringLiteral("SELECT PROCODIGO || '/' || NUCCODIGO || '/' || FATORIGEM FROM FATFINANCEIRO "
                                   "WHERE FATCODIGO = ?"),
                  {pagar})
                  .toString(),
        QStringLiteral("2/1/P"));
    EXPECT_EQ(
        banco(QStringLiteral("SELECT SUM(FAIVALOR) FROM FATFINANCEIROITEM WHERE FATCODIGO = ?"), {pagar}).toLongLong(),
        30);

    // The same records again: refused whole, shown as an error with the reason.
    caixas.clear();
    // The run is rebuilt with the same keys. The receivable's first item is enough to refuse it
    // all: the count below shows that the payable was not stored on its own either.
    EXPECT_FALSE(GeraLancamentosProvisorios(run(22700)));
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Error);
    EXPECT_TRUE(caixas.last().text.contains(
        QStringLiteral("o registro ATENDIMENTO 22700 já foi faturado (faturamento %1)").arg(fatura)))
        << caixas.last().text.toStdString();
    EXPECT_EQ(faturamentos(), antes + 2);
    // An empty run sends nothing and says nothing.
    caixas.clear();
    EXPECT_TRUE(GeraLancamentosProvisorios({}));
    EXPECT_EQ(caixas.count(), 0);
}

TEST_F(Envio, EachRefusalNamesItsFaultAndWritesNothing)
{
    // A second customer with its own cost centre.
    executa(
        QStringLiteral("INSERT INTO FINCENTROCUSTO (CCUCODIGO, CLICODIGO, CCUDESCRICAO) VALUES (22790, ?, 'Alheio')"),
        {Sessao.CliCodigo + 1});
    // Each case changes only the receivable, the first entry of an otherwise acceptable run, so
    // the expected text can come only from that change.
    const struct {
        const char* caso;
        std::function<void(TFaturamentoExporta&)> muda;
        const char* texto;
    } casos[] = {
        {"unknown company", [](TFaturamentoExporta& l) { l.SetEmpCodigo(999999); }, "empresa 999999 não encontrada"},
        {"unknown provider",
            [](TFaturamentoExporta& l) {
                l.SetLanTipo(QStringLiteral("P"));
                l.SetEmpCodigo(999999);
                l.SetNucCodigo(1);
            },
            "prestador 999999 não encontrado"},
        {"another customer", [](TFaturamentoExporta& l) { l.SetCliCodigo(l.CliCodigo() + 1); },
            "não é o cliente do usuário"},
        {"another customer's cost centre", [](TFaturamentoExporta& l) { l.SetCcuCodigo(22790); },
            "centro de custo 22790 não encontrado"},
        {"undecodable attachment",
            [](TFaturamentoExporta& l) { l.AnexosFatura().front()->SetFileBase64(QStringLiteral("não é base64!")); },
            "o conteúdo de \"fatura-marco.txt\" não é Base64"},
        {"attachment name with a folder",
            [](TFaturamentoExporta& l) { l.AnexosFatura().front()->SetFileName(QStringLiteral("../x.txt")); },
            "anexo 1: nome de arquivo inválido"},
        {"bad kind", [](TFaturamentoExporta& l) { l.SetLanTipo(QStringLiteral("X")); }, "tipo \"X\" inválido"},
        {"record twice in the run",
            [](TFaturamentoExporta& l) {
                TFaturamentoExporta::Itens i;
                // The origins differ only in letter case and still count as the same record, which
                // the refusal names in capitals.
                i.push_back(item(22795, "ATENDIMENTO", "1", "a"));
                i.push_back(item(22795, "atendimento", "1", "b"));
                l.SetItens(std::move(i));
            },
            "o registro ATENDIMENTO 22795 aparece também em"},
    };
    const int antes = faturamentos();
    const int arquivos = banco(QStringLiteral("SELECT COUNT(*) FROM NUCARQUIVO")).toInt();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // All cases can reuse the keys from 22780 on because a refused run stores nothing. Were
        // one accepted, the next would be refused as already billed and miss its expected text.
        LancamentosProvisorios r = run(22780);
        c.muda(*r.front());
        const RetornoLancamento resposta = EnviaLancamentosProvisorios(r);
        EXPECT_FALSE(resposta.ok);
        EXPECT_TRUE(resposta.texto.startsWith(QStringLiteral("Nenhum lançamento provisório foi gerado")))
            << resposta.texto.toStdString();
        EXPECT_TRUE(resposta.texto.contains(QString::fromUtf8(c.texto))) << resposta.texto.toStdString();
        EXPECT_EQ(faturamentos(), antes);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM NUCARQUIVO")).toInt(), arquivos);
    }
}
