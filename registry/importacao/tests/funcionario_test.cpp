// The employee import against the stand-in: a sheet whose headers are written
// in other capitals and with blanks, new and stored employees with the company
// structure created on the way, the log line by line, the row errors with their
// texts (a cell error not sticking to the next row), the missing-column cases,
// the access right, dates as text and as day numbers, XLS, cancelling between
// rows and a 10,000-row sheet with its progress.
#include "platform/sys/clock.h"
#include "registry/importacao/importacaofuncionario.h"

#include "core/testing/nivelacesso.h"
#include "medicine/datamodules/ArqClinico.h"
#include "registry/importacao/comum.h"
#include "registry/importacao/tests/planilhas.h"
#include "registry/testing/servidor.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QDir>
#include <QFile>

using namespace importacaotest;

namespace {

// The employee, work-post and exam imports share this fixture. It gives them the data modules they
// work on, a temporary current directory for their logs, the right to create sectors and a hook
// that catches the opening of the log. What they stored is then read by SQL.
class Funcionarios : public registrotest::Servidor {
protected:
    // The base has to come first: the data modules and the queries below need its server.
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        moduloClinico = std::make_unique<TdmArqClinico>();
        analise = std::make_unique<TdmArqAnaliseRisco>();
        anterior = QDir::currentPath();
        // The employee and work-post logs are looked for in the current directory, so each test
        // gets an empty one of its own and cannot read the log of another.
        QDir::setCurrent(pasta.path());
        // Takes the place of opening the log for the user and keeps the path. The lambda holds
        // this, so TearDown has to replace it before the fixture is gone.
        qv::registry::importacao::AbreArquivoLog = [this](const QString& c) { abertos << c; };
        direito(true);
        // Read from the database, so the sheets name company 1 however its CNPJ is stored there.
        cnpj1 = server->db().scalar(QStringLiteral("SELECT EMPCNPJ FROM EMPRESA WHERE EMPCODIGO = 1")).toString();
        // The sheet gives the marital state as a word, which needs these rows to become a code:
        // "casado" finds 2.
        server->db().exec(
            QStringLiteral("INSERT INTO ESTADOCIVIL (ESTCODIGO, ESTDESCRICAO) VALUES (1, 'Solteiro'), (2, 'Casado')"));
    }
    // Undoes SetUp from the end. The directory is restored while the temporary one still exists,
    // and the data modules go before the server they were made on.
    void TearDown() override
    {
        qv::registry::importacao::AbreArquivoLog = [](const QString&) {};
        SetAcessoTelas({});
        QDir::setCurrent(anterior);
        analise.reset();
        moduloClinico.reset();
        registrotest::Servidor::TearDown();
    }
    // Sets or takes away the single access row the import looks at for creating sectors, groups
    // and functions. The table is cleared first, so a test can call this again to change what
    // SetUp granted.
    void direito(bool inclui)
    {
        acesso.Linhas.clear();
        if (inclui)
            acesso.Linhas[QStringLiteral("04001002")] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
    }
    QString arquivo(const char* nome) const { return pasta.filePath(QLatin1String(nome)); }
    // A missing file gives a marker line instead of an empty list, so a failed comparison tells
    // "no log" from "an empty log".
    QStringList log() const
    {
        QFile f(QDir::current().filePath(QStringLiteral("LogImportacaoFuncionarios.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<sem log>")};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QVariant um(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v); }
    // Puts retorno before the callbacks so that tests can leave those out; an import without
    // progress or cancelling then gets empty functions.
    bool importa(const QString& caminho, QString& retorno, const TImportacaoFuncionario::Progresso& p = {},
        const std::function<bool()>& cancela = {})
    {
        return TImportacaoFuncionario::ImportarPlanilha(caminho, p, retorno, cancela);
    }

    std::unique_ptr<TdmArqClinico> moduloClinico; // the employee, his exams and job history
    std::unique_ptr<TdmArqAnaliseRisco> analise; // the analyses, sectors, GHE and functions
    TTabelaNivelAcesso acesso;
    QTemporaryDir pasta;
    QString anterior;
    QString cnpj1;
    // The paths handed to the hook, in order; their number shows how often the log was opened.
    QStringList abertos;
};

// The three lines a row leaves once its employee has been looked up. A row refused earlier, for an
// empty field or an unknown company, leaves its error line alone. One refused by the server has
// these three and then the error.
QStringList linhasFuncionario(const QString& nome, bool novo)
{
    return {QStringLiteral("Funcionário consulta | Pesquisando | ") + nome,
        (novo ? QStringLiteral("Funcionário não encontrado | Incluído | ")
              : QStringLiteral("Funcionário encontrado | Editando | "))
            + nome,
        QStringLiteral("Funcionário cadastrado | Gravando | ") + nome};
}

} // namespace

// One sheet with four good rows and four bad ones in between. The good ones must be stored
// whatever happens to their neighbours, and the structure they share must be created once.
TEST_F(Funcionarios, SheetBuildsTheCompanyStructureAndLogsEveryRow)
{
    // Blanks around a header and its capitals do not matter to this import. The words themselves
    // do, and "Cod. Locação Tributria" is spelled the way the import finds it.
    const Linha cabecalho = {QStringLiteral(" empresa cnpj "), QStringLiteral("CPF"), QStringLiteral("nome"),
        QStringLiteral("Nascimento "), QStringLiteral("SEXO"), QStringLiteral("situação"), QStringLiteral("Setor"),
        QStringLiteral("ghe"), QStringLiteral("Função"), QStringLiteral("Cargo"), QStringLiteral("Posto Nome"),
        QStringLiteral("Posto Número"), QStringLiteral("Posto Cidade"), QStringLiteral("Cod. Locação Tributria"),
        QStringLiteral("Data Início"), QStringLiteral("Demissão"), QStringLiteral("Estado Civil"),
        QStringLiteral("CTPS Número"), QStringLiteral("CTPS Série")};
    // The log counts from the first data row: 1 to 3 are Ana, Bruno and Luciana, 4 has a CPF
    // without digits, 5 an unknown company, 6 and 7 an error cell, 8 is Carla. Rows 5 to 8 use one
    // CPF, so a bad row that got stored would show up as a second employee or as an edit instead
    // of an insert in row 8.
    const QVector<Linha> linhas = {
        cabecalho,
        {cnpj1, QStringLiteral("529.982.247-25"), QStringLiteral("Ana Paula Reis"), QStringLiteral("10/05/1990"),
            QStringLiteral("Feminino"), QStringLiteral("A"), QStringLiteral("Expedição"),
            QStringLiteral("GHE 10 - Expedição"), QStringLiteral("Conferente"), QStringLiteral("Auxiliar de Expedição"),
            QStringLiteral("Filial Norte"), QStringLiteral("250"), QStringLiteral("Manaus"), QStringLiteral("LT-01"),
            QStringLiteral("31/01/2020"), QVariant(), QStringLiteral("casado"), QStringLiteral("1234567"),
            QStringLiteral("001-SP")},
        {cnpj1, QStringLiteral("11144477735"), QStringLiteral("Bruno Lima"), QDate(1985, 2, 3),
            QStringLiteral("masculino"), QStringLiteral("i"), QStringLiteral("expedição"),
            QStringLiteral("ghe 10 - expedição"), QStringLiteral("Conferente"), QVariant(),
            QStringLiteral("Filial Norte"), QVariant(), QVariant(), QVariant(), 43861, QVariant(),
            QStringLiteral("Viúvo")},
        // a stored employee (Luciana, dismissed): found, edited, her dismissal cleared
        {cnpj1, QStringLiteral("456.789.123-64"), QStringLiteral("Luciana Ferreira Costa"),
            QStringLiteral("30/01/1988"), QStringLiteral("FEMININO"), QStringLiteral("I"), QStringLiteral("Expedição"),
            QStringLiteral("GHE 10 - Expedição"), QStringLiteral("Conferente"), QVariant(),
            QStringLiteral("Filial Norte")},
        {cnpj1, QStringLiteral("...-"), QStringLiteral("Sem Documento"), QStringLiteral("01/01/1990")},
        {QStringLiteral("99.999.999/0001-99"), QStringLiteral("39053344705"), QStringLiteral("De Fora"),
            QStringLiteral("01/01/1990")},
        {cnpj1, QStringLiteral("39053344705"), erro("#N/A"), QStringLiteral("01/01/1990")},
        {cnpj1, QStringLiteral("39053344705"), QStringLiteral("Carla Dias"), erro("#VALUE!"),
            QStringLiteral("Feminino")},
        {cnpj1, QStringLiteral("39053344705"), QStringLiteral("Carla Dias"), QStringLiteral("02/03/1999"),
            QStringLiteral("Feminino"), QString(), QStringLiteral("Expedição"), QStringLiteral("GHE 10 - Expedição"),
            QStringLiteral("Conferente"), QVariant(), QStringLiteral("Filial Norte")},
    };
    // This writer also produces real error cells, which erro() marks; they are read as empty
    // fields.
    escreveXlsxComErros(arquivo("funcionarios.xlsx"), linhas);
    QString retorno;
    QVector<std::tuple<QString, int, int>> progresso;
    const bool ok = importa(arquivo("funcionarios.xlsx"), retorno, [&](const QString& m, int p, int max) {
        progresso.append({m, p, max});
    });
    // False tells that some row failed, not that nothing was stored.
    EXPECT_FALSE(ok);
    EXPECT_EQ(retorno, TImportacaoFuncionario::TextoErros());

    QStringList esperado;
    esperado << linhasFuncionario(QStringLiteral("Ana Paula Reis"), true)
             << linhasFuncionario(QStringLiteral("Bruno Lima"), true)
             << linhasFuncionario(QStringLiteral("Luciana Ferreira Costa"), false)
             << QStringLiteral("Erro: O registro da planilha da linha 4 está com o campo CPF vazio.")
             << QStringLiteral(
                    "Erro: O registro da planilha da linha 5 está com o campo inválido. Empresa não encontrada.")
             << QStringLiteral("Erro: O registro da planilha da linha 6 está com o campo Nome vazio.")
             << QStringLiteral("Erro: O registro da planilha da linha 7 está com o campo Nascimento vazio.")
             << linhasFuncionario(QStringLiteral("Carla Dias"), true);
    EXPECT_EQ(log(), esperado);
    // Opened once at the end of the story, not once for each error.
    EXPECT_EQ(abertos, QStringList{TImportacaoFuncionario::ArquivoLog()});

    // progress: the start, then one call per data row
    ASSERT_EQ(progresso.size(), 9);
    // The start announces position 1 of 9, one more than the eight rows; the row messages then
    // count from 1 to 8 against a maximum of 8.
    EXPECT_EQ(progresso[0], std::make_tuple(QStringLiteral("Inicializando importação"), 1, 9));
    EXPECT_EQ(progresso[1], std::make_tuple(QStringLiteral("Importando funcionário Ana Paula Reis"), 1, 8));
    EXPECT_EQ(std::get<1>(progresso[8]), 8);

    // the structure: one new post with its fields, its analysis, sector, group, function and job title
    const auto posto = server->db().query(
        QStringLiteral("SELECT POSCODIGO, POSENDNUMERO, POSCIDADE, POSCODLOTACAO FROM POSTOTRABALHO "
                       "WHERE EMPCODIGO = 1 AND POSNOME = 'Filial Norte'"));
    // Four rows name the post and it exists once. Its fields come from Ana's row, and the empty
    // number, city and code in the later rows did not clear them.
    ASSERT_EQ(posto.size(), 1);
    EXPECT_EQ(posto[0][1].toString(), QStringLiteral("250"));
    EXPECT_EQ(posto[0][2].toString(), QStringLiteral("Manaus"));
    EXPECT_EQ(posto[0][3].toString(), QStringLiteral("LT-01"));
    const auto ana = server->db().query(
        QStringLiteral("SELECT ANACODIGO, ANARAZAOSOCIAL FROM ANALISERISCO WHERE POSCODIGO = ?"), {posto[0][0]});
    ASSERT_EQ(ana.size(), 1);
    // The analysis that is created along with a post is given the name of the post.
    EXPECT_EQ(ana[0][1].toString(), QStringLiteral("Filial Norte"));
    // "Expedição" and "expedição" are one sector, and the group names, which also differ in
    // capitals, are one group.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM SETOR WHERE ANACODIGO = ?"), {ana[0][0]}).toInt(), 1);
    EXPECT_EQ(
        um(QStringLiteral("SELECT COUNT(*) FROM GHE g JOIN SETOR s ON s.SETCODIGO = g.SETCODIGO WHERE s.ANACODIGO = ?"),
            {ana[0][0]})
            .toInt(),
        1);
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM GHEFUNCAO WHERE FCONOME = 'Conferente'")).toInt(), 1);
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM CARGO WHERE EMPCODIGO = 1 AND CGONOME = 'Auxiliar de Expedição'"))
                  .toInt(),
        1);

    // the employees
    const auto ana1 = server->db().query(
        QStringLiteral("SELECT FUNCODIGO, FUNSEXO, FUNSTATUS, FUNDTINICIAL, FUNNASCIMENTO, ESTCODIGO, "
                       "FUNCTPS, NUCCODIGO FROM FUNCIONARIO WHERE FUNCPF = '52998224725'"));
    // The sheet wrote this CPF with points and a dash; it is stored as digits.
    ASSERT_EQ(ana1.size(), 1);
    // "Feminino" becomes 2 and "masculino" 1, in any of the capitals used here.
    EXPECT_EQ(ana1[0][1].toString(), QStringLiteral("2"));
    // "A" gives status 1. An "I" gives 0, as Luciana's row shows, but a small "i" does not.
    EXPECT_EQ(ana1[0][2].toInt(), 1);
    // Text dates are read as day, month, year, so "31/01/2020" is the last of January.
    EXPECT_TRUE(ana1[0][3].toString().startsWith(QLatin1String("2020-01-31")));
    EXPECT_TRUE(ana1[0][4].toString().startsWith(QLatin1String("1990-05-10")));
    EXPECT_EQ(ana1[0][5].toInt(), 2);
    // Number and series are joined without a separator: "1234567" and "001-SP" share one column.
    EXPECT_EQ(ana1[0][6].toString(), QStringLiteral("1234567001-SP"));
    EXPECT_EQ(ana1[0][7].toInt(), 1);
    // The start date comes as a day number as Excel counts them. Day 43831 is 1 January 2020, so
    // 43861 is 30 days later, 31 January.
    const auto bruno = server->db().query(
        QStringLiteral("SELECT FUNSEXO, FUNSTATUS, FUNDTINICIAL, FUNNASCIMENTO, ESTCODIGO FROM FUNCIONARIO "
                       "WHERE FUNCPF = '11144477735'"));
    ASSERT_EQ(bruno.size(), 1);
    EXPECT_EQ(bruno[0][0].toString(), QStringLiteral("1"));
    EXPECT_EQ(bruno[0][1].toInt(), 1); // "i" is not "I"
    EXPECT_TRUE(bruno[0][2].toString().startsWith(QLatin1String("2020-01-31"))); // day number 43861
    EXPECT_TRUE(bruno[0][3].toString().startsWith(QLatin1String("1985-02-03"))); // a date cell
    EXPECT_EQ(bruno[0][4].toInt(), 1); // an unknown marital state
    const auto luciana
        = server->db().query(QStringLiteral("SELECT FUNSTATUS, FUNDEMISSAO FROM FUNCIONARIO WHERE FUNCODIGO = 4"));
    // Her "I" is stored as 0. The sheet has a "Demissão" column and her row nothing in it, so the
    // stored date is cleared; where the column is missing it is kept.
    EXPECT_EQ(luciana[0][0].toInt(), 0);
    EXPECT_TRUE(luciana[0][1].isNull());
    // Found by CPF although the sheet punctuates it, and edited in place.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCPF = '45678912364'")).toInt(), 1);
    // Rows 5, 6 and 7 failed with this same CPF, and row 8 stored it once.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCPF = '39053344705'")).toInt(), 1);

    // job history: new rows for the new ones, Luciana's first row overwritten
    const int conferente = um(QStringLiteral("SELECT FCOCODIGO FROM GHEFUNCAO WHERE FCONOME = 'Conferente'")).toInt();
    // Ana, Bruno and Carla each get one active row that points at the one function created for all
    // of them.
    EXPECT_EQ(
        um(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA h JOIN FUNCIONARIO f ON f.FUNCODIGO = h.FUNCODIGO "
                          "WHERE f.FUNCPF IN ('52998224725', '11144477735', '39053344705') AND h.FCOCODIGO = ? AND "
                          "h.FUNATIVO = 1"),
            {conferente})
            .toInt(),
        3);
    const auto hist = server->db().query(
        QStringLiteral("SELECT FCOCODIGO, ANACODIGO, FUNDTINICIO FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 4"));
    // Still a single row: the import writes over it and adds no second one.
    ASSERT_EQ(hist.size(), 1);
    EXPECT_EQ(hist[0][0].toInt(), conferente);
    // The history is moved to the analysis of the new post, while the start date survives, as her
    // row gives no "Data Início".
    EXPECT_EQ(hist[0][1], ana[0][0]);
    EXPECT_TRUE(hist[0][2].toString().startsWith(QLatin1String("2017-04-10"))); // a start date is kept
}

// A missing column does not end the import. It is logged once ahead of the rows, and then each row
// fails on the field it cannot find.
TEST_F(Funcionarios, MissingNameColumnFailsEveryRowWithItsOwnTexts)
{
    escreveXls(arquivo("sem_nome.xls"),
        {{QStringLiteral("Empresa Cnpj"), QStringLiteral("Cpf"), QStringLiteral("Nascimento")},
            {cnpj1, QStringLiteral("52998224725"), QStringLiteral("10/05/1990")},
            {cnpj1, QStringLiteral("11144477735"), QStringLiteral("10/05/1991")}});
    QString retorno;
    EXPECT_FALSE(importa(arquivo("sem_nome.xls"), retorno));
    EXPECT_EQ(retorno, TImportacaoFuncionario::TextoErros());
    EXPECT_EQ(log(),
        (QStringList{QStringLiteral("Erro: Não foi identificado a coluna Nome"),
            QStringLiteral("Erro: O registro da planilha da linha 1 está com o campo Nome vazio."),
            QStringLiteral("Erro: O registro da planilha da linha 2 está com o campo Nome vazio.")}));
    // This import throws for a file that does not exist, where the client and provider imports
    // return false with a text, so a caller has to catch.
    EXPECT_THROW(importa(arquivo("nao_existe.xls"), retorno), qv::sys::Error);
}

// The sheet has just the four columns that identify a person. An import that took a missing column
// for an empty cell would clear the rest of the stored employee.
TEST_F(Funcionarios, ColumnsMissingFromTheSheetKeepTheStoredEmployee)
{
    // Gives three of the compared fields a value, since overwriting a null with a null would prove
    // nothing.
    server->db().exec(
        QStringLiteral("UPDATE FUNCIONARIO SET FUNSEXO = '1', ESTCODIGO = 2, FUNCTPS = '998877' WHERE FUNCODIGO = 1"));
    // The whole row is compared afterwards, so this column list and the one in the later query
    // must stay the same, in the same order.
    const auto antes = server->db().query(
        QStringLiteral("SELECT FUNSEXO, FUNSTATUS, ESTCODIGO, FUNNIT, FUNMATRICULA, FUNRG, FUNCTPS, "
                       "FUNDEMISSAO, FUNADMISSAO FROM FUNCIONARIO WHERE FUNCODIGO = 1"));
    // Compared as a count, so it holds for any number of history rows the employee starts with.
    const qlonglong historico
        = um(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 1")).toLongLong();
    escreveXlsx(arquivo("minima.xlsx"),
        {{QStringLiteral("Empresa Cnpj"), QStringLiteral("Cpf"), QStringLiteral("Nome"), QStringLiteral("Nascimento")},
            {cnpj1, QStringLiteral("123.456.789-09"), QStringLiteral("João Carlos da Silva"),
                QStringLiteral("12/03/1985")}});
    QString retorno;
    EXPECT_TRUE(importa(arquivo("minima.xlsx"), retorno)) << retorno.toStdString();
    EXPECT_EQ(log(), linhasFuncionario(QStringLiteral("João Carlos da Silva"), false));
    const auto depois = server->db().query(
        QStringLiteral("SELECT FUNSEXO, FUNSTATUS, ESTCODIGO, FUNNIT, FUNMATRICULA, FUNRG, FUNCTPS, "
                       "FUNDEMISSAO, FUNADMISSAO FROM FUNCIONARIO WHERE FUNCODIGO = 1"));
    EXPECT_EQ(depois, antes);
    // without a "Posto Nome" column no analysis is created and no job history written
    EXPECT_EQ(
        um(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 1")).toLongLong(), historico);
    // No analysis may turn up under the post name "Matriz" either: without "Posto Nome" the
    // structure is left out altogether.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO a JOIN POSTOTRABALHO p ON p.POSCODIGO = a.POSCODIGO "
                                "WHERE p.POSNOME = 'Matriz'"))
                  .toInt(),
        0);
}

// The right governs creating the structure, not using it. Row 1 fits into what is stored, row 2
// would need a new sector.
TEST_F(Funcionarios, WithoutTheRightExistingSectorsAreUsedAndNewOnesGetNoHistory)
{
    // SetUp has granted the right, so it is taken away before the import runs.
    direito(false);
    // the demo analysis 1 is the one of company 1's post "Matriz - Fábrica", sector "Produção" with "GHE 01 - Solda"
    escreveXlsx(arquivo("sem_direito.xlsx"),
        {{QStringLiteral("Empresa Cnpj"), QStringLiteral("Cpf"), QStringLiteral("Nome"), QStringLiteral("Nascimento"),
             QStringLiteral("Posto Nome"), QStringLiteral("Setor"), QStringLiteral("GHE"), QStringLiteral("Função")},
            {cnpj1, QStringLiteral("52998224725"), QStringLiteral("Ana Paula Reis"), QStringLiteral("10/05/1990"),
                QStringLiteral("Matriz - Fábrica"), QStringLiteral("PRODUÇÃO"), QStringLiteral("GHE 01 - Solda"),
                QStringLiteral("Soldador")},
            {cnpj1, QStringLiteral("11144477735"), QStringLiteral("Bruno Lima"), QStringLiteral("10/05/1990"),
                QStringLiteral("Matriz - Fábrica"), QStringLiteral("Pintura"), QStringLiteral("GHE 02"),
                QStringLiteral("Pintor")}});
    QString retorno;
    // A sector that may not be created is not an error of the row; the import still reports
    // success.
    EXPECT_TRUE(importa(arquivo("sem_direito.xlsx"), retorno)) << retorno.toStdString();
    // "PRODUÇÃO" finds the stored "Produção", and the history points to the existing function 1.
    EXPECT_EQ(um(QStringLiteral(
                     "SELECT h.FCOCODIGO FROM FUNPROFISSIOGRAFIA h JOIN FUNCIONARIO f ON f.FUNCODIGO = h.FUNCODIGO "
                     "WHERE f.FUNCPF = '52998224725'"))
                  .toInt(),
        1);
    EXPECT_EQ(
        um(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA h JOIN FUNCIONARIO f ON f.FUNCODIGO = h.FUNCODIGO "
                          "WHERE f.FUNCPF = '11144477735'"))
            .toInt(),
        0);
    // (the eSocial demo's company 40 has a sector of that name of its own)
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM SETOR WHERE SETNOME = 'Pintura' AND EMPCODIGO = 1")).toInt(), 0);
    // The employee of row 2 is stored all the same, just without a sector and a history.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCPF = '11144477735'")).toInt(), 1);
}

// Two rows are done when the stop is asked, both are stored, and the log ends with the row that
// was not begun.
TEST_F(Funcionarios, CancelStopsBetweenRows)
{
    QVector<Linha> linhas = {
        {QStringLiteral("Empresa Cnpj"), QStringLiteral("Cpf"), QStringLiteral("Nome"), QStringLiteral("Nascimento")}};
    for (int i = 0; i < 5; ++i)
        linhas << Linha{cnpj1, QStringLiteral("9000000000%1").arg(i), QStringLiteral("Pessoa %1").arg(i),
            QStringLiteral("01/01/1990")};
    escreveXlsx(arquivo("cancela.xlsx"), linhas);
    int feitas = 0;
    QString retorno;
    // The start message also passes position 1, so the condition is not met before row 2 is
    // announced. It is asked between rows, and the import ends before row 3.
    EXPECT_FALSE(importa(
        arquivo("cancela.xlsx"), retorno, [&](const QString&, int p, int) { feitas = p; },
        [&] { return feitas == 2; }));
    EXPECT_EQ(retorno, qv::registry::importacao::TextoCancelamento());
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCPF LIKE '9000000000%'")).toInt(), 2);
    // The line names row 3, the first one left out.
    EXPECT_EQ(log().last(), QStringLiteral("Erro: ") + qv::registry::importacao::LinhaCancelamento(3));
}

// The row count is large, but the structure behind it is small, so the import has to recognise
// posts, sectors, groups and functions again and again.
TEST_F(Funcionarios, TenThousandRowsWithProgress)
{
    QVector<Linha> linhas = {{QStringLiteral("Empresa Cnpj"), QStringLiteral("Cpf"), QStringLiteral("Nome"),
        QStringLiteral("Nascimento"), QStringLiteral("Posto Nome"), QStringLiteral("Setor"), QStringLiteral("GHE"),
        QStringLiteral("Função"), QStringLiteral("Matricula")}};
    const int n = 10000;
    // The remainders repeat after 84 rows (the least common multiple of 3, 4, 2 and 7), so 10,000
    // employees share 84 combinations of post, sector, group and function. The CPF is "70" and
    // nine padded digits, 11 in all. Day number 32874 is 1 January 1990, and the remainder spreads
    // the births over the following years.
    for (int i = 0; i < n; ++i)
        linhas << Linha{cnpj1, QStringLiteral("70%1").arg(i, 9, 10, QLatin1Char('0')),
            QStringLiteral("Funcionário %1").arg(i), 32874 + i % 5000, QStringLiteral("Unidade %1").arg(i % 3),
            QStringLiteral("Setor %1").arg(i % 4), QStringLiteral("GHE %1").arg(i % 2),
            QStringLiteral("Função %1").arg(i % 7), QStringLiteral("IMP10K-%1").arg(i)};
    escreveXlsx(arquivo("grande.xlsx"), linhas);
    int chamadas = 0, ultima = 0, maximo = 0;
    QString retorno;
    EXPECT_TRUE(importa(arquivo("grande.xlsx"), retorno, [&](const QString&, int p, int max) {
        ++chamadas;
        ultima = p;
        maximo = max;
    })) << retorno.toStdString();
    // One call for the start and one for each row, with none left out because rows are sent in
    // batches.
    EXPECT_EQ(chamadas, n + 1);
    EXPECT_EQ(ultima, n);
    // The last maximum is the number of rows; the higher one of the start message has been
    // replaced.
    EXPECT_EQ(maximo, n);
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNMATRICULA LIKE 'IMP10K-%'")).toInt(), n);
    // One history row per employee, and none lost or doubled where one batch ends and the next
    // begins.
    EXPECT_EQ(
        um(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA h JOIN FUNCIONARIO f ON f.FUNCODIGO = h.FUNCODIGO "
                          "WHERE f.FUNMATRICULA LIKE 'IMP10K-%'"))
            .toInt(),
        n);
}

// Stored employees are asked for by the CPFs of a batch of rows at a time, not
// read for the whole company: one stored before the import, far down the sheet,
// and one the import itself stored, repeated a batch later, are both edited
// rather than added again.
TEST_F(Funcionarios, StoredEmployeesFoundByCpfFarDownTheSheet)
{
    // Taken from the import, so the rows chosen below keep their places relative to the batches if
    // the size changes.
    const int lote = qv::registry::importacao::kLinhasPorLote;
    // Counted from 0. The employee stored beforehand is in the third batch, and the repeated CPF
    // in the second, while its first use at index 3 is in the first batch.
    const int n = 2 * lote + 10, guardado = 2 * lote + 5, repetido = lote + 7;
    QVector<Linha> linhas = {
        {QStringLiteral("Empresa Cnpj"), QStringLiteral("Cpf"), QStringLiteral("Nome"), QStringLiteral("Nascimento")}};
    for (int i = 0; i < n; ++i) {
        QString cpf = QStringLiteral("71%1").arg(i, 9, 10, QLatin1Char('0'));
        QString nome = QStringLiteral("Funcionário %1").arg(i);
        // The CPF of employee 1, punctuated, with a longer name, so that an edit can be seen in
        // the stored name.
        if (i == guardado) {
            cpf = QStringLiteral("123.456.789-09");
            nome = QStringLiteral("João Carlos da Silva Filho");
        } else if (i == repetido) {
            // The same CPF that index 3 got, which by then was stored by the import itself.
            cpf = QStringLiteral("71%1").arg(3, 9, 10, QLatin1Char('0'));
            nome = QStringLiteral("Funcionário 3 Repetido");
        }
        linhas << Linha{cnpj1, cpf, nome, QStringLiteral("12/03/1985")};
    }
    escreveXlsx(arquivo("distantes.xlsx"), linhas);
    // The demo may hold CPFs of the same prefix: count what the import adds.
    const int antes = um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCPF LIKE '71%'")).toInt();
    QString retorno;
    EXPECT_TRUE(importa(arquivo("distantes.xlsx"), retorno)) << retorno.toStdString();
    // Two rows add nobody under this prefix: one carries the CPF of employee 1, the other repeats
    // that of index 3.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCPF LIKE '71%'")).toInt(), antes + n - 2);
    EXPECT_EQ(
        um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCPF = '12345678909' AND EMPCODIGO = 1")).toInt(),
        1);
    // The name is the sheet's, written to the employee that was already there.
    EXPECT_EQ(um(QStringLiteral("SELECT FUNNOME FROM FUNCIONARIO WHERE FUNCODIGO = 1")).toString(),
        QStringLiteral("João Carlos da Silva Filho"));
    // The later row wins over the one that created the employee.
    EXPECT_EQ(um(QStringLiteral("SELECT FUNNOME FROM FUNCIONARIO WHERE FUNCPF = '71000000003'")).toString(),
        QStringLiteral("Funcionário 3 Repetido"));
    const QStringList l = log();
    EXPECT_TRUE(l.contains(QStringLiteral("Funcionário encontrado | Editando | João Carlos da Silva Filho")));
    EXPECT_TRUE(l.contains(QStringLiteral("Funcionário encontrado | Editando | Funcionário 3 Repetido")));
}

// A sheet of 10,000 new employees goes in batches of a bounded size; the server
// fails the batch in the middle as a whole (a row of it ends its transaction):
// none of that batch's employees is stored, each of its rows says so right after
// its own lines, naming the batch and its rows, and the batches before and after
// it are stored. The rows cost no round trip of their own.
TEST_F(Funcionarios, TenThousandRowsWithAFailedBatchInTheMiddle)
{
    const int n = 10000, lote = qv::registry::importacao::kLinhasPorLote;
    // Batches are counted from 1. Were a batch 500 rows, there would be 20 of them, and this would
    // be batch 11.
    const int meio = n / lote / 2 + 1; // the batch of the middle
    // Rows are counted from 1 as in the log, so batch 11 of 500 rows would run from row 5001 to
    // row 5500.
    const int primeira = (meio - 1) * lote + 1, ultima = meio * lote;
    auto nome = [](int i) { return QStringLiteral("Funcionário %1").arg(i); };
    // RAISE(ROLLBACK) ends the whole transaction in SQLite, so the rows sent with this one are
    // lost as well. ABORT, used in the tests of single refusals, would undo the one insert only.
    // The trigger compares the full name and so fires on a single row, the 41st of the batch.
    server->db().exec(QStringLiteral("CREATE TRIGGER falha_lote BEFORE INSERT ON FUNCIONARIO WHEN NEW.FUNNOME = '%1' "
                                     "BEGIN SELECT RAISE(ROLLBACK, 'Lote interrompido pelo servidor'); END")
                          .arg(nome(primeira + 40)));
    QVector<Linha> linhas = {{QStringLiteral("Empresa Cnpj"), QStringLiteral("Cpf"), QStringLiteral("Nome"),
        QStringLiteral("Nascimento"), QStringLiteral("Matricula")}};
    // Starts at 1, so that i is also the row number in the log and in the error text.
    for (int i = 1; i <= n; ++i)
        linhas << Linha{cnpj1, QStringLiteral("71%1").arg(i, 9, 10, QLatin1Char('0')), nome(i), 32874 + i % 5000,
            QStringLiteral("LOTE10K-%1").arg(i)};
    escreveXlsx(arquivo("lote_do_meio.xlsx"), linhas);
    // Taken after the sheet is written and right before the import, so the difference below is
    // what the import asked of the server.
    const long long antes = server->control().requests.load();
    QString retorno;
    EXPECT_FALSE(importa(arquivo("lote_do_meio.xlsx"), retorno));
    const long long idas = server->control().requests.load() - antes;
    EXPECT_EQ(retorno, TImportacaoFuncionario::TextoErros());

    const QStringList l = log();
    // Three lines for each row, and one more for each row of the failed batch.
    ASSERT_EQ(l.size(), n * 3 + lote);
    // Moves through the log with the rows, by three lines or, inside the failed batch, by four.
    int pos = 0;
    for (int i = 1; i <= n; ++i) {
        const QStringList proprias = linhasFuncionario(nome(i), true);
        // Asserted, because after one mismatch the position is wrong for all the rows that follow.
        // Rows of the failed batch have the same three lines, including the one that says they are
        // being written.
        ASSERT_EQ(l.mid(pos, 3), proprias) << i;
        pos += 3;
        if (i < primeira || i > ultima)
            continue;
        // Each row of the batch carries the same message, with the number of the batch and its
        // first and last row, followed by the server's reason.
        ASSERT_TRUE(l[pos].startsWith(
            QStringLiteral("Erro: Lote %1 (linhas %2 a %3) não gravado: ").arg(meio).arg(primeira).arg(ultima)))
            << i << ": " << l[pos].toStdString();
        EXPECT_TRUE(l[pos].contains(QStringLiteral("Lote interrompido pelo servidor"))) << l[pos].toStdString();
        ++pos;
    }
    // Exactly one batch is missing, by the matricula that marks this sheet's rows.
    EXPECT_EQ(
        um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNMATRICULA LIKE 'LOTE10K-%'")).toInt(), n - lote);
    // The first and last rows of the sheet and the two that border on the failed batch.
    for (int i : {1, primeira - 1, ultima + 1, n}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNMATRICULA = ?"),
                      {QStringLiteral("LOTE10K-%1").arg(i)})
                      .toInt(),
            1);
    }
    // The rows just before and after the one that set off the trigger are here too: neither those
    // inserted earlier nor those still to come were kept.
    for (int i : {primeira, primeira + 39, primeira + 41, ultima}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNMATRICULA = ?"),
                      {QStringLiteral("LOTE10K-%1").arg(i)})
                      .toInt(),
            0);
    }
    // the lookups of the company and its employees, then one apply per batch
    EXPECT_LT(idas, 3 * (n / lote) + 40);
}

// New employees travel in batches; a sheet of one batch and one row more, with a
// refusal by the server in the middle of the first batch and one as the second
// batch's only row, an empty cell, a CPF repeated inside a batch and a refused
// job history. Each error is logged right after the lines of its own row, and the
// other rows of the batch are stored.
TEST_F(Funcionarios, BatchRefusalsAreLoggedOnTheirOwnRows)
{
    // RAISE(ABORT) undoes the one insert and leaves the transaction open, so the other rows of the
    // batch can still be stored.
    server->db().exec(QStringLiteral(
        "CREATE TRIGGER recusa_lote BEFORE INSERT ON FUNCIONARIO WHEN NEW.FUNNOME = 'Recusado no Servidor' "
        "BEGIN SELECT RAISE(ABORT, 'Funcionário recusado pelo servidor'); END"));
    // A history row holds the code of the function and not its name, so the trigger looks the code
    // up. The function "Bloqueada" is created by the import itself, for the one row that uses it.
    server->db().exec(
        QStringLiteral("CREATE TRIGGER recusa_historico BEFORE INSERT ON FUNPROFISSIOGRAFIA WHEN NEW.FCOCODIGO IN "
                       "(SELECT FCOCODIGO FROM GHEFUNCAO WHERE FCONOME = 'Bloqueada') "
                       "BEGIN SELECT RAISE(ABORT, 'Histórico recusado pelo servidor'); END"));
    // One row more than a batch holds, so the last row travels alone.
    const int n = qv::registry::importacao::kLinhasPorLote + 1;
    // Row numbers from 1, all meant to lie in the first batch. Rows 110 and 120 share a CPF, so
    // the second has to be recognised although its employee belongs to the same batch.
    const int recusada = 100, vazia = 101, primeiroCpf = 110, mesmoCpf = 120, semHistorico = 130;
    auto cpf = [](int i) { return QStringLiteral("81%1").arg(i, 9, 10, QLatin1Char('0')); };
    // Row 100 and the last row have the name the trigger refuses, which puts one refusal inside a
    // full batch and one in a batch of its own.
    auto nome = [&](int i) {
        return i == recusada || i == n ? QStringLiteral("Recusado no Servidor") : QStringLiteral("Lote %1").arg(i);
    };
    QVector<Linha> linhas
        = {{QStringLiteral("Empresa Cnpj"), QStringLiteral("Cpf"), QStringLiteral("Nome"), QStringLiteral("Nascimento"),
            QStringLiteral("Posto Nome"), QStringLiteral("Setor"), QStringLiteral("GHE"), QStringLiteral("Função")}};
    QStringList esperado;
    for (int i = 1; i <= n; ++i) {
        linhas << Linha{cnpj1, cpf(i == mesmoCpf ? primeiroCpf : i), i == vazia ? QString() : nome(i),
            QStringLiteral("01/01/1990"), QStringLiteral("Unidade Lote"), QStringLiteral("Setor Lote"),
            QStringLiteral("GHE Lote"),
            i == semHistorico ? QStringLiteral("Bloqueada") : QStringLiteral("Função Lote")};
        if (i == vazia) {
            // A row without a name is dropped before the employee is looked up, so it has none of
            // the three usual lines.
            esperado << QStringLiteral("Erro: O registro da planilha da linha %1 está com o campo Nome vazio.").arg(i);
            continue;
        }
        // Row 120 is expected as found and edited, even though its employee comes from row 110 of
        // this sheet.
        esperado << linhasFuncionario(nome(i), i != mesmoCpf);
        // The server answers for a batch, but its refusal has to appear right after the lines of
        // the row concerned and before those of the next.
        if (i == recusada || i == n)
            esperado << QStringLiteral("Erro: Funcionário recusado pelo servidor");
        if (i == semHistorico)
            esperado << QStringLiteral("Erro: Histórico recusado pelo servidor");
    }
    escreveXlsx(arquivo("lotes.xlsx"), linhas);
    int chamadas = 0, ultima = 0;
    QString retorno;
    EXPECT_FALSE(importa(arquivo("lotes.xlsx"), retorno, [&](const QString&, int p, int) {
        ++chamadas;
        ultima = p;
    }));
    EXPECT_EQ(retorno, TImportacaoFuncionario::TextoErros());
    EXPECT_EQ(log(), esperado);
    // The refused and the empty row are announced too: progress counts rows read, not rows stored.
    EXPECT_EQ(chamadas, n + 1);
    EXPECT_EQ(ultima, n);

    // every other row stored: the refused ones and the empty one not, the repeated
    // CPF edited the employee of its first row
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCPF LIKE '81%'")).toInt(), n - 4);
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNNOME = 'Recusado no Servidor'")).toInt(), 0);
    // Row 120 changed the name that row 110 had given.
    EXPECT_EQ(um(QStringLiteral("SELECT FUNNOME FROM FUNCIONARIO WHERE FUNCPF = ?"), {cpf(primeiroCpf)}).toString(),
        QStringLiteral("Lote %1").arg(mesmoCpf));
    // Row 1, the row before the refused one, the first good row after it (101 has no name) and the
    // last row of the first batch. The join also asks for the history.
    for (int i : {1, recusada - 1, recusada + 2, n - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(um(QStringLiteral(
                         "SELECT COUNT(*) FROM FUNCIONARIO f JOIN FUNPROFISSIOGRAFIA h ON h.FUNCODIGO = f.FUNCODIGO "
                         "WHERE f.FUNCPF = ? AND f.FUNNOME = ?"),
                      {cpf(i), nome(i)})
                      .toInt(),
            1);
    }
    // the employee whose history was refused is stored without one
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCPF = ?"), {cpf(semHistorico)}).toInt(), 1);
    // Of n rows, two are refused, one is empty and one repeats a CPF, which leaves n - 4
    // employees; row 130 is without its history, which leaves n - 5. The repeated row must not add
    // a second one.
    EXPECT_EQ(
        um(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA h JOIN FUNCIONARIO f ON f.FUNCODIGO = h.FUNCODIGO "
                          "WHERE f.FUNCPF LIKE '81%'"))
            .toInt(),
        n - 5);
}

// A stop asked while a batch holds rows: the rows before it are sent (a refused
// one among them logged on its row), then the stop's line; nothing after it.
TEST_F(Funcionarios, CancelInTheMiddleOfABatchSendsTheRowsBeforeIt)
{
    // Refuses one row among those waiting when the stop comes, so the test sees that its error is
    // still collected and logged.
    server->db().exec(
        QStringLiteral("CREATE TRIGGER recusa_lote BEFORE INSERT ON FUNCIONARIO WHEN NEW.FUNNOME = 'Pessoa 3' "
                       "BEGIN SELECT RAISE(ABORT, 'Funcionário recusado pelo servidor'); END"));
    QVector<Linha> linhas = {
        {QStringLiteral("Empresa Cnpj"), QStringLiteral("Cpf"), QStringLiteral("Nome"), QStringLiteral("Nascimento")}};
    for (int i = 1; i <= 10; ++i)
        linhas << Linha{cnpj1, QStringLiteral("820000000%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Pessoa %1").arg(i), QStringLiteral("01/01/1990")};
    escreveXlsx(arquivo("cancela_lote.xlsx"), linhas);
    int feitas = 0;
    QString retorno;
    // The start passes position 1 and the rows count on from there, so the stop takes effect after
    // row 6 and before row 7.
    EXPECT_FALSE(importa(
        arquivo("cancela_lote.xlsx"), retorno, [&](const QString&, int p, int) { feitas = p; },
        [&] { return feitas == 6; }));
    // One row was refused as well, but the text returned is that of the stop and not the one for
    // errors.
    EXPECT_EQ(retorno, qv::registry::importacao::TextoCancelamento());
    QStringList esperado;
    for (int i = 1; i <= 6; ++i) {
        esperado << linhasFuncionario(QStringLiteral("Pessoa %1").arg(i), true);
        if (i == 3)
            esperado << QStringLiteral("Erro: Funcionário recusado pelo servidor");
    }
    // The stop's line comes after everything the batch had to report and names row 7, the first
    // not begun.
    esperado << QStringLiteral("Erro: ") + qv::registry::importacao::LinhaCancelamento(7);
    EXPECT_EQ(log(), esperado);
    // Six rows were sent and one of them refused.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCPF LIKE '820000000%'")).toInt(), 5);
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCPF = '82000000007'")).toInt(), 0);
}

// ---- work-post assignments ------------------------------------------------------------

#include "registry/importacao/importacaolocacao.h"

namespace {

// The work-post import has a log of its own, with the same marker for a missing file as in log().
QStringList logLocacao()
{
    QFile f(QDir::current().filePath(QStringLiteral("LogImportacaoLocacao.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<sem log>")};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Six rows against a small structure: two are carried out and four end in the log. The import
// moves employees to a post, sector and function, creating the last two where they are missing.
TEST_F(Funcionarios, WorkPostAssignmentsFromTheSheet)
{
    // A new history row starts on the program clock's today, not the machine's.
    qv::sys::FixedClock relogio(QDateTime(QDate(2031, 5, 4), QTime(8, 0)));
    // Declared after the clock it uses, and therefore destroyed before it.
    qv::sys::ScopedClock usa(relogio);
    // The sheet says "Fábrica" and is expected to reach post 901, stored as "CR Fábrica".
    // "Depósito" is stored just as the sheet writes it and is still reported as not found; it has
    // neither that prefix nor an analysis.
    server->db().exec(
        QStringLiteral("INSERT INTO POSTOTRABALHO (POSCODIGO, EMPCODIGO, POSNOME) VALUES (901, 1, 'CR Fábrica'), "
                       "(902, 1, 'Depósito')"));
    server->db().exec(QStringLiteral(
        "INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSCODIGO) VALUES (901, 1, 1, 901)"));
    // In capitals, as the sheet's first row also has it, to show which of the two spellings the
    // import looks for.
    server->db().exec(QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, EMPCODIGO, SETNOME) VALUES (901, "
                                     "901, 1, 'MONTAGEM')"));
    const Linha cabecalho = {QStringLiteral("código"), QStringLiteral(" Empresa CNPJ"),
        QStringLiteral("POSTO DE TRABALHO"), QStringLiteral("Setor"), QStringLiteral("função")};
    // Rows 1 and 5 are carried out. Row 2 has an unknown employee, row 3 a code that is no number,
    // row 4 the post that is not found and row 6 no sector. Employee 3 appears twice, and the
    // failed row 6 must leave what row 5 did.
    escreveXlsx(arquivo("locacao.xlsx"),
        {cabecalho,
            {1, cnpj1, QStringLiteral("Fábrica"), QStringLiteral("MONTAGEM"), QStringLiteral("OPERADOR DE PRENSA")},
            {9999, cnpj1, QStringLiteral("Fábrica"), QStringLiteral("Montagem"), QStringLiteral("Operador")},
            {QStringLiteral("abc"), cnpj1, QStringLiteral("Fábrica"), QStringLiteral("Montagem"),
                QStringLiteral("Operador")},
            {2, cnpj1, QStringLiteral("Depósito"), QStringLiteral("Montagem"), QStringLiteral("Operador")},
            {3, cnpj1, QStringLiteral("fábrica"), QStringLiteral("montagem"), QStringLiteral("soldador de linha")},
            {3, cnpj1, QStringLiteral("Fábrica"), QString(), QStringLiteral("Soldador")}});
    QString retorno;
    EXPECT_FALSE(TImportacaoLocacao::ImportarPlanilha(1, arquivo("locacao.xlsx"), retorno));
    EXPECT_EQ(retorno, TImportacaoLocacao::TextoErros());
    // The texts differ in form: an unknown employee has no "Erro:" in front, and the code that is
    // not a number is reported without its row.
    EXPECT_EQ(logLocacao(),
        (QStringList{QStringLiteral("Funcionário da Linha : 2 não encontrado"),
            QStringLiteral("Erro: 'abc' não é um número inteiro válido"),
            QStringLiteral("Erro: Funcionário da Linha: 4 posto de trabalho não encontrado"),
            QStringLiteral("Erro: O registro da planilha da linha 6 está com o campo Setor vazio.")}));

    // the capitals stored sector is not matched: a second one, "Montagem", with its first group
    const auto setores = server->db().query(
        QStringLiteral("SELECT SETCODIGO, SETNOME FROM SETOR WHERE ANACODIGO = 901 ORDER BY SETCODIGO"));
    ASSERT_EQ(setores.size(), 2);
    // Names are recast before they are compared, so "MONTAGEM" is looked for as "Montagem" and
    // misses the stored capitals. Row 5 then finds the sector that row 1 created.
    EXPECT_EQ(setores[1][1].toString(), QStringLiteral("Montagem"));
    const auto grupos
        = server->db().query(QStringLiteral("SELECT GHECODIGO, GHENOME FROM GHE WHERE SETCODIGO = ?"), {setores[1][0]});
    // The sheet has no column for the group, so the new sector gets one called "GHE 1", and both
    // functions go into it.
    ASSERT_EQ(grupos.size(), 1);
    EXPECT_EQ(grupos[0][1].toString(), QStringLiteral("GHE 1"));
    const auto funcoes
        = server->db().query(QStringLiteral("SELECT FCOCODIGO, FCONOME, CGOCODIGO FROM GHEFUNCAO WHERE GHECODIGO = ? "
                                            "ORDER BY FCOCODIGO"),
            {grupos[0][0]});
    ASSERT_EQ(funcoes.size(), 2);
    // Recasting gives each word a capital but keeps "de" small: "OPERADOR DE PRENSA" and "soldador
    // de linha" end up in the same form.
    EXPECT_EQ(funcoes[0][1].toString(), QStringLiteral("Operador de Prensa"));
    EXPECT_EQ(funcoes[1][1].toString(), QStringLiteral("Soldador de Linha"));
    // A new function also gets a job title of the same name, which it points to.
    EXPECT_EQ(um(QStringLiteral("SELECT CGONOME FROM CARGO WHERE CGOCODIGO = ?"), {funcoes[0][2]}).toString(),
        QStringLiteral("Operador de Prensa"));
    // the first job-history row of employees 1 and 3 overwritten, started today
    for (int f : {1, 3}) {
        SCOPED_TRACE(f);
        const auto h = server->db().query(
            QStringLiteral("SELECT SETCODIGO, FUNDTINICIO, ANACODIGO FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = ?"),
            {f});
        // One row for each employee: the existing history was written over and not added to.
        ASSERT_EQ(h.size(), 1);
        EXPECT_EQ(h[0][0], setores[1][0]);
        EXPECT_TRUE(h[0][1].toString().startsWith(QLatin1String("2031-05-04"))) << h[0][1].toString().toStdString();
        EXPECT_EQ(h[0][2].toInt(), 901);
    }
}

// As with the employees, a missing column is logged once and then fails each row, while a missing
// file throws.
TEST_F(Funcionarios, WorkPostSheetWithoutSectorColumn)
{
    escreveXls(arquivo("sem_setor.xls"),
        {{QStringLiteral("Código"), QStringLiteral("Empresa CNPJ"), QStringLiteral("Posto de Trabalho"),
             QStringLiteral("Função")},
            {1, cnpj1, QStringLiteral("Fábrica"), QStringLiteral("Operador")}});
    QString retorno;
    EXPECT_FALSE(TImportacaoLocacao::ImportarPlanilha(1, arquivo("sem_setor.xls"), retorno));
    EXPECT_EQ(logLocacao(),
        (QStringList{QStringLiteral("Erro: Não foi identificado a coluna Setor"),
            QStringLiteral("Erro: O registro da planilha da linha 1 está com o campo Setor vazio.")}));
    EXPECT_THROW(TImportacaoLocacao::ImportarPlanilha(1, arquivo("nada.xls"), retorno), qv::sys::Error);
}

// ---- performed exams ----------------------------------------------------------------------

#include "core/util/arquivos.h"
#include "registry/importacao/importacaoexame.h"

namespace {

// Adds exams to the employee fixture and uses its employees, company and folder. The import called
// here is another class of the same name, in the namespace exame, and its functions hide the
// base's importa.
class Exames : public Funcionarios {
protected:
    // The base comes first, because the exams are written to the server that it starts.
    void SetUp() override
    {
        Funcionarios::SetUp();
        // The sheets name these exams in other capitals. "Raio X" and "Tomografia" are not among
        // them, so those names can stand for unknown exams.
        server->db().exec(
            QStringLiteral("INSERT INTO EXAME (EXACODIGO, CLICODIGO, NUCCODIGO, EXANOMECOMERCIAL) VALUES "
                           "(951, 1, 1, 'Clínico'), (952, 1, 1, 'Audiometria'), (953, 1, 1, 'Hemograma'), "
                           "(954, 1, 1, 'Glicemia')"));
        // The stand-in's own exams of its demo employees: the counts below are the import's.
        server->db().exec(QStringLiteral("DELETE FROM FUNEXAMECLINICO"));
        server->db().exec(QStringLiteral("DELETE FROM FUNEXAMECOMPLEMENTAR"));
    }
    // The log path is an output here. It stays empty when the import returns its complaints in
    // retorno instead.
    bool importa(const QString& caminho, QString& retorno, QString& log)
    {
        return exame::TImportacaoFuncionario::ImportarPlanilha(1, 1, 1, 1, caminho, retorno, log);
    }
    // Takes the path the import gave back, since this log lies in the temporary folder and not in
    // the current directory.
    QStringList linhasLog(const QString& caminho) const
    {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<sem log>")};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The table name goes in as text because it cannot be bound. Clinical exams and the others are
    // kept in separate tables, so the tests count them apart.
    qlonglong exames(int funcionario, const char* tabela)
    {
        return um(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FUNCODIGO = ?").arg(QLatin1String(tabela)), {funcionario})
            .toLongLong();
    }
};

} // namespace

// Nine rows, of which three give exams, and the whole sheet is imported twice: the second time
// must add nothing and log the same lines.
TEST_F(Exames, PerformedExamsAddedOnceWithSkippedRowsLogged)
{
    const QString deOutra
        = um(QStringLiteral("SELECT FUNCPF FROM FUNCIONARIO WHERE EMPCODIGO = 2 AND FUNCPF IS NOT NULL LIMIT 1"))
              .toString();
    // With an empty CPF, row 7 would be skipped as having no document, and the lookup in another
    // company would not be tested.
    ASSERT_FALSE(deOutra.isEmpty());
    const int funDeOutra = um(QStringLiteral("SELECT FUNCODIGO FROM FUNCIONARIO WHERE FUNCPF = ?"), {deOutra}).toInt();
    // An employee kept in the company of imports is not given exams.
    server->db().exec(QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL) VALUES "
                                     "(280, 1, 'IMPORTAÇÃO')"));
    // The employee of row 9. He is found by his CPF, but the company he is kept in makes the
    // import log the row and give him no exam.
    server->db().exec(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNCPF) "
                                     "VALUES (9280, 280, 1, 'Importado', '52998224725')"));
    const Linha cabecalho = {QStringLiteral("CNPJ"), QStringLiteral("cpf"), QStringLiteral(" RG "),
        QStringLiteral("Funcionário"), QStringLiteral("TIPO DE EXAME"), QStringLiteral("Exames Realizados"),
        QStringLiteral("Data"), QStringLiteral("Resultado"), QStringLiteral("OBSERVAÇÃO")};
    // Row 1 separates its exams with " E ", row 2 with commas. Row 2 has no CPF and is found by
    // its RG. Rows 3 to 6 lack a known person, a document, an exam or a known company. Row 7 has
    // no CNPJ and belongs to another company, row 8 names an unknown exam and row 9 is the
    // employee kept under imports.
    escreveXlsx(arquivo("exames.xlsx"),
        {cabecalho,
            {cnpj1, QStringLiteral("123.456.789-09"), QString(), QStringLiteral("João"), QStringLiteral("Periódico"),
                QStringLiteral("Clínico E Audiometria"), QStringLiteral("10/02/2024"), QStringLiteral("Inapto"),
                QStringLiteral("sem queixas")},
            {cnpj1, QString(), QStringLiteral("23456789173"), QStringLiteral("Maria"), QStringLiteral("admissional"),
                QStringLiteral("hemograma,glicemia, clinico"), serial(QDate(2024, 2, 10)), QStringLiteral("inapto")},
            {cnpj1, QStringLiteral("99999999999"), QString(), QString(), QStringLiteral("Periódico"),
                QStringLiteral("Hemograma"), QStringLiteral("10/02/2024"), QStringLiteral("Apto")},
            {cnpj1, QString(), QString(), QString(), QStringLiteral("Periódico"), QStringLiteral("Hemograma"),
                QStringLiteral("10/02/2024"), QStringLiteral("Apto")},
            {cnpj1, QStringLiteral("12345678909"), QString(), QString(), QStringLiteral("Periódico"), QString(),
                QStringLiteral("10/02/2024"), QStringLiteral("Apto")},
            {QStringLiteral("00.000.000/0001-00"), QStringLiteral("12345678909"), QString(), QString(),
                QStringLiteral("Periódico"), QStringLiteral("Hemograma"), QStringLiteral("10/02/2024"),
                QStringLiteral("Apto")},
            {QVariant(), deOutra, QString(), QString(), QStringLiteral("Periódico"), QStringLiteral("Hemograma"),
                QStringLiteral("10/02/2024"), QStringLiteral("Apto")},
            {cnpj1, QStringLiteral("12345678909"), QString(), QString(), QStringLiteral("Demissional"),
                QStringLiteral("Raio X"), QStringLiteral("10/02/2024"), QStringLiteral("Apto")},
            {QVariant(), QStringLiteral("529.982.247-25"), QString(), QString(), QStringLiteral("Periódico"),
                QStringLiteral("Hemograma"), QStringLiteral("10/02/2024"), QStringLiteral("Apto")}});
    // Names are logged in capitals. The two blanks before CLINICO come from the blank after the
    // comma in row 2, and without its accent the name does not match "Clínico". Row 2's other two
    // exams are still added. Row 7 leaves no line, as nothing is wrong with it.
    const QStringList esperado = {
        QStringLiteral("Exame  CLINICO da Linha 2 não localizado."),
        QStringLiteral("Funcionário da linha 3 não encontrado"),
        QStringLiteral("Linha 4 não tem CPF/RG válido."),
        QStringLiteral("Linha 5 não Exames válido."),
        QStringLiteral("Não foi encontrada nenhuma empresa com o CNPJ \"00.000.000/0001-00\""),
        QStringLiteral("Exame RAIO X da Linha 8 não localizado."),
        QStringLiteral("Funcionário da linha 9 encontrado na empresa IMPORTAÇÃO"),
    };
    // The second pass must recognise each exam it added before; the counts below are the same for
    // both.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        QString retorno, log;
        // Skipped rows do not make this import fail: it returns true and names the log.
        EXPECT_TRUE(importa(arquivo("exames.xlsx"), retorno, log)) << retorno.toStdString();
        EXPECT_EQ(log, QDir(PastaTemporaria()).filePath(QStringLiteral("LogImportaExame.txt")));
        EXPECT_EQ(linhasLog(log), esperado);
        EXPECT_EQ(exames(1, "FUNEXAMECLINICO"), 1);
        EXPECT_EQ(exames(1, "FUNEXAMECOMPLEMENTAR"), 1);
        // The clinical exam of row 2 is the one that was not found, so the two others stand alone.
        EXPECT_EQ(exames(2, "FUNEXAMECLINICO"), 0);
        EXPECT_EQ(exames(2, "FUNEXAMECOMPLEMENTAR"), 2);
        // Employees are looked up among all of the customer's companies.
        EXPECT_EQ(exames(funDeOutra, "FUNEXAMECOMPLEMENTAR"), 1);
        EXPECT_EQ(exames(9280, "FUNEXAMECOMPLEMENTAR") + exames(9280, "FUNEXAMECLINICO"), 0);
    }
    const auto clinico
        = server->db().query(QStringLiteral("SELECT FEATIPOEXAME, FEADATA, FEARESULTADO, FEAANAMNESE, PROCODIGO "
                                            "FROM FUNEXAMECLINICO WHERE FUNCODIGO = 1"));
    // "Periódico" is stored as type 2; the "admissional" of the second employee as 1.
    EXPECT_EQ(clinico[0][0].toInt(), 2);
    EXPECT_TRUE(clinico[0][1].toString().startsWith(QLatin1String("2024-02-10")));
    // "Inapto" with its capital gives 1, unlike the small "inapto" of row 2.
    EXPECT_EQ(clinico[0][2].toInt(), 1);
    EXPECT_EQ(clinico[0][3].toString(), QStringLiteral("sem queixas"));
    EXPECT_EQ(clinico[0][4].toInt(), 573); // the import's own professional
    const auto maria = server->db().query(
        QStringLiteral("SELECT EXACODIGO, FEATIPOEXAME, FEADTENCAMINHADO, FEARESULTADO, FEAREALIZADO "
                       "FROM FUNEXAMECOMPLEMENTAR WHERE FUNCODIGO = 2 ORDER BY EXACODIGO"));
    ASSERT_EQ(maria.size(), 2);
    EXPECT_EQ(maria[0][0].toInt(), 953);
    EXPECT_EQ(maria[1][0].toInt(), 954);
    EXPECT_EQ(maria[0][1].toInt(), 1);
    EXPECT_TRUE(maria[0][2].toString().startsWith(QLatin1String("2024-02-10"))); // a day number
    EXPECT_EQ(maria[0][3].toInt(), 2); // "inapto" does not begin with a capital I
    EXPECT_EQ(maria[0][4].toInt(), 1);
    // IS NOT also counts rows whose professional is null, which a plain comparison in SQL would
    // pass over without a word.
    EXPECT_EQ(
        um(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE FEADTENCAMINHADO LIKE '2024-02-10%' AND "
                          "PROCODIGO IS NOT 573"))
            .toInt(),
        0);
}

// Two ways to stop: a column missing from the header, and a value that cannot be converted while
// the rows are read.
TEST_F(Exames, StopsWithTheTextWhenTheLogIsShort)
{
    // The header has "RG" and no "CPF", and that is enough, as the complaint is about "Resultado".
    escreveXlsx(arquivo("sem_resultado.xlsx"),
        {{QStringLiteral("RG"), QStringLiteral("Tipo de Exame"), QStringLiteral("Exames Realizados"),
            QStringLiteral("Data")}});
    QString retorno, log;
    EXPECT_FALSE(importa(arquivo("sem_resultado.xlsx"), retorno, log));
    EXPECT_EQ(retorno, QStringLiteral("Campo Resultado deve estar na planilha."));
    EXPECT_TRUE(log.isEmpty());

    const Linha cabecalho = {QStringLiteral("CPF"), QStringLiteral("Tipo de Exame"),
        QStringLiteral("Exames Realizados"), QStringLiteral("Data"), QStringLiteral("Resultado")};
    // Rows 1 to 3 are skipped with a line each, for the document, the exam and the date. Row 4 has
    // a date that is there but cannot be read, and that ends the import.
    escreveXls(arquivo("data_ruim.xls"),
        {cabecalho,
            {QString(), QStringLiteral("Periódico"), QStringLiteral("Hemograma"), QStringLiteral("01/01/2024"),
                QStringLiteral("Apto")},
            {QStringLiteral("1"), QStringLiteral("Periódico"), QString(), QStringLiteral("01/01/2024"),
                QStringLiteral("Apto")},
            {QStringLiteral("1"), QStringLiteral("Periódico"), QStringLiteral("Hemograma"), QString(),
                QStringLiteral("Apto")},
            {QStringLiteral("12345678909"), QStringLiteral("Periódico"), QStringLiteral("Hemograma"),
                QStringLiteral("amanhã"), QStringLiteral("Apto")}});
    EXPECT_FALSE(importa(arquivo("data_ruim.xls"), retorno, log));
    // The lines gathered so far come back in retorno, joined by line breaks, with the reason for
    // the stop as the last. No log is named and no file written.
    EXPECT_EQ(retorno.split(QStringLiteral("\r\n")),
        (QStringList{QStringLiteral("Linha 1 não tem CPF/RG válido."), QStringLiteral("Linha 2 não Exames válido."),
            QStringLiteral("Linha 3 não Data válida."), QStringLiteral("'amanhã' não é uma data válida")}));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(PastaTemporaria()).filePath(QStringLiteral("LogImportaExame.txt"))));
    // The type is found whatever its capitals; an unknown one gives -1.
    EXPECT_EQ(exame::TImportacaoFuncionario::CodigoTipoExame(QStringLiteral("mudança de função")), 4);
    EXPECT_EQ(exame::TImportacaoFuncionario::CodigoTipoExame(QStringLiteral("Retorno")), -1);
}

// ---- by name, as the registries call them --------------------------------------------------

#include "core/registro/telas.h"
#include "core/util/mensagens.h"
#include "registry/subsistema.h"

// The registries know the imports by name only, with their values in a map. This goes that way for
// the exams and providers, then starts the employee import as its register does.
TEST_F(Exames, ImportsRegisteredByNameForTheRegistries)
{
    // Has to come before the calls, since it puts the names in place.
    qv::registry::RegistraSubsistema();
    qv::ScopedMessageRecorder caixas;
    // The "e" between the exams separates them in small letters too. Hemograma is stored and
    // TOMOGRAFIA goes to the log.
    escreveXlsx(arquivo("e.xlsx"),
        {{QStringLiteral("CPF"), QStringLiteral("Tipo de Exame"), QStringLiteral("Exames Realizados"),
             QStringLiteral("Data"), QStringLiteral("Resultado")},
            {QStringLiteral("12345678909"), QStringLiteral("Periódico"), QStringLiteral("Hemograma e Tomografia"),
                QStringLiteral("05/03/2024"), QStringLiteral("Apto")}});
    // Filled with what the import takes in, and changed by the call: RETORNO and LOG are put into
    // the same map, which therefore cannot be const.
    QVariantMap v{{QStringLiteral("USUCODIGO"), 1}, {QStringLiteral("CLICODIGO"), 1}, {QStringLiteral("NUCCODIGO"), 1},
        {QStringLiteral("EMPCODIGO"), 1}, {QStringLiteral("ARQUIVO"), arquivo("e.xlsx")}};
    // The ".Exames" at the end tells this import from the one for employees, whose class has the
    // same name.
    EXPECT_TRUE(qv::core::ChamaRotina(QStringLiteral("TImportacaoFuncionario.ImportarPlanilha.Exames"), v));
    EXPECT_EQ(linhasLog(v.value(QStringLiteral("LOG")).toString()),
        QStringList{QStringLiteral("Exame TOMOGRAFIA da Linha 1 não localizado.")});
    EXPECT_EQ(exames(1, "FUNEXAMECOMPLEMENTAR"), 1);

    escreveXlsx(arquivo("p.xlsx"),
        {{QStringLiteral("Razão Social"), QStringLiteral("CNPJ"), QStringLiteral("Posto de Atendimento")},
            {QStringLiteral("Clínica Por Nome"), QStringLiteral("71222333000155"), QStringLiteral("NÃO")}});
    QVariantMap p{{QStringLiteral("CLICODIGO"), 1}, {QStringLiteral("NUCCODIGO"), 1},
        {QStringLiteral("ARQUIVO"), arquivo("p.xlsx")}};
    EXPECT_TRUE(qv::core::ChamaRotina(QStringLiteral("TImportacaoPrestador.ImportarPlanilha"), p));
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PROCNPJ = '71222333000155'")).toInt(), 1);

    // the employee register's entries: without the right the question comes first
    direito(false);
    // The answer to the question that comes when the right is missing. After a no, the question
    // stays the last box shown.
    caixas.answer(qv::No);
    qv::registry::importacao::EscolhePlanilha = [] { return QString(); };
    // True although the user declined, so this result does not tell whether anything was imported.
    EXPECT_TRUE(qv::core::ExecutaRotina(QStringLiteral("TfrmFuncionarioCadastro.ExecutarImportacao")));
    EXPECT_EQ(
        caixas.last().text, QStringLiteral("Você não possui acesso para importar Setor/Função/GHE, deseja continuar?"));
    escreveXlsx(arquivo("f.xlsx"),
        {{QStringLiteral("Empresa Cnpj"), QStringLiteral("Cpf"), QStringLiteral("Nome"), QStringLiteral("Nascimento")},
            {cnpj1, QStringLiteral("52998224725"), QStringLiteral("Por Nome"), QStringLiteral("01/02/1993")}});
    const QString f = arquivo("f.xlsx");
    // Holds its own copy of the path, so it does not depend on the local variable.
    qv::registry::importacao::EscolhePlanilha = [f] { return f; };
    // With a yes the import goes on without the right, and as this sheet has no sector, group or
    // function, nothing is left out.
    caixas.answer(qv::Yes);
    EXPECT_TRUE(qv::core::ExecutaRotina(QStringLiteral("TfrmFuncionarioCadastro.ExecutarImportacao")));
    EXPECT_EQ(caixas.last().text, QStringLiteral("Planilha importada com sucesso."));
    // The work-post entry is checked for being registered and is not run here.
    EXPECT_TRUE(qv::core::RotinaRegistrada(QStringLiteral("TfrmFuncionarioCadastro.ImportarLocacao")));
    // Back to a hook that chooses nothing, so a later import does not pick up this test's sheet.
    qv::registry::importacao::EscolhePlanilha = [] { return QString(); };
}
