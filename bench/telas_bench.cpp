// bench_telas: the screen layer, against the stand-in application server with
// its demo data and 10,000 more companies (--size=N), logged in as the demo
// administrator with every data module of start-up created, as the program is.
//   open     every registered screen with a grid, created by its class name as
//            the menu does and shown until its first grid has painted (A),
//            beside a bare dialog with one grid over the same dataset, reopened
//            from the stand-in, shown until painted (B); a screen of several
//            lists beside as many bare grids over the same datasets (and, for
//            reference, beside its first list's grid alone); target A/B <= 2,
//            and the client registry's first open under 0.3 s
//   growth   the heap held after opening and closing each registered screen
//            QUILVANE_BENCH_CALLS times (150), per open, beside a bare dialog
//            shown and closed as often, with Qt's pixmap cache taking nothing
//            (target: within 1 KB an open of the bare dialog's)
//   scroll   a grid over QUILVANE_BENCH_LINHAS rows (100,000) scrolled a page at a time from the
//            first row to the last, each frame the scroll and its paint (A),
//            beside a QTableView over a QStandardItemModel of the same rows
//            (B); target: the median frame under 16 ms
#include "pairs.h"
#include "servidordemo.h"

#include "core/registro/telas.h"
#include "platform/data/dataset.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/spellcheck.h"
#include "registry/tests/fixture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The program's start-up against the stand-in (the registry tests' set-up).
class AmbienteTelas : public registrytest::ServidorDemo {
public:
    void TestBody() override { }
};

// Notes the first paint of a grid inside `janela` (or of the window itself
// when it has no grid in view).
class EsperaPintura : public QObject {
public:
    explicit EsperaPintura(QWidget* janela) : m_janela(janela) { qApp->installEventFilter(this); }
    ~EsperaPintura() override { qApp->removeEventFilter(this); }

    // Processes events until the paint, the window closing by itself (a screen
    // that refuses the session says why and closes before it paints), or
    // `limiteMs`; false when the paint did not come.
    bool espera(int limiteMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!m_pintou && !m_fechou && t.elapsed() < limiteMs)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_pintou;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_janela && e->type() == QEvent::Hide)
            m_fechou = true;
        if (e->type() != QEvent::Paint || m_pintou || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (w->window() != m_janela)
            return false;
        // A grid on a page out of view never paints: the window's paint is
        // waited for then.
        bool temGrade = false;
        for (const QTableView* g : m_janela->findChildren<QTableView*>())
            temGrade |= g->isVisible();
        if (!temGrade || qobject_cast<QTableView*>(w->parentWidget()))
            m_pintou = true; // a grid's viewport
        return false;
    }

private:
    QWidget* m_janela;
    bool m_pintou = false;
    bool m_fechou = false;
};

void descarta()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Creates the screen as the menu does, shows it and waits for its grid.
double abreTela(const QString& classe)
{
    const double t0 = qvbench::now();
    std::unique_ptr<QDialog> tela = qv::core::CriaTela(classe, nullptr);
    if (!tela)
        return 0;
    tela->resize(1000, 700);
    EsperaPintura pintura(tela.get());
    tela->show();
    pintura.espera();
    const double s = qvbench::now() - t0;
    tela->close();
    tela.reset();
    descarta();
    return s;
}

// The datasets of the screen's visible grids that a data module (not the
// screen) owns, each once, in the order of the grids; empty when none.
std::vector<qv::data::TClientDataSet*> conjuntosDasGrades(const QString& classe)
{
    std::vector<qv::data::TClientDataSet*> achados;
    std::unique_ptr<QDialog> tela = qv::core::CriaTela(classe, nullptr);
    if (!tela)
        return achados;
    tela->resize(1000, 700);
    tela->show();
    QApplication::processEvents();
    for (qv::ui::TDBGrid* g : tela->findChildren<qv::ui::TDBGrid*>()) {
        qv::data::TClientDataSet* ds = g->DataSet();
        if (!ds || !g->isVisible())
            continue;
        bool daTela = false;
        for (QObject* o = ds; o; o = o->parent())
            daTela |= o == tela.get();
        if (!daTela && std::find(achados.begin(), achados.end(), ds) == achados.end())
            achados.push_back(ds);
    }
    // A dataset the screen owns without being its parent goes with it.
    std::vector<QPointer<qv::data::TClientDataSet>> vivos(achados.begin(), achados.end());
    tela->close();
    tela.reset();
    descarta();
    achados.clear();
    for (const auto& ds : vivos)
        if (ds)
            achados.push_back(ds.data());
    return achados;
}

// A bare dialog with one grid over each of `conjuntos`, each (but a detail)
// reopened from the stand-in.
double abreFormaSimples(const std::vector<qv::data::TClientDataSet*>& conjuntos)
{
    const double t0 = qvbench::now();
    QDialog d;
    d.resize(1000, 700);
    auto* layout = new QVBoxLayout(&d);
    std::vector<qv::ui::TDBGrid*> grades;
    for (qv::data::TClientDataSet* ds : conjuntos) {
        auto* grade = new qv::ui::TDBGrid(&d);
        layout->addWidget(grade);
        auto* fonte = new qv::data::TDataSource(&d);
        // A nested detail comes again with its master's rows: only the
        // datasets of their own are reopened.
        if (!ds->DataSetField() && !ds->MasterSource()) {
            ds->Close();
            ds->Open();
        }
        fonte->SetDataSet(ds);
        grade->SetDataSource(fonte);
        grades.push_back(grade);
    }
    EsperaPintura pintura(&d);
    d.show();
    pintura.espera();
    const double s = qvbench::now() - t0;
    for (qv::ui::TDBGrid* grade : grades)
        grade->SetDataSource(nullptr);
    d.close();
    descarta();
    return s;
}

// The heap in use, without Qt's pixmap cache: the style keeps there the frames
// it drew, keyed by the palette, and each open form's palette is a new one.
size_t heapEmUso()
{
    QPixmapCache::clear();
    malloc_trim(0);
    return mallinfo2().uordblks;
}

void medeAberturas(const QStringList& classes, int pares)
{
    std::printf("-- menu entry to painted grid, %d pairs\n", pares);
    for (const QString& classe : classes) {
        const std::vector<qv::data::TClientDataSet*> conjuntos = conjuntosDasGrades(classe);
        const QByteArray nome = classe.toUtf8();
        if (conjuntos.empty()) {
            std::printf(
                "%-46s no grid over a data module's dataset: first open %.3f s\n", nome.constData(), abreTela(classe));
            continue;
        }
        qv::data::TClientDataSet* ds = conjuntos.front();
        const auto t0 = std::chrono::steady_clock::now();
        abreTela(classe);
        const double primeira = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (conjuntos.size() == 1) {
            const qvbench::Ratios r = qvbench::interleaveMeasured(
                [&] { return abreTela(classe); }, [&] { return abreFormaSimples(conjuntos); }, pares);
            const QByteArray rotulo = (classe + QStringLiteral(" / bare grid")).toUtf8();
            qvbench::report(rotulo.constData(), r, 2.0);
        } else {
            // A screen of several lists beside as many bare grids over the same
            // rows (the verdict), and beside the grid of its first list alone.
            const qvbench::Ratios r = qvbench::interleaveMeasured(
                [&] { return abreTela(classe); }, [&] { return abreFormaSimples(conjuntos); }, pares);
            const QByteArray rotulo = (classe + QStringLiteral(" / %1 bare grids").arg(conjuntos.size())).toUtf8();
            qvbench::report(rotulo.constData(), r, 2.0);
            const qvbench::Ratios um = qvbench::interleaveMeasured(
                [&] { return abreTela(classe); }, [&] { return abreFormaSimples({ds}); }, pares);
            const QByteArray rotuloUm = (classe + QStringLiteral(" / first grid alone")).toUtf8();
            qvbench::note(rotuloUm.constData(), um);
        }
        // The first open is the one right after the screen was opened once to
        // find its grids; timed by the wall clock, as the user waits for it.
        std::printf("  %s: %d rows", ds->objectName().toUtf8().constData(), ds->RecordCount());
        for (size_t i = 1; i < conjuntos.size(); ++i)
            std::printf(", %s: %d rows", conjuntos[i]->objectName().toUtf8().constData(), conjuntos[i]->RecordCount());
        std::printf("; first open %.3f s by the wall clock%s\n", primeira,
            classe == QLatin1String("TfrmClienteCadastro")
                ? (primeira < 0.3 ? " (target under 0.3 s: met)" : " (target under 0.3 s: NOT MET)")
                : "");
    }
}

// What the set-up itself keeps of an open: the message boxes and errors it
// collects, the access calls it records.
void esqueceRegistros(AmbienteTelas& ambiente)
{
    ambiente.caixas.clear();
    ambiente.erros.clear();
    ambiente.acesso.Chamadas.clear();
}

void medeCrescimento(AmbienteTelas& ambiente, const QStringList& classes, int vezes)
{
    std::printf("-- heap kept per open and close, %d opens per screen\n", vezes);
    // The spelling dictionary, loaded on a worker thread since start-up, is
    // there before the counting starts (some 18 MB that no screen keeps).
    if (qv::ui::TCheckAsYouType* corretor = qv::ui::CheckAsYouType())
        corretor->IsMisspelt(QStringLiteral("atenção"));
    // A dialog with a palette of its own, as every form sets, a combo box and a
    // scroll bar, with Qt's pixmap cache at work. The style keeps its frames
    // there under keys that carry the palette's, new for every form, and the
    // cache forgets the key of a frame it dropped only on its own timer (an
    // insert starts it, 30 s; QPixmapCache::clear() stops it): so under this
    // count, which empties the cache, the keys of every open stay.
    auto dialogoComPaleta = [] {
        auto d = std::make_unique<QDialog>();
        d->resize(1000, 700);
        QPalette p = d->palette();
        p.setColor(QPalette::Window, Qt::white);
        d->setPalette(p);
        auto* layout = new QVBoxLayout(d.get());
        layout->addWidget(new QLabel(QStringLiteral("Nome"), d.get()));
        layout->addWidget(new QLineEdit(d.get()));
        auto* combo = new QComboBox(d.get());
        combo->addItems({QStringLiteral("<Todos>"), QStringLiteral("SP")});
        layout->addWidget(combo);
        layout->addWidget(new QScrollBar(Qt::Vertical, d.get()));
        layout->addWidget(new QPushButton(QStringLiteral("Gravar"), d.get()));
        d->show();
        QApplication::processEvents();
        d->close();
        d.reset();
        descarta();
    };
    // KB the heap keeps per open of `abre`, after three opens that fill the caches.
    auto kbPorAbertura = [vezes](const auto& abre) {
        for (int i = 0; i < 3; ++i)
            abre();
        const size_t antes = heapEmUso();
        for (int i = 0; i < vezes; ++i)
            abre();
        return (double(heapEmUso()) - double(antes)) / vezes / 1024.0;
    };
    std::printf("%-46s %+8.2f KB per open (Qt's pixmap cache on, for reference)\n",
        "QDialog, own palette, combo, scroll bar", kbPorAbertura(dialogoComPaleta));
    // From here the pixmap cache takes nothing (a frame it cannot hold is not
    // kept, nor its key), so that what is counted is what the screens keep.
    const int limiteCache = QPixmapCache::cacheLimit();
    QPixmapCache::setCacheLimit(0);
    std::printf("%-46s %+8.2f KB per open (the pixmap cache off)\n", "QDialog, own palette, combo, scroll bar",
        kbPorAbertura(dialogoComPaleta));
    // The baseline: what showing and closing any dialog keeps on this platform.
    auto dialogoSimples = [] {
        auto d = std::make_unique<QDialog>();
        d->resize(1000, 700);
        auto* layout = new QVBoxLayout(d.get());
        layout->addWidget(new QLabel(QStringLiteral("Nome"), d.get()));
        layout->addWidget(new QLineEdit(d.get()));
        layout->addWidget(new QPushButton(QStringLiteral("Gravar"), d.get()));
        d->show();
        QApplication::processEvents();
        d->close();
        d.reset();
        descarta();
    };
    const double base = kbPorAbertura(dialogoSimples);
    std::printf("%-46s %+8.2f KB per open (the baseline)\n", "bare QDialog", base);
    for (const QString& classe : classes) {
        const double porAbertura = kbPorAbertura([&] {
            abreTela(classe);
            esqueceRegistros(ambiente);
        });
        // Within 1 KB an open of the bare dialog's (the stand-in in the same
        // process writes the screen's opening and closing to its log).
        std::printf("%-46s %+8.2f KB per open (%+.0f KB in all), %+.2f KB beside the bare dialog's: %s\n",
            classe.toUtf8().constData(), porAbertura, porAbertura * vezes, porAbertura - base,
            porAbertura <= base + 1.0 ? "met" : "NOT MET");
        std::fflush(stdout);
    }
    QPixmapCache::setCacheLimit(limiteCache);
}

// Frame by frame from the first row to the last; returns the median frame.
double rolaAteOFim(QTableView* grade, std::vector<double>* quadros)
{
    QScrollBar* barra = grade->verticalScrollBar();
    barra->setValue(0);
    grade->viewport()->repaint();
    std::vector<double> t;
    while (barra->value() < barra->maximum()) {
        const double t0 = qvbench::now();
        barra->setValue(barra->value() + barra->pageStep());
        grade->viewport()->repaint();
        t.push_back(qvbench::now() - t0);
    }
    if (quadros)
        *quadros = t;
    return qvbench::median(t);
}

void medeRolagem(int linhas, int pares)
{
    using namespace qv::data;
    TClientDataSet ds;
    const struct {
        const char* nome;
        FieldType tipo;
        int tamanho;
    } campos[] = {{"EMPCODIGO", FieldType::Integer, 0}, {"EMPRAZAOSOCIAL", FieldType::String, 60},
        {"EMPCNPJ", FieldType::String, 14}, {"EMPCIDADE", FieldType::String, 30}, {"EMPVALOR", FieldType::Float, 0}};
    for (const auto& c : campos) {
        TFieldDef d;
        d.name = QString::fromLatin1(c.nome);
        d.type = c.tipo;
        d.size = c.tamanho;
        ds.FieldDefs().Add(d);
    }
    ds.CreateDataSet();
    QStandardItemModel modelo(linhas, 5);
    for (int i = 0; i < linhas; ++i) {
        const QVariant v[] = {1000 + i, QStringLiteral("Empresa Cliente Número %1 Ltda").arg(i),
            QStringLiteral("%1").arg(10000000000000LL + i, 14, 10, QLatin1Char('0')),
            i % 3 ? QStringLiteral("São Paulo") : QStringLiteral("Belo Horizonte"), 1000.0 + i * 1.25};
        ds.AppendRecord({v[0], v[1], v[2], v[3], v[4]});
        for (int c = 0; c < 5; ++c)
            modelo.setItem(i, c, new QStandardItem(v[c].toString()));
    }
    ds.First();
    QDialog a, b;
    for (QDialog* d : {&a, &b})
        d->resize(1000, 700);
    auto* grade = new qv::ui::TDBGrid(&a);
    TDataSource fonte(&ds, &a);
    grade->SetDataSource(&fonte);
    (new QVBoxLayout(&a))->addWidget(grade);
    auto* tabela = new QTableView(&b);
    tabela->setModel(&modelo);
    (new QVBoxLayout(&b))->addWidget(tabela);
    a.show();
    b.show();
    QApplication::processEvents();
    std::vector<double> quadros;
    rolaAteOFim(grade, &quadros);
    std::printf("-- %d rows scrolled a page at a time: %zu frames, median %.2f ms, slowest %.2f ms\n", linhas,
        quadros.size(), qvbench::median(quadros) * 1e3, *std::max_element(quadros.begin(), quadros.end()) * 1e3);
    std::fflush(stdout);
    const qvbench::Ratios r = qvbench::interleaveMeasured(
        [&] { return rolaAteOFim(grade, nullptr); }, [&] { return rolaAteOFim(tabela, nullptr); }, pares);
    qvbench::report("grid frame / QTableView frame", r, 2.0);
    std::printf("  median frame %.2f ms (target under 16 ms: %s), slowest frame of one pass %.2f ms\n", r.medianA * 1e3,
        r.medianA < 0.016 ? "met" : "NOT MET", *std::max_element(quadros.begin(), quadros.end()) * 1e3);
    grade->SetDataSource(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    const long empresas = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_EMPRESAS", 10000);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteTelas ambiente;
    ambiente.SetUp();
    if (!ambiente.app) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    qvbench::preencheEmpresas(ambiente.app->db(), int(empresas));
    std::printf("companies added: %ld\n", empresas);
    const int pares = qvbench::pairCount(5);
    // QUILVANE_BENCH_CLASSES: the screens to measure (names separated by commas).
    QStringList classes = qv::core::TelasRegistradas();
    if (const QString so = qEnvironmentVariable("QUILVANE_BENCH_CLASSES"); !so.isEmpty())
        classes = so.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString so = qEnvironmentVariable("QUILVANE_BENCH_TELAS"); // one part: abrir, crescimento, rolagem
    if (so.isEmpty() || so == QLatin1String("abrir"))
        medeAberturas(classes, pares);
    if (so.isEmpty() || so == QLatin1String("rolagem"))
        medeRolagem(int(qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_LINHAS", 100000)), pares);
    if (so.isEmpty() || so == QLatin1String("crescimento")) {
        const char* e = std::getenv("QUILVANE_BENCH_CALLS");
        medeCrescimento(ambiente, classes, e && std::atoi(e) > 0 ? std::atoi(e) : 150);
        // QUILVANE_BENCH_SAI=1: the process ends here, before any destructor runs,
        // so that a heap profiler lists what the opens left (runs of
        // different counts compared, the difference is what an open keeps).
        if (qEnvironmentVariableIntValue("QUILVANE_BENCH_SAI") == 1)
            std::_Exit(0);
    }
    ambiente.TearDown();
    return 0;
}
