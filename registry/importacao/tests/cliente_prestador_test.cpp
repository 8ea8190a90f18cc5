// The client and provider spreadsheet imports against the stand-in: XLSX and XLS
// sheets written here, headers in other capitals, created and updated rows, the
// stops and the row errors with their texts, the provider log line by line, a
// column missing from the sheet keeping the stored value, and the amounts.
#include "registry/importacao/importacaocliente.h"
#include "registry/importacao/importacaoprestador.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/importacao/tests/planilhas.h"
#include "registry/importacao/tests/servidorcompasta.h"
#include "registry/testing/servidor.h"

#include <QDir>
#include <QFile>

using namespace importacaotest;

namespace {

// Tests on this fixture write sheets, run an import on them and read the outcome by SQL straight
// from the server's database, so the stored rows are checked and not just the import's answer. The
// provider log is looked for in the current directory.
class Importacao : public ServidorComPasta {
protected:
    // The column name is pasted into the SQL because a column cannot be a bound parameter, while
    // the CNPJ is bound. It has to be given as stored, 14 digits without punctuation. One value
    // comes back, so whether a company is there twice needs its own COUNT.
    QVariant empresa(const char* campo, const QString& cnpj)
    {
        return server->db().scalar(
            QStringLiteral("SELECT %1 FROM EMPRESA WHERE EMPCNPJ = ?").arg(QLatin1String(campo)), {cnpj});
    }
    // A null result becomes 0 through toLongLong, so an expected 0 means something only with a
    // COUNT query.
    qlonglong conta(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v).toLongLong(); }
    // A missing log and an empty one both give an empty list here. A test that must know that no
    // log was written asks QFile::exists instead.
    QStringList log() const
    {
        QFile f(QDir::current().filePath(QStringLiteral("LogPrestador.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// The data rows of the XLSX and XLS test follow this column order cell by cell; a column added
// here shifts their values unless the rows change too. The mixed capitals show that headers are
// matched without regard to case.
const Linha kCabecalhoCliente = {QStringLiteral("razão social"), QStringLiteral("CNPJ"), QStringLiteral("FANTASIA"),
    QStringLiteral("Grau de Risco"), QStringLiteral("tipo de empresa"), QStringLiteral("Número"),
    QStringLiteral("Cidade"), QStringLiteral("Posto Nome"), QStringLiteral("Posto Cidade")};

} // namespace

// Both formats run against the same database, one after the other. The XLS pass therefore meets
// what the XLSX pass stored, including the changes already made to company 3.
TEST_F(Importacao, ClientsCreatedAndUpdatedFromXlsxAndXls)
{
    for (const char* formato : {"xlsx", "xls"}) {
        SCOPED_TRACE(formato);
        // Each format brings its own new CNPJ. With a shared one the second pass would find the
        // company created by the first, and the count would not grow by one.
        const QString novo = QString::fromLatin1(formato) == QLatin1String("xlsx") ? QStringLiteral("11222333000181")
                                                                                   : QStringLiteral("44555666000199");
        // The first row punctuates the digits, so 11222333000181 is written as 11.222.333/0001-81,
        // yet the company is later found by the bare digits. The degree of risk comes once as the
        // number 3 and once as a word, and the company types are in different capitals.
        const QVector<Linha> linhas = {
            kCabecalhoCliente,
            {QStringLiteral("Metalúrgica Nova Ltda"),
                QStringLiteral("%1.%2.%3/%4-%5")
                    .arg(novo.left(2), novo.mid(2, 3), novo.mid(5, 3), novo.mid(8, 4), novo.right(2)),
                QStringLiteral("Nova"), 3, QStringLiteral("balcão"), QStringLiteral("120"), QStringLiteral("Campinas"),
                QStringLiteral("Galpão 1"), QStringLiteral("Sumaré")},
            // the stored company 3, its CNPJ unformatted; its post in other capitals
            {QStringLiteral("Construtora Horizonte Ltda"), QStringLiteral("33445566000186"),
                QStringLiteral("Horizonte"), QStringLiteral("alto"), QStringLiteral("AVULSA"), QStringLiteral("7"),
                QStringLiteral("Santos"), QStringLiteral("OBRA RESIDENCIAL JARDINS"), QStringLiteral("Guarujá")},
        };
        // Going through QByteArray compares the text; two plain char pointers would compare
        // addresses.
        const QString caminho = arquivo(formato == QByteArray("xlsx") ? "clientes.xlsx" : "clientes.xls");
        if (QByteArray(formato) == "xlsx")
            escreveXlsx(caminho, linhas);
        else
            escreveXls(caminho, linhas);
        // Counted inside the loop, because the first pass has already added a company when the
        // second begins.
        const qlonglong empresas = conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA"));
        QString retorno;
        ASSERT_TRUE(TImportacaoCliente::ImportarPlanilha(1, 1, caminho, retorno)) << retorno.toStdString();
        // Two data rows but one company more: the second row has to land on the stored company 3.
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")), empresas + 1);
        EXPECT_EQ(empresa("EMPRAZAOSOCIAL", novo).toString(), QStringLiteral("Metalúrgica Nova Ltda"));
        EXPECT_EQ(empresa("EMPGRAURISCO", novo).toInt(), 3);
        // "balcão" is stored as type 3; the "AVULSA" of the second row becomes 2 further down.
        EXPECT_EQ(empresa("TPEEMPRESA", novo).toInt(), 3);
        EXPECT_EQ(empresa("EMPATIVA", novo).toInt(), 1);
        // The single "Número" cell goes to all three address numbers, so each is checked under its
        // own column name.
        for (const char* numero : {"EMPENDNUMEROLOC", "EMPENDNUMEROCOR", "EMPENDNUMEROCOB"})
            EXPECT_EQ(empresa(numero, novo).toString(), QStringLiteral("120")) << numero;
        const int codigo = empresa("EMPCODIGO", novo).toInt();
        // A company that was not found would give 0 through toInt, so this bound also proves that
        // the row was stored.
        EXPECT_GT(codigo, 5);
        EXPECT_EQ(server->db()
                      .scalar(QStringLiteral("SELECT POSCIDADE FROM POSTOTRABALHO WHERE EMPCODIGO = ? AND POSNOME = ?"),
                          {codigo, QStringLiteral("Galpão 1")})
                      .toString(),
            QStringLiteral("Sumaré"));

        const QString horizonte = QStringLiteral("33445566000186");
        // The sheet gives this CNPJ without punctuation, and it still finds the stored company
        // instead of adding a second one.
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPCNPJ = ?"), {horizonte}), 1);
        EXPECT_EQ(empresa("EMPFANTASIA", horizonte).toString(), QStringLiteral("Horizonte"));
        EXPECT_EQ(empresa("EMPGRAURISCO", horizonte).toInt(), 1); // a word is not a degree
        EXPECT_EQ(empresa("TPEEMPRESA", horizonte).toInt(), 2);
        // "OBRA RESIDENCIAL JARDINS" matches the stored post 4 in spite of its capitals. Company 3
        // keeps its single post, and that post takes the new city.
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM POSTOTRABALHO WHERE EMPCODIGO = 3")), 1);
        EXPECT_EQ(
            server->db().scalar(QStringLiteral("SELECT POSCIDADE FROM POSTOTRABALHO WHERE POSCODIGO = 4")).toString(),
            QStringLiteral("Guarujá"));
    }
}

// A column that is not in the sheet and a column whose cell is empty are treated differently: the
// first leaves the stored value alone, the second clears it.
TEST_F(Importacao, ClientColumnMissingFromTheSheetKeepsTheStoredValue)
{
    // Values are put in place first, since an overwrite of fields that were already null would go
    // unnoticed.
    server->db().exec(QStringLiteral("UPDATE EMPRESA SET EMPSITE = 'www.horizonte.com.br', EMPGRAURISCO = 4, "
                                     "TPEEMPRESA = 4, EMPENDCIDADELOC = 'Santos' WHERE EMPCODIGO = 3"));
    escreveXlsx(arquivo("parcial.xlsx"),
        {{QStringLiteral("Razão Social"), QStringLiteral("CNPJ"), QStringLiteral("Fantasia")},
            {QStringLiteral("Construtora Horizonte Ltda"), QStringLiteral("33.445.566/0001-86"), QString()}});
    QString retorno;
    ASSERT_TRUE(TImportacaoCliente::ImportarPlanilha(1, 1, arquivo("parcial.xlsx"), retorno)) << retorno.toStdString();
    const QString cnpj = QStringLiteral("33445566000186");
    EXPECT_EQ(empresa("EMPSITE", cnpj).toString(), QStringLiteral("www.horizonte.com.br"));
    EXPECT_EQ(empresa("EMPGRAURISCO", cnpj).toInt(), 4);
    EXPECT_EQ(empresa("TPEEMPRESA", cnpj).toInt(), 4);
    EXPECT_EQ(empresa("EMPENDCIDADELOC", cnpj).toString(), QStringLiteral("Santos"));
    EXPECT_TRUE(empresa("EMPFANTASIA", cnpj).isNull()); // the column is there, its cell empty
}

// Every stop gives false and a text in retorno, but the rows handled before the stop stay stored;
// nothing is rolled back.
TEST_F(Importacao, ClientImportStopsWithItsOwnTexts)
{
    struct Caso {
        const char* nome;
        QVector<Linha> linhas;
        const char* texto;
        // Companies the import leaves behind when it stops, counted against the total taken just
        // before the case.
        int novas;
    };
    const Caso casos[] = {
        {"sem_cnpj.xlsx",
            {{QStringLiteral("Razão Social"), QStringLiteral(" CNPJ")}, {QStringLiteral("A"), QStringLiteral("1")}},
            "Não foi identificado a coluna CNPJ", 0},
        {"sem_razao.xlsx",
            {{QStringLiteral("Razao Social"), QStringLiteral("CNPJ")}, {QStringLiteral("A"), QStringLiteral("1")}},
            "Não foi identificado a coluna Razão Social", 0},
        {"vazia.xlsx",
            {{QStringLiteral("Razão Social"), QStringLiteral("CNPJ")},
                {QStringLiteral("Primeira"), QStringLiteral("70111222000101")},
                {QStringLiteral("Segunda"), QStringLiteral("70111222000102")},
                {QStringLiteral("Terceira"), QStringLiteral("70111222000103")},
                {QString(), QStringLiteral("70111222000104")},
                {QStringLiteral("Quinta"), QStringLiteral("70111222000105")}},
            "O registro da planilha da linha 5 está com o campo Razão Social vazio.", 3},
        {"cnpj_vazio.xlsx",
            {{QStringLiteral("Razão Social"), QStringLiteral("CNPJ")},
                {QStringLiteral("Sem número"), QStringLiteral("--")}},
            "O registro da planilha da linha 2 está com o campo CNPJ vazio.", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escreveXlsx(arquivo(c.nome), c.linhas);
        // Taken anew for each case, as the earlier ones may have left companies behind.
        const qlonglong antes = conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA"));
        QString retorno;
        EXPECT_FALSE(TImportacaoCliente::ImportarPlanilha(1, 1, arquivo(c.nome), retorno));
        EXPECT_EQ(retorno, QString::fromUtf8(c.texto));
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")), antes + c.novas);
    }
    // A file that does not exist is answered with false and a text, not with an exception.
    QString retorno;
    EXPECT_FALSE(TImportacaoCliente::ImportarPlanilha(1, 1, arquivo("nao_existe.xlsx"), retorno));
    EXPECT_EQ(retorno, QStringLiteral("Problemas para localizar o Arquivo."));
}

TEST_F(Importacao, ClientImportStopsBetweenRowsWhenCancelled)
{
    QVector<Linha> linhas = {{QStringLiteral("Razão Social"), QStringLiteral("CNPJ")}};
    // The 13 fixed digits plus the counter give 14, from 80111222000100 to 80111222000105, which
    // the LIKE at the end picks out by their prefix.
    for (int i = 0; i < 6; ++i)
        linhas << Linha{QStringLiteral("Empresa %1").arg(i), QStringLiteral("8011122200010%1").arg(i)};
    escreveXlsx(arquivo("cancela.xlsx"), linhas);
    int feitas = 0;
    qv::registry::importacao::Acompanhamento a;
    // Only the messages that announce a row are counted, so any other progress message does not
    // shift the moment of the stop.
    a.progresso = [&](const QString& m, int, int) {
        if (m.startsWith(QLatin1String("Importando")))
            ++feitas;
    };
    // The test is for equality, so it relies on being asked after each row. Were it asked less
    // often, the counter could pass 2 and the import would run to its end.
    a.cancelado = [&] { return feitas == 2; };
    QString retorno;
    EXPECT_FALSE(TImportacaoCliente::ImportarPlanilha(1, 1, arquivo("cancela.xlsx"), retorno, a));
    EXPECT_EQ(retorno, qv::registry::importacao::TextoCancelamento());
    // The two rows announced before the stop are stored and stay so; the third is not begun.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPCNPJ LIKE '801112220001%'")), 2);
}

// ---- providers --------------------------------------------------------------------

namespace {

// The provider import resolves exam codes and names against this table, so this has to run before
// the sheet is imported. Code 999 is left out on purpose of the rows below.
void exames(qv::appserver::AppServer& s)
{
    s.db().exec(QStringLiteral("INSERT INTO EXAME (EXACODIGO, CLICODIGO, NUCCODIGO, EXANOMECOMERCIAL) VALUES "
                               "(901, 1, 1, 'Audiometria'), (902, 1, 1, 'Hemograma'), (903, 1, 1, 'Raio X Tórax')"));
}

// Cells of the provider rows follow this order. A row with fewer cells, such as the one holding
// just a name, leaves the remaining columns empty.
const Linha kCabecalhoPrestador = {QStringLiteral("razão social"), QStringLiteral("FANTASIA"), QStringLiteral("Cnpj"),
    QStringLiteral("Cidade"), QStringLiteral("Email"), QStringLiteral("Código do Exame"), QStringLiteral("Exame"),
    QStringLiteral("Valor"), QStringLiteral("Posto de Atendimento")};

} // namespace

// The same sheet is imported twice. The second pass must leave one provider, one post, one link
// and three prices, just like the first.
TEST_F(Importacao, ProvidersPostsNucleoLinksAndPrices)
{
    exames(*server);
    const QString cnpj = QStringLiteral("60701190000104");
    // The log counts from the first data row, without the header. Row 1 is the early post, row 2
    // the provider, rows 3 and 4 its post with two prices, rows 5 and 6 unknown exams, row 7 has
    // no name and row 8 no CNPJ.
    const QVector<Linha> linhas = {
        kCabecalhoPrestador,
        // a post row before its provider's row finds no provider
        {QStringLiteral("Clínica Vida"), QStringLiteral("Unidade Centro"), QStringLiteral("60.701.190/0001-04"),
            QStringLiteral("Recife"), QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("SIM")},
        {QStringLiteral("Clínica Vida"), QStringLiteral("Vida"), QStringLiteral("60.701.190/0001-04"),
            QStringLiteral("Olinda"), QStringLiteral("contato@vida.com.br"), QStringLiteral("901"),
            QStringLiteral("Hemograma"), QStringLiteral("150"), QStringLiteral("não")},
        {QStringLiteral("Clínica Vida"), QStringLiteral("Unidade Centro"), QStringLiteral("60701190000104"),
            QStringLiteral("Recife"), QVariant(), QVariant(), QStringLiteral("Hemograma"),
            QStringLiteral("R$ 1.234,56"), QStringLiteral("SIM")},
        {QStringLiteral("Clínica Vida"), QStringLiteral("Unidade Centro"), QStringLiteral("60701190000104"),
            QStringLiteral("Recife"), QVariant(), QStringLiteral("903"), QVariant(), 87.5, QStringLiteral("sim")},
        {QStringLiteral("Clínica Vida"), QString(), QStringLiteral("60701190000104"), QVariant(), QVariant(),
            QStringLiteral("999"), QVariant(), QStringLiteral("10,00"), QVariant()},
        {QStringLiteral("Clínica Vida"), QString(), QStringLiteral("60701190000104"), QVariant(), QVariant(),
            QVariant(), QStringLiteral("hemograma"), QStringLiteral("10,00"), QVariant()},
        {QString(), QString(), QStringLiteral("60701190000104")},
        {QStringLiteral("Sem CNPJ")},
    };
    escreveXlsx(arquivo("prestadores.xlsx"), linhas);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        // Removed before each pass, so that the lines compared below belong to this pass alone.
        QFile::remove(QDir::current().filePath(QStringLiteral("LogPrestador.txt")));
        QString retorno;
        // Row errors do not make the import fail: it returns true and the complaints are in the
        // log.
        ASSERT_TRUE(TImportacaoPrestador::ImportarPlanilha(1, 1, arquivo("prestadores.xlsx"), retorno))
            << retorno.toStdString();
        // Row 1 is refused in the first pass only, because by the second the provider is stored.
        // "hemograma" in row 6 is refused although "Hemograma" in row 3 is accepted, so exam names
        // are matched with their capitals, unlike headers.
        const QStringList esperado = {
            vez == 0 ? QStringLiteral(
                "O registro da planilha da linha 1 não tem prestador cadastrado com o CNPJ 60701190000104.")
                     : QString(),
            QStringLiteral("Código do exame da planilha na linha 5 inválido."),
            QStringLiteral("Código do exame da planilha na linha 6- hemograma inválido."),
            QStringLiteral("O registro da planilha da linha 7 está com o campo Razão Social vazio."),
            QStringLiteral("O registro da planilha da linha 8 está com o campo CNPJ vazio."),
        };
        // The first entry is an empty placeholder in the second pass; log() never returns empty
        // lines, so it has to go before the comparison.
        QStringList semVazias = esperado;
        semVazias.removeAll(QString());
        EXPECT_EQ(log(), semVazias);

        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PROCNPJ = ?"), {cnpj}), 1);
        const int codigo = server->db()
                               .scalar(QStringLiteral("SELECT PROCODIGO FROM PROFISSIONAL WHERE PROCNPJ = ?"), {cnpj})
                               .toInt();
        // The city is that of the provider's own row. The post rows say "Recife", which must reach
        // the post and not the provider.
        EXPECT_EQ(server->db()
                      .scalar(QStringLiteral("SELECT PROCIDADE FROM PROFISSIONAL WHERE PROCODIGO = ?"), {codigo})
                      .toString(),
            QStringLiteral("Olinda"));
        EXPECT_EQ(
            conta(QStringLiteral("SELECT COUNT(*) FROM PRONUCLEO WHERE PROCODIGO = ? AND NUCCODIGO = 1"), {codigo}), 1);
        // Rows 3 and 4 name the same post, one marked "SIM" and the other "sim", and it is stored
        // once.
        EXPECT_EQ(
            conta(QStringLiteral("SELECT COUNT(*) FROM PROPOSTOATENDIMENTONUC WHERE PROCODIGO = ?"), {codigo}), 1);
        EXPECT_EQ(
            server->db()
                .scalar(QStringLiteral("SELECT PATCIDADE FROM PROPOSTOATENDIMENTONUC WHERE PROCODIGO = ?"), {codigo})
                .toString(),
            QStringLiteral("Recife"));
        // bcd at scale 2: the integer of cents; the code wins over the name
        const auto precos = server->db().query(
            QStringLiteral(
                "SELECT SERCODIGO, SERVALOR, SERSERVICO FROM PROSERVICO WHERE PROCODIGO = ? ORDER BY SERCODIGO"),
            {codigo});
        // One price each from rows 2, 3 and 4; the unknown exams of rows 5 and 6 add none. The
        // size is asserted because the lines below index into the result.
        ASSERT_EQ(precos.size(), 3);
        EXPECT_EQ(precos[0][0].toInt(), 901);
        EXPECT_EQ(precos[0][1].toLongLong(), 15000); // "150" is 150.00
        // The service takes the name of exam 901, not the "Hemograma" written beside the code in
        // the sheet.
        EXPECT_EQ(precos[0][2].toString(), QStringLiteral("Audiometria"));
        EXPECT_EQ(precos[1][0].toInt(), 902);
        // "R$ 1.234,56" loses its currency sign and thousands point and becomes 1234.56, which is
        // 123456 cents.
        EXPECT_EQ(precos[1][1].toLongLong(), 123456);
        EXPECT_EQ(precos[2][0].toInt(), 903);
        EXPECT_EQ(precos[2][1].toLongLong(), 8750); // a number cell
    }
}

// The first sheet stores a provider with all its fields, the second names it again with few
// columns. Just the name may change.
TEST_F(Importacao, ProviderColumnMissingFromTheSheetKeepsTheStoredValue)
{
    exames(*server);
    escreveXls(arquivo("p1.xls"),
        {kCabecalhoPrestador,
            {QStringLiteral("Laboratório Sul"), QStringLiteral("Sul"), QStringLiteral("12.345.678/0001-95"),
                QStringLiteral("Curitiba"), QStringLiteral("sul@lab.com"), QStringLiteral("902"), QVariant(),
                QStringLiteral("45,90"), QStringLiteral("NÃO")}});
    QString retorno;
    ASSERT_TRUE(TImportacaoPrestador::ImportarPlanilha(1, 1, arquivo("p1.xls"), retorno)) << retorno.toStdString();
    // A service of another kind that happens to carry the exam's code stays as it is.
    const QVariant prestador
        = server->db().scalar(QStringLiteral("SELECT PROCODIGO FROM PROFISSIONAL WHERE PROCNPJ = '12345678000195'"));
    // This service shares code 902 with the exam and differs by SERTIPO alone. An update that
    // looked for the code without the type would touch it too.
    server->db().exec(QStringLiteral("INSERT INTO PROSERVICO (PROCODIGO, SERTIPO, SERCODIGO, SERSERVICO) "
                                     "VALUES (?, 2, 902, 'Consulta ocupacional')"),
        {prestador});
    // The exam code is present but "Valor" is not, so the price row is found again without a new
    // amount to put in it.
    escreveXls(arquivo("p2.xls"),
        {{QStringLiteral("Razão Social"), QStringLiteral("CNPJ"), QStringLiteral("Código do Exame"),
             QStringLiteral("Posto de Atendimento")},
            {QStringLiteral("Laboratório Sul Ltda"), QStringLiteral("12345678000195"), QStringLiteral("902"),
                QStringLiteral("NÃO")}});
    ASSERT_TRUE(TImportacaoPrestador::ImportarPlanilha(1, 1, arquivo("p2.xls"), retorno)) << retorno.toStdString();
    const auto r = server->db().query(
        QStringLiteral("SELECT PRONOME, PROCIDADE, PROEMAIL, PROFANTASIA, p.PROCODIGO FROM PROFISSIONAL p "
                       "WHERE PROCNPJ = '12345678000195'"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toString(), QStringLiteral("Laboratório Sul Ltda"));
    EXPECT_EQ(r[0][1].toString(), QStringLiteral("Curitiba"));
    EXPECT_EQ(r[0][2].toString(), QStringLiteral("sul@lab.com"));
    EXPECT_EQ(r[0][3].toString(), QStringLiteral("Sul"));
    // "45,90" from the first sheet is still there as 4590 cents.
    EXPECT_EQ(
        server->db()
            .scalar(QStringLiteral(
                        "SELECT SERVALOR FROM PROSERVICO WHERE PROCODIGO = ? AND SERTIPO = 1 AND SERCODIGO = 902"),
                {r[0][4]})
            .toLongLong(),
        4590);
    // The window count puts the number of type 2 rows behind the name, so one string proves both
    // that the name is unchanged and that no second row was added.
    EXPECT_EQ(server->db()
                  .scalar(QStringLiteral("SELECT SERSERVICO || '/' || COUNT(*) OVER () FROM PROSERVICO "
                                         "WHERE PROCODIGO = ? AND SERTIPO = 2"),
                      {r[0][4]})
                  .toString(),
        QStringLiteral("Consulta ocupacional/1"));
    // Asked of the file itself, since log() gives the same answer for a missing file as for an
    // empty one.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("LogPrestador.txt"))));
}

// A missing column, a missing file and an unreadable one end the import with false; the bad rows
// of the earlier test did not.
TEST_F(Importacao, ProviderImportStopsOnlyForFileAndHeader)
{
    escreveXlsx(arquivo("sem.xlsx"), {{QStringLiteral("Razão Social"), QStringLiteral(" CNPJ")}});
    QString retorno;
    EXPECT_FALSE(TImportacaoPrestador::ImportarPlanilha(1, 1, arquivo("sem.xlsx"), retorno));
    EXPECT_EQ(retorno, QStringLiteral("Não foi identificado a coluna CNPJ"));
    EXPECT_FALSE(TImportacaoPrestador::ImportarPlanilha(1, 1, arquivo("falta.xlsx"), retorno));
    EXPECT_EQ(retorno, QStringLiteral("Problemas para localizar o Arquivo."));
    // Plain text under an .xlsx name. Its message is not fixed here, but there has to be one to
    // show.
    QFile ruim(arquivo("ruim.xlsx"));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write("não é uma planilha");
    ruim.close();
    EXPECT_FALSE(TImportacaoPrestador::ImportarPlanilha(1, 1, arquivo("ruim.xlsx"), retorno));
    EXPECT_FALSE(retorno.isEmpty());
}

// The comma is the decimal sign, but a point is read by what follows it: "150.50" is 150.50, while
// "1.234" is 1234.00.
TEST(ImportacaoValores, AmountsAsPeopleTypeThem)
{
    // More than two decimals are refused when something would be lost ("1,999", "0,015") and
    // accepted when the extra digit is zero ("1.234,560"). An empty text is a valid zero, and a
    // negative amount is refused.
    struct {
        const char* texto;
        bool ok;
        const char* valor;
    } casos[] = {
        {"150", true, "150.00"},
        {"150,00", true, "150.00"},
        {"150,5", true, "150.50"},
        {"150.50", true, "150.50"},
        {"R$ 1.234,56", true, "1234.56"},
        {"1234,56", true, "1234.56"},
        {"1.234", true, "1234.00"},
        {"1.234.567,8", true, "1234567.80"},
        {"", true, "0.00"},
        {"abc", false, ""},
        {"12,345,6", false, ""},
        {"1,999", false, ""},
        {"0,015", false, ""},
        {"1,5", true, "1.50"},
        {"2.000", true, "2000.00"},
        {"2.000,5", true, "2000.50"},
        {"1.234,560", true, "1234.56"},
        {"-5", false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        qv::data::Decimal v;
        EXPECT_EQ(qv::registry::importacao::LeValor(QString::fromUtf8(c.texto), v), c.ok);
        // On a refusal the test makes no statement about what v holds.
        if (c.ok) {
            EXPECT_EQ(v.toString(), QString::fromLatin1(c.valor));
        }
    }
}

// ---- the registries' entries ------------------------------------------------------------

#include "core/testing/nivelacesso.h"
#include "core/util/mensagens.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/screenshot.h"
#include "registry/cliente/clientecadastro.h"
#include "registry/cliente/importar.h"
#include "registry/importacao/progresso.h"
#include "registry/subsistema.h"

#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>

// The import is started first through the menu entry and then by calling its handler, with the
// file dialog replaced by a hook and the message boxes recorded.
TEST_F(Importacao, ClientRegistryNovoMenuOpensTheImports)
{
    TTabelaNivelAcesso acesso;
    acesso.Suporte = true;
    acesso.Instala();
    qv::registry::RegistraSubsistema();
    qv::ScopedMessageRecorder caixas;
    auto form = std::make_unique<TfrmClienteCadastro>();
    form->show();
    QStringList entradas;
    for (QAction* a : form->btnIncluir->DropDownMenu()->actions())
        entradas << a->text();
    EXPECT_EQ(
        entradas, (QStringList{QStringLiteral("Importar"), QStringLiteral("Importar Exames na Cliente selecionado")}));

    // nothing selected: the exams import asks for a company
    form->dsDados->DataSet()->Close();
    mnuImportarExamesClick(form.get());
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Selecione um cliente para importar os exames."));
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));

    escreveXlsx(arquivo("ok.xlsx"),
        {{QStringLiteral("Razão Social"), QStringLiteral("CNPJ")},
            {QStringLiteral("Importada pelo Menu Ltda"), QStringLiteral("61222333000144")}});
    escreveXlsx(arquivo("ruim.xlsx"), {{QStringLiteral("Razão Social")}, {QStringLiteral("Sem CNPJ")}});
    QString escolhido = arquivo("ok.xlsx");
    // The hook holds a reference to escolhido, so the later assignments change the file that the
    // next import gets without setting the hook again.
    qv::registry::importacao::EscolhePlanilha = [&] { return escolhido; };
    // Found by object name and triggered, which checks the link from the menu entry to the import
    // as well as the import.
    for (QAction* a : form->btnIncluir->DropDownMenu()->actions())
        if (a->objectName() == QLatin1String("mnuImportar"))
            a->trigger();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Planilha importada com sucesso."));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPCNPJ = '61222333000144'")), 1);
    // A successful import leaves the search type on its second entry.
    EXPECT_EQ(form->cbxTipoPesquisa->currentIndex(), 1);
    escolhido = arquivo("ruim.xlsx");
    mnuImportarClick(form.get());
    EXPECT_EQ(caixas.last().text, QStringLiteral("Problemas na importação.\r\nNão foi identificado a coluna CNPJ"));
    EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
    // An empty path is what a cancelled dialog gives.
    escolhido.clear();
    const int antes = caixas.count();
    mnuImportarClick(form.get()); // the dialog cancelled: nothing happens
    EXPECT_EQ(caixas.count(), antes);
    // The hook outlives this test, and the previous one refers to a local variable; it is replaced
    // before that variable is gone.
    qv::registry::importacao::EscolhePlanilha = [] { return QString(); };
    form.reset();
    SetAcessoTelas({});
}

TEST(ImportacaoJanela, ProgressWindowShowsRowsDoneAndStopsOnCancel)
{
    TfrmImportacaoFuncionario janela;
    janela.show();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Aguarde - Realizando importação de funcionários"));
    const auto a = janela.Acompanhamento();
    // The start message carries a maximum one higher than the rows, 41 for 40; the row messages
    // then set it to 40.
    a.Informa(QStringLiteral("Inicializando importação"), 1, 41);
    for (int i = 1; i <= 12; ++i)
        a.Informa(QStringLiteral("Importando funcionário Pessoa %1").arg(i), i, 40);
    EXPECT_EQ(janela.pbProgresso->maximum(), 40);
    EXPECT_EQ(janela.pbProgresso->value(), 12);
    // One line for the start and twelve for the rows.
    EXPECT_EQ(janela.mmoLog->blockCount(), 13);
    EXPECT_TRUE(qv::ui::SaveScreenshot(
        &janela, qv::testing::outputDir(QStringLiteral("registry")) + QStringLiteral("/importacao_progresso.png")));
    EXPECT_FALSE(a.Cancelado());
    janela.btnCancelar->click();
    EXPECT_TRUE(a.Cancelado());
    // The window stays open after close(), because the import may still be reporting to it.
    janela.close(); // closing during an import asks the same, and waits for it
    EXPECT_TRUE(janela.isVisible());
}
