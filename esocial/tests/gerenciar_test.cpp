// "Gerenciar - eSocial" as a user meets it, opened from the main window's
// "Gerenciamento > Monitoramento": the filter page's refusals, the company
// chosen through the registry's search, the tabs of the ticked events and the
// status and period each dataset was opened with, "Selecionar Todos" and the
// grid's ticks, the exports, and the schema files written beside the
// executable on the first opening only.
#include "core/config/configuracao.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "esocial/catalog/ArqeSocial.h"
#include "esocial/componente/tests/support.h"
#include "esocial/datamodules/ArqeSocial.h"
#include "esocial/gerenciar/gerenciar.h"
#include "esocial/tests/suporte.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/pagecontrol.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "server/esocial-standin/esocialstandin.h"

#include <QDirIterator>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

using namespace qvtest;
using namespace esocialtest;
namespace nes = catalogo::ArqeSocial;

namespace {

// The EMPCODIGO that the search for "Aurora" must land on. The tests compare it with the tag of
// the company edit and with the EMPCODIGO parameter of the datasets.
constexpr int kAurora = 40;

// Gives each test an executable folder of its own inside a temporary directory, so the files the
// screen writes can be counted from zero and nothing is carried from one test to the next.
class Monitoramento : public PasseioESocial {
public:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        PasseioESocial::SetUp();
        if (HasFatalFailure())
            return;
        exe = pasta.filePath(QStringLiteral("exe"));
        QDir().mkpath(exe);
        // Named before a screen is opened, because the first opening already writes the schema
        // archive and the eSocial folder under it.
        qv::core::DefinePastaExecutavel(exe);
    }
    void TearDown() override
    {
        // Withdrawn while the directory still exists: pasta is a member and deletes it only when
        // the fixture object is destroyed, after TearDown.
        qv::core::DefinePastaExecutavel(QString());
        PasseioESocial::TearDown();
    }
    // The screen from its menu entry; fn walks it, and it is closed with
    // "Cancelar" when fn left it open.
    void naTela(const std::function<void(TfrmControleeSocialGerenciar*)>& fn)
    {
        // A fatal ASSERT inside fn returns from fn alone, so the closing step below still runs.
        // The test body also goes on after naTela, so checks placed there must not count on fn
        // having reached its end.
        abreTela("btnVisMoveSocial", "frmControleeSocialGerenciar", [&](QWidget* w) {
            auto* t = qobject_cast<TfrmControleeSocialGerenciar*>(w);
            ASSERT_NE(t, nullptr);
            // What the program told before the screen (the default printer) is not the screen's.
            caixas.clear();
            erros.clear();
            fn(t);
            if (t->isVisible()) {
                // Each outer page has its own set of buttons, so the closing button is taken from
                // whichever page fn left active.
                auto* p = qobject_cast<qv::ui::TActiveTabSheet*>(t->pcMonitoreSocial->ActivePage());
                clica(p->btnFechar());
            }
        });
    }
    // The company searched by part of its name in the registry's search and chosen.
    void escolheEmpresa(TfrmControleeSocialGerenciar* t, const QString& nome)
    {
        // The handler is registered before the click below because the search form is modal: it is
        // filled in and closed while that click is still being handled.
        QuandoModal(QStringLiteral("frmEmpresaPesquisa"), [nome](QWidget* w) {
            auto* d = qobject_cast<TfrmEmpresaPesquisa*>(w);
            ASSERT_NE(d, nullptr);
            digita(d->edtPesquisa, nome);
            clica(d->btnPesquisar);
            // No row is picked between the search and this click, so nome must by itself lead to
            // the wanted company.
            clica(d->btnOK);
        });
        clica(t->btnPesqEmpresa);
    }
    // Toggles a check box or picks a radio button with a real click. A second call on the same
    // check box unticks it, which the tests use to take ticks back.
    static void marca(QAbstractButton* c)
    {
        ASSERT_NE(c, nullptr);
        // Aims 6 pixels from the left edge at mid height, on the indicator; a control 20 pixels
        // high is hit at (6, 10). In a control wider than its caption the centre can lie outside
        // the part that reacts to the mouse.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
    }
    // The item counts from 0 while the TP parameter the datasets receive counts from 1: item 0
    // gives 1, item 1 gives 2 and item 2 gives 3.
    static void status(TfrmControleeSocialGerenciar* t, int item) { marca(t->rgStatus->Button(item)); }
    // Presses the button of the filter page itself, so it is of use only while tsResumo is the
    // active page.
    static void proximo(TfrmControleeSocialGerenciar* t) { clica(t->tsResumo->btnProximo()); }
    // Reads the value the dataset still holds from its last opening, which tells what the screen
    // asked for even when no row came back.
    static QVariant parametro(qv::data::TClientDataSet* ds, const QString& nome)
    {
        return ds->Params().ParamByName(nome).Value;
    }
    // One "S" or "N" for each row in grid order, so last() is the mark of the bottom row.
    static QStringList marcas(qv::ui::TDBGrid* g) { return coluna(g, QStringLiteral("SELECIONADO")); }
    // The event files of a type in the program's eSocial folder.
    QStringList arquivos(const QString& tipo) const
    {
        QStringList achados;
        // The iterator does not descend into subfolders, so the Schemas folder is left out, and a
        // missing eSocial folder simply gives an empty list.
        QDirIterator it(QDir(exe).filePath(QStringLiteral("eSocial")), {QStringLiteral("*.xml")}, QDir::Files);
        while (it.hasNext()) {
            const QString f = it.next();
            // The type must stand between hyphens: "S-2210" is looked for as "-S-2210-", so the
            // files of the other events are not counted.
            if (f.contains(QStringLiteral("-") + tipo + QStringLiteral("-")))
                achados << f;
        }
        return achados;
    }

    // Also holds the certificate and the services table that some tests write, next to the exe
    // folder and not inside it.
    QTemporaryDir pasta;
    QString exe;
};

} // namespace

TEST_F(Monitoramento, TheFilterPageRefusesThenOpensTheTickedEventsTabs)
{
    // Read from the database so that the expected text of the company edit follows the demo data.
    const QString cnpj = banco(QStringLiteral("SELECT EMPCNPJ FROM EMPRESA WHERE EMPCODIGO = ?"), {kAurora}).toString();
    ASSERT_FALSE(cnpj.isEmpty());
    naTela([&](TfrmControleeSocialGerenciar* t) {
        // Taken from the program's clock and not from Qt's, as the screen's default period is
        // measured against it: a current date of 10 March gives 3 March to 10 March.
        const QDate hoje = qv::sys::Clock::now().date();
        EXPECT_EQ(t->pcMonitoreSocial->ActivePage(), t->tsResumo);
        EXPECT_EQ(t->edtDataInicial->Date(), hoje.addDays(-7));
        EXPECT_EQ(t->edtDataFinal->Date(), hoje);
        EXPECT_EQ(t->rgStatus->ItemIndex(), 0);
        EXPECT_FALSE(t->chk2245->isEnabled());
        EXPECT_FALSE(t->tsResumo->btnAnterior()->isVisible());
        foto(t, "gerenciar-filtros");

        // No event ticked, then no company.
        proximo(t);
        // Both the event and the company are missing at this point, and only the event is
        // complained of, so that check comes first.
        EXPECT_EQ(textos(), QStringLiteral("Selecione algum evento para exportar!"));
        EXPECT_EQ(t->pcMonitoreSocial->ActivePage(), t->tsResumo);
        caixas.clear();
        marca(t->chk2240);
        proximo(t);
        EXPECT_EQ(textos(), QStringLiteral("Selecione uma empresa"));
        EXPECT_EQ(t->pcMonitoreSocial->ActivePage(), t->tsResumo);
        // Asked of the window because it remembers its focus child even when the window is not the
        // active one, as can happen in a test run.
        EXPECT_EQ(t->window()->focusWidget(), t->btnPesqEmpresa);
        caixas.clear();

        // A text typed without the search passes; the datasets take the code 0.
        digita(t->edtEmpresa, QStringLiteral("Aurora"));
        proximo(t);
        EXPECT_EQ(textos(), QString());
        ASSERT_EQ(t->pcMonitoreSocial->ActivePage(), t->tsDetalhado);
        EXPECT_EQ(parametro(dmArqeSocial->cdsEventoS2240, QStringLiteral("EMPCODIGO")).toInt(), 0);
        EXPECT_EQ(t->grd2240->model()->rowCount(), 0);
        clica(t->tsDetalhado->btnAnterior());

        escolheEmpresa(t, QStringLiteral("Aurora"));
        // The choice is held in three forms: CNPJ and name as the text, the code as the tag of the
        // edit, and the CNPJ alone from CNPJEmpresa(). Typing over the text, as above, supplies no
        // code.
        EXPECT_EQ(t->edtEmpresa->text(), cnpj + QStringLiteral(" - Metalúrgica Aurora Ltda"));
        EXPECT_EQ(qv::ui::Tag(t->edtEmpresa), kAurora);
        EXPECT_EQ(t->CNPJEmpresa(), cnpj);

        // Every event, every status, a period typed key by key.
        for (QAbstractButton* c : {t->chk1060, t->chk2210, t->chk2220, t->chk2230})
            marca(c);
        // S-2240 is missing from the loop above because it is still ticked from the refusal step;
        // one more click would have unticked it.
        status(t, 2);
        // Day, month and year are typed without separators: 01012026 is 1 January 2026. The tab
        // leaves the field and so ends its edit before the next one is typed.
        digita(t->edtDataInicial, QStringLiteral("01012026"));
        tab();
        digita(t->edtDataFinal, QStringLiteral("31122026"));
        tab();
        proximo(t);
        EXPECT_EQ(textos(), QString());
        ASSERT_EQ(t->pcMonitoreSocial->ActivePage(), t->tsDetalhado);
        EXPECT_EQ(t->lblEmpresa->text(), t->edtEmpresa->text());
        for (qv::ui::TTabSheet* ts : {t->ts1060, t->ts2210, t->ts2220, t->ts2230, t->ts2240})
            EXPECT_TRUE(ts->TabVisible()) << ts->objectName().toStdString();
        EXPECT_EQ(t->pcEvento->ActivePage(), t->ts1060);
        for (auto* ds : {dmArqeSocial->cdsEventoS1060, dmArqeSocial->cdsEventoS2210, dmArqeSocial->cdsEventoS2220,
                 dmArqeSocial->cdsEventoS2230, dmArqeSocial->cdsEventoS2240}) {
            EXPECT_EQ(parametro(ds, QStringLiteral("EMPCODIGO")).toInt(), kAurora) << ds->objectName().toStdString();
            EXPECT_EQ(parametro(ds, QStringLiteral("TP")).toInt(), 3) << ds->objectName().toStdString();
        }
        // The period is checked on these three datasets only; for S-1060 and S-2240 the test looks
        // at the company and the status.
        for (auto* ds : {dmArqeSocial->cdsEventoS2210, dmArqeSocial->cdsEventoS2220, dmArqeSocial->cdsEventoS2230}) {
            EXPECT_EQ(parametro(ds, QStringLiteral("DATAINICIAL")).toDate(), QDate(2026, 1, 1));
            EXPECT_EQ(parametro(ds, QStringLiteral("DATAFINAL")).toDate(), QDate(2026, 12, 31));
        }
        EXPECT_GT(t->grd1060->model()->rowCount(), 0);
        // Must stay in the same order as the tabs in the loop below, since n pairs each name with
        // a tab by position.
        const char* fotos[]
            = {"gerenciar-s1060", "gerenciar-s2210", "gerenciar-s2220", "gerenciar-s2230", "gerenciar-s2240"};
        int n = 0;
        for (qv::ui::TTabSheet* ts : {t->ts1060, t->ts2210, t->ts2220, t->ts2230, t->ts2240}) {
            t->pcEvento->SelectPageByUser(ts);
            foto(t, fotos[n++]);
        }

        // Back: only S-2240, not yet transmitted.
        clica(t->tsDetalhado->btnAnterior());
        EXPECT_EQ(t->pcMonitoreSocial->ActivePage(), t->tsResumo);
        for (QAbstractButton* c : {t->chk1060, t->chk2210, t->chk2220, t->chk2230})
            marca(c);
        // The filter page kept its ticks, so the second click on each of the four took them away
        // and left S-2240 alone.
        status(t, 0);
        proximo(t);
        ASSERT_EQ(t->pcMonitoreSocial->ActivePage(), t->tsDetalhado);
        EXPECT_EQ(t->pcEvento->ActivePage(), t->ts2240);
        for (qv::ui::TTabSheet* ts : {t->ts1060, t->ts2210, t->ts2220, t->ts2230})
            EXPECT_FALSE(ts->TabVisible()) << ts->objectName().toStdString();
        EXPECT_TRUE(t->ts2240->TabVisible());
        EXPECT_EQ(parametro(dmArqeSocial->cdsEventoS2240, QStringLiteral("TP")).toInt(), 1);

        // S-2210 and S-2240: the first of them in the fixed order is shown;
        // "Transmitidos" is 2.
        clica(t->tsDetalhado->btnAnterior());
        marca(t->chk2210);
        status(t, 1);
        proximo(t);
        EXPECT_EQ(t->pcEvento->ActivePage(), t->ts2210);
        EXPECT_EQ(parametro(dmArqeSocial->cdsEventoS2210, QStringLiteral("TP")).toInt(), 2);
        // "Cancelar" closes without a question.
        caixas.clear();
        clica(t->tsDetalhado->btnFechar());
        // naTela finds the screen already hidden and skips its own closing click.
        EXPECT_FALSE(t->isVisible());
        EXPECT_EQ(caixas.count(), 0);
    });
}

TEST_F(Monitoramento, SelectAllAndTheGridsTicks)
{
    naTela([&](TfrmControleeSocialGerenciar* t) {
        escolheEmpresa(t, QStringLiteral("Aurora"));
        marca(t->chk1060);
        // All statuses are listed, so the rows do not depend on what was sent before.
        status(t, 2);
        proximo(t);
        ASSERT_EQ(t->pcEvento->ActivePage(), t->ts1060);
        const int linhas = t->grd1060->model()->rowCount();
        // With a single row, ticking one and ticking all would look the same, and the checks
        // further down would prove nothing.
        ASSERT_GT(linhas, 1);
        marca(t->chkSelecionaTodos1060);
        // The expected list repeats the mark once per row: three rows give S, S, S. A row that was
        // missed or a row too many both fail.
        EXPECT_EQ(marcas(t->grd1060), QStringList(linhas, QStringLiteral("S")));
        foto(t, "gerenciar-todos");
        marca(t->chkSelecionaTodos1060);
        EXPECT_EQ(marcas(t->grd1060), QStringList(linhas, QStringLiteral("N")));
        // One row ticked in the grid, then unticked again.
        const QString setor = coluna(t->grd1060, QStringLiteral("dadosAmbiente_nmAmb")).last();
        // The click falls on the name column and not on SELECIONADO, yet it flips the mark of the
        // row. The bottom row is used so that its mark can be read with last().
        clicaCelula(t->grd1060, QStringLiteral("dadosAmbiente_nmAmb"), setor, 0);
        EXPECT_EQ(marcas(t->grd1060).count(QStringLiteral("S")), 1);
        EXPECT_EQ(marcas(t->grd1060).last(), QStringLiteral("S"));
        clicaCelula(t->grd1060, QStringLiteral("dadosAmbiente_nmAmb"), setor, 0);
        EXPECT_EQ(marcas(t->grd1060).count(QStringLiteral("S")), 0);

        // A company without events: "Selecionar Todos" on an empty tab.
        clica(t->tsDetalhado->btnAnterior());
        // Only the company changes here: the S-1060 tick and the status stay as they were on the
        // filter page.
        escolheEmpresa(t, QStringLiteral("Padaria"));
        EXPECT_EQ(textos(), QStringLiteral("Empresa com Restrição no Cadastro")); // the search's own warning
        caixas.clear();
        proximo(t);
        ASSERT_EQ(t->pcMonitoreSocial->ActivePage(), t->tsDetalhado);
        EXPECT_EQ(t->grd1060->model()->rowCount(), 0);
        // With no row to mark, the click must raise neither an error nor a message box.
        marca(t->chkSelecionaTodos1060);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(textos(), QString());
        foto(t, "gerenciar-vazia");
    });
}

TEST_F(Monitoramento, EachExportWritesItsFilesOrShowsTheGeneratorsText)
{
    auto& ac = qv::esocial::teste::autoridadeESocial();
    // Decided before anything is written, as GTEST_SKIP returns from the test at once and the
    // certificate cannot be made without openssl.
    if (!ac.pronta())
        GTEST_SKIP() << "openssl not available";
    const QString certificado = pasta.filePath(QStringLiteral("nucleo.pfx"));
    GravaArquivo(certificado, ac.pfx(QStringLiteral("valido")));
    // The row of the session's núcleo stores the path of the certificate and its password, not its
    // content, so the file has to stay on disk while the exports run.
    executa(QStringLiteral("UPDATE NUCLEO SET NUCCERTIFICADODIGITAL = ?, NUCSENHACERTIFICADO = ? WHERE NUCCODIGO = ?"),
        {certificado, QString::fromLatin1(qv::xml::teste::AutoridadeTeste::senha()), Sessao.NucCodigo});
    naTela([&](TfrmControleeSocialGerenciar* t) {
        escolheEmpresa(t, QStringLiteral("Aurora"));
        for (QAbstractButton* c : {t->chk1060, t->chk2210, t->chk2220, t->chk2230, t->chk2240})
            marca(c);
        // This screen was opened with no event ticked, so here the loop includes S-2240 and one
        // click on each ticks all five.
        status(t, 2);
        digita(t->edtDataInicial, QStringLiteral("01012026"));
        tab();
        digita(t->edtDataFinal, QStringLiteral("31122026"));
        tab();
        proximo(t);
        ASSERT_EQ(t->pcMonitoreSocial->ActivePage(), t->tsDetalhado);

        // Nothing ticked on S-1060: the generator's text after the screen's.
        t->pcEvento->SelectPageByUser(t->ts1060);
        // Cleared before each export so that textos() holds only the boxes of that export.
        caixas.clear();
        clica(t->btnExportar1060);
        EXPECT_TRUE(textos().startsWith(QStringLiteral("Erro na geração do eSocial\r\n"))) << textos().toStdString();
        // The check above would accept the heading alone; this one demands that some text follows
        // it without fixing the wording.
        EXPECT_GT(textos().size(), QStringLiteral("Erro na geração do eSocial\r\n").size());
        EXPECT_TRUE(arquivos(QStringLiteral("S-1060")).isEmpty());

        // S-2230 with nothing ticked: the success box and no file.
        t->pcEvento->SelectPageByUser(t->ts2230);
        caixas.clear();
        clica(t->btnExportarS2230);
        EXPECT_EQ(textos(), QStringLiteral("Arquivos gerados com sucesso na pasta do sistema!"));
        EXPECT_TRUE(arquivos(QStringLiteral("S-2230")).isEmpty());

        // The rows of the demo company's complete cases ticked in the grid.
        const struct {
            qv::ui::TTabSheet* aba;
            qv::ui::TDBGrid* grade;
            qv::ui::TcxButton* exportar;
            const char* tipo;
            // Tells whether a row is to be ticked. Rows are known by their codes and not by
            // position, so the order of the grid does not matter.
            std::function<bool(qv::ui::TDBGrid*, int)> linha;
            // One file is expected for each ticked row: two rows, two files.
            int arquivos;
            QString avisos; // the notices after the closing text
        } tipos[] = {
            {t->ts1060, t->grd1060, t->btnExportar1060, "S-1060",
                [](qv::ui::TDBGrid* g, int r) {
                    const int s = g->Valor(r, QStringLiteral("SETCODIGO")).toInt();
                    return s == 40 || s == 43;
                },
                2, QString()},
            {t->ts2220, t->grd2220, t->btnExportar2220, "S-2220",
                [](qv::ui::TDBGrid* g, int r) {
                    const int e = g->Valor(r, QStringLiteral("FEACODIGO")).toInt();
                    return e == 40 || e == 41;
                },
                2,
                QStringLiteral("\r\n\r\nAvisos:\r\nExame Glicemia de Jejum não está com o codigo eSocial configurado"
                               "\r\nExame Clínico não está com o codigo eSocial configurado")},
            {t->ts2240, t->grd2240, t->btnExportar2240, "S-2240",
                [](qv::ui::TDBGrid* g, int r) {
                    const int f = g->Valor(r, QStringLiteral("FUNCODIGO")).toInt();
                    // Both codes must match: a row of FUNCODIGO 41 whose FCOCODIGO is not 40 stays
                    // unticked, which keeps the count at two.
                    return (f == 40 || f == 41) && g->Valor(r, QStringLiteral("FCOCODIGO")).toInt() == 40;
                },
                2, QString()},
        };
        for (const auto& e : tipos) {
            SCOPED_TRACE(e.tipo);
            t->pcEvento->SelectPageByUser(e.aba);
            for (int r = 0; r < e.grade->model()->rowCount(); ++r)
                if (e.linha(e.grade, r)) {
                    const QModelIndex i = e.grade->model()->index(r, 0);
                    // visualRect gives viewport coordinates, so the click is sent to the viewport
                    // and not to the grid itself, whose origin also covers the headers. It needs
                    // the row to be in view.
                    QTest::mouseClick(e.grade->viewport(), Qt::LeftButton, {}, e.grade->visualRect(i).center());
                }
            caixas.clear();
            erros.clear();
            clica(e.exportar);
            EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(textos(), QStringLiteral("Arquivos gerados com sucesso na pasta do sistema!") + e.avisos);
            // Counted by type, so the files left by the earlier passes of this loop do not add to
            // the number.
            EXPECT_EQ(arquivos(QString::fromLatin1(e.tipo)).size(), e.arquivos);
        }
        // A document the schema refuses (a CID longer than the layout's) raises
        // from the component to the application's handler; no file is written.
        t->pcEvento->SelectPageByUser(t->ts2210);
        // Ticking every row brings in the one the schema refuses without the test having to find
        // it.
        marca(t->chkSelecionaTodos2210);
        caixas.clear();
        clica(t->btnExportar2210);
        EXPECT_TRUE(textos().startsWith(QStringLiteral("Falha na validação dos dados do evento: evtCAT")))
            << textos().toStdString();
        EXPECT_TRUE(arquivos(QStringLiteral("S-2210")).isEmpty());
        foto(t, "gerenciar-exportacao");
        // An export marks nothing as transmitted.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FEASTATUSENVIO = 1")).toInt(), 0);
    });
}

TEST_F(Monitoramento, TheSchemaFilesAreWrittenOnTheFirstOpeningOnly)
{
    // An empty walk is enough, because the files are written by the opening itself; naTela then
    // closes the screen.
    naTela([](TfrmControleeSocialGerenciar*) {});
    const QString esquema = QDir(exe).filePath(QStringLiteral("eSocial/Schemas/evtTabAmbiente-v02_05_00.xsd"));
    ASSERT_TRUE(QFileInfo::exists(QDir(exe).filePath(QStringLiteral("SchemasESocial.zip"))));
    ASSERT_TRUE(QFileInfo::exists(esquema));
    // The altered content acts as a marker: had the second opening unpacked the archive again, the
    // original schema would be back in its place.
    GravaArquivo(esquema, "mudado");
    naTela([](TfrmControleeSocialGerenciar*) {});
    EXPECT_EQ(LeArquivo(esquema), QByteArray("mudado"));
    // The archive present and the folder gone: nothing is unpacked.
    QDir(QDir(exe).filePath(QStringLiteral("eSocial"))).removeRecursively();
    naTela([](TfrmControleeSocialGerenciar*) {});
    EXPECT_FALSE(QFileInfo::exists(esquema));
}

namespace {

// An environment variable set for the life of the object, then put back.
class VariavelAmbiente {
public:
    // Whether the variable existed is recorded apart from its value, since qgetenv returns an
    // empty array both for an unset variable and for one set to nothing. Both are read before the
    // new value is put in.
    VariavelAmbiente(const char* nome, const QString& valor) : nome_(nome), tinha_(qEnvironmentVariableIsSet(nome))
    {
        antes_ = qgetenv(nome);
        qputenv(nome, valor.toLocal8Bit());
    }
    ~VariavelAmbiente()
    {
        if (tinha_)
            qputenv(nome_, antes_);
        else
            qunsetenv(nome_);
    }
    // A copy would restore the variable a second time, possibly after someone else had set it.
    Q_DISABLE_COPY(VariavelAmbiente)

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* nome_;
    bool tinha_;
    QByteArray antes_;
};

const QString kCnpjTransmissor = QStringLiteral("12345678000190");

// The S-1060 send against the government's stand-in, with the núcleo's
// certificate and CNPJ.
class EnvioGoverno : public Monitoramento {
public:
    void SetUp() override
    {
        Monitoramento::SetUp();
        if (HasFatalFailure())
            return;
        auto& ac = qv::esocial::teste::autoridadeESocial();
        // A skip in SetUp keeps the test body from running, but TearDown is still called.
        if (!ac.pronta())
            GTEST_SKIP() << "openssl not available";
        const QString certificado = pasta.filePath(QStringLiteral("nucleo.pfx"));
        GravaArquivo(certificado, ac.pfx(QStringLiteral("valido")));
        executa(QStringLiteral("UPDATE NUCLEO SET NUCCERTIFICADODIGITAL = ?, NUCSENHACERTIFICADO = ?, NUCCNPJ = ? "
                               "WHERE NUCCODIGO = ?"),
            {certificado, QString::fromLatin1(qv::xml::teste::AutoridadeTeste::senha()), kCnpjTransmissor,
                Sessao.NucCodigo});
        const QString testca = qv::testing::sourceDir() + QStringLiteral("/server/testca/");
        ASSERT_GT(
            governo.start(testca + QStringLiteral("server.pem"), testca + QStringLiteral("server.key"), ac.caPem()), 0);
        const QString tabela = pasta.filePath(QStringLiteral("servicos.ini"));
        ASSERT_TRUE(governo.gravaTabelaServicos(tabela));
        servicos = std::make_unique<VariavelAmbiente>("QUILVANE_ESOCIAL_SERVICOS", tabela);
        autoridade = std::make_unique<VariavelAmbiente>("QUILVANE_CA_BUNDLE", testca + QStringLiteral("ca.pem"));
    }
    void TearDown() override
    {
        // Also reached after a skip or a failed SetUp, when nothing was started and both pointers
        // may be null; reset() does nothing on a null pointer.
        governo.stop();
        autoridade.reset();
        servicos.reset();
        Monitoramento::TearDown();
    }
    // The screen on the company's S-1060 rows not yet sent, two of them ticked
    // in the grid, and "Enviar para Governo".
    void envia()
    {
        naTela([&](TfrmControleeSocialGerenciar* t) {
            escolheEmpresa(t, QStringLiteral("Aurora"));
            marca(t->chk1060);
            // The status is left alone: the screen opens on item 0, which lists the rows not yet
            // transmitted.
            proximo(t);
            ASSERT_EQ(t->pcEvento->ActivePage(), t->ts1060);
            // The same two codes are expected back from enviados() as "40,43".
            for (const char* setor : {"40", "43"})
                clicaCelula(t->grd1060, QStringLiteral("SETCODIGO"), QString::fromLatin1(setor), 0);
            // Emptied right before the send, so the tests can count exactly two boxes, the reply
            // and the closing one.
            caixas.clear();
            clica(t->btnEnviar1060Governo);
            foto(t, "gerenciar-envio");
        });
    }
    QString enviados()
    {
        // The inner query sorts the rows so that the text reads "40,43" and not "43,40". No
        // company is filtered, so a mark set on any other sector shows up too. With no marked row
        // the result is NULL, which becomes an empty string.
        return banco(QStringLiteral("SELECT GROUP_CONCAT(SETCODIGO) FROM (SELECT SETCODIGO FROM SETOR WHERE "
                                    "SETSTATUSENVIO = 1 ORDER BY SETCODIGO)"))
            .toString();
    }

    qv::standin::ESocialStandin governo;
    std::unique_ptr<VariavelAmbiente> servicos, autoridade;
};

} // namespace

TEST_F(EnvioGoverno, AnAcceptedSendShowsTheReplyThenTheClosingBoxAndMarksTheRows)
{
    // The one step that sets this test apart from the refused send below: without it the same two
    // rows are turned down.
    governo.autorizaEmpregador(kCnpjTransmissor, QStringLiteral("27461839"));
    envia();
    // Fatal, because first() and last() below need a list that is not empty.
    ASSERT_EQ(caixas.count(), 2) << textos().toStdString();
    EXPECT_TRUE(caixas.texts().first().contains(QStringLiteral("protocoloEnvio"))) << textos().toStdString();
    EXPECT_EQ(caixas.texts().last(), QStringLiteral("Arquivos gerados com sucesso na pasta do sistema!"));
    EXPECT_EQ(enviados(), QStringLiteral("40,43"));
}

TEST_F(EnvioGoverno, ARefusedSendShowsTheReplyThenTheErrorBoxAndMarksNothing)
{
    envia();
    ASSERT_EQ(caixas.count(), 2) << textos().toStdString();
    EXPECT_TRUE(caixas.texts().first().startsWith(QStringLiteral(" Ocorrencia 0"))) << textos().toStdString();
    // Compared whole: nothing follows the heading here, unlike the failed export, because the
    // reason was already given in the first box.
    EXPECT_EQ(caixas.texts().last(), QStringLiteral("Erro na geração do eSocial\r\n"));
    // Holds only if the demo data starts with no sector marked as sent.
    EXPECT_EQ(enviados(), QString());
}
