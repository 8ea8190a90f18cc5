// bench_editoranalise: the risk-analysis editor opened as the analysis list
// opens it (AbreAnaliseRisco on an analysis of QUILVANE_BENCH_SETORES sectors,
// 50, of two GHE each, `--size=N` for another count), against the stand-in
// with the demo data, logged in with every data module of start-up:
//   open     from the call until the sector list has painted (A), beside a bare
//            dialog with one grid over the same sectors, reopened from the
//            stand-in, shown until painted (B); interleaved pairs
//   growth   the heap in use (mallinfo2) counted after a quarter, half and all
//            of QUILVANE_BENCH_CALLS opens and closes (200), with Qt's pixmap
//            cache taking nothing; the figure is the rise between the first and
//            the last count over the opens between them (target: within 1 KB an
//            open of a bare dialog's). A single count holds a few tens of KB no
//            open keeps (the in-process stand-in's threads' malloc caches at that
//            moment): divided by a few opens it looked like KB kept per open.
// QUILVANE_BENCH_EDITOR=abrir or crescimento runs one part; QUILVANE_BENCH_PRIMEIRO=grade
// opens the bare grid once before the editor's first open, =janela a plain window
// with a label, a text box and a button (what the login form has Qt do first); QUILVANE_BENCH_SAI=1
// ends the process right after the growth count, before any destructor, for a
// heap profiler.
#include "pairs.h"

#include "core/datamodules/ArqMain.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/spellcheck.h"
#include "registry/tests/fixture.h"
#include "risk/analise/analiseriscomanut.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace {

class AmbienteEditor : public registrytest::ServidorDemo {
public:
    void TestBody() override { }
};

constexpr int kAnalise = 9000;

// The analysis of company 1: `setores` sectors of two GHE each.
void geraAnaliseEditor(qv::appserver::AppServer& server, int setores)
{
    std::lock_guard<std::recursive_mutex> trava(server.dbMutex());
    qv::appserver::Database& db = server.db();
    db.exec(QStringLiteral("BEGIN"));
    // Both services for the company, so that the editor opens for it.
    db.exec(QStringLiteral("UPDATE EMPRESA SET EMPMEDICINA = 1, EMPSEGURANCA = 1 WHERE EMPCODIGO = 1"));
    db.exec(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSCODIGO, POSNOME, "
                           "POSENDERECO, ANARAZAOSOCIAL, ANADATAREALIZACAO, ANADATAVALIDADE, ANASTATUS, ANAATIVA, "
                           "ANAPPRA, ANATITULO, MODCODIGOPPRA, CNACODIGO) VALUES (?, 1, 1, 1, 'Matriz - Fábrica', 0, "
                           "'Metalúrgica Exemplo Ltda', '2026-03-10T00:00:00', '2027-03-10T00:00:00', 1, 0, 1, "
                           "'Análise do editor', 1, '2539001')"),
        {kAnalise});
    int ghe = 200000;
    for (int s = 0; s < setores; ++s) {
        const int setor = 200000 + s;
        db.exec(QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, EMPCODIGO, SETNOME, SETDESCRICAO, "
                               "SETDATALEVANTAMENTO) VALUES (?, ?, 1, ?, ?, '2026-03-10T00:00:00')"),
            {setor, kAnalise, QStringLiteral("Setor %1").arg(s + 1),
                QStringLiteral("Área de produção %1 com máquinas e bancadas.").arg(s + 1)});
        for (int g = 0; g < 2; ++g, ++ghe)
            db.exec(QStringLiteral("INSERT INTO GHE (GHECODIGO, SETCODIGO, GHENOME, GHEDESCRICAO, GHEINSALUBRIDADE, "
                                   "GHEPERICULOSIDADE) VALUES (?, ?, ?, ?, 0, 0)"),
                {ghe, setor, QStringLiteral("GHE %1.%2").arg(s + 1).arg(g + 1),
                    QStringLiteral("Operação da linha %1.").arg(g + 1)});
    }
    db.exec(QStringLiteral("COMMIT"));
}

// The company and the analysis opened in the module, as the list leaves them.
void preparaEditor(TdmArqAnaliseRisco* ar)
{
    qv::data::Reabre(ar->cdsEmpresa, {{"TIPOPARAMETRO", 3}, {"EMPCODIGO", 1}, {"USUCODIGO", Sessao.UsuCodigo}});
    qv::data::Reabre(
        ar->cdsAnaliseRisco, {{"EMPCODIGO", 1}, {"ANACODIGO", kAnalise}, {"TP1", 1}, {"POSNOME", QString()}});
}

// Notes the first paint of a grid's viewport in the window named `nome`.
class PinturaDaGrade : public QObject {
public:
    explicit PinturaDaGrade(const QString& nome) : m_nome(nome) { qApp->installEventFilter(this); }
    ~PinturaDaGrade() override { qApp->removeEventFilter(this); }
    bool pintou = false;
    QPointer<QWidget> janela;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (pintou || e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (w->window()->objectName() == m_nome && qobject_cast<qv::ui::TDBGrid*>(w->parentWidget())) {
            pintou = true;
            janela = w->window();
        }
        return false;
    }

private:
    QString m_nome;
};

// The editor opened as the list opens it, closed once its sector list painted.
double abreEditor()
{
    preparaEditor(dmArqAnaliseRisco);
    PinturaDaGrade pintura(QStringLiteral("frmAnaliseRiscoManut"));
    double s = 0;
    const double t0 = qvbench::now();
    auto fecha = std::make_shared<std::function<void()>>();
    *fecha = [&, fecha] {
        if (pintura.pintou && pintura.janela) {
            s = qvbench::now() - t0;
            static_cast<QDialog*>(pintura.janela.data())->done(qv::ui::mrCancel);
            *fecha = nullptr;
            return;
        }
        QTimer::singleShot(0, *fecha);
    };
    QTimer::singleShot(0, *fecha);
    AbreAnaliseRisco(1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return s;
}

// A bare dialog with one grid over the same sectors, reopened from the stand-in.
double abreGradeSimples()
{
    const double t0 = qvbench::now();
    QDialog d;
    d.setObjectName(QStringLiteral("gradeSimples"));
    d.resize(1000, 700);
    auto* layout = new QVBoxLayout(&d);
    auto* grade = new qv::ui::TDBGrid(&d);
    layout->addWidget(grade);
    qv::data::TClientDataSet* ds = dmArqAnaliseRisco->cdsSetor;
    ds->Close();
    ds->Open();
    qv::data::TDataSource fonte(ds, &d);
    grade->SetDataSource(&fonte);
    PinturaDaGrade pintura(QStringLiteral("gradeSimples"));
    d.show();
    while (!pintura.pintou)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double s = qvbench::now() - t0;
    grade->SetDataSource(nullptr);
    d.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return s;
}

// A plain window with a label, a text box and a button, painted: what the
// login form makes Qt do once per process (the platform window, fonts, the
// style) before any editor opens in the program.
double abreJanelaSimples()
{
    const double t0 = qvbench::now();
    QDialog d;
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(QStringLiteral("Usuário"), &d));
    auto* texto = new QLineEdit(&d);
    layout->addWidget(texto);
    layout->addWidget(new QPushButton(QStringLiteral("Entrar"), &d));
    d.show();
    bool pintou = false;
    struct Pintura : QObject {
        QWidget* alvo;
        bool* pintou;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (o == alvo && e->type() == QEvent::Paint)
                *pintou = true;
            return false;
        }
    } filtro;
    filtro.alvo = texto;
    filtro.pintou = &pintou;
    texto->installEventFilter(&filtro);
    while (!pintou)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double s = qvbench::now() - t0;
    texto->removeEventFilter(&filtro);
    d.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return s;
}

// The process's page faults so far (minor and major).
long faltasDePagina()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_minflt + uso.ru_majflt;
}

size_t heapEmUsoEditor()
{
    QPixmapCache::clear();
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv)
{
    const long setores = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_SETORES", 50);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteEditor ambiente;
    ambiente.SetUp();
    if (!ambiente.app || !dmArqAnaliseRisco) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    Sessao.ModuloM = QStringLiteral("S");
    geraAnaliseEditor(*ambiente.app, int(setores));
    // The spelling dictionary, loaded on a worker thread since the login, is
    // there before anything is counted.
    if (qv::ui::TCheckAsYouType* corretor = qv::ui::CheckAsYouType())
        corretor->IsMisspelt(QStringLiteral("atenção"));
    const QString parte = qEnvironmentVariable("QUILVANE_BENCH_EDITOR");
    std::printf("sectors: %ld\n", setores);
    if (parte.isEmpty() || parte == QLatin1String("abrir")) {
        // QUILVANE_BENCH_PRIMEIRO=grade: the bare grid opened once before, so that
        // the editor's first open does not carry what Qt does once per process
        // (fonts, style, the first window), as the login and the main window
        // have done before any editor opens in the program.
        if (qEnvironmentVariable("QUILVANE_BENCH_PRIMEIRO") == QLatin1String("janela")) {
            std::printf("  first open of a plain window %.3f s by the wall clock\n", abreJanelaSimples());
            std::fflush(stdout);
        }
        if (qEnvironmentVariable("QUILVANE_BENCH_PRIMEIRO") == QLatin1String("grade")) {
            std::printf("  first open of the bare grid %.3f s by the wall clock\n", abreGradeSimples());
            std::fflush(stdout);
        }
        const long faltas0 = faltasDePagina();
        const double primeira = abreEditor();
        const long faltas1 = faltasDePagina();
        (void)abreEditor();
        const long faltas2 = faltasDePagina();
        std::printf("  page faults: first open %ld, second %ld\n", faltas1 - faltas0, faltas2 - faltas1);
        const qvbench::Ratios r = qvbench::interleaveMeasured(abreEditor, abreGradeSimples, qvbench::pairCount(7));
        qvbench::report("editor / bare grid over the sectors", r, 2.0);
        std::printf("  first open %.3f s by the wall clock (target under 0.1 s: %s)\n", primeira,
            primeira < 0.1 ? "met" : "NOT MET");
        std::fflush(stdout);
    }
    if (parte.isEmpty() || parte == QLatin1String("crescimento")) {
        const int limiteCache = QPixmapCache::cacheLimit();
        QPixmapCache::setCacheLimit(0);
        auto dialogo = [] {
            QDialog d;
            d.resize(1000, 700);
            d.show();
            QApplication::processEvents();
            d.close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        };
        auto porAbertura = [](const auto& abre, int vezes) {
            const size_t antes = heapEmUsoEditor();
            for (int i = 0; i < vezes; ++i)
                abre();
            return (double(heapEmUsoEditor()) - double(antes)) / vezes / 1024.0;
        };
        for (int i = 0; i < 3; ++i)
            abreEditor();
        const double base = porAbertura(dialogo, 100);
        std::printf("bare QDialog                      %+8.2f KB per open\n", base);
        const char* e = std::getenv("QUILVANE_BENCH_CALLS");
        const int vezes = e && std::atoi(e) > 0 ? std::atoi(e) : 200;
        // The heap counted after a quarter, half and all of the opens, one
        // count each: a count holds a few tens of KB that no open keeps (what
        // the stand-in's threads, in this process, hold in their malloc caches
        // at that moment), the same for 10 opens as for 100, so the figure per
        // open is the rise between counts over the opens between them.
        const size_t h0 = heapEmUsoEditor();
        std::vector<std::pair<int, size_t>> contagens{{0, h0}};
        int feitas = 0;
        for (const int n : {vezes / 4, vezes / 2, vezes}) {
            while (feitas < n) {
                abreEditor();
                ++feitas;
            }
            contagens.push_back({feitas, heapEmUsoEditor()});
            const double kb = (double(contagens.back().second) - double(h0)) / 1024.0;
            std::printf(
                "editor, after %4d opens          %+8.0f KB in all, %+6.2f KB per open\n", feitas, kb, kb / feitas);
            std::fflush(stdout);
        }
        const auto& [n1, h1] = contagens[1];
        const auto& [n3, h3] = contagens[3];
        const double inclinacao = (double(h3) - double(h1)) / double(n3 - n1) / 1024.0;
        std::printf("editor, opens %d to %d                %+8.2f KB per open: %s\n", n1, n3, inclinacao,
            inclinacao <= base + 1.0 ? "met" : "NOT MET");
        QPixmapCache::setCacheLimit(limiteCache);
        if (qEnvironmentVariableIntValue("QUILVANE_BENCH_SAI") == 1)
            std::_Exit(0);
    }
    ambiente.TearDown();
    return 0;
}
