// The external-session preparation against the stand-in, opened as the
// pending-exams report opens it, with the pending datasets opened as the
// report opens them over the demo builder's with a second work post of this
// fixture: Adriana, Bruno and Célia at the "Canteiro D'Ávila" (Diego has
// left), Francisco at the demo's "Obra Residencial Jardins"; due by 20/01/2027
// are clinical exams, audiometries, acuities, spirometries and
// health-promotion evaluations.
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/agendamento.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/lote/externopreparacao.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>

#include <memory>
#include <utility>
#include <vector>

using qv::data::TClientDataSet;

namespace {

// The clock is fixed on this day at 09:30, so the times the screen writes into its log can be
// compared as text. kExame serves both as the day of the exams and as the default due-by date.
// Several SQL texts and expected strings below spell out 2027-01-20 or 20/01/2027, so a change
// here has to be carried into them.
const QDate kHoje(2026, 12, 16);
const QDate kExame(2027, 1, 20);
// Like kCanteiro, this code is also written as a plain number inside the SQL of the fixture (3 and
// 80), so the constant and those statements must change together.
const int kConstrutora = 3;
const int kCanteiro = 80;

// The text of a printed PDF, read through the external pdftotext program, which has to be on the
// path. When it cannot start, the result is an empty string and the checks for a name in the text
// fail. simplified() turns the runs of blanks and line breaks that -layout produces into single
// spaces, so a name can be searched for whatever its position on the page.
QString textoPdfExterno(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Builds the site's data on top of the demo database, opens the pending datasets and then drives
// the real screen through its modal loop. Message boxes, printing and the audiometry sheets are
// diverted into members or hooks, so a test clicks the buttons and afterwards compares texts,
// files and database rows.
class Externo : public medicinetest::Clinico {
protected:
    Externo() : Clinico(QDateTime(kHoje, QTime(9, 30))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // code below would go on with a server and data modules that may not be ready.
        if (HasFatalFailure())
            return;
        Sessao.UsuLogin = QStringLiteral("demo");
        acesso.Linhas[QStringLiteral("05001003")] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
        main->cdsControleNivelAcesso->Close();
        {
            // The clinical exam's code is asked of the server, and the tests select the quote row
            // with the answer. The expected lists further down still spell it as 503.
            TsmPrincipalClient proxy(main->sqlDataSnap.DBXConnection());
            clinicoNucleo = proxy.ExaClinicoPadrao(1);
        }
        // The site's employees must exist before their exams are inserted, and the pending
        // datasets are opened after all of it. Opened earlier, they would hold neither the site's
        // rows nor the prices.
        canteiro();
        // Past complementary exams, chosen to give different due dates. Bruno's two are of type 1
        // (admission) on 02/07/2026. His audiometry has an admission periodicity of 6 months, so
        // it falls due on 02/01/2027 and is listed; his spirometry has 0 there, so the normal 24
        // months apply and it stays out. The other three are periodic exams, type 2.
        sql("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, PROCODIGO, EXACODIGO, FEATIPOEXAME, "
            "FEADTENCAMINHADO, FEADTREALIZADO, FEAREALIZADO) VALUES (80, 80, 4, 501, 2, '2025-09-16T00:00:00', "
            "'2025-09-16T00:00:00', 1), (81, 81, 4, 501, 1, '2026-07-02T00:00:00', '2026-07-02T00:00:00', 1), "
            "(82, 81, 4, 504, 1, '2026-07-02T00:00:00', '2026-07-02T00:00:00', 1), (83, 82, 4, 502, 2, "
            "'2024-11-11T00:00:00', '2024-11-11T00:00:00', 1), (84, 82, 4, 501, 2, '2024-11-12T00:00:00', "
            "'2024-11-12T00:00:00', 1)");
        // Exam 505 gets no price of its own on purpose: its row in the quote has to show what
        // happens without one.
        sql("INSERT INTO EMPEXAME (EMPCODIGO, EXACODIGO, EXAVALOR, EXAVALORCLIENTE) VALUES (3, 501, 25, 38), "
            "(3, 502, 12, 18), (3, 503, 45, 60), (3, 504, 30, 42.5)");
        abrePendentes();
        // The blank audiometry sheets, counted per employee.
        qv::contratos::Registra<qv::contratos::medicina::ImprimirAudiometriaBranco>(
            [this](qv::contratos::medicina::ImprimirAudiometriaBranco& a) {
                // The employee is read from the current row of cdsFuncionario, not from the
                // request. The recorded names are therefore also a check that the screen moved to
                // the right employee before asking for the sheet. A direct print is noted as "D",
                // for example "Adriana Lopes Ribeiro 20/01/2027 D".
                audiometrias << clinico->cdsFuncionario->FieldByName(QStringLiteral("FUNNOME"))->AsString() + " "
                        + a.DATA.toString(QStringLiteral("dd/MM/yyyy")) + (a.DIRETO ? " D" : " V");
                return true;
            });
    }
    void TearDown() override
    {
        // The registered routine holds this fixture's pointer, and the print hooks hold references
        // to local variables of a test body that has already ended. Left in place, they would be
        // called by a later test with objects that no longer exist.
        qv::core::EsqueceRegistro(qv::contratos::medicina::ImprimirAudiometriaBranco::Rotina());
        qv::report::setPrintDialogHook(nullptr);
        qv::report::setPrinterSetupHook(nullptr);
        medicinetest::Clinico::TearDown();
    }
    void sql(const char* texto, const QVariantList& v = {}) { server->db().exec(QString::fromUtf8(texto), v); }
    // Runs one statement once per list of values, each list filling the question marks in order.
    void varias(const char* texto, const QList<QVariantList>& valores)
    {
        for (const QVariantList& v : valores)
            sql(texto, v);
    }
    // The builder's (company 3) second work post, the "Canteiro D'Ávila" (its
    // name has an apostrophe), with its own analysis, sector, GHE and function,
    // the exams that GHE asks for (audiometry, acuity, spirometry and a
    // health-promotion evaluation besides the clinical exam) and four
    // employees, one of them dismissed, with their last clinical exams. The
    // builder's first post keeps its one employee, whose clinical exam is due.
    void canteiro()
    {
        // The name is bound as a parameter in the inserts below, because its apostrophe would end
        // a quoted SQL text. The same apostrophe is what the filter tests rely on.
        const QString canteiro = QStringLiteral("Canteiro D'Ávila");
        server->db().exec(
            QStringLiteral(
                "INSERT INTO POSTOTRABALHO (POSCODIGO, EMPCODIGO, POSNOME, POSCEP, POSENDTIPO, POSENDERECO, "
                "POSENDNUMERO, POSBAIRRO, POSCIDADE, POSESTADO, POSLOCALAMBIENTE, POSTPINSCRICAO) VALUES (80, "
                "3, ?, '05417010', 'Rua', 'dos Pinheiros', '1200', 'Pinheiros', 'São Paulo', 'SP', 1, 1)"),
            {canteiro});
        server->db().exec(
            QStringLiteral(
                "INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSCODIGO, POSNOME, POSENDERECO, "
                "ANARAZAOSOCIAL, ANADATAREALIZACAO, ANADATAVALIDADE, ANAATIVA, ANASTATUS, ANAPPRA, ANALAUDO, "
                "ANALAUDOINS, ANALAUDOPER, ANAPCMSO, ANAGRAURISCO, ANATITULO) VALUES (80, 3, 1, 80, ?, 0, ?, "
                "'2026-04-06T00:00:00', '2027-04-06T00:00:00', 0, 4, 1, 1, 1, 0, 1, 4, ?)"),
            {canteiro, QStringLiteral("Construtora Horizonte Ltda"),
                QStringLiteral("Análise de Risco 2026 - Canteiro")});
        server->db().exec(
            QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, EMPCODIGO, SETNOME, TECACAOESOCIAL) VALUES (80, "
                           "80, 3, 'Armação', 2)"));
        // Clinical exam periodicity per age band: under 18, 18 to 45, over 45.
        server->db().exec(
            QStringLiteral("INSERT INTO GHE (GHECODIGO, SETCODIGO, GHENOME, GHEUTILIZAEPC, GHEEXACLINICOPERIODO18, "
                           "GHEEXACLINICOPERIODO18A45, GHEEXACLINICOPERIODO45, GHEEXIBEEXACLINICOASO) VALUES (80, 80, "
                           "'GHE 05 - Armação', 1, 12, 12, 6, 1)"));
        server->db().exec(
            QStringLiteral("INSERT INTO GHEFUNCAO (FCOCODIGO, GHECODIGO, SETCODIGO, FCONOME, CGONOME, FCOCBO) VALUES "
                           "(80, 80, 80, 'Armador', 'Armador', '71530')"));
        // EXAREALIZA 1: health promotion, which the report may leave out.
        varias(
            "INSERT INTO GHEEXAME (GHECODIGO, EXACODIGO, EXAPERIODICIDADE, EXAPERADMISSIONAL, EXAREALIZA, EXAMOTIVO, "
            "EXAADMISSIONAL, EXAPERIODICO, EXADEMISSIONAL, EXARETTRAB, EXAMUDRISCO) VALUES (80, ?, ?, ?, ?, ?, 1, 1, "
            "1, 1, "
            "1)",
            {{501, 12, 6, 0, QStringLiteral("Ruído da betoneira")},
                {502, 24, 0, 0, QStringLiteral("Trabalho em altura")},
                {504, 24, 0, 0, QStringLiteral("Poeira de cimento")},
                {505, 12, 0, 1, QStringLiteral("Promoção de saúde")}});
        // Diego left in May: his exams are no longer due.
        varias("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNNASCIMENTO, FUNDTINICIAL, "
               "FUNADMISSAO, "
               "FUNDEMISSAO, FUNSEXO, FUNRG, FUNCPF, FUNMATRICULA, FUNSTATUS) VALUES (?, 3, 1, ?, ?, ?, ?, ?, ?, ?, ?, "
               "?, 1)",
            {{80, QStringLiteral("Adriana Lopes Ribeiro"), QStringLiteral("1984-05-14T00:00:00"),
                 QStringLiteral("2020-03-02T00:00:00"), QStringLiteral("2020-03-02T00:00:00"), QVariant(), 2,
                 QStringLiteral("418273651"), QStringLiteral("41827365919"), QStringLiteral("00080")},
                {81, QStringLiteral("Bruno Tavares Lima"), QStringLiteral("1996-02-03T00:00:00"),
                    QStringLiteral("2026-07-01T00:00:00"), QStringLiteral("2026-07-01T00:00:00"), QVariant(), 1,
                    QStringLiteral("529384762"), QStringLiteral("52938476191"), QStringLiteral("00081")},
                {82, QStringLiteral("Célia Regina Prado"), QStringLiteral("1970-08-22T00:00:00"),
                    QStringLiteral("2018-01-15T00:00:00"), QStringLiteral("2018-01-15T00:00:00"), QVariant(), 2,
                    QStringLiteral("630495873"), QStringLiteral("63049587229"), QStringLiteral("00082")},
                {83, QStringLiteral("Diego Fernandes Rocha"), QStringLiteral("1990-10-10T00:00:00"),
                    QStringLiteral("2019-04-01T00:00:00"), QStringLiteral("2019-04-01T00:00:00"),
                    QStringLiteral("2026-05-29T00:00:00"), 1, QStringLiteral("741506984"),
                    QStringLiteral("74150698384"), QStringLiteral("00083")}});
        // This row ties an employee to GHE 80 and so to the exams that GHE asks for. The start
        // date equals the admission date of the same employee, and an exam never done counts as
        // due from it: Adriana's acuity is due since 02/03/2020. Diego's row ends on the day he
        // was dismissed.
        varias("INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, ANACODIGO, SETCODIGO, FCOCODIGO, GHECODIGO, "
               "FUNATIVO, "
               "FUNDTINICIO, FUNDTFIM) VALUES (?, 3, 80, 80, 80, 80, 1, ?, ?)",
            {{80, QStringLiteral("2020-03-02T00:00:00"), QVariant()},
                {81, QStringLiteral("2026-07-01T00:00:00"), QVariant()},
                {82, QStringLiteral("2018-01-15T00:00:00"), QVariant()},
                {83, QStringLiteral("2019-04-01T00:00:00"), QStringLiteral("2026-05-29T00:00:00")}});
        // The clinical exams done so far: Adriana's and Célia's periodic ones, Bruno's on admission.
        varias("INSERT INTO FUNEXAMECLINICO (FEACODIGO, FUNCODIGO, PROCODIGO, PROREGISTRO, FEADATA, FEADATAREALIZADO, "
               "FEATIPOEXAME, FEARESULTADO, VALIDACAO) VALUES (?, ?, 2, 'CRM 12345 SP', ?, ?, ?, 2, 1)",
            {{80, 80, QStringLiteral("2025-09-15T00:00:00"), QStringLiteral("2025-09-15T00:00:00"), 2},
                {81, 81, QStringLiteral("2026-07-01T00:00:00"), QStringLiteral("2026-07-01T00:00:00"), 1},
                {82, 82, QStringLiteral("2025-12-31T00:00:00"), QStringLiteral("2025-12-31T00:00:00"), 2}});
    }
    // The first column of the first row. No row gives a null QVariant, which toInt() and
    // toLongLong() turn into 0, so a count and a missing row look alike to the caller.
    QVariant um(const char* texto, const QVariantList& v = {})
    {
        const auto r = server->db().query(QString::fromUtf8(texto), v);
        return r.isEmpty() ? QVariant() : r[0][0];
    }
    // The pending datasets as the report opens them: its company, work post
    // (0: none), due-by date and its health-promotion box.
    static void abrePendentes(int posto = 0, const QDate& ate = kExame, bool semPromocao = false)
    {
        // The quote, the quote per post and the list of employees get the same parameters, so that
        // their numbers agree with one another. Opening one of them with other values would break
        // the totals compared below.
        for (const char* nome : {"cdsRelExaPendOrcamento", "cdsRelExaPendOrcPosto", "cdsRelExaPendente"}) {
            TClientDataSet* ds = dmArqConsulta->DataSet(QLatin1String(nome));
            // Closed first, so that Open() runs the query again with the new parameters instead of
            // keeping the rows already loaded.
            ds->Close();
            ds->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(kConstrutora);
            ds->Params().ParamByName(QStringLiteral("POSCODIGO")).SetValue(posto);
            // An empty QTime makes the limit midnight at the start of the day, 2027-01-20T00:00 by
            // default.
            ds->Params().ParamByName(QStringLiteral("DATAVENCIMENTO")).SetValue(QDateTime(ate, QTime()));
            // Both switches take 1 for "restrict" and 2 for "do not restrict". TP1 at 1 leaves the
            // health-promotion exams out, and TP2 at 1 limits the rows to the post. With posto 0
            // the post's code is still set, but TP2 is 2 and the rows of both posts come.
            ds->Params().ParamByName(QStringLiteral("TP1")).SetValue(semPromocao ? 1 : 2);
            ds->Params().ParamByName(QStringLiteral("TP2")).SetValue(posto > 0 ? 1 : 2);
            ds->Open();
        }
    }
    // Each row of the dataset as its fields' texts joined by "|" (dates as
    // yyyy-MM-dd, numbers as numbers).
    static QStringList linhas(TClientDataSet* ds, const QStringList& campos)
    {
        // Walks the dataset from its first row and leaves it at the end, so a caller that needs a
        // current row has to position it again.
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList l;
            for (const QString& c : campos) {
                const auto* f = ds->FieldByName(c);
                // Tested before the types, so that a null gives an empty text and keeps its place
                // between the bars, as in "Acuidade Visual||2020-03-02" for an exam never done.
                // Otherwise a null number could pass for a zero.
                if (f->IsNull())
                    l << QString();
                else if (f->DataType() == qv::data::FieldType::DateTime)
                    l << f->AsDateTime().date().toString(Qt::ISODate);
                else if (f->DataType() == qv::data::FieldType::Float)
                    l << QString::number(f->AsFloat());
                else
                    l << f->AsString();
            }
            out << l.join(QLatin1Char('|'));
        }
        return out;
    }
    // The values the pending-exams report hands over.
    QVariantMap valores() const
    {
        // The exam date travels twice: DATAEXAME as a date for the date field and DATAREALIZACAO
        // as ready text for the label. They have to name the same day.
        return {{"EMPCODIGO", kConstrutora}, {"DATAEXAME", kExame}, {"DATAREALIZACAO", "20/01/2027"}, {"FILTRO", ""},
            {"EMPRAZAOSOCIAL", "Construtora Horizonte Ltda"}};
    }
    // The screen as the report opens it; `passo` runs while it is shown, then
    // "Sair" closes it.
    void abre(const std::function<void(TfrmExternoPreparacao*)>& passo)
    {
        // The handler has to be in place before the routine is called, because that call does not
        // return until the screen closes. An ASSERT failing inside the step leaves the step alone,
        // so "Sair" is still clicked and the modal loop ends. That click also raises the closing
        // question, so its answer must be set before abre() is called or within the step.
        registrotest::QuandoModal(QStringLiteral("frmExternoPreparacao"), [passo](QWidget* w) {
            auto* f = registrotest::Como<TfrmExternoPreparacao>(w);
            passo(f);
            f->btnSair->click();
        });
        QVariantMap v = valores();
        // A failure here returns from abre() but not from the test that called it, which goes on
        // to its own checks.
        ASSERT_TRUE(qv::core::ChamaRotina(QStringLiteral("TfrmExternoPreparacao"), v));
    }
    // Selects the quote rows of these exam codes, in that order.
    static void seleciona(TfrmExternoPreparacao* f, const QList<int>& exames)
    {
        // Grid rows follow the dataset's order, so the row number is found by counting from the
        // first record. In the usual order 502, 501, 505, 504, 503, exam 501 is row 1. The search
        // moves the dataset's cursor and leaves it on the last exam looked for.
        TClientDataSet* orc = dmArqConsulta->DataSet(QStringLiteral("cdsRelExaPendOrcamento"));
        f->grdOrcamento->clearSelection();
        for (int exame : exames) {
            int linha = 0;
            for (orc->First(); !orc->Eof(); orc->Next(), ++linha)
                if (orc->FieldByName(QStringLiteral("EXACODIGO"))->AsInteger() == exame)
                    break;
            // Select without a clear flag adds the row to those chosen before, which is what makes
            // a selection of several exams possible; the clearing is done once, before the loop.
            f->grdOrcamento->selectionModel()->select(
                f->grdOrcamento->model()->index(linha, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // A professional put on an exam of the quote, as the add button does.
    static void profissional(TfrmExternoPreparacao* f, int exame, const char* nome, int tipo)
    {
        // Writes straight into cdsExaPro, without the professionals' grid. The type must be that
        // of the exam, 2 for the audiometry and 4 for the spirometry. The professional's code is 3
        // whatever the name, so tests tell professionals apart by name.
        f->cdsExaPro->Append();
        f->cdsExaPro->FieldByName(QStringLiteral("EXACODIGO"))->SetAsInteger(exame);
        f->cdsExaPro->FieldByName(QStringLiteral("EXANOME"))->SetAsString(QStringLiteral("exame"));
        f->cdsExaPro->FieldByName(QStringLiteral("PROCODIGO"))->SetAsInteger(3);
        f->cdsExaPro->FieldByName(QStringLiteral("PRONOME"))->SetAsString(QString::fromUtf8(nome));
        f->cdsExaPro->FieldByName(QStringLiteral("EXAATETIPO"))->SetAsInteger(tipo);
        f->cdsExaPro->Post();
    }
    static void medico(TfrmExternoPreparacao* f)
    {
        // The code goes into the text and into the tag, as two separate values that have to match.
        // The ASO test later finds this 2 as PROCODIGO of the exams created.
        f->edtMedCodigo->setText(QStringLiteral("2"));
        qv::ui::SetTag(f->edtMedCodigo, 2);
        f->edtMedNome->setText(QStringLiteral("Dr. Carlos Menezes"));
    }
    QStringList textos() const { return caixas.texts(); }
    qlonglong complementares(int funcionario, int exame)
    {
        // The date condition keeps out the past exams of the fixture: Adriana already has an
        // audiometry of 2025 that must not be counted. Dates are stored as ISO text, so the first
        // ten characters are the day.
        return um("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE FUNCODIGO = ? AND EXACODIGO = ? AND "
                  "substr(FEADTENCAMINHADO, 1, 10) = '2027-01-20'",
            {funcionario, exame})
            .toLongLong();
    }

    // Collects the message boxes instead of showing them. answer() supplies the reply to the next
    // question and setDefaultAnswer() the reply to those without one. Tests therefore clear the
    // texts and queue an answer just before a click, and leave the closing question to the
    // default.
    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
    QStringList audiometrias;
    int clinicoNucleo = 0;
};

} // namespace

TEST_F(Externo, ThePendingDatasetsOpenedAsTheReportOpensThemListTheDueExams)
{
    TClientDataSet* pend = dmArqConsulta->DataSet(QStringLiteral("cdsRelExaPendente"));
    // Due: the last exam plus its periodicity (the clinical exam's by age band,
    // Célia's over 45; after an admission exam its own periodicity); never
    // done, since the job began. Diego has left; Bruno's clinical exam and
    // spirometry are not due yet.
    const QStringList tudo{
        "Adriana Lopes Ribeiro|Canteiro D'Ávila|501|Audiometria Tonal|2025-09-16|2026-09-16|12|2",
        "Adriana Lopes Ribeiro|Canteiro D'Ávila|502|Acuidade Visual||2020-03-02|24|1",
        "Adriana Lopes Ribeiro|Canteiro D'Ávila|503|Exame Clínico|2025-09-15|2026-09-15|12|3",
        "Adriana Lopes Ribeiro|Canteiro D'Ávila|504|Espirometria||2020-03-02|24|4",
        "Adriana Lopes Ribeiro|Canteiro D'Ávila|505|Avaliação Psicológica||2020-03-02|12|6",
        "Bruno Tavares Lima|Canteiro D'Ávila|501|Audiometria Tonal|2026-07-02|2027-01-02|6|2",
        "Bruno Tavares Lima|Canteiro D'Ávila|502|Acuidade Visual||2026-07-01|24|1",
        "Bruno Tavares Lima|Canteiro D'Ávila|505|Avaliação Psicológica||2026-07-01|12|6",
        "Célia Regina Prado|Canteiro D'Ávila|501|Audiometria Tonal|2024-11-12|2025-11-12|12|2",
        "Célia Regina Prado|Canteiro D'Ávila|502|Acuidade Visual|2024-11-11|2026-11-11|24|1",
        // six months after 31/12 is the last day of June, not 1 July
        "Célia Regina Prado|Canteiro D'Ávila|503|Exame Clínico|2025-12-31|2026-06-30|6|3",
        "Célia Regina Prado|Canteiro D'Ávila|504|Espirometria||2018-01-15|24|4",
        "Célia Regina Prado|Canteiro D'Ávila|505|Avaliação Psicológica||2018-01-15|12|6",
        "Francisco das Chagas Lima|Obra Residencial Jardins|503|Exame Clínico||2023-03-06|12|3",
    };
    // Joined into one text so that a failure shows the whole list line by line, and a missing row
    // or a different order is seen at once.
    EXPECT_EQ(linhas(pend,
                  {"FUNNOME", "POSNOME", "EXACODIGO", "EXANOMECOMERCIAL", "FEADATA", "FEAVENCIMENTO",
                      "EXAPERIODICIDADE", "EXAATETIPO"})
                  .join('\n')
                  .toStdString(),
        tudo.join('\n').toStdString());
    // mid(11) takes the last three of the fourteen rows: two of Célia's and Francisco's. That
    // covers a function and sector from each of the two posts.
    EXPECT_EQ(linhas(pend, {"FCONOME", "SETNOME"}).mid(11),
        (QStringList{"Armador|Armação", "Armador|Armação", "Pedreiro|Canteiro de Obras"}));
    // The type of the last exam, empty when there was none. Position 5 is Bruno's audiometry, the
    // one row whose last exam was the admission's.
    EXPECT_EQ(
        coluna(pend, "TPULTIMOEXAME"), (QStringList{"2", "", "2", "", "", "1", "", "", "2", "2", "2", "", "", ""}));
    // The periodicity after admission is listed for each audiometry, but it replaces the normal
    // one just in Bruno's row: his EXAPERIODICIDADE is 6 while EXAPERIODICIDADEPADRAO stays 12.
    EXPECT_EQ(coluna(pend, "EXAPERADMISSIONAL"),
        (QStringList{"6", "0", "0", "0", "0", "6", "0", "0", "6", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(coluna(pend, "EXAPERIODICIDADEPADRAO"),
        (QStringList{"12", "24", "12", "24", "12", "12", "24", "12", "12", "24", "6", "24", "12", "12"}));
    // "*" marks an exam whose last one was the admission's, with a periodicity of its own
    const QStringList desc = coluna(pend, "EXANOMECOMERCIALDESC");
    EXPECT_EQ(desc.value(5), "*Audiometria Tonal");
    // Adriana's audiometry also has an admission periodicity of 6, but her last one was periodic,
    // so it gets no mark.
    EXPECT_EQ(desc.value(0), "Audiometria Tonal");
    EXPECT_EQ(desc.value(10), "Exame Clínico");

    // An earlier due-by date: only what falls due by then.
    abrePendentes(0, QDate(2026, 10, 1));
    // Two of the fourteen rows go: Bruno's audiometry, due on 02/01/2027, and Célia's acuity, due
    // on 11/11/2026.
    EXPECT_EQ(linhas(pend, {"FUNNOME", "EXACODIGO"}),
        (QStringList{"Adriana Lopes Ribeiro|501", "Adriana Lopes Ribeiro|502", "Adriana Lopes Ribeiro|503",
            "Adriana Lopes Ribeiro|504", "Adriana Lopes Ribeiro|505", "Bruno Tavares Lima|502",
            "Bruno Tavares Lima|505", "Célia Regina Prado|501", "Célia Regina Prado|503", "Célia Regina Prado|504",
            "Célia Regina Prado|505", "Francisco das Chagas Lima|503"}));
    // The site only, without the health-promotion evaluation.
    abrePendentes(kCanteiro, kExame, true);
    // Ten rows remain: the three evaluations of exam 505 and Francisco's row at the other post are
    // gone.
    EXPECT_EQ(linhas(pend, {"FUNNOME", "EXACODIGO"}),
        (QStringList{"Adriana Lopes Ribeiro|501", "Adriana Lopes Ribeiro|502", "Adriana Lopes Ribeiro|503",
            "Adriana Lopes Ribeiro|504", "Bruno Tavares Lima|501", "Bruno Tavares Lima|502", "Célia Regina Prado|501",
            "Célia Regina Prado|502", "Célia Regina Prado|503", "Célia Regina Prado|504"}));

    // The quote: one row per exam, the employees counted, the company's prices
    // (an exam without one falls back to the catalogue's, here none).
    abrePendentes();
    TClientDataSet* orc = dmArqConsulta->DataSet(QStringLiteral("cdsRelExaPendOrcamento"));
    // The total is the quantity times the client's price, not EXAVALOR: 3 x 38 = 114 for the
    // audiometry and 2 x 42.5 = 85 for the spirometry. The rows come in the order of the
    // commercial names, which is also the order seleciona() counts in.
    EXPECT_EQ(linhas(orc,
                  {"EXACODIGO", "EXANOMECOMERCIAL", "EXAQUANTIDADE", "EXAVALOR", "EXAVALORCLIENTE", "EXAVALORTOTAL",
                      "EXAATETIPO"}),
        (QStringList{"502|Acuidade Visual|3|12|18|54|1", "501|Audiometria Tonal|3|25|38|114|2",
            "505|Avaliação Psicológica|3|0|0|0|6", "504|Espirometria|2|30|42.5|85|4",
            "503|Exame Clínico|3|45|60|180|3"}));
    // The same quote split by post. The clinical exam appears twice, 2 x 60 = 120 and 1 x 60 = 60,
    // which add up to the 180 of the quote.
    EXPECT_EQ(linhas(dmArqConsulta->DataSet(QStringLiteral("cdsRelExaPendOrcPosto")),
                  {"POSNOME", "EXACODIGO", "EXAQUANTIDADE", "EXAVALORTOTAL"}),
        (QStringList{"Canteiro D'Ávila|502|3|54", "Canteiro D'Ávila|501|3|114", "Canteiro D'Ávila|505|3|0",
            "Canteiro D'Ávila|504|2|85", "Canteiro D'Ávila|503|2|120", "Obra Residencial Jardins|503|1|60"}));
    abrePendentes(kCanteiro, kExame, true);
    EXPECT_EQ(linhas(orc, {"EXACODIGO", "EXAQUANTIDADE"}), (QStringList{"502|3", "501|3", "504|2", "503|2"}));

    // The posts of the filter, and the preparation's filter over them: the
    // name with its apostrophe finds its rows.
    TClientDataSet* postos = dmArqConsulta->DataSet(QStringLiteral("cdsFiltroPendencia"));
    // Company 1 shows that the list follows the company asked for, and company 0 that no company
    // gives an empty list rather than all the posts.
    for (const auto& [empresa, esperados] : std::vector<std::pair<int, QStringList>>{
             {kConstrutora, {"Canteiro D'Ávila", "Obra Residencial Jardins"}}, {1, {"Matriz - Fábrica"}}, {0, {}}}) {
        postos->Close();
        postos->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(empresa);
        postos->Open();
        EXPECT_EQ(coluna(postos, "POSNOME"), esperados) << empresa;
    }
    abrePendentes();
    for (const auto& [posto, esperados] : std::vector<std::pair<const char*, QStringList>>{
             {"Canteiro D'Ávila", {"Adriana Lopes Ribeiro", "Célia Regina Prado"}},
             {"Obra Residencial Jardins", {"Francisco das Chagas Lima"}}}) {
        // The prefix ends in AND, so a condition must follow it. For the site the whole filter
        // reads (POSNOME='Canteiro D''Ávila') AND EXAATETIPO=3, and Bruno is missing because his
        // clinical exam is not due.
        pend->SetFilter(TfrmExternoPreparacao::FiltroPosto(QString::fromUtf8(posto)) + "EXAATETIPO=3");
        pend->SetFiltered(true);
        EXPECT_EQ(coluna(pend, "FUNNOME"), esperados) << posto;
    }
    // The filter must be off before the checks for an empty list below, or the filter could be
    // what empties it.
    pend->SetFiltered(false);

    // The builder moved to another customer's núcleo, with that customer's own
    // exam register: this session sees none of it.
    sql("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (3, 9, 'De outro cliente')");
    // The other customer gets the same exam codes, so the company's exams would still be found by
    // code alone. The empty lists then show that the rows are held back by customer, not that the
    // exams are lacking.
    sql("INSERT INTO EXAME (EXACODIGO, CLICODIGO, EXANOMECOMERCIAL, EXAATETIPO) SELECT EXACODIGO, 9, "
        "EXANOMECOMERCIAL, EXAATETIPO FROM EXAME WHERE CLICODIGO = 1");
    sql("UPDATE EMPRESA SET NUCCODIGO = 3 WHERE EMPCODIGO = ?", {kConstrutora});
    abrePendentes();
    EXPECT_TRUE(pend->IsEmpty());
    EXPECT_TRUE(orc->IsEmpty());
    postos->Close();
    postos->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(kConstrutora);
    postos->Open();
    EXPECT_TRUE(postos->IsEmpty());
}

TEST_F(Externo, BillingAndFolderChecksAndClosingWithoutPrinting)
{
    const auto movimentos
        = [&] { return um("SELECT COUNT(*) FROM MOVIMENTACAO WHERE EMPCODIGO = ?", {kConstrutora}).toLongLong(); };
    // Compared as a difference, so entries the company already has in the log do not matter.
    const qlonglong antes = movimentos();
    // The billed period covers the whole of January 2027, and the exam date of the 20th falls
    // inside it.
    sql("INSERT INTO EMPCONTFATURAMENTO (EMPCODIGO, FATDATAINICIAL, FATDATAFINAL) VALUES (?, '2027-01-01T00:00:00', "
        "'2027-01-31T00:00:00')",
        {kConstrutora});
    caixas.setDefaultAnswer(qv::No); // no external session at the end
    abre([&](TfrmExternoPreparacao* f) {
        EXPECT_EQ(f->deDataExame->Date(), kExame);
        EXPECT_EQ(f->lblDataRealizacao->text(), "20/01/2027");
        // The position in this list is what the other tests pass to SetItemIndex: 0 is no filter,
        // 1 is a heading, 2 is the site and 3 is the demo's first post.
        EXPECT_EQ(f->cbxFiltro->Items(),
            (QStringList{"", "Postos de Trabalho", ">> Canteiro D'Ávila", ">> Obra Residencial Jardins"}));
        EXPECT_FALSE(f->edtCaminho->isEnabled());
        seleciona(f, {501});
        // A picture of the screen for looking at. The result of save() is not checked, so a
        // failure to write it does not fail the test.
        f->grab().save(QStringLiteral("/tmp/h66-externo.png"));
        // An audiometry is selected without a professional, yet the billing message is the one
        // shown: that check comes first and stops the run.
        f->btnImprimir->click();
        EXPECT_EQ(textos(), QStringList{"Data de Geração do Externo incompatível com o último faturamento!"});
        // With the billed period gone, the next message can come from the folder check alone.
        sql("DELETE FROM EMPCONTFATURAMENTO");
        caixas.clear();
        // PDF: a folder must be chosen, and exist.
        f->rdgDestino->Button(TfrmExternoPreparacao::PDF)->click();
        EXPECT_TRUE(f->edtCaminho->isEnabled());
        for (const QString& pasta : {QString(), temp.filePath(QStringLiteral("nao-existe"))}) {
            caixas.clear();
            f->edtCaminho->setText(pasta);
            f->btnImprimir->click();
            EXPECT_EQ(textos(), QStringList{"Caminho inválido"});
        }
        // None of the refused runs counted as work done. The flag stays false, and that is why
        // closing the screen adds nothing to the movement log.
        EXPECT_FALSE(f->bMovimenta);
        caixas.clear();
    });
    // Nothing printed: no entry, the question still asked.
    EXPECT_EQ(textos(), QStringList{"Deseja inserir o atendimento externo no cadastro da empresa?"});
    EXPECT_EQ(movimentos(), antes);
}

TEST_F(Externo, AsoCaseCreatesTheExamsWithThePhysicianAndWritesOnePdfEach)
{
    const QString pasta = temp.filePath(QStringLiteral("asos"));
    QDir().mkpath(pasta);
    caixas.setDefaultAnswer(qv::No); // the external session at the end
    abre([&](TfrmExternoPreparacao* f) {
        // Declining the ASO question skips the later rows too: the quote in
        // the order of its codes, the clinical exam before the spirometry.
        dmArqConsulta->DataSet(QStringLiteral("cdsRelExaPendOrcamento"))
            ->SetIndexFieldNames(QStringLiteral("EXACODIGO"));
        // The clinical exam opens the ASO case and the spirometry goes through the case that just
        // registers. Having both selected shows whether a stop in the first keeps the second from
        // running.
        seleciona(f, {clinicoNucleo, 504});
        profissional(f, 504, "Fisioterapeuta", 4);
        caixas.answer(qv::No);
        f->btnImprimir->click();
        // The spirometry had its professional and would have been registered, so a count of 0
        // comes from the refusal.
        EXPECT_EQ(complementares(80, 504), 0);
        EXPECT_TRUE(f->mmoLog->Text().isEmpty());
        // Without a physician.
        caixas.clear();
        caixas.answer(qv::Yes);
        f->btnImprimir->click();
        // Text 0 is the confirmation, text 1 the complaint. value() gives an empty string when the
        // second text is missing, so the comparison fails without reading past the list.
        EXPECT_EQ(textos().value(1), "Selecione um médico para fazer o exame clínico!");
        // The physician is checked before a record is created, so a refused run leaves no
        // half-made exam behind.
        EXPECT_EQ(um("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE substr(FEADATA, 1, 10) = '2027-01-20'").toInt(), 0);
        // With one, to PDF files.
        medico(f);
        f->chkExameRealizado->setChecked(true);
        f->rdgDestino->Button(TfrmExternoPreparacao::PDF)->click();
        f->edtCaminho->setText(pasta);
        caixas.clear();
        caixas.answer(qv::Yes);
        f->btnImprimir->click();
        // One text means the confirmation alone: the folder was accepted, and in this model the
        // employees are not announced one by one.
        EXPECT_EQ(textos().size(), 1) << textos().join('\n').toStdString();
    });
    // Francisco's, Adriana's and Célia's clinical exams were due; Bruno's was not.
    const auto exames
        = server->db().query(QStringLiteral("SELECT FUNCODIGO, PROCODIGO, FEATIPOEXAME, FEAMEDICOCOORDENADOR, "
                                            "substr(FEADATAREALIZADO, 1, 10) FROM FUNEXAMECLINICO "
                                            "WHERE substr(FEADATA, 1, 10) = '2027-01-20' ORDER BY FUNCODIGO"));
    // Fatal, because the rows are read by position right after it.
    ASSERT_EQ(exames.size(), 3);
    // Ordered by code: 7 is Francisco, from the demo data, then 80 Adriana and 82 Célia.
    EXPECT_EQ(exames[0][0].toInt(), 7);
    EXPECT_EQ(exames[1][0].toInt(), 80);
    EXPECT_EQ(exames[2][0].toInt(), 82);
    EXPECT_EQ(exames[1][1].toInt(), 2);
    // The type of exam was left as the screen opens it, and 2 is the periodic exam. The
    // pre-printed form test changes it to admission.
    EXPECT_EQ(exames[1][2].toInt(), 2);
    EXPECT_EQ(exames[1][4].toString(), "2027-01-20");
    // The other rows ran after the ASO: the spirometry registered for Adriana and Célia.
    EXPECT_EQ(complementares(80, 504), 1);
    // Bruno's spirometry is not due until 2028, so he is not in the pending list and gets no
    // record.
    EXPECT_EQ(complementares(81, 504), 0);
    EXPECT_EQ(complementares(82, 504), 1);
    const QStringList pdfs = QDir(pasta).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // The file name is the employee, the function and the sector joined by underscores.
    // entryList() sorts by name, so the order here is not the order of issue.
    EXPECT_EQ(pdfs,
        (QStringList{"Adriana Lopes Ribeiro_Armador_Armação.pdf", "Célia Regina Prado_Armador_Armação.pdf",
            "Francisco das Chagas Lima_Pedreiro_Canteiro de Obras.pdf"}));
    const auto mov = server->db().query(QStringLiteral("SELECT MOVDESCRICAO, MOVMOTIVO, MOVTITULO, EMPRAZAOSOCIAL FROM "
                                                       "MOVIMENTACAO WHERE EMPCODIGO = ? AND "
                                                       "MOVTITULO = 'Preparação para Externo'"),
        {kConstrutora});
    // "Imprimir" was clicked three times and there is one entry: the log is gathered on the screen
    // and written once, on closing.
    ASSERT_EQ(mov.size(), 1);
    const QString descricao = mov[0][0].toString();
    EXPECT_TRUE(descricao.startsWith("Os exames serão Realizados em 20/01/2027   16/12/2026 09:30:00 - Emissão dos "
                                     "ASO's (Exames Clínicos)"))
        << descricao.toStdString();
    EXPECT_TRUE(descricao.contains("Cadastro dos Exames Complementares - Espirometria - Fisioterapeuta"));
    EXPECT_TRUE(descricao.endsWith("Data de Vencimento dos Exames é 20/01/2027")) << descricao.toStdString();
    EXPECT_EQ(mov[0][1].toString(), "Geração de Externo para o dia 20/01/2027");
    EXPECT_EQ(mov[0][3].toString(), "Construtora Horizonte Ltda");
}

TEST_F(Externo, AsoOnA4ToThePrinterAndOnThePrePrintedFormAskForThePrinterOnce)
{
    int dialogos = 0, trabalhos = 0;
    // Returning true stands for accepting the dialog. Counting the calls is how the test learns
    // whether the user would be asked again.
    qv::report::setPrintDialogHook([&](QPrinter&, QWidget*) {
        ++dialogos;
        return true;
    });
    // Called for each print job. It sends the job to a PDF numbered from 1, so no printer is
    // needed and the number of files is the number of jobs.
    qv::report::setPrinterSetupHook([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(temp.filePath(QStringLiteral("impresso-%1.pdf").arg(++trabalhos)));
    });
    // The texts of the jobs from number "de" to the last one, in the order printed.
    const auto impressos = [&](int de) {
        QStringList t;
        for (int i = de; i <= trabalhos; ++i)
            t << textoPdfExterno(temp.filePath(QStringLiteral("impresso-%1.pdf").arg(i)));
        return t;
    };
    caixas.setDefaultAnswer(qv::No); // the external session at the end
    abre([&](TfrmExternoPreparacao* f) {
        medico(f);
        seleciona(f, {clinicoNucleo});
        f->cbxFiltro->SetItemIndex(2); // the site: Adriana and Célia
        // A4 to the printer: the dialog for the first certificate only, no folder asked.
        EXPECT_EQ(f->rdgModeloASO->ItemIndex(), TfrmExternoPreparacao::ASOPadrao);
        EXPECT_EQ(f->rdgDestino->ItemIndex(), TfrmExternoPreparacao::Impressora);
        caixas.answer(qv::Yes);
        f->btnImprimir->click();
        EXPECT_EQ(textos().size(), 1) << textos().join('\n').toStdString();
        EXPECT_EQ(dialogos, 1);
        const QStringList a4 = impressos(1);
        ASSERT_EQ(a4.size(), 2);
        EXPECT_TRUE(a4[0].contains("Adriana Lopes Ribeiro")) << a4[0].toStdString();
        // Each certificate is a print job of its own, so the first must not carry the second
        // employee.
        EXPECT_FALSE(a4[0].contains("Célia Regina Prado"));
        EXPECT_TRUE(a4[1].contains("Célia Regina Prado")) << a4[1].toStdString();

        // The pre-printed form: no destination, each employee announced, the
        // dialog again for the first sheet of the run.
        f->rdgModeloASO->Button(TfrmExternoPreparacao::ASOGrafica)->click();
        EXPECT_FALSE(f->rdgDestino->isEnabled());
        EXPECT_FALSE(f->edtCaminho->isEnabled());
        f->rdgTipoExame->Button(0)->click(); // "Admissional"
        caixas.clear();
        caixas.answer(qv::Yes);
        // Two jobs exist at this point, so the sheets of the form are read from job 3 on.
        const int antes = trabalhos;
        f->btnImprimir->click();
        // The queued Yes answers the confirmation. The two announcements get the default No and
        // both sheets are still printed, so they inform and do not ask.
        EXPECT_EQ(textos(),
            (QStringList{"Atenção, o ASO deve ser o último documento a ser emitido, confirma a emissão?",
                "ASO do funcionário Adriana Lopes Ribeiro", "ASO do funcionário Célia Regina Prado"}));
        // One more dialog, not two: the choice made for the first sheet serves the rest of that
        // run, but not the next run.
        EXPECT_EQ(dialogos, 2);
        const QStringList graficas = impressos(antes + 1);
        ASSERT_EQ(graficas.size(), 2);
        EXPECT_TRUE(graficas[0].contains("Adriana Lopes Ribeiro")) << graficas[0].toStdString();
        EXPECT_TRUE(graficas[1].contains("Célia Regina Prado")) << graficas[1].toStdString();
        // One line per completed run, however many employees it covered.
        EXPECT_EQ(f->mmoLog->Lines().size(), 2);
    });
    // The run of the form updated the day's exams, not added others.
    EXPECT_EQ(um("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE substr(FEADATA, 1, 10) = '2027-01-20'").toInt(), 2);
    // Both records have changed from periodic to admission, which shows that the second run
    // rewrote the type in the records of the day.
    EXPECT_EQ(um("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE substr(FEADATA, 1, 10) = '2027-01-20' AND "
                 "FEATIPOEXAME = 1")
                  .toInt(),
        2);
    // The report module used for printing must have been released by the time the screen has
    // closed.
    EXPECT_EQ(dmArqRelatorioFast, nullptr);
}

TEST_F(Externo, AudiometryRegistersOneExamPerEmployeeAndDateAndThePostFilterTakesQuotes)
{
    caixas.setDefaultAnswer(qv::No); // the external session
    abre([&](TfrmExternoPreparacao* f) {
        seleciona(f, {501});
        f->btnImprimir->click();
        // The audiometry asks for no confirmation first: the lack of a professional is the one
        // message.
        EXPECT_EQ(textos(), QStringList{"Selecione um prestador para fazer Audiometria!"});
        profissional(f, 501, "Fonoaudióloga Ana", 2);
        // The other post has no audiometry due; the one with the apostrophe in its name has three.
        f->cbxFiltro->SetItemIndex(3);
        caixas.clear();
        f->btnImprimir->click();
        // A filter that leaves no employee is not an error: the run ends without a message and
        // without a sheet.
        EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join('\n').toStdString();
        EXPECT_TRUE(audiometrias.isEmpty());
        f->cbxFiltro->SetItemIndex(2);
        f->btnImprimir->click();
        const QStringList tres{
            "Adriana Lopes Ribeiro 20/01/2027 D", "Bruno Tavares Lima 20/01/2027 D", "Célia Regina Prado 20/01/2027 D"};
        EXPECT_EQ(audiometrias, tres);
        // Every post, twice: the sheets again, the exams once.
        f->cbxFiltro->SetItemIndex(0);
        f->btnImprimir->click();
        f->btnImprimir->click();
        // Three sheets for the site, then three for each of the two runs over every post.
        // Francisco has no audiometry due, so removing the filter adds nobody.
        EXPECT_EQ(audiometrias.size(), 9);
        EXPECT_EQ(audiometrias.mid(3, 3), tres);
        EXPECT_EQ(audiometrias.mid(6, 3),
            (QStringList{"Adriana Lopes Ribeiro 20/01/2027 D", "Bruno Tavares Lima 20/01/2027 D",
                "Célia Regina Prado 20/01/2027 D"}));
        EXPECT_TRUE(f->mmoLog->Text().contains(" - Emissão das Audiometrias - Fonoaudióloga Ana"));
    });
    // After three runs that issued sheets there is still one exam per employee: a record of the
    // same date and exam is reused instead of inserted again.
    for (int funcionario : {80, 81, 82})
        EXPECT_EQ(complementares(funcionario, 501), 1) << funcionario;
    // Each with the periodicity of its pending row: Bruno's after his admission exam.
    const auto periodicidade = [&](int funcionario) {
        return um("SELECT FEAPERIODICIDADE FROM FUNEXAMECOMPLEMENTAR WHERE FUNCODIGO = ? AND EXACODIGO = 501 AND "
                  "substr(FEADTENCAMINHADO, 1, 10) = '2027-01-20'",
            {funcionario})
            .toInt();
    };
    EXPECT_EQ(periodicidade(80), 12);
    EXPECT_EQ(periodicidade(81), 6);
    EXPECT_EQ(periodicidade(82), 12);
}

// Both functions are static, so no database or screen is set up here. An empty post gives an empty
// prefix, so that the condition placed after it stands alone. The 351 holds as long as the
// configuration read by the tests does not set another code.
TEST(ExternoFiltro, ThePostNameIsQuotedAndTheTriageCodeIsASetting)
{
    EXPECT_EQ(TfrmExternoPreparacao::FiltroPosto(QString()), "");
    EXPECT_EQ(TfrmExternoPreparacao::FiltroPosto("Canteiro D'Ávila"), "(POSNOME='Canteiro D''Ávila') AND ");
    EXPECT_EQ(TfrmExternoPreparacao::ExaCodigoTriagem(), 351);
}

TEST_F(Externo, YesToTheClosingQuestionOpensTheExternalSessionForAYear)
{
    QDate realizacao, validade;
    int empresa = 0;
    // No answer is set, so the recorder's own default replies to the closing question, and it has
    // to be one that accepts.
    abre([&](TfrmExternoPreparacao*) {
        // Registered while the preparation screen is still open, because the second window appears
        // during the click on "Sair" that follows this step. The results go into variables of the
        // test, which outlive both windows.
        registrotest::QuandoModal(QStringLiteral("frmAtendimentoExterno"), [&](QWidget* w) {
            auto* d = registrotest::Como<TfrmAtendimentoExterno>(w);
            realizacao = d->edtDataRealizacao->Date();
            validade = d->edtDataValidade->Date();
            empresa = d->EmpCodigo;
            // The values are copied before the window is dismissed. Rejecting it ends the inner
            // modal loop, and with that the closing of the first screen can finish.
            static_cast<QDialog*>(d)->reject();
        });
    });
    EXPECT_EQ(textos(), QStringList{"Deseja inserir o atendimento externo no cadastro da empresa?"});
    EXPECT_EQ(empresa, kConstrutora);
    // The session starts on the current day, not on the date of the exams, and runs twelve months:
    // 16/12/2026 to 16/12/2027.
    EXPECT_EQ(realizacao, kHoje);
    EXPECT_EQ(validade, kHoje.addMonths(12));
    EXPECT_EQ(dmArqConsulta->DataSet(QStringLiteral("cdsAtendimentoExterno"))
                  ->Params()
                  .ParamByName(QStringLiteral("EMPCODIGO"))
                  .Value.toInt(),
        kConstrutora);
}
