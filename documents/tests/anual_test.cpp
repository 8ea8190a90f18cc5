// The annual exams report: its named query over seeded rows of a work post of
// the builder (planned exams per GHE, exams performed in the period, the
// employees due in the following year by each eligibility code, the age limit
// on both sides, empty groups dropped, the percentage), the filed document's
// description, and the walk from its menu entry: the preview, then the PDF
// filed in the company's documents with the coordinating physician's signing row.
#include "core/datamodules/ArqConsulta.h"
#include "core/testing/passeio.h"
#include "documents/relatorios/relanual.h"
#include "documents/tests/passeiopendentes.h"
#include "platform/data/dataset.h"
#include "platform/sys/desktop/desktop.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvtest;

namespace {

// Takes the desktop's place during the walk: opening a document or starting a program reports
// success and does nothing, so the walk goes on without a viewer appearing. There is no default
// printer, and picking a folder gives an empty path.
class DesktopQuieto : public qv::sys::Desktop {
public:
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

const int kEmpresa = 3; // Construtora Horizonte Ltda
const int kPosto = 23000;

// Adds to the pending-exams walk a file store of its own, a desktop that opens nothing and the
// seeded post. Both the query test and the menu walk read the same rows, so a change in semeia()
// shifts the expected values of both.
class Anual : public PasseioPendentes {
public:
    void Configura(qv::appserver::Config& c) override
    {
        // The base class fills the configuration first; the folder is set afterwards so that this
        // one stands.
        PasseioPendentes::Configura(c);
        c.fileStoreDir = armazenamento.path();
    }
    void SetUp() override
    {
        // Checked before the base class sets up, because Configura hands this folder's path to the
        // server.
        ASSERT_TRUE(armazenamento.isValid());
        PasseioPendentes::SetUp();
        // A failed ASSERT in the base class only leaves that function, so the failure is tested
        // here; otherwise semeia() would run on a fixture that is half built.
        if (HasFatalFailure())
            return;
        desktop = std::make_unique<qv::sys::ScopedDesktop>(quieto);
        semeia();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp. TearDown runs even when SetUp stopped early, and
        // then resetting the empty pointer does nothing.
        desktop.reset();
        PasseioPendentes::TearDown();
    }
    // A post "Pátio Norte" of the builder with its analysis, two sectors with a
    // GHE each, their planned exams and six employees with the exams of 2020.
    void semeia()
    {
        sql(QStringLiteral(
            "INSERT INTO POSTOTRABALHO (POSCODIGO, EMPCODIGO, POSNOME) VALUES (23000, 3, 'Pátio Norte')"));
        // A post with nobody in it: nothing to report.
        sql(QStringLiteral("INSERT INTO POSTOTRABALHO (POSCODIGO, EMPCODIGO, POSNOME) VALUES (23001, 3, 'Pátio Sul')"));
        sql(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSCODIGO, POSNOME, "
                           "ANARAZAOSOCIAL, ANAATIVA) VALUES (23000, 3, 1, 23000, 'Pátio Norte', "
                           "'Construtora Horizonte Ltda', 1)"));
        // Sector and GHE share one code, 23000 or 23001, which is why the same value is bound for
        // both here and again in the employees' rows below.
        for (const auto& [setor, nome] : {std::pair{23000, "Expedição"}, std::pair{23001, "Manutenção"}}) {
            sql(QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, SETNOME, EMPCODIGO) VALUES (?, 23000, ?, 3)"),
                {setor, QString::fromUtf8(nome)});
            sql(QStringLiteral("INSERT INTO GHE (GHECODIGO, SETCODIGO, GHENOME, GHEEXACLINICOPERIODO18, "
                               "GHEEXACLINICOPERIODO18A45, GHEEXACLINICOPERIODO45) VALUES (?, ?, ?, 12, 12, 12)"),
                {setor, setor, QStringLiteral("GHE ") + QString::fromUtf8(nome)});
        }
        // GHE, exam, eligibility, admission, periodic, periodicity.
        const int planos[][6] = {{23000, 501, 0, 1, 1, 12}, {23000, 502, 2, 0, 1, 12}, {23000, 504, 4, 0, 1, 24},
            {23000, 505, 6, 0, 1, 12}, {23001, 501, 7, 0, 1, 12}, {23001, 502, 3, 0, 1, 12}, {23001, 504, 9, 0, 1, 12},
            {23001, 505, 5, 0, 1, 12}};
        // GHE 23001 plans the same four exams as 23000 under other eligibility codes, so eight
        // codes are tried with two groups of people. The codes decide only who is due next year,
        // which is the figure the expected rows tell apart.
        for (const auto& p : planos)
            sql(QStringLiteral(
                    "INSERT INTO GHEEXAME (GHECODIGO, EXACODIGO, EXAREALIZA, EXAADMISSIONAL, EXAPERIODICO, "
                    "EXADEMISSIONAL, EXARETTRAB, EXAMUDRISCO, EXAPERIODICIDADE) VALUES (?, ?, ?, ?, ?, 0, 0, "
                    "0, ?)"),
                {p[0], p[1], p[2], p[3], p[4], p[5]});
        // Employee, GHE, name, birth, sex, dismissal.
        const struct {
            int codigo, ghe;
            const char *nome, *nascimento;
            int sexo;
            // A null pointer is stored as NULL, an employee still working. The one dismissed on
            // 2021-01-10 left after the period, so his audiometry of 2020-05-05 still counts among
            // the three performed.
            const char* demissao;
        } funcionarios[] = {{23001, 23000, "Heitor Dezembro", "1976-12-10", 1, nullptr},
            {23002, 23000, "Joana Janeiro", "1977-01-15", 2, nullptr},
            {23003, 23000, "Lúcia Setenta", "1970-05-01", 2, nullptr},
            {23004, 23000, "Mauro Desligado", "1960-02-02", 1, "2021-01-10"},
            {23005, 23001, "Nair Cinquenta", "1950-03-03", 2, nullptr},
            {23006, 23001, "Osvaldo Sessenta", "1960-04-04", 1, nullptr}};
        // Two births stand on either side of the age limit of 45 at 31/12/2021: 1976-12-10 has
        // turned 45 three weeks before, 1977-01-15 turns 45 only in the following January.
        for (const auto& f : funcionarios) {
            sql(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNNASCIMENTO, "
                               "FUNSEXO, FUNADMISSAO, FUNDEMISSAO, FUNSTATUS) VALUES (?, 3, 1, ?, ?, ?, "
                               "'2019-01-02T00:00:00', ?, 1)"),
                {f.codigo, QString::fromUtf8(f.nome), QString::fromLatin1(f.nascimento) + QStringLiteral("T00:00:00"),
                    f.sexo,
                    f.demissao ? QVariant(QString::fromLatin1(f.demissao) + QStringLiteral("T00:00:00")) : QVariant()});
            // Places the employee in the sector and GHE. The exams planned for the GHE reach the
            // person through this row, as the employee's own row names neither.
            sql(QStringLiteral("INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, ANACODIGO, SETCODIGO, GHECODIGO, "
                               "FUNATIVO, FUNDTINICIO) VALUES (?, 3, 23000, ?, ?, 1, '2019-01-02T00:00:00')"),
                {f.codigo, f.ghe, f.ghe});
        }
        // Clinical exams: employee, type, date, result.
        const struct {
            // Type 1 shows up in the report as the admission exam and type 2 as the periodic one.
            // Of the three periodic exams here two fall in 2020, one of them altered, hence 2|1
            // and 50.00 for that group; the one of 2021-02-01 lies outside the period.
            int codigo, funcionario, tipo;
            const char* data;
            int resultado;
        } clinicos[] = {{23001, 23001, 1, "2020-03-01", 1}, {23002, 23002, 2, "2020-06-01", 0},
            {23003, 23003, 2, "2020-07-01", 1}, {23004, 23001, 2, "2021-02-01", 0}};
        for (const auto& k : clinicos)
            sql(QStringLiteral("INSERT INTO FUNEXAMECLINICO (FEACODIGO, FUNCODIGO, FEADATA, FEADATAREALIZADO, "
                               "FEATIPOEXAME, FEARESULTADO) VALUES (?, ?, ?, ?, ?, ?)"),
                {k.codigo, k.funcionario, QString::fromLatin1(k.data) + QStringLiteral("T00:00:00"),
                    QString::fromLatin1(k.data) + QStringLiteral("T00:00:00"), k.tipo, k.resultado});
        // Three audiometries (exam 501) fall in 2020 and one of them has result 1, so the report
        // gives 3|1 and 1/3 = 33.33 percent. The fourth, of 2021-06-01, is left out of the
        // performed ones.
        const struct {
            int codigo, funcionario, exame, tipo;
            const char* data;
            int resultado;
        } complementares[] = {{23001, 23001, 501, 1, "2020-03-01", 1}, {23002, 23002, 501, 2, "2020-06-01", 0},
            {23003, 23004, 501, 2, "2020-05-05", 0}, {23004, 23003, 501, 2, "2021-06-01", 0}};
        for (const auto& c : complementares)
            sql(QStringLiteral("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, EXACODIGO, FEATIPOEXAME, "
                               "FEADTREALIZADO, FEARESULTADO) VALUES (?, ?, ?, ?, ?, ?)"),
                {c.codigo, c.funcionario, c.exame, c.tipo, QString::fromLatin1(c.data) + QStringLiteral("T00:00:00"),
                    c.resultado});
        // The company's coordinating physician.
        sql(QStringLiteral("INSERT INTO EMPPROFISSIONAL (EMPCODIGO, PROCODIGO, PRONOME) VALUES (3, 902, "
                           "'Carlos Eduardo Lima')"));
        // Only raises the flag, so professional 902 must already be there. The walk expects his
        // name as the report's responsible and his code in the signing row.
        sql(QStringLiteral("UPDATE PROFISSIONAL SET PROCOORDENADOR = 1 WHERE PROCODIGO = 902"));
    }
    // The named query for the period and post: post|sector|exam|performed|altered|next year|percentage.
    static QStringList anual(const QDate& de, const QDate& ate, int posto)
    {
        // The data set belongs to the shared dmArqConsulta and may still be open from an earlier
        // call, so it is closed before the parameters change; the query runs again with them on
        // Open.
        const auto ds = catalogo::ArqConsulta::cdsRelAnual::De(dmArqConsulta);
        ds->Close();
        ds.Params().DATAINICIAL().SetAsDate(de);
        ds.Params().DATAFINAL().SetAsDate(ate);
        ds.Params().EMPCODIGO().SetAsInteger(kEmpresa);
        // A post of 0 asks for the whole company, as the second call in the test below does.
        ds.Params().POSCODIGO().SetAsInteger(posto);
        ds->Open();
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList l;
            // The fields are joined into one text per row, so a difference shows the whole row.
            // The percentage is cut to two decimals to keep 33.333... comparable.
            l << ds.POSNOME()->AsString() << ds.SETNOME()->AsString() << ds.EXANOMECOMERCIAL()->AsString()
              << ds.EXAMEREALIZADO()->AsString() << ds.EXAMEALTERADO()->AsString() << ds.ANOSEGUINTE()->AsString()
              << QString::number(ds.PERCENTUAL()->AsFloat(), 'f', 2);
            out << l.join(QLatin1Char('|'));
        }
        return out;
    }
    // Declared before the desktop scope, as is the desktop it uses: members are destroyed in
    // reverse order, so the scope ends while both still exist.
    QTemporaryDir armazenamento;
    DesktopQuieto quieto;
    std::unique_ptr<qv::sys::ScopedDesktop> desktop;
};

// 2020: over 45 by the reference date 31/12/2021 (December 1976 yes, January
// 1977 no); each eligibility code; the admission clinical exam counts no next
// year; groups with three zeros dropped; the percentage of altered exams.
TEST_F(Anual, ConsultaNomeadaSobreAsLinhasSemeadas)
{
    // In sector and exam order. Spirometry is planned in both sectors but has no row in the second
    // one: nobody did it and nobody is due, so its group 0|0|0 is dropped. The clinical exams have
    // rows although no line of the plan names them.
    const QStringList esperado{
        "Pátio Norte|Expedição|Acuidade Visual|0|0|1|0.00",
        "Pátio Norte|Expedição|Audiometria Tonal|3|1|2|33.33",
        "Pátio Norte|Expedição|Avaliação Psicológica|0|0|1|0.00",
        "Pátio Norte|Expedição|Espirometria|0|0|2|0.00",
        "Pátio Norte|Expedição|Exame Clínico - Admissional|1|1|0|100.00",
        "Pátio Norte|Expedição|Exame Clínico - Periódico|2|1|2|50.00",
        "Pátio Norte|Manutenção|Acuidade Visual|0|0|1|0.00",
        "Pátio Norte|Manutenção|Audiometria Tonal|0|0|2|0.00",
        "Pátio Norte|Manutenção|Avaliação Psicológica|0|0|1|0.00",
        "Pátio Norte|Manutenção|Exame Clínico - Periódico|0|0|2|0.00",
    };
    // Joined into one text, so the order and the number of rows are compared too, and a failure
    // prints both lists whole.
    EXPECT_EQ(anual(QDate(2020, 1, 1), QDate(2020, 12, 31), kPosto).join('\n').toStdString(),
        esperado.join('\n').toStdString());
    // The whole company: the post's rows among the others.
    const QStringList todos = anual(QDate(2020, 1, 1), QDate(2020, 12, 31), 0);
    // Only the presence of the rows is asked, since other posts of the company may add rows of
    // their own before, between or after them.
    for (const QString& l : esperado)
        EXPECT_TRUE(todos.contains(l)) << l.toStdString();
    // Another company's code finds none of them.
    const auto ds = catalogo::ArqConsulta::cdsRelAnual::De(dmArqConsulta);
    // The post belongs to company 3, so asking for it under company 2 must give nothing. The dates
    // are not set again; they are those of the call before.
    ds->Close();
    ds.Params().EMPCODIGO().SetAsInteger(2);
    ds.Params().POSCODIGO().SetAsInteger(kPosto);
    ds->Open();
    EXPECT_TRUE(ds->IsEmpty());
}

// The years of the two dates decide the text, not the length of the period: July 2020 to June 2021
// is twelve months like the first case and still names both years.
TEST(AnualDescricao, AnosDoPeriodo)
{
    EXPECT_EQ(
        TfrmRelAnual::Descricao(QDate(2020, 1, 1), QDate(2020, 12, 31)), QStringLiteral("Relatório Anual - 2020"));
    EXPECT_EQ(TfrmRelAnual::Descricao(QDate(2020, 7, 1), QDate(2021, 6, 30)),
        QStringLiteral("Relatório Anual - 2020 á 2021"));
}

// From the menu: no company, nothing; the post search asks for a company; the
// company and its post chosen, the period typed; the preview with its
// variables, then the PDF filed as the physician's document to sign.
TEST_F(Anual, PreviaEDocumentoArquivadoParaOMedicoCoordenador)
{
    // Counted beforehand because the company may already have documents; the check at the end asks
    // for exactly one more.
    const int antes = banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO = 3")).toInt();
    // An ASSERT that fails inside this function leaves only the function, so the database checks
    // after the walk still run and may fail as a consequence.
    abreTela("dxbtnRelAnual", "frmRelAnual", [&](QWidget* w) {
        auto* f = qobject_cast<TfrmRelAnual*>(w);
        ASSERT_NE(f, nullptr);
        // The start is 365 days back and not a calendar year, so across a 29 February it falls one
        // day later than the same date of the year before.
        EXPECT_EQ(f->edtDataInicial->Date(), qv::sys::Clock::today().addDays(-365));
        // Without a company the print gives up silently: no preview and no message box.
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(caixas.count(), 0);
        caixas.clear();
        clica(f->posto->btnPesqPosto);
        EXPECT_EQ(textos(), QStringLiteral("Informe uma empresa antes de selecionar o Posto de Trabalho. Verifique"));
        // A company without the medicine module is refused.
        sql(QStringLiteral("UPDATE EMPRESA SET EMPMEDICINA = 0 WHERE EMPCODIGO = 2"));
        // Called before the click because it prepares the answer to the search window which that
        // click opens.
        pesquisa("frmEmpresaPesquisa", QStringLiteral("Transportes Modelo"));
        caixas.clear();
        clica(f->empresa->btnPesqEmpresa);
        EXPECT_EQ(textos(), QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"));
        EXPECT_EQ(caixas.shown().value(0).caption, QStringLiteral("Atenção"));
        // The refused company must not stay chosen, or the report could go on with it.
        EXPECT_EQ(f->empresa->Codigo(), 0);
        pesquisa("frmEmpresaPesquisa", QStringLiteral("Construtora Horizonte"));
        clica(f->empresa->btnPesqEmpresa);
        EXPECT_EQ(f->empresa->edtEmpresa->text(), QStringLiteral("Construtora Horizonte Ltda"));
        periodo(w, QStringLiteral("01/01/2020"), QStringLiteral("31/12/2020"));
        // A post without employees: no exams done nor due.
        pesquisa("frmPostoPesquisa", QString(), QStringLiteral("POSNOME"), QStringLiteral("Pátio Sul"));
        clica(f->posto->btnPesqPosto);
        // The post with nobody in it, 23001. Having a company and a valid post is not enough: the
        // empty result is announced and no preview follows.
        EXPECT_EQ(f->posto->Codigo(), kPosto + 1);
        caixas.clear();
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Não existee exames para exibir!"));
        pesquisa("frmPostoPesquisa", QString(), QStringLiteral("POSNOME"), QStringLiteral("Pátio Norte"));
        clica(f->posto->btnPesqPosto);
        EXPECT_EQ(f->posto->Codigo(), kPosto);
        caixas.clear();
        foto(w, QStringLiteral("frmRelAnual"));
        ASSERT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("01/01/2020 a 31/12/2020"));
        guarda(QStringLiteral("RelAnual"));
        EXPECT_EQ(variaveis.value(QStringLiteral("EmpRazaoSocial")), QStringLiteral("Construtora Horizonte Ltda"));
        EXPECT_EQ(variaveis.value(QStringLiteral("EmpCnpj")), QStringLiteral("33.445.566/0001-86"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Responsavel")), QStringLiteral("Carlos Eduardo Lima"));
        // The printed text uses the decimal comma, 33,33, while the query test above formats the
        // same percentage with a point.
        const QString pdf = pdfTexto(ultimoPdf);
        for (const char* s : {"Relatório Anual de Exames", "Posto de Trabalho: Pátio Norte",
                 "Exame Clínico - Periódico", "33,33", "Carlos Eduardo Lima", "Expedição", "Manutenção"})
            EXPECT_TRUE(pdf.contains(QString::fromUtf8(s))) << s << "\n" << pdf.toStdString();
        EXPECT_FALSE(pdf.contains(QStringLiteral("Mudança de Função"))) << "an empty group";
        // The question about filing must be the first box after the preview; the new row counted
        // below depends on its answer.
        ASSERT_GE(caixas.texts().size(), 1) << textos().toStdString();
        EXPECT_EQ(caixas.texts().first(), QStringLiteral("Deseja inserir o documento na empresa?"));
        fecha(w);
    });
    // Exactly one document more: the refused prints before it filed nothing.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE EMPCODIGO = 3")).toInt(), antes + 1);
    // COALESCE is needed because a single NULL would turn the whole joined text into NULL. The 902
    // is the coordinating physician's code, kept as the document's reference key.
    EXPECT_EQ(banco(QStringLiteral("SELECT ARQDESCRICAO || '|' || ARQNOME || '|' || ARQTIPODOCUMENTO || '|' || "
                                   "ARQCHAVEREFERENCIA || '|' || COALESCE(ARQWEB, 0) FROM EMPARQUIVO WHERE EMPCODIGO = "
                                   "3 ORDER BY ARQCODIGO DESC LIMIT 1"))
                  .toString(),
        QStringLiteral("Relatório Anual - 2020|RelAnual.pdf|4|902|0"));
    // All the signing rows of the newest document are joined, so a second signer would show up
    // here as well; one row, still unsigned, is expected.
    EXPECT_EQ(banco(QStringLiteral("SELECT GROUP_CONCAT(a.PROCODIGO || ':' || a.ASSASSINADO) FROM ARQASSINATURA a "
                                   "WHERE a.ARQCODIGO = (SELECT MAX(ARQCODIGO) FROM EMPARQUIVO WHERE EMPCODIGO = 3)"))
                  .toString(),
        QStringLiteral("902:0"));
    // The PDF filed is the report: in its working folder {GUID}/RelAnual.pdf.
    QDirIterator it(
        qEnvironmentVariable("TEMP"), {QStringLiteral("RelAnual.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    // Tested before next(), which has nothing to give when no such file was found.
    ASSERT_TRUE(it.hasNext());
    const QString arquivo = it.next();
    EXPECT_TRUE(pdfTexto(arquivo).contains(QStringLiteral("Exame Clínico - Admissional")));
}

} // namespace
