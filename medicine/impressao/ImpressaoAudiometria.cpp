// The audiometry sheet printing (see ImpressaoAudiometria.h).
#include "medicine/impressao/ImpressaoAudiometria.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "medicine/audiograma/audiograma.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/trabalho.h"
#include "platform/chart/grafico.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using qv::data::TField;
using qv::report::Report;

namespace ncl = catalogo::ArqClinico;
namespace ncs = catalogo::ArqConsulta;
using CImpAud = ncl::cdsExaAudiometrico::Campo;

// Named, not anonymous: the module's other files share a unity batch with this one.
namespace impressao_audiometria {

using qv::medicine::variavel::kMarcado;
using qv::medicine::variavel::kVazio;

// Throws instead of returning null, so the printing routines call it first and then use the module
// without further checks. The query module dmArqConsulta is treated differently: without it the
// blank sheet only loses the audiometer's name and calibration date.
TdmArqClinico* clinico()
{
    if (!dmArqClinico)
        throw qv::sys::Error(QStringLiteral("O módulo clínico não está disponível."));
    return dmArqClinico;
}

using qv::medicine::variavel::data;
using qv::medicine::variavel::marca;
using qv::medicine::variavel::texto;

// A null field gives an invalid QDate, which equals no valid day, so localizaDia passes over rows
// that have no date.
QDate diaDe(const TField* f)
{
    return f->IsNull() ? QDate() : f->AsDateTime().date();
}

const QString kModeloAudiometria = QStringLiteral("AudioGraf.fr3");

// The picture set refilled with its one row and bound for the template.
void figuras(TdmArqClinico* dm, Report* r, const QImage& od, const QImage& oe)
{
    const ncl::cdsAudGrafico g(dm->cdsAudGrafico);
    if (!g->Active())
        g->CreateDataSet();
    // The template must find exactly one row. The picture set belongs to the clinical module and
    // outlives the print job, so the row of an earlier sheet is removed before the new one is
    // appended.
    g->EmptyDataSet();
    g->Append();
    g.AUDCODIGO()->SetAsInteger(1);
    g.GRAFOD()->SetAsBytes(qv::chart::Png(od));
    g.GRAFOE()->SetAsBytes(qv::chart::Png(oe));
    g->Post();
    r->registerDataSet(QStringLiteral("dsGrafAudiometria"), g);
}

// The frequencies' field suffixes and names, air route then bone route.
const char* const kAerea[] = {"250H", "500H", "1K", "2K", "3K", "4K", "6K", "8K"};
// The loop bounds 8 and 5 in limiares are the lengths of these two arrays and must change with
// them. The order of the air route counts too: TextoPerdaAuditiva names the frequencies by
// position, so index 3 here ("2K") has to stay "2KHz" there.
const char* const kOssea[] = {"500H", "1K", "2K", "3K", "4K"};

// One route's thresholds and absent flags of one ear; an empty threshold is -1,
// the mark the drawing leaves out, so that a measured 0 dB is drawn.
void limiares(
    const TClientDataSet* a, const QString& ouvido, const QString& via, QVector<int>& valores, QVector<int>& ausentes)
{
    valores.clear();
    ausentes.clear();
    // Any route other than "A" is read as the bone route, with its own prefix and its shorter list
    // of frequencies.
    const bool aerea = via == QLatin1String("A");
    const QString prefixo = (aerea ? QStringLiteral("AUDVA") : QStringLiteral("AUDVO")) + ouvido;
    const int n = aerea ? 8 : 5;
    for (int i = 0; i < n; ++i) {
        // The field name is built from route, ear and frequency, and the absent flag is the same
        // name with an "A" added. For ear "OD", route "A" and i = 2 the threshold is AUDVAOD1K and
        // its flag AUDVAOD1KA. Both lists get one entry per frequency, so they stay aligned by
        // index.
        const QString nome = prefixo + QLatin1String(aerea ? kAerea[i] : kOssea[i]);
        const TField* v = a->FieldByName(nome);
        const TField* f = a->FieldByName(nome + QLatin1Char('A'));
        valores << (v->IsNull() ? qv::medicine::kLimiarVazio : v->AsInteger());
        ausentes << (f->IsNull() ? 0 : f->AsInteger());
    }
}

// Only a stored 1 ticks the mark. Null and every other value write the unticked mark, so the
// variable is set in each case.
void marcaSe(Report* r, const TClientDataSet* a, QLatin1String campo, const char* nome)
{
    const TField* f = a->FieldByName(campo);
    marca(r, QLatin1String(nome), !f->IsNull() && f->AsInteger() == 1);
}

// Unlike tres, this leaves no answer open: null and every value other than 1 print as "N".
void simNao(Report* r, const TClientDataSet* a, QLatin1String campo, const char* nome)
{
    const TField* f = a->FieldByName(campo);
    texto(r, QLatin1String(nome), (!f->IsNull() && f->AsInteger() == 1) ? QStringLiteral("S") : QStringLiteral("N"));
}

// One of three marks by a 1/2/3 answer, the other two cleared; another value sets nothing.
void tres(Report* r, const TField* f, const QStringList& nomes)
{
    if (f->IsNull())
        return;
    const int v = f->AsInteger();
    if (v < 1 || v > 3)
        return;
    // The answer is 1-based and the list 0-based: for v = 2, nomes[1] is ticked while nomes[0] and
    // nomes[2] are cleared. The caller must pass exactly three names, in the order of the answers
    // 1, 2, 3.
    for (int i = 0; i < 3; ++i)
        marca(r, nomes[i], v == i + 1);
}

// Sets the answer variables to the empty mark so that the examiner can write in them. An answer
// variable added to ImprimirAudiometriaGrafico has to be added here as well, or the blank sheet
// will not clear it.
void variaveisEmBranco(Report* r)
{
    for (const char* v :
        {"HOODODVA", "HOODODVO", "HOODOEVA", "HOODOEVO", "MeatODNormal", "MeatODObstrucao", "MeatODAlteracao",
            "MeatOENormal", "MeatOEObstrucao", "MeatOEAlteracao", "SugODPerda", "SugODNormal", "SugOEPerda",
            "SugOENormal", "AudODGrau", "AudOEGrau", "TipoOD", "ConfiguracaoOD", "TipoOE", "ConfiguracaoOE", "UsoEPIS",
            "UsoEPIN", "UsoEPIA", "AntOtoS", "AntOtoN", "SauHipertensao", "SauDiabetes", "FamProbAud", "FamDiabetes",
            "FamHiper", "RisOcuAnt", "RisNOcuMP3", "RisNOcuMoto", "RisNOcuOutro", "ExpProdQui"})
        texto(r, QLatin1String(v), kVazio);
}

// Moves to the row whose date field holds the day; false when none does.
bool localizaDia(TClientDataSet* ds, const QString& campo, const QDate& dia)
{
    // The check on dia matters because diaDe returns an invalid date for a null field: two invalid
    // dates compare equal, so an invalid day would match the first row without a date.
    if (!ds->Active() || ds->IsEmpty() || !dia.isValid())
        return false;
    // On success the cursor stays on the first matching row, and the callers rely on this when
    // they read the fields afterwards. When nothing matches it is left at the end of the set, not
    // where it was.
    for (ds->First(); !ds->Eof(); ds->Next())
        if (diaDe(ds->FieldByName(campo)) == dia)
            return true;
    return false;
}

} // namespace impressao_audiometria

namespace ia = impressao_audiometria;

namespace qv::medicine {

// Sorts the thresholds into bands by position and joins the bands that have entries. The values
// 10, 20, 30, 45, 50, 80, -1, 95 give "Leve: 1KHz, Moderado: 2KHz, 3KHz, Severo: 4KHz, Profundo:
// 8KHz". ImprimirAudiometriaGrafico takes an empty result to mean an ear without loss.
QString TextoPerdaAuditiva(const QVector<int>& limiares)
{
    static const char* const frequencias[] = {"250Hz", "500Hz", "1KHz", "2KHz", "3KHz", "4KHz", "6KHz", "8KHz"};
    QString leve, moderado, severo, profundo;
    for (int i = 0; i < limiares.size() && i < 8; ++i) {
        const int v = limiares[i];
        const QString f = QLatin1String(frequencias[i]) + QStringLiteral(", ");
        // The limits follow thresholds in steps of 5 dB: 40 is still Leve and 45 Moderado, 70
        // Moderado and 75 Severo, 90 Severo and 95 Profundo. Values up to 25, among them the -1 of
        // an empty threshold, belong to no band.
        if (v >= 26 && v <= 40)
            leve += f;
        else if (v >= 45 && v <= 70)
            moderado += f;
        else if (v >= 75 && v <= 90)
            severo += f;
        else if (v >= 95)
            profundo += f;
    }
    QString t;
    if (!leve.isEmpty())
        t += QStringLiteral("Leve: ") + leve;
    if (!moderado.isEmpty())
        t += QStringLiteral("Moderado: ") + moderado;
    if (!severo.isEmpty())
        t += QStringLiteral("Severo: ") + severo;
    if (!profundo.isEmpty())
        t += QStringLiteral("Profundo: ") + profundo;
    // Each frequency was added with a trailing ", ", which also separates one band from the next,
    // so only the last one has to go. On an empty text chop does nothing.
    t.chop(2);
    return t;
}

QString ArquivoAudiometria(const QString& pasta, const QString& funcionario, const QDate& data)
{
    QString nome = LimpaNomeArquivo(funcionario).trimmed();
    // Nothing of the name may climb out of the folder.
    while (nome.startsWith(QLatin1Char('.')))
        nome.remove(0, 1);
    // A name that was empty or made only of dots has nothing left here; the fixed word keeps the
    // file name from starting with the underscore.
    if (nome.isEmpty())
        nome = QStringLiteral("Audiometria");
    // For the cleaned name "Fulano" and 5 March 2021 the file is Fulano_05_03_2021.pdf inside the
    // folder.
    return QDir::toNativeSeparators(QDir(pasta).filePath(
        nome + QLatin1Char('_') + data.toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral(".pdf")));
}

} // namespace qv::medicine

void ImprimirAudiometriaBranco(bool bDireto, const QDate& pData)
{
    TdmArqClinico* dm = ia::clinico();
    // Only the grids are drawn: no ImpMedicaoRelatorio call follows, so both audiograms stay
    // without thresholds.
    QImage od, oe;
    qv::medicine::GeraGraficoRelatorio(od, QStringLiteral("OD"));
    qv::medicine::GeraGraficoRelatorio(oe, QStringLiteral("OE"));

    const ncs::cdsAudiometro audiometros(
        dmArqConsulta ? dmArqConsulta->AchaDataSet(ncs::cdsAudiometro::Nome) : nullptr);
    if (audiometros) {
        // The set is closed before its parameter changes and then opened again, so that it is
        // fetched for the núcleo of the current session and not left with the rows of an earlier
        // opening.
        audiometros->Close();
        ncs::cdsAudiometro(audiometros).Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        audiometros->Open();
    }

    qv::medicine::TrabalhoRelatorio job;
    Report* r = job.Relatorio();
    if (!job.Carrega(ia::kModeloAudiometria))
        return;
    ia::figuras(dm, r, od, oe);
    ia::texto(r, QStringLiteral("Usuario"), Sessao.UsuNome);
    if (audiometros && !audiometros->IsEmpty()) {
        audiometros->First();
        ia::texto(r, QStringLiteral("AudNome"), audiometros.AUDNOME()->AsString());
        ia::texto(r, QStringLiteral("AudAfericao"), ia::data(ia::diaDe(audiometros.AUDAFERICAO())));
    }
    if (pData.isValid())
        ia::texto(r, QStringLiteral("FeaData"), ia::data(pData));
    ia::variaveisEmBranco(r);

    // The sheet shows no recorded audiometry.
    TClientDataSet* aud = dm->cdsExaAudiometrico;
    // The filter is put on the clinical module's own audiometry set, which lives on after this
    // job. The guard lifts it even when the output throws; otherwise the set would go on looking
    // empty to whoever uses it next. It is left unfiltered, whatever filter it had before.
    const auto restaura = qScopeGuard([aud] {
        aud->SetFiltered(false);
        aud->SetFilter(QString());
    });
    // The condition holds for no row, so the template finds the audiometry set open but empty.
    aud->SetFilter(QStringLiteral("1=2"));
    aud->SetFiltered(true);
    job->ExecutaRelatorio(bDireto ? QStringLiteral("D") : QStringLiteral("V"), QString(), QStringLiteral("1"));
}

bool ImprimirAudiometriaGrafico(int pFunCodigo, const QString& pModo, const QString& pArquivo, const QDate& pData)
{
    TdmArqClinico* dm = ia::clinico();
    // The template is loaded before the employee is reopened, so a failed load returns before this
    // routine has touched the clinical datasets.
    qv::medicine::TrabalhoRelatorio job;
    Report* r = job.Relatorio();
    if (!job.Carrega(ia::kModeloAudiometria))
        return false;

    const ncl::cdsFuncionario fun(dm->cdsFuncionario);
    // Reopening replaces the employee that was open in the clinical module, and he is not put back
    // afterwards. The audiometry set is not opened here: its rows have to come with the employee,
    // so localizaDia can only run after this Open.
    fun->Close();
    ncl::cdsFuncionario(fun).Params().FUNCODIGO().SetAsInteger(pFunCodigo);
    ncl::cdsFuncionario(fun).Params().FEADATA().SetAsDateTime(QDateTime(pData, QTime(0, 0)));
    fun->Open();
    const ncl::cdsExaAudiometrico aud(dm->cdsExaAudiometrico);
    // Another row of the employee would print under this date: refused instead.
    if (fun->IsEmpty() || !ia::localizaDia(aud, CImpAud::FEADATA, pData)) {
        // Without an employee row there is no name to read, so the message shows the code that was
        // asked for.
        const QString nome = fun->IsEmpty() ? QString::number(pFunCodigo) : fun.FUNNOME()->AsString();
        MsgInformacao(QStringLiteral("Nenhuma audiometria de %1 em %2 para imprimir.").arg(nome, ia::data(pData)));
        return false;
    }
    // The result is ignored on purpose of the flow: a complementary exam on that day only
    // positions the set for the template, and its absence does not stop the printing.
    ia::localizaDia(dm->cdsExaComplementar, ncl::cdsExaComplementar::Campo::FEADTREALIZADO, pData);

    QImage od, oe;
    QVector<int> valores, ausentes;
    // The grid must come first, because it fills the still null image on which ImpMedicaoRelatorio
    // then draws. The air and the bone route go onto the same image, one after the other.
    qv::medicine::GeraGraficoRelatorio(oe, QStringLiteral("OE"));
    for (const QString& via : {QStringLiteral("A"), QStringLiteral("O")}) {
        ia::limiares(aud, QStringLiteral("OE"), via, valores, ausentes);
        qv::medicine::ImpMedicaoRelatorio(oe, valores, ausentes, QStringLiteral("OE"), via);
    }
    qv::medicine::GeraGraficoRelatorio(od, QStringLiteral("OD"));
    for (const QString& via : {QStringLiteral("A"), QStringLiteral("O")}) {
        ia::limiares(aud, QStringLiteral("OD"), via, valores, ausentes);
        qv::medicine::ImpMedicaoRelatorio(od, valores, ausentes, QStringLiteral("OD"), via);
    }
    // Called only once both ears are complete, since the images are stored as PNG copies and later
    // drawing would not reach the template.
    ia::figuras(dm, r, od, oe);

    ia::texto(r, QStringLiteral("AudNome"), aud.AUDNOME()->AsString());
    ia::texto(r, QStringLiteral("AudAfericao"), ia::data(ia::diaDe(aud.AUDAFERICAO())));
    ia::texto(r, QStringLiteral("FeaData"), ia::data(ia::diaDe(aud.FEADATA())));
    ia::marcaSe(r, aud, CImpAud::AUDVAODHOOD, "HOODODVA");
    ia::marcaSe(r, aud, CImpAud::AUDVOODHOOD, "HOODODVO");
    ia::marcaSe(r, aud, CImpAud::AUDVAOEHOOD, "HOODOEVA");
    ia::marcaSe(r, aud, CImpAud::AUDVOOEHOOD, "HOODOEVO");
    for (const QString& o : {QStringLiteral("OD"), QStringLiteral("OE")}) {
        ia::tres(r, o == QLatin1String("OD") ? aud.AUDMEATOSCOPIAOD() : aud.AUDMEATOSCOPIAOE(),
            {QStringLiteral("Meat%1Normal").arg(o), QStringLiteral("Meat%1Obstrucao").arg(o),
                QStringLiteral("Meat%1Alteracao").arg(o)});
        // The thresholds are read again because the drawing loops leave the bone route of the
        // right ear in valores, while the loss text needs the eight air thresholds of the ear in
        // hand.
        ia::limiares(aud, o, QStringLiteral("A"), valores, ausentes);
        const QString perda = qv::medicine::TextoPerdaAuditiva(valores);
        // Exactly one of the two marks is ticked for each ear: Perda when the text names at least
        // one frequency, Normal when it is empty.
        ia::marca(r, QStringLiteral("Sug%1Perda").arg(o), !perda.isEmpty());
        ia::marca(r, QStringLiteral("Sug%1Normal").arg(o), perda.isEmpty());
        ia::texto(r, QStringLiteral("Aud%1Grau").arg(o), perda);
    }
    ia::tres(r, aud.AUDUSUEPI(), {QStringLiteral("UsoEPIS"), QStringLiteral("UsoEPIN"), QStringLiteral("UsoEPIA")});
    if (const TField* f = aud.AUDANTECOTOLOGICO(); !f->IsNull()) {
        // Here 0 is an explicit "no". Null or any other value sets neither mark, so an open answer
        // is not printed as a "no" as it would be through simNao.
        if (f->AsInteger() == 1 || f->AsInteger() == 0) {
            ia::marca(r, QStringLiteral("AntOtoS"), f->AsInteger() == 1);
            ia::marca(r, QStringLiteral("AntOtoN"), f->AsInteger() == 0);
        }
    }
    ia::simNao(r, aud, CImpAud::AUDSAUHIPERTENSAO, "SauHipertensao");
    ia::simNao(r, aud, CImpAud::AUDSAUDIABETE, "SauDiabetes");
    ia::simNao(r, aud, CImpAud::AUDANTFAMPROBAUD, "FamProbAud");
    ia::simNao(r, aud, CImpAud::AUDANTFAMDIABETE, "FamDiabetes");
    ia::simNao(r, aud, CImpAud::AUDANTFAMHIPER, "FamHiper");
    ia::simNao(r, aud, CImpAud::AUDRUIDOOCUP, "RisOcuAnt");
    ia::simNao(r, aud, CImpAud::AUDRUIDONOCUMP3, "RisNOcuMP3");
    ia::simNao(r, aud, CImpAud::AUDRUIDONOCUMOTO, "RisNOcuMoto");
    ia::simNao(r, aud, CImpAud::AUDRUIDONOCUOUTRO, "RisNOcuOutro");
    ia::simNao(r, aud, CImpAud::AUDEXPPROQUIMICO, "ExpProdQui");
    return job->ExecutaRelatorio(pModo, pArquivo, QStringLiteral("1"));
}

// --- TfrmDlgImpAudiometriaGrafico -------------------------------------------------

TfrmDlgImpAudiometriaGrafico::TfrmDlgImpAudiometriaGrafico(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmDlgImpAudiometriaGrafico"));
    SetCaption(QStringLiteral("Impressão de Audiometria com Gráfico"));
    resize(640, 460);
    auto* v = new QVBoxLayout(this);

    dsAudioGrafico = new qv::data::TDataSource(this);
    // The list is only attached, not opened. Without the query module the source has no dataset,
    // which is why the handlers check for null before using it.
    if (dmArqConsulta)
        dsAudioGrafico->SetDataSet(dmArqConsulta->AchaDataSet(ncs::cdsAudioGrafico::Nome));
    grdAudiometria = new qv::ui::TDBGrid(this);
    grdAudiometria->setObjectName(QStringLiteral("grdAudiometria"));
    grdAudiometria->SetDataSource(dsAudioGrafico);
    grdAudiometria->AddColumn(ncs::cdsAudioGrafico::Campo::FUNNOME, QStringLiteral("Funcionário"), 250);
    grdAudiometria->AddColumn(ncs::cdsAudioGrafico::Campo::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 220);
    grdAudiometria->AddColumn(ncs::cdsAudioGrafico::Campo::FEADTREALIZADO, QStringLiteral("Data Realização"), 110);
    grdAudiometria->SetMultiSelect(true);
    v->addWidget(grdAudiometria, 1);

    auto* selecao = new QHBoxLayout;
    btnTodos = new qv::ui::TcxButton(QStringLiteral("Todos"), this);
    btnTodos->setObjectName(QStringLiteral("btnTodos"));
    btnNenhum = new qv::ui::TcxButton(QStringLiteral("Nenhum"), this);
    btnNenhum->setObjectName(QStringLiteral("btnNenhum"));
    selecao->addWidget(btnTodos);
    selecao->addWidget(btnNenhum);
    selecao->addStretch();
    v->addLayout(selecao);

    auto* saida = new QGroupBox(this);
    auto* s = new QHBoxLayout(saida);
    rbImprimir = new QRadioButton(QStringLiteral("Imprimir"), saida);
    rbImprimir->setObjectName(QStringLiteral("rbImprimir"));
    rbGerarPDF = new QRadioButton(QStringLiteral("Gerar PDF"), saida);
    rbGerarPDF->setObjectName(QStringLiteral("rbGerarPDF"));
    rbImprimir->setChecked(true);
    s->addWidget(rbImprimir);
    s->addWidget(rbGerarPDF);
    s->addStretch();
    v->addWidget(saida);

    auto* pasta = new QHBoxLayout;
    auto* lbl = new QLabel(QStringLiteral("Caminho"), this);
    edtCaminho = new qv::ui::TEdit(this);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    lbl->setBuddy(edtCaminho);
    btnCaminho = new qv::ui::TcxButton(QStringLiteral("..."), this);
    btnCaminho->setObjectName(QStringLiteral("btnCaminho"));
    pasta->addWidget(lbl);
    pasta->addWidget(edtCaminho, 1);
    pasta->addWidget(btnCaminho);
    v->addLayout(pasta);

    auto* botoes = new QHBoxLayout;
    btnGerarAudiometria = new qv::ui::TcxButton(QStringLiteral("Gerar Audiometria"), this);
    btnGerarAudiometria->setObjectName(QStringLiteral("btnGerarAudiometria"));
    btnFechar = new qv::ui::TcxButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    botoes->addStretch();
    botoes->addWidget(btnGerarAudiometria);
    botoes->addWidget(btnFechar);
    v->addLayout(botoes);

    LigaBotao(btnTodos, this, &TfrmDlgImpAudiometriaGrafico::btnTodosClick);
    LigaBotao(btnNenhum, this, &TfrmDlgImpAudiometriaGrafico::btnNenhumClick);
    connect(btnFechar, &QPushButton::clicked, this, [this] { Close(); });
    LigaBotao(btnCaminho, this, &TfrmDlgImpAudiometriaGrafico::btnCaminhoClick);
    LigaBotao(btnGerarAudiometria, this, &TfrmDlgImpAudiometriaGrafico::btnGerarAudiometriaClick);
    // Always enabled: no access rule guards them.
    for (auto* b : findChildren<qv::ui::TcxButton*>())
        qv::ui::SetTag(b, 1);
}

void TfrmDlgImpAudiometriaGrafico::btnTodosClick()
{
    QAbstractItemModel* m = grdAudiometria->model();
    // With no rows the last index would be row -1, so there is nothing to select.
    if (!m || m->rowCount() == 0)
        return;
    grdAudiometria->selectionModel()->select(
        QItemSelection(m->index(0, 0), m->index(m->rowCount() - 1, std::max(0, m->columnCount() - 1))),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfrmDlgImpAudiometriaGrafico::btnNenhumClick()
{
    // Clearing the selection leaves the dataset's cursor where it was, so it is moved to the first
    // row separately, provided the set is there and open.
    grdAudiometria->clearSelection();
    if (TClientDataSet* ds = dsAudioGrafico->DataSet(); ds && ds->Active())
        ds->First();
}

void TfrmDlgImpAudiometriaGrafico::btnCaminhoClick()
{
    const QString pasta = SelecionaPasta(QStringLiteral("Salvar Audiometrias em:"), this);
    // An empty result means no folder was chosen, and the path already in the field is kept.
    if (!pasta.isEmpty())
        edtCaminho->SetText(pasta);
}

void TfrmDlgImpAudiometriaGrafico::btnGerarAudiometriaClick()
{
    TClientDataSet* ds = dsAudioGrafico->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const bool pdf = rbGerarPDF->isChecked();
    const QString pasta = edtCaminho->Text().trimmed();
    // The folder is required only for PDFs; when printing, the field is ignored.
    if (pdf && pasta.isEmpty()) {
        MensagemErro(QStringLiteral("Selecion um diretório para gerar as audiometrias!"), QStringLiteral("Atenção"));
        return;
    }
    // The selected rows' values first: printing reopens the clinical module, not this list.
    struct Linha {
        int linha;
        int funcionario;
        QString nome;
        QDate dia;
    };
    QList<Linha> linhas;
    for (int l : grdAudiometria->SelectedRows())
        linhas.append({l, grdAudiometria->Valor(l, ncs::cdsAudioGrafico::Campo::FUNCODIGO).toInt(),
            grdAudiometria->Valor(l, ncs::cdsAudioGrafico::Campo::FUNNOME).toString(),
            grdAudiometria->Valor(l, ncs::cdsAudioGrafico::Campo::FEADTREALIZADO).toDateTime().date()});
    bool impresso = false;
    for (const Linha& l : linhas) {
        // Grid rows count from 0 and record numbers from 1, so grid row 0 is record 1. This only
        // moves the list along with the printing; the values used come from the copied Linha.
        ds->SetRecNo(l.linha + 1);
        // "C" is used until one sheet has been output, then "D". With three rows of which the
        // first has no audiometry on its date, the first call returns false, the second still uses
        // "C" and the third goes out with "D".
        const QString modo = pdf ? QStringLiteral("P") : (impresso ? QStringLiteral("D") : QStringLiteral("C"));
        const QString arquivo = pdf ? qv::medicine::ArquivoAudiometria(pasta, l.nome, l.dia) : QString();
        if (ImprimirAudiometriaGrafico(l.funcionario, modo, arquivo, l.dia))
            impresso = true;
    }
}
