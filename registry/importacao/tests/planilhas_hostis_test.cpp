// The client, provider and work-post assignment imports with hostile sheets, run
// against the stand-in: cell texts with quotes, SQL, filter expressions and
// control characters are stored or looked up as the very texts they are (nothing
// is built from them), huge texts and sheets past the bounds stop with a clear
// text and write nothing.
#include "registry/importacao/importacaocliente.h"
#include "registry/importacao/importacaolocacao.h"
#include "registry/importacao/importacaoprestador.h"

#include "core/testing/nivelacesso.h"
#include "medicine/datamodules/ArqClinico.h"
#include "platform/sys/error.h"
#include "registry/importacao/comum.h"
#include "registry/importacao/tests/planilhas.h"
#include "registry/importacao/tests/servidorcompasta.h"
#include "registry/testing/servidor.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace importacaotest;

namespace planilhas_hostis {

// A CNPJ with its check digits, from twelve digits.
QString cnpjValido(const QString& doze)
{
    // Each pass weighs the digits so far and appends one check digit, so the second pass, with
    // thirteen weights, includes the first one's result. For 334455660001 the first sum is 212,
    // remainder 3, digit 8; the second is 225, remainder 5, digit 6, giving 33445566000186.
    // Remainders 0 and 1 give 0, since 11 minus them would not be a single digit. The input must
    // hold at least twelve digits, as the first pass reads that many by position.
    QString n = doze;
    for (const QVector<int>& pesos :
        {QVector<int>{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, QVector<int>{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}}) {
        int soma = 0;
        for (int i = 0; i < pesos.size(); ++i)
            soma += n.at(i).digitValue() * pesos[i];
        const int resto = soma % 11;
        n += QString::number(resto < 2 ? 0 : 11 - resto);
    }
    return n;
}

// Texts a hostile sheet holds, each meant to change a query or filter built from it.
const QStringList kHostis = {
    QStringLiteral("O'Brien & Filhos \"Ltda\""),
    QStringLiteral("x'); DROP TABLE EMPRESA; --"),
    QStringLiteral("' OR '1'='1"),
    QStringLiteral("EMPCNPJ = '1' OR EMPCODIGO > 0"),
    QStringLiteral("[POSNOME] LIKE '%' AND *"),
    QStringLiteral("100% _ \\ ; /* */"),
    QStringLiteral("Tab\tQuebra\nde linha"),
};

// The helpers read the database and the log file directly, so what an import reports is checked
// against what it really left behind.
class Hostis : public ServidorComPasta {
protected:
    // Values in v are bound to the ? marks, which lets the checks search for hostile texts without
    // quoting them. A NULL result counts as 0.
    qlonglong conta(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v).toLongLong(); }
    QStringList log(const char* nome) const
    {
        // The name is resolved against the current directory of the process at the time of the
        // call. A file that cannot be opened gives an empty list, which then fails the comparison
        // in the test.
        QFile f(QDir::current().filePath(QLatin1String(nome)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Everything the client registry holds, to see that a refused sheet wrote nothing.
    QString retrato()
    {
        // Three counts and the company names in one string, so a renamed company shows even when
        // no count changes. It needs at least one company with a name: group_concat over none is
        // NULL, which would make the whole string NULL and hide the counts.
        return server->db()
            .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM EMPRESA) || '/' || (SELECT COUNT(*) FROM "
                                   "POSTOTRABALHO) || '/' || (SELECT COUNT(*) FROM PROFISSIONAL) || '/' || "
                                   "(SELECT group_concat(EMPRAZAOSOCIAL, '|') FROM EMPRESA)"))
            .toString();
    }
};

TEST_F(Hostis, ClientTextsAreStoredAsTheyAreAndFindNothingElse)
{
    // The name company 3 is expected to have before and after the import; a text that widened a
    // lookup to other companies could change it.
    const QString horizonte = QStringLiteral("Construtora Horizonte Ltda");
    const qlonglong antes = conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA"));
    QVector<Linha> linhas = {{QStringLiteral("Razão Social"), QStringLiteral("CNPJ"), QStringLiteral("Fantasia"),
        QStringLiteral("Cidade"), QStringLiteral("Posto Nome"), QStringLiteral("Posto Cidade")}};
    QStringList cnpjs;
    // The trade name is taken from the next text in the list, wrapping at the end (the last row
    // gets text 0), so a mix-up of the two name columns would show.
    for (int i = 0; i < kHostis.size(); ++i) {
        cnpjs << cnpjValido(QStringLiteral("7100000%1000").arg(i, 2, 10, QLatin1Char('0')));
        linhas.append({kHostis[i], cnpjs.last(), kHostis[(i + 1) % kHostis.size()], kHostis[i], kHostis[i],
            QStringLiteral("Recife")});
    }
    escreveXlsx(arquivo("hostil.xlsx"), linhas);
    QString retorno;
    ASSERT_TRUE(TImportacaoCliente::ImportarPlanilha(1, 1, arquivo("hostil.xlsx"), retorno)) << retorno.toStdString();

    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")), antes + kHostis.size());
    for (int i = 0; i < kHostis.size(); ++i) {
        SCOPED_TRACE(kHostis[i].toStdString());
        // Found by CNPJ, the one column with a harmless value, so the lookup does not depend on
        // the texts under test.
        const auto r = server->db().query(
            QStringLiteral("SELECT EMPRAZAOSOCIAL, EMPFANTASIA, EMPCODIGO FROM EMPRESA WHERE EMPCNPJ = ?"), {cnpjs[i]});
        // ASSERT, because the lines below index r[0] and must not run on an empty result.
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0][0].toString(), kHostis[i]);
        EXPECT_EQ(r[0][1].toString(), kHostis[(i + 1) % kHostis.size()]);
        // its post by the very name, one of it
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM POSTOTRABALHO WHERE EMPCODIGO = ? AND POSNOME = ?"),
                      {r[0][2], kHostis[i]}),
            1);
        // Together with the check by name this shows that the sheet's post is the company's only
        // one.
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM POSTOTRABALHO WHERE EMPCODIGO = ?"), {r[0][2]}), 1);
    }
    EXPECT_EQ(server->db().scalar(QStringLiteral("SELECT EMPRAZAOSOCIAL FROM EMPRESA WHERE EMPCODIGO = 3")).toString(),
        horizonte);

    // The same sheet again finds each company by its number: nothing new.
    ASSERT_TRUE(TImportacaoCliente::ImportarPlanilha(1, 1, arquivo("hostil.xlsx"), retorno)) << retorno.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")), antes + kHostis.size());

    // A CNPJ cell that carries SQL is only its digits, and more of them than a CNPJ
    // has: refused, not cut to company 3's number beside it.
    escreveXlsx(arquivo("cnpj.xlsx"),
        {{QStringLiteral("Razão Social"), QStringLiteral("CNPJ")},
            {QStringLiteral("Só Dígitos"), QStringLiteral("33445566000186' OR '1'='1")}});
    EXPECT_FALSE(TImportacaoCliente::ImportarPlanilha(1, 1, arquivo("cnpj.xlsx"), retorno));
    EXPECT_EQ(retorno, QStringLiteral("O registro da planilha da linha 2 está com o CNPJ inválido: 3344556600018611."));
    // Company 3's number is still held once: the refused row neither took it over nor added a
    // second company with it.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE EMPCNPJ = '33445566000186'")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")), antes + kHostis.size());
}

TEST_F(Hostis, ProviderTextsFindNoExamAndAreStoredAsTheyAre)
{
    // Exam 901 really exists, so the code text "901 OR 1=1" would find it if only its leading
    // digits were read or if it were run as a condition.
    server->db().exec(QStringLiteral("INSERT INTO EXAME (EXACODIGO, CLICODIGO, NUCCODIGO, EXANOMECOMERCIAL) VALUES "
                                     "(901, 1, 1, 'Audiometria'), (902, 1, 1, 'Hemograma')"));
    const Linha cabecalho = {QStringLiteral("Razão Social"), QStringLiteral("Fantasia"), QStringLiteral("CNPJ"),
        QStringLiteral("Cidade"), QStringLiteral("Código do Exame"), QStringLiteral("Exame"), QStringLiteral("Valor"),
        QStringLiteral("Posto de Atendimento")};
    const qlonglong examesAntes = conta(QStringLiteral("SELECT COUNT(*) FROM EXAME"));
    QVector<Linha> linhas = {cabecalho};
    QStringList cnpjs;
    // Rows alternate: an even i names the exam by a hostile text and has no code cell, an odd i
    // has the code text and no name cell. Of the seven rows, four go through the lookup by name
    // and three through the one by code.
    for (int i = 0; i < kHostis.size(); ++i) {
        cnpjs << cnpjValido(QStringLiteral("8200000%1000").arg(i, 2, 10, QLatin1Char('0')));
        // an exam named by a hostile text, or coded by one
        linhas.append({kHostis[i], kHostis[i], cnpjs.last(), kHostis[i],
            i % 2 ? QVariant(QStringLiteral("901 OR 1=1")) : QVariant(), i % 2 ? QVariant() : QVariant(kHostis[i]),
            QStringLiteral("10,00"), QStringLiteral("NÃO")});
    }
    escreveXlsx(arquivo("prestadores.xlsx"), linhas);
    QString retorno;
    // The import succeeds although every exam is refused: the refusal goes to the log and the
    // provider itself is still stored.
    ASSERT_TRUE(TImportacaoPrestador::ImportarPlanilha(1, 1, arquivo("prestadores.xlsx"), retorno))
        << retorno.toStdString();
    for (int i = 0; i < kHostis.size(); ++i) {
        SCOPED_TRACE(kHostis[i].toStdString());
        const auto r = server->db().query(
            QStringLiteral("SELECT PRONOME, PROCIDADE, PROCODIGO FROM PROFISSIONAL WHERE PROCNPJ = ?"), {cnpjs[i]});
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0][0].toString(), kHostis[i]);
        EXPECT_EQ(r[0][1].toString(), kHostis[i]);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PROSERVICO WHERE PROCODIGO = ?"), {r[0][2]}), 0);
    }
    // every row's exam refused in the log, none priced
    const QStringList linhasLog = log("LogPrestador.txt");
    // The pattern is anchored and applied to each log line, so the count equals the number of rows
    // only if each row logs this refusal once.
    EXPECT_EQ(linhasLog.filter(QRegularExpression(QStringLiteral("^Código do exame da planilha na linha \\d"))).size(),
        kHostis.size())
        << linhasLog.join('\n').toStdString();
    // An unknown exam name must not create an exam either.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EXAME")), examesAntes);
}

TEST_F(Hostis, AssignmentTextsMatchNoPostAndNameWhatTheyCreate)
{
    TdmArqClinico clinico;
    TdmArqAnaliseRisco analise;
    TTabelaNivelAcesso acesso;
    acesso.Linhas[QStringLiteral("04001002")] = TNivelAcesso{1, 1, 1, 1, 1, 1};
    acesso.Instala();
    // Read from the database rather than written out, so both rows belong to company 1 and only
    // the post decides whether a row is accepted.
    const QString cnpj
        = server->db().scalar(QStringLiteral("SELECT EMPCNPJ FROM EMPRESA WHERE EMPCODIGO = 1")).toString();
    // The stored name is longer than the "Fábrica" of the second row, which must still find this
    // post: its sector is expected under analysis 901, the one tied to post 901 below.
    server->db().exec(
        QStringLiteral("INSERT INTO POSTOTRABALHO (POSCODIGO, EMPCODIGO, POSNOME) VALUES (901, 1, 'CR Fábrica')"));
    server->db().exec(QStringLiteral(
        "INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSCODIGO) VALUES (901, 1, 1, 901)"));
    const qlonglong setores = conta(QStringLiteral("SELECT COUNT(*) FROM SETOR"));
    QVector<Linha> linhas = {{QStringLiteral("Código"), QStringLiteral("Empresa CNPJ"),
        QStringLiteral("Posto de Trabalho"), QStringLiteral("Setor"), QStringLiteral("Função")}};
    // a post named by a hostile text is no post; a sector and a function so named are created as named
    linhas.append(
        {1, cnpj, QStringLiteral("Fábrica' OR '1'='1"), QStringLiteral("Montagem"), QStringLiteral("Operador")});
    // This row follows the refused one on purpose: its sector and function must be created all the
    // same, so one bad row does not end the import.
    linhas.append({1, cnpj, QStringLiteral("Fábrica"), kHostis[1], kHostis[2]});
    escreveXlsx(arquivo("locacao.xlsx"), linhas);
    QString retorno;
    // False because one row was refused, not because nothing was written; the counts below show
    // what the other row created.
    EXPECT_FALSE(TImportacaoLocacao::ImportarPlanilha(1, arquivo("locacao.xlsx"), retorno));
    // The 1 in the message is not the sheet row, since the heading is row 1 and this record row 2.
    EXPECT_EQ(log("LogImportacaoLocacao.txt"),
        QStringList{QStringLiteral("Erro: Funcionário da Linha: 1 posto de trabalho não encontrado")});
    // Just one more sector: Montagem, from the refused row, was not created.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM SETOR")), setores + 1);
    // Both sides go through upper, so the check holds whichever letter case the import stores.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM SETOR WHERE ANACODIGO = 901 AND upper(SETNOME) = upper(?)"),
                  {kHostis[1]}),
        1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM GHEFUNCAO WHERE upper(FCONOME) = upper(?)"), {kHostis[2]}), 1);
    // The checks above are all EXPECT, so a failed one does not leave the test before this line
    // runs.
    SetAcessoTelas({});
}

TEST_F(Hostis, SheetsPastTheBoundsStopWithTheirTextAndWriteNothing)
{
    using namespace qv::io::fixtures;
    const QString antes = retrato();
    // The sheet XML is written by hand because the cases need cell references outside the format's
    // limits, XFD for columns and 1048576 for rows; XFE and 1048577 are each one past.
    const QByteArray cabecalho
        = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Razão Social</t></is></c><c r=\"B1\" t=\"inlineStr\">"
          "<is><t>CNPJ</t></is></c></row>";
    // A usable company ahead of the bad cell: an import that stored rows while still reading would
    // leave it behind, and retrato() would show it.
    const QByteArray dados = "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Fora Ltda</t></is></c><c r=\"B2\">"
                             "<v>71000099000100</v></c></row>";
    struct Caso {
        const char* what;
        QByteArray sheetData;
    } casos[] = {
        {"a column past the last",
            cabecalho + dados + "<row r=\"3\"><c r=\"XFE3\" t=\"inlineStr\"><is><t>a mais</t></is></c></row>"},
        {"a row past the last",
            cabecalho + dados
                + "<row r=\"1048577\"><c r=\"A1048577\" t=\"inlineStr\"><is><t>a mais</t></is></c></row>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        XlsxSpec spec;
        spec.sheets = {{QStringLiteral("Planilha1"), c.sheetData}};
        writeXlsx(arquivo("limite.xlsx"), spec);
        // 0 runs the client import, 1 the provider import, both on the same file.
        for (int importacao = 0; importacao < 2; ++importacao) {
            QString retorno;
            bool ok = true;
            // A refusal may come as false with a text or as an exception. Both end up in ok and
            // retorno, so the checks below are the same for either, and an empty text fails.
            try {
                ok = importacao == 0 ? TImportacaoCliente::ImportarPlanilha(1, 1, arquivo("limite.xlsx"), retorno)
                                     : TImportacaoPrestador::ImportarPlanilha(1, 1, arquivo("limite.xlsx"), retorno);
            } catch (const std::exception& e) {
                ok = false;
                retorno = QString::fromUtf8(e.what());
            }
            EXPECT_FALSE(ok) << importacao;
            EXPECT_FALSE(retorno.trimmed().isEmpty()) << importacao;
            EXPECT_EQ(retrato(), antes) << importacao << ": " << retorno.toStdString();
        }
    }
    // The longest text a cell holds (32,767 characters; a longer one is refused
    // by the sheet reader) reaches the server no longer than its field.
    XlsxSpec spec;
    // The same CNPJ as in the refused sheets above, which left no record, so the one read below
    // comes from this import.
    spec.sheets = {{QStringLiteral("Planilha1"),
        cabecalho + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + QByteArray(32767, 'L')
            + "</t></is></c><c r=\"B2\"><v>71000099000100</v></c></row>"}};
    writeXlsx(arquivo("longo.xlsx"), spec);
    QString retorno;
    ASSERT_TRUE(TImportacaoCliente::ImportarPlanilha(1, 1, arquivo("longo.xlsx"), retorno)) << retorno.toStdString();
    // The name is cut to 60 characters and the row accepted, not refused for its length.
    EXPECT_EQ(server->db()
                  .scalar(QStringLiteral("SELECT length(EMPRAZAOSOCIAL) FROM EMPRESA WHERE EMPCNPJ = '71000099000100'"))
                  .toInt(),
        60);
}

} // namespace planilhas_hostis
