// The referral-guide dialogs (see DlgRelGuia.h).
#include "medicine/guia/DlgRelGuia.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/report/vinculos.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/catalog/DlgRelGuia.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/guia/GuiaEncaminhamento.h"
#include "medicine/impressao/ImpressaoAudiometria.h"
#include "medicine/impressao/trabalho.h"
#include "medicine/recuperar/ExameRecuperar.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/profissional/pesquisas.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace ncl = catalogo::ArqClinico;
namespace ncq = catalogo::ArqConsulta;
namespace ngu = catalogo::frmDlgRelGuia;
using qv::data::TClientDataSet;
using qv::data::TField;

// Named, not anonymous: the module's other files share a unity batch with this one.
namespace dlg_rel_guia {

// Null reads as 0 here, so comparisons built on this treat a missing code and a stored 0 alike. A
// null EMPBLOQCOMP therefore does not block the company, and a null PROPATCODIGO counts as no post
// chosen.
int inteiro(const TField* f)
{
    return f->IsNull() ? 0 : f->AsInteger();
}

// Callers get a module pointer they can use without testing: a missing module becomes an exception
// carrying a message for the user. Destructors must test dmArqClinico themselves instead, since
// this one throws.
TdmArqClinico* clinico()
{
    if (!dmArqClinico)
        throw qv::sys::Error(QStringLiteral("O módulo clínico não está disponível."));
    return dmArqClinico;
}

// A dataset of the query module, by its typed name.
template <typename T> T consulta()
{
    // A missing module and an unknown dataset name both end up as nullptr, so the single test
    // below covers the two cases.
    TClientDataSet* ds = dmArqConsulta ? dmArqConsulta->AchaDataSet(T::Nome) : nullptr;
    if (!ds)
        throw qv::sys::Error(QStringLiteral("O conjunto %1 não está disponível.").arg(T::Nome));
    return T(ds);
}

// The dialog's own lists (medicine/catalog/DlgRelGuia.json), in a module of the
// form's own: the report finds them among the form's children by name.
class TdmDlgRelGuia : public TModuloDados {
public:
    // The datasets come from the catalog and are then created in memory, open and empty. Without
    // CreateDataSet, the Append in AdicionaExame and the EmptyDataSet in imprimir would find them
    // closed, because no query ever opens these lists.
    explicit TdmDlgRelGuia(QObject* dono)
        : TModuloDados(QStringLiteral("TfrmDlgRelGuia"), QStringLiteral("dmDlgRelGuia"), dono)
    {
        CriaDoCatalogo(GanchosModulo::Nenhum());
        for (TClientDataSet* ds : DataSets())
            ds->CreateDataSet();
    }
};

// The Windows colour 0xBBGGRR.
QColor corWindows(unsigned v)
{
    // The lowest byte is red, the reverse of the usual web order. For example 0x4242F4 gives red
    // 0xF4, green 0x42 and blue 0x42, that is QColor(244, 66, 66).
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// "Profissional": a provider not registered for the company in red, white text.
void pintaProfissional(qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& frente)
{
    // An empty or null TOTAL also converts to 0 and is painted. The same zero test makes
    // btnAdicionarClick ask for confirmation, so the two should change together.
    if (g->Valor(row, ncl::cdsExaEmpProfissional::Campo::TOTAL).toInt() == 0) {
        fundo = corWindows(0x4242F4);
        frente = Qt::white;
    }
}

// Whether the list (the guide's, the exam order's or its additions) has the pair.
template <typename Lista> bool dentro(const Lista ds, int pro, int exa)
{
    // Moves the cursor of the list it searches: on a match it stays on the matching row, otherwise
    // on the last one. A caller that is reading the current row of that same list must take its
    // values before calling. Null codes compare as 0.
    if (!qv::data::TemLinhas(ds))
        return false;
    // Record numbers start at 1, so the upper bound is inclusive.
    for (int i = 1; i <= ds->RecordCount(); ++i) {
        ds->SetRecNo(i);
        if (inteiro(ds.PROCODIGO()) == pro && inteiro(ds.EXACODIGO()) == exa)
            return true;
    }
    return false;
}

// The exam attended at the post by that provider (or any, with pro 0); its
// EXAATETIPO, 0 when the post does not attend it.
bool naPosto(const ncq::cdsFilaClinico fila, int pro, int exa)
{
    // On a match the cursor stays on the row found, and imprimir relies on that to read the
    // provider from the queue right after the call. With pro 0, the first row of the exam matches
    // whoever the provider is.
    if (!qv::data::TemLinhas(fila))
        return false;
    for (fila->First(); !fila->Eof(); fila->Next())
        if (inteiro(fila.EXACODIGO()) == exa && (pro == 0 || inteiro(fila.PROCODIGO()) == pro))
            return true;
    return false;
}

// Whether the post has the exam under the given EXAATETIPO, whichever provider attends it. Both
// values must be on the same row. It is the looser test imprimir falls back on when naPosto finds
// no match for the provider in the guide.
bool tipoNaPosto(const ncq::cdsFilaClinico fila, int tipo, int exa)
{
    if (!qv::data::TemLinhas(fila))
        return false;
    for (fila->First(); !fila->Eof(); fila->Next())
        if (inteiro(fila.EXAATETIPO()) == tipo && inteiro(fila.EXACODIGO()) == exa)
            return true;
    return false;
}

// Drops the time, so a record stamped at 14:30 still equals the day. Null gives an invalid QDate,
// which never equals a real day, so exams without a date are not matched.
QDate diaDe(const TField* f)
{
    return f->IsNull() ? QDate() : f->AsDateTime().date();
}

// The employee's complementary record of the exam done on the day.
bool localizaRegistro(const ncl::cdsExaComplementar exa, int exame, const QDate& dia)
{
    // The provider is deliberately no part of the match: one exam on one day is one record, and
    // imprimir changes its provider instead of adding a second. On success the cursor stays on the
    // record, ready for Edit.
    if (!qv::data::TemLinhas(exa))
        return false;
    for (exa->First(); !exa->Eof(); exa->Next())
        if (inteiro(exa.EXACODIGO()) == exame && diaDe(exa.FEADTREALIZADO()) == dia)
            return true;
    return false;
}

// The exam order of one scheduling: the rows it has and those this issue adds.
struct Ordem {
    // Two datasets of the same scheduling: fila holds the rows as loaded, inc receives the new
    // ones. Both must be searched for duplicates, as a row added through inc does not show in fila
    // until that is reopened.
    ncl::cdsOrdemFila fila;
    ncl::cdsOrdemFilaInc inc;
    QVariant atendimento, funcionario;
    // Highest ORDNUMERO in use across both datasets; the next row takes this plus one.
    int ultimo = 0;

    // Must run before insere, which needs both datasets open and ultimo computed. With rows 1, 2
    // and 5 in fila and none in inc, ultimo becomes 5 and the next insertion gets 6. An empty
    // order starts again at 1.
    void abre()
    {
        qv::data::Reabre(fila, {{ncl::cdsOrdemFila::Param::ATECODIGO, atendimento}});
        fila->SetIndexFieldNames(ncl::cdsOrdemFila::Campo::ORDNUMERO);
        ultimo = 0;
        for (fila->First(); !fila->Eof(); fila->Next())
            ultimo = std::max(ultimo, inteiro(fila.ORDNUMERO()));
        qv::data::Reabre(inc, {{ncl::cdsOrdemFilaInc::Param::ATECODIGO, atendimento}});
        for (inc->First(); !inc->Eof(); inc->Next())
            ultimo = std::max(ultimo, inteiro(inc.ORDNUMERO()));
    }
    // The pair queued once: a row of the order, applied at once.
    void insere(int pro, int exa)
    {
        // Makes the insertion repeatable: issuing the guide again for the same scheduling leaves
        // the queued pairs and their numbers as they are.
        if (dentro(fila, pro, exa) || dentro(inc, pro, exa))
            return;
        inc->Append();
        // The increment comes first, so numbers follow the order of the calls to insere. That call
        // order in imprimir is what decides the patient's sequence.
        inc.ORDNUMERO()->SetAsInteger(++ultimo);
        inc.ATECODIGO()->SetValue(atendimento);
        inc.FUNCODIGO()->SetValue(funcionario);
        inc.PROCODIGO()->SetAsInteger(pro);
        inc.EXACODIGO()->SetAsInteger(exa);
        inc->Post();
        // Zero tolerated errors: a single rejected row raises. For the exams in the list imprimir
        // catches this and goes on; for triage and the clinical exam it ends the issue.
        if (inc->ApplyUpdates(0) > 0)
            throw qv::sys::Error(QStringLiteral("Não foi possível incluir o exame na ordem de fila."));
    }
};

} // namespace dlg_rel_guia

namespace dg = dlg_rel_guia;

// Set by the constructor of each dialog. Being QPointer, they turn null by themselves when the
// form is destroyed, so they must be tested before use.
QPointer<TfrmDlgRelGuia> frmDlgRelGuia;
QPointer<TfrmDlgRelGuiaExtra> frmDlgRelGuiaExtra;

// --- TfrmDlgRelGuia ----------------------------------------------------------------

TfrmDlgRelGuia::TfrmDlgRelGuia(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmDlgRelGuia"));
    SetCaption(QStringLiteral("Emissão de Guia de Encaminhamento"));
    resize(900, 620);
    frmDlgRelGuia = this;
    // Makes the form reachable by the report engine under this name; the destructor undoes it with
    // RemoveModuloRelatorio, and the two calls must stay paired.
    RegistraModuloRelatorio(QStringLiteral("frmDlgRelGuia"), this);
    TdmArqClinico* dm = dg::clinico();

    // Owned by the form through its parent, so the two dataset pointers taken from it below are
    // valid for as long as the form lives.
    auto* listas = new dg::TdmDlgRelGuia(this);
    cdsExameComplementar = listas->DataSet(ngu::cdsExameComplementar::Nome);
    cdsExameComplementarImp = listas->DataSet(ngu::cdsExameComplementarImp::Nome);

    // These two sources look at datasets of the shared clinical module, while the third looks at
    // the form's own list. What other screens do to the module's datasets, the extras dialog
    // included, shows in the two upper grids.
    dsExameNecessario = new qv::data::TDataSource(dm->cdsExameNecessario, this);
    dsExaEmpProfissional = new qv::data::TDataSource(dm->cdsExaEmpProfissional, this);
    dsExameComplementar = new qv::data::TDataSource(cdsExameComplementar, this);

    auto* v = new QVBoxLayout(this);
    auto* cima = new QHBoxLayout;
    auto* gExames = new QGroupBox(QStringLiteral("Exames Complementares"), this);
    auto* ve = new QVBoxLayout(gExames);
    grdExames = new qv::ui::TDBGrid(gExames);
    grdExames->setObjectName(QStringLiteral("grdExames"));
    grdExames->SetDataSource(dsExameNecessario);
    grdExames->AddColumn(ncl::cdsExameNecessario::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 300);
    grdExames->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& frente) {
        // A needed exam without a company code is one the company has not authorised. The legend
        // below uses the same colour value, and btnAdicionarClick tests the same field before
        // asking for confirmation.
        if (g->Valor(row, ncl::cdsExameNecessario::Campo::EMPCODIGO).isNull()) {
            fundo = dg::corWindows(0xBCCCFF);
            frente = Qt::black;
        }
    };
    ve->addWidget(grdExames);
    auto* legenda = new QLabel(QStringLiteral("Exame não autorizado pela Empresa"), gExames);
    legenda->setAutoFillBackground(true);
    legenda->setStyleSheet(QStringLiteral("background-color: %1; color: black;").arg(dg::corWindows(0xBCCCFF).name()));
    ve->addWidget(legenda);
    cima->addWidget(gExames, 1);

    auto* gPro = new QGroupBox(QStringLiteral("Profissional"), this);
    auto* vp = new QVBoxLayout(gPro);
    grdProfissional = new qv::ui::TDBGrid(gPro);
    grdProfissional->setObjectName(QStringLiteral("grdProfissional"));
    grdProfissional->SetDataSource(dsExaEmpProfissional);
    grdProfissional->AddColumn(ncl::cdsExaEmpProfissional::Campo::PRONOME, QStringLiteral("Profissional"), 300);
    grdProfissional->OnCustomDrawCell = dg::pintaProfissional;
    vp->addWidget(grdProfissional);
    cima->addWidget(gPro, 1);
    v->addLayout(cima, 1);

    auto* botoes = new QHBoxLayout;
    btnAdicionar = new qv::ui::TcxButton(QStringLiteral("Adicionar Exame Selecionado"), this);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnExtras = new qv::ui::TcxButton(QStringLiteral("Adicionar Exames Extras"), this);
    btnExtras->setObjectName(QStringLiteral("btnExtras"));
    lblExamesAnteriores
        = new QLabel(QStringLiteral("<a href=\"#\">Este funcionário possuí exames anteriores disponíveis</a>"), this);
    lblExamesAnteriores->setObjectName(QStringLiteral("lblExamesAnteriores"));
    // Hidden until FormShow knows whether there are earlier exams. The visibility is also read as
    // a condition in imprimir, so it is more than a matter of display.
    lblExamesAnteriores->setVisible(false);
    // QLabel has no signal for a double click, so the event is picked up in eventFilter.
    lblExamesAnteriores->installEventFilter(this);
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(btnExtras);
    botoes->addStretch();
    botoes->addWidget(lblExamesAnteriores);
    v->addLayout(botoes);

    auto* gGuias = new QGroupBox(QStringLiteral("Guias disponíveis para serem impresas"), this);
    auto* vg = new QVBoxLayout(gGuias);
    grdGuias = new qv::ui::TDBGrid(gGuias);
    grdGuias->setObjectName(QStringLiteral("grdGuias"));
    grdGuias->SetDataSource(dsExameComplementar);
    grdGuias->AddColumn(ngu::cdsExameComplementar::Campo::EXAME, QStringLiteral("Exame"), 380);
    grdGuias->AddColumn(ngu::cdsExameComplementar::Campo::PRONOME, QStringLiteral("Profissional"), 380);
    grdGuias->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& frente) {
        // Rows flagged "S" are earlier exams brought back into the list. imprimir takes them by a
        // separate path, without queue or guide.
        if (g->Valor(row, ngu::cdsExameComplementar::Campo::RECUPERADO).toString() == QLatin1String("S")) {
            fundo = dg::corWindows(0xDEC2A5);
            frente = Qt::black;
        }
    };
    vg->addWidget(grdGuias);
    auto* recuperado = new QLabel(QStringLiteral("Recuperado"), gGuias);
    recuperado->setAutoFillBackground(true);
    recuperado->setStyleSheet(
        QStringLiteral("background-color: %1; color: black;").arg(dg::corWindows(0xDEC2A5).name()));
    vg->addWidget(recuperado);
    v->addWidget(gGuias, 1);

    auto* baixo = new QHBoxLayout;
    auto* gClinico = new QGroupBox(QStringLiteral("Exame Clínico"), this);
    auto* hc = new QHBoxLayout(gClinico);
    auto* lblMedico = new QLabel(QStringLiteral("Médico"), gClinico);
    cbxMedico = new qv::ui::TComboBox(gClinico);
    cbxMedico->setObjectName(QStringLiteral("cbxMedico"));
    cbxMedico->SetStyleList(true);
    cbxMedico->setMinimumWidth(280);
    lblMedico->setBuddy(cbxMedico);
    chkTriagem = new qv::ui::TCheckBox(QStringLiteral("Realizar Triagem"), gClinico);
    chkTriagem->setObjectName(QStringLiteral("chkTriagem"));
    hc->addWidget(lblMedico);
    hc->addWidget(cbxMedico, 1);
    hc->addWidget(chkTriagem);
    baixo->addWidget(gClinico, 1);
    btnExcluir = new qv::ui::TcxButton(QStringLiteral("Excluir"), this);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnImprimir = new qv::ui::TcxButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    baixo->addWidget(btnExcluir);
    baixo->addWidget(btnImprimir);
    v->addLayout(baixo);

    LigaBotao(btnAdicionar, this, &TfrmDlgRelGuia::btnAdicionarClick);
    LigaBotao(btnExtras, this, &TfrmDlgRelGuia::btnExtrasClick);
    LigaBotao(btnExcluir, this, &TfrmDlgRelGuia::btnExcluirClick);
    LigaBotao(btnImprimir, this, &TfrmDlgRelGuia::btnImprimirClick);
    // QComboBox emits activated for a choice by the user and not for a change made in code, so
    // filling the list in FormShow does not trigger the handler.
    connect(cbxMedico, &QComboBox::activated, this, [this](int) { cbxMedicoChange(); });
    // Always enabled: no access rule guards them.
    for (auto* b : findChildren<qv::ui::TcxButton*>())
        qv::ui::SetTag(b, 1);

    // The núcleo's automatic triage: "1" ticks it (anything else counts as 0).
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // Kept in a field because it is used twice: for the initial tick here and again in
    // cbxMedicoChange whenever a doctor is chosen.
    bTriagemAuto = proxy.GetParametro(Sessao.NucCodigo, QStringLiteral("TRIAGEM_AUTO")).trimmed() == QLatin1String("1");
    chkTriagem->SetChecked(bTriagemAuto);
}

TfrmDlgRelGuia::~TfrmDlgRelGuia()
{
    // Takes the form out of the report registry before its datasets go, so a later report cannot
    // reach a destroyed form.
    RemoveModuloRelatorio(this);
}

void TfrmDlgRelGuia::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    TdmArqClinico* dm = dg::clinico();
    const ncl::cdsAtendimento ate(dm->cdsAtendimento);
    // The dialog works on the scheduling the clinical module is positioned on. Everything that
    // follows reads its company, employee and date, so an empty set stops here.
    if (!qv::data::TemLinhas(ate))
        throw qv::sys::Error(QStringLiteral("Nenhum agendamento selecionado para a guia."));
    const auto empresa = dg::consulta<ncq::cdsEmpresa>();
    qv::data::Reabre(empresa,
        {{ncq::cdsEmpresa::Param::CLICODIGO, Sessao.CliCodigo}, {ncq::cdsEmpresa::Param::NUCCODIGO, Sessao.NucCodigo},
            {ncq::cdsEmpresa::Param::TIPOPARAMETRO, 2}, {ncq::cdsEmpresa::Param::EMPCODIGO, ate.EMPCODIGO()->Value()}});
    // A company with this flag at 1 loses both ways of adding exams. The doctor list and the print
    // button stay enabled, so the clinical exam can still be issued.
    if (qv::data::TemLinhas(empresa) && dg::inteiro(empresa.EMPBLOQCOMP()) == 1) {
        btnAdicionar->setEnabled(false);
        btnExtras->setEnabled(false);
    }
    const ncl::cdsExameNecessario nec(dm->cdsExameNecessario);
    if (qv::data::TemLinhas(nec)) {
        // First load of the provider grid, for the needed exam under the cursor. The company comes
        // from the scheduling and not from the exam row, whose EMPCODIGO may be null.
        qv::data::Reabre(dm->cdsExaEmpProfissional,
            {{ncl::cdsExaEmpProfissional::Param::EMPCODIGO, ate.EMPCODIGO()->Value()},
                {ncl::cdsExaEmpProfissional::Param::EXACODIGO, nec.EXACODIGO()->Value()},
                {ncl::cdsExaEmpProfissional::Param::NUCCODIGO, Sessao.NucCodigo}});
    }
    // The scheduling's employee, whose earlier exams the link offers.
    const ncl::cdsFuncionario fun(dm->cdsFuncionario);
    // Reloads when the module holds no employee or a different one from the scheduling's. The
    // availability check below comes after this so that it runs with the right employee loaded.
    if (!qv::data::TemLinhas(fun) || fun.FUNCODIGO()->Value() != ate.FUNCODIGO()->Value())
        qv::data::Reabre(fun,
            {{ncl::cdsFuncionario::Param::FUNCODIGO, ate.FUNCODIGO()->Value()},
                {ncl::cdsFuncionario::Param::FEADATA, ate.ATEDATA()->Value()}});
    lblExamesAnteriores->setVisible(dm->ExamesDisponiveis(1, -1, QDateTime(qv::sys::Clock::today(), QTime(0, 0))));

    // The exams and providers attended at the user's post. naPosto and tipoNaPosto go through this
    // set during printing, so it has to be loaded before imprimir runs.
    qv::data::Reabre(dg::consulta<ncq::cdsFilaClinico>(),
        {{ncq::cdsFilaClinico::Param::NUCCODIGO, Sessao.NucCodigo},
            {ncq::cdsFilaClinico::Param::PATCODIGO, Sessao.PatCodigo}});
    const auto medicos = dg::consulta<ncq::cdsTempFilaClinico>();
    qv::data::Reabre(medicos,
        {{ncq::cdsTempFilaClinico::Param::NUCCODIGO, Sessao.NucCodigo},
            {ncq::cdsTempFilaClinico::Param::PATCODIGO, Sessao.PatCodigo}});
    // The leading blank entry stands for no doctor. It is the one selected at the start, and
    // imprimir takes an empty text to mean that no clinical exam is to be generated.
    QStringList nomes{QString()};
    medicos->SetFilter(QStringLiteral("PROPADRAO = 'S'"));
    medicos->SetFiltered(true);
    for (medicos->First(); !medicos->Eof(); medicos->Next())
        nomes << medicos.PRONOME()->AsString();
    // The filter serves just to build the names. It is lifted at once because the query module is
    // shared and imprimir later uses Locate on the same dataset.
    medicos->SetFiltered(false);
    medicos->SetFilter(QString());
    cbxMedico->SetItems(nomes);
    cbxMedico->SetItemIndex(0);
}

void TfrmDlgRelGuia::cbxMedicoChange()
{
    // With automatic triage, choosing any entry ticks the box again, even if the user had cleared
    // it. Without it, the user's choice is left untouched.
    if (bTriagemAuto)
        chkTriagem->SetChecked(true);
}

bool TfrmDlgRelGuia::eventFilter(QObject* o, QEvent* e)
{
    // Returning true consumes the double click; every other event goes on to the base form, which
    // must keep receiving them.
    if (o == lblExamesAnteriores && e->type() == QEvent::MouseButtonDblClick) {
        Protegido([this] { lblExamesAnterioresDblClick(); });
        return true;
    }
    return TfrmPadrao::eventFilter(o, e);
}

void TfrmDlgRelGuia::lblExamesAnterioresDblClick()
{
    // The picked exams land in this dialog's own list, next to those added by hand, and are told
    // apart by RECUPERADO.
    qv::medicine::RecuperarExamesRetroativos(cdsExameComplementar);
}

// Adds one row to the guide list from three sources: the current scheduling, the current row of
// cdsExaEmpProfissional and the arguments. The caller must have the provider set positioned on the
// chosen row and, with posto above 0, cdsPesqProPAtendimento still on the chosen post. Nothing
// reaches the server here; the records are written by imprimir.
void TfrmDlgRelGuia::AdicionaExame(
    const QString& exame, const QVariant& exaCodigo, int periodicidade, int ateTipo, int posto)
{
    TdmArqClinico* dm = dg::clinico();
    const ncl::cdsAtendimento ate(dm->cdsAtendimento);
    const ncl::cdsExaEmpProfissional pro(dm->cdsExaEmpProfissional);
    const ngu::cdsExameComplementar l(cdsExameComplementar);
    l->Append();
    l.TIPOEXAME()->SetValue(ate.ATETIPOEXAMEDESC()->Value());
    l.EXAME()->SetAsString(exame);
    l.DATA()->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
    l.FUNNOME()->SetValue(ate.FUNNOME()->Value());
    l.EMPRAZAOSOCIAL()->SetValue(ate.EMPRAZAOSOCIAL()->Value());
    l.FUNRG()->SetValue(ate.FUNRG()->Value());
    l.FCONOME()->SetValue(ate.FCONOME()->Value());
    l.SETNOME()->SetValue(ate.SETNOME()->Value());
    l.FUNNASCIMENTO()->SetValue(ate.FUNNASCIMENTO()->Value());
    l.PRONOME()->SetValue(pro.PRONOME()->Value());
    l.PROENDERECO()->SetValue(pro.PROENDERECO()->Value());
    l.PROBAIRRO()->SetValue(pro.PROBAIRRO()->Value());
    l.PROCIDADE()->SetValue(pro.PROCIDADE()->Value());
    l.PROCODIGO()->SetValue(pro.PROCODIGO()->Value());
    // A chosen post replaces the provider's own address, and its name is appended: provider "A" at
    // post "B" is listed as "A - B". Without a post PROPATCODIGO is left unset, which imprimir
    // reads as 0 and does not copy to the record.
    if (posto > 0) {
        const auto pat = dg::consulta<ncq::cdsPesqProPAtendimento>();
        l.PRONOME()->SetAsString(pro.PRONOME()->AsString() + QStringLiteral(" - ") + pat.PATNOME()->AsString());
        l.PROENDERECO()->SetValue(pat.PATENDERECO()->Value());
        l.PROBAIRRO()->SetValue(pat.PATBAIRRO()->Value());
        l.PROCIDADE()->SetValue(pat.PATCIDADE()->Value());
        l.PROPATCODIGO()->SetAsInteger(posto);
    }
    l.EXACODIGO()->SetValue(exaCodigo);
    l.PERIODICIDADE()->SetAsInteger(periodicidade);
    l.ATETIPO()->SetAsInteger(ateTipo);
    l->Post();
}

void TfrmDlgRelGuia::btnAdicionarClick()
{
    TdmArqClinico* dm = dg::clinico();
    const ncl::cdsExameNecessario nec(dm->cdsExameNecessario);
    const ncl::cdsExaEmpProfissional pro(dm->cdsExaEmpProfissional);
    if (!qv::data::TemLinhas(pro) || !qv::data::TemLinhas(nec)) {
        MsgInformacao(QStringLiteral("Não existe profissional para esse exame!"));
        return;
    }
    // Either condition is enough to ask: a provider not registered for the company, or an exam
    // without a company code. These are the rows painted in the two upper grids.
    if ((dg::inteiro(pro.TOTAL()) == 0 || nec.EMPCODIGO()->IsNull())
        && !MsgConfirma(
            QStringLiteral("Este Exame e/ou Prestador não está cadastrado na empresa. Confirma a emissão da Guia?")))
        return;
    const int proCodigo = dg::inteiro(pro.PROCODIGO());
    const int exaCodigo = dg::inteiro(nec.EXACODIGO());
    // The same provider and exam are not listed twice, and a repeat is ignored without a message.
    // The same exam with another provider is accepted.
    if (dg::dentro(ngu::cdsExameComplementar(cdsExameComplementar), proCodigo, exaCodigo))
        return;
    // The search leaves its result in cdsPesqProPAtendimento, read just below and again in
    // AdicionaExame. Cancelling it abandons the addition.
    if (PesquisaPostoAtendimentoProfissional(proCodigo) != qv::ui::mrOk)
        return;
    const auto pat = dg::consulta<ncq::cdsPesqProPAtendimento>();
    const int posto = qv::data::TemLinhas(pat) ? dg::inteiro(pat.PATCODIGO()) : 0;
    const int tipo = dg::inteiro(nec.EXAATETIPO());
    const int admissional = dg::inteiro(nec.EXAPERADMISSIONAL());
    // Exams of type 1 use the admission interval when there is one. With admissional 6 and
    // EXAPERIODICIDADE 12, type 1 gives 6; with admissional 0 or with another type the result is
    // 12.
    const int periodicidade = (tipo == 1 && admissional > 0) ? admissional : dg::inteiro(nec.EXAPERIODICIDADE());
    AdicionaExame(nec.EXANOMECOMERCIAL()->AsString(), exaCodigo, periodicidade, tipo, posto);
}

void TfrmDlgRelGuia::btnExtrasClick()
{
    // Asked once on entry, as the extras dialog adds exams without asking again for each.
    if (!MsgConfirma(
            QStringLiteral("Este Exame e/ou Prestador não está cadastrado na empresa. Confirma a emissão da Guia?"),
            QStringLiteral("Atenção")))
        return;
    {
        // The inner scope matters: the destructor of the extras dialog closes
        // cdsExaEmpProfissional, and it must run before the reload below. If the dialog lived
        // until the end of the method, it would close the set that had just been reopened.
        TfrmDlgRelGuiaExtra extra(this, this);
        extra.ShowModal();
    }
    TdmArqClinico* dm = dg::clinico();
    // Brings the provider grid back to the needed exam under the cursor, since the extras dialog
    // used the same dataset for its own exams and left it closed.
    if (qv::data::TemLinhas(dm->cdsExameNecessario))
        qv::data::Reabre(dm->cdsExaEmpProfissional,
            {{ncl::cdsExaEmpProfissional::Param::EMPCODIGO,
                 ncl::cdsAtendimento(dm->cdsAtendimento).EMPCODIGO()->Value()},
                {ncl::cdsExaEmpProfissional::Param::EXACODIGO,
                    ncl::cdsExameNecessario(dm->cdsExameNecessario).EXACODIGO()->Value()},
                {ncl::cdsExaEmpProfissional::Param::NUCCODIGO, Sessao.NucCodigo}});
}

void TfrmDlgRelGuia::btnExcluirClick()
{
    // Takes the row out of the dialog's list only. Records and queue rows written by an earlier
    // issue stay as they are.
    if (qv::data::TemLinhas(cdsExameComplementar))
        cdsExameComplementar->Delete();
}

void TfrmDlgRelGuia::btnImprimirClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard gives the cursor back on every way out, exceptions included. The override cursors
    // in Qt are stacked, so each set needs its restore.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // On false the dialog stays open, so the user can correct the selection and print again.
    if (imprimir())
        SetModalResult(qv::ui::mrOk);
}

// Issues the whole guide in a fixed order: triage and clinical exam first, then each listed exam,
// then saving, the link to the ASO, the printed guides and lastly the queue or the release. Queue
// rows are applied as they are inserted, while exam records wait for the ApplyUpdates on the
// employee. A repeated run is expected: queued pairs are skipped and the day's records are found
// again.
bool TfrmDlgRelGuia::imprimir()
{
    TdmArqClinico* dm = dg::clinico();
    const ncl::cdsAtendimento ate(dm->cdsAtendimento);
    const ncl::cdsFuncionario fun(dm->cdsFuncionario);
    const QVariant atendimento = ate.ATECODIGO()->Value();
    const QVariant funcionario = ate.FUNCODIGO()->Value();
    // One day for finding the records and for writing new ones: a guide issued
    // again the same day finds what the first issue wrote.
    const QDate dia = qv::sys::Clock::today();
    // Midnight of the day, so that the stored date carries no time.
    const QDateTime hoje(dia, QTime(0, 0));

    qv::data::Reabre(fun,
        {{ncl::cdsFuncionario::Param::FUNCODIGO, funcionario},
            {ncl::cdsFuncionario::Param::FEADATA, ate.ATEDATA()->Value()}});
    if (!qv::data::TemLinhas(fun))
        throw qv::sys::Error(QStringLiteral("O funcionário do agendamento não foi encontrado."));
    dg::Ordem ordem{
        ncl::cdsOrdemFila(dm->cdsOrdemFila), ncl::cdsOrdemFilaInc(dm->cdsOrdemFilaInc), atendimento, funcionario};
    ordem.abre();

    const QString medico = cbxMedico->Text();
    // A doctor alone or exams alone are enough; the issue is refused when both are missing.
    if (cdsExameComplementar->IsEmpty() && medico.isEmpty()) {
        MsgInformacao(QStringLiteral("Selecione pelo menos um exame!"));
        return false;
    }

    // Comes before the other insertions so that triage heads what this issue adds. In an empty
    // order triage gets 1, the clinical exam 2 and the first exam attended at the post 3. The row
    // carries the núcleo's code in the provider field and -1 as the exam.
    if (chkTriagem->Checked())
        ordem.insere(Sessao.NucCodigo, -1);

    const auto fila = dg::consulta<ncq::cdsFilaClinico>();
    // Stays at -1 when no doctor was chosen. The links to the clinical record further down are all
    // made only when this is above 0.
    int codigoClinico = -1;
    if (!medico.isEmpty()) {
        const auto medicos = dg::consulta<ncq::cdsTempFilaClinico>();
        // The combo holds names, so the code is recovered by name. Locate also positions the
        // dataset for the read of PROCODIGO that follows.
        if (!medicos->Locate(ncq::cdsTempFilaClinico::Campo::PRONOME, medico))
            throw qv::sys::Error(QStringLiteral("O médico %1 não está na lista do posto.").arg(medico));
        const int proMedico = dg::inteiro(medicos.PROCODIGO());
        bool achou = false;
        for (fila->First(); !fila->Eof() && !achou; fila->Next())
            if (dg::inteiro(fila.EXAATETIPO()) == 3) {
                achou = true;
                ordem.insere(proMedico, dg::inteiro(fila.EXACODIGO()));
            }
        if (!achou)
            throw qv::sys::Error(QStringLiteral("O posto de atendimento não realiza o exame clínico."));
        codigoClinico = dm->GerarExameClinico(proMedico, dg::inteiro(ate.ATETIPOEXAME()), true,
            ate.ATECODIGO()->AsInteger(), dg::inteiro(ate.ATEREFERENCIA()));
        // With earlier exams still valid, the user picks those that count for this ASO.
        if (codigoClinico >= 0 && lblExamesAnteriores->isVisible())
            qv::medicine::RecuperarExamesRetroativos(cdsExameComplementar);
    }

    cdsExameComplementarImp->EmptyDataSet();
    const ngu::cdsExameComplementar lista(cdsExameComplementar);
    const ncl::cdsExaComplementar exa(dm->cdsExaComplementar);
    // The loop visits the exams by provider and then by exam, and the queue numbers follow that
    // order. Pairs (7, 3), (5, 9) and (5, 2) are taken as (5, 2), (5, 9) and (7, 3).
    lista->SetIndexFieldNames(QStringLiteral("%1;%2").arg(
        ngu::cdsExameComplementar::Campo::PROCODIGO, ngu::cdsExameComplementar::Campo::EXACODIGO));
    // The user sees this list in the grid, so its own order is restored on every exit, an early
    // return or exception included.
    const auto ordemNatural = qScopeGuard([lista] { lista->SetIndexFieldNames(QString()); });
    bool guias = false;
    int posicao = 0;
    // One access code per provider of outside exams.
    QHash<int, QString> senhas;
    // Adds a complementary record for the current list row, dated today. The row is posted and not
    // applied here. In-house exams pass 1 as resultadoEntregue and a code of their own; outside
    // exams pass 0 and the code shared by their provider.
    auto novoRegistro = [&](ngu::cdsExameComplementar l, int resultadoEntregue, const QString& senha) {
        exa->Append();
        exa.FEACODIGO()->SetAsInteger(0); // the server assigns the key
        exa.FUNCODIGO()->SetValue(funcionario);
        exa.PROCODIGO()->SetValue(l.PROCODIGO()->Value());
        exa.PRONOME()->SetValue(l.PRONOME()->Value());
        exa.EXACODIGO()->SetValue(l.EXACODIGO()->Value());
        exa.EXANOMECOMERCIAL()->SetValue(l.EXAME()->Value());
        exa.FEATIPOEXAME()->SetValue(ate.ATETIPOEXAME()->Value());
        exa.ATECODIGO()->SetValue(atendimento);
        exa.FEATPEXDESC()->SetValue(ate.ATETIPOEXAMEDESC()->Value());
        exa.FEAPERIODICIDADE()->SetValue(l.PERIODICIDADE()->Value());
        exa.FEADTENCAMINHADO()->SetAsDateTime(hoje);
        exa.FEADTREALIZADO()->SetAsDateTime(hoje);
        exa.FEAREALIZADO()->SetAsInteger(1);
        exa.FEARESULTADO()->SetAsInteger(0);
        exa.FEARESULTADOENTREGUE()->SetAsInteger(resultadoEntregue);
        // The tie to the clinical record is left unset when this issue generated none, instead of
        // storing -1 or 0.
        if (codigoClinico > 0)
            exa.FEACODIGOCLINICO()->SetAsInteger(codigoClinico);
        if (dg::inteiro(l.PROPATCODIGO()) > 0)
            exa.PROPATCODIGO()->SetValue(l.PROPATCODIGO()->Value());
        exa.ATESENHACODIGO()->SetAsString(senha);
        exa->Post();
    };
    for (lista->First(); !lista->Eof(); lista->Next()) {
        ++posicao;
        const int pro = dg::inteiro(lista.PROCODIGO());
        const int exame = dg::inteiro(lista.EXACODIGO());
        // A recovered exam already has its record, so it is neither queued nor recorded nor given
        // a guide. It is just tied to the new ASO, and without a clinical exam there is nothing to
        // tie it to.
        if (lista.RECUPERADO()->AsString() == QLatin1String("S")) {
            if (codigoClinico > 0)
                dm->GerarFunAso(codigoClinico, dg::inteiro(lista.FEACODIGO()), funcionario.toInt());
            continue;
        }
        // The order of the tests decides the case. The exact provider at the post comes first,
        // then the two types that can be printed on the spot, and what is left is outside. An exam
        // of type 2 attended at the post by a different provider thus goes to the audiometry
        // question and not to a guide.
        if (dg::naPosto(fila, pro, exame)) {
            // In the house: queued and recorded; a failure is shown and the others go on.
            try {
                // The provider is read from the queue row that naPosto stopped on, not from the
                // list. When the list has no provider, any provider of the exam matches and the
                // post's own one is queued.
                ordem.insere(dg::inteiro(fila.PROCODIGO()), exame);
                // A record already made today is pointed at the provider now chosen, which keeps a
                // second issue from duplicating it.
                if (dg::localizaRegistro(exa, exame, dia)) {
                    exa->Edit();
                    exa.PROCODIGO()->SetValue(lista.PROCODIGO()->Value());
                    exa.PRONOME()->SetValue(lista.PRONOME()->Value());
                    exa->Post();
                } else {
                    novoRegistro(lista, 1, GerarSenhaCodigo(QStringLiteral("ADMFUNEXAMECOMPLEMENTAR")));
                }
            } catch (const std::exception& e) {
                // A failure between Append or Edit and Post leaves the row pending. It has to be
                // discarded before the loop moves on, or it would be carried into the next exam's
                // work.
                if (exa->State() != qv::data::DataSetState::Browse)
                    exa->Cancel();
                MensagemErro(QStringLiteral("O exame %1 não foi registrado: %2")
                                 .arg(lista.EXAME()->AsString(), QString::fromUtf8(e.what())),
                    QStringLiteral("Atenção"));
            }
            continue;
        }
        const int tipo = dg::inteiro(lista.ATETIPO());
        // Whether the user accepts or declines the print, the exam ends here: no record, no queue
        // row and no guide come from it.
        if (tipo == 2 && dg::tipoNaPosto(fila, 2, exame)) {
            if (MsgConfirma(
                    QStringLiteral("O Exame Audiometria Tonal pode ser impresso agora, deseja imprimir o exame?")))
                ImprimirAudiometriaBranco(false, dg::diaDe(ate.ATEDATA()));
            continue;
        }
        // Same rule as the previous case, for type 1. The report is shown only if its layout could
        // be loaded.
        if (tipo == 1 && dg::tipoNaPosto(fila, 1, exame)) {
            if (MsgConfirma(
                    QStringLiteral("O Exame Acuidade Visual pode ser impresso agora, deseja imprimir o exame?"))) {
                qv::medicine::TrabalhoRelatorio job;
                if (job.Carrega(QStringLiteral("Acuidade.fr3"))) {
                    job.Variavel(QStringLiteral("Usuario"), Sessao.UsuNome);
                    job.Variavel(QStringLiteral("TipoExame"), ate.ATETIPOEXAMEDESC()->AsString());
                    job.Visualiza();
                }
            }
            continue;
        }
        // An outside provider: its guide is printed.
        guias = true;
        // Reached by exams that the post does not attend. A record of the day is reused, with its
        // provider updated if it changed; otherwise a new one is added.
        if (dg::localizaRegistro(exa, exame, dia)) {
            if (dg::inteiro(exa.PROCODIGO()) != pro) {
                MsgInformacao(QStringLiteral("O Exame ") + lista.EXAME()->AsString()
                    + QStringLiteral(" já está cadastrado com o prestador ") + exa.PRONOME()->AsString()
                    + QStringLiteral(". O Cadastro será atualizado para o prestador ") + lista.PRONOME()->AsString());
                exa->Edit();
                exa.PROCODIGO()->SetAsInteger(pro);
                exa.PRONOME()->SetValue(lista.PRONOME()->Value());
                if (dg::inteiro(lista.PROPATCODIGO()) > 0)
                    exa.PROPATCODIGO()->SetValue(lista.PROPATCODIGO()->Value());
                exa->Post();
            }
            // The first code seen for a provider wins. If its first exam already has a record with
            // a code, later new records of that provider receive the same one instead of a
            // generated one.
            if (!senhas.contains(pro) && !exa.ATESENHACODIGO()->AsString().isEmpty())
                senhas.insert(pro, exa.ATESENHACODIGO()->AsString());
        } else {
            // Generated once per provider: with three new exams for provider 5, the first creates
            // the code and the other two reuse it.
            if (!senhas.contains(pro))
                senhas.insert(pro, GerarSenhaCodigo(QStringLiteral("ADMFUNEXAMECOMPLEMENTAR")));
            novoRegistro(lista, 0, senhas.value(pro));
        }
    }
    Q_UNUSED(posicao);

    // Has to come before the pass below, which reads FEACODIGO: new rows were posted with 0 there.
    // An error stops the issue and keeps the dialog open.
    if (fun->ApplyUpdates(0) > 0)
        return false;
    // The day's records tied to the ASO; the guides of those not done in the house.
    QStringList codigos;
    if (qv::data::TemLinhas(exa)) {
        for (exa->First(); !exa->Eof(); exa->Next()) {
            // The set also holds the employee's records of other days, which belong neither to
            // this ASO nor to these guides.
            if (dg::diaDe(exa.FEADTREALIZADO()) != dia)
                continue;
            if (codigoClinico > 0)
                dm->GerarFunAso(codigoClinico, dg::inteiro(exa.FEACODIGO()), funcionario.toInt());
            // Goes by the record and not by the list, so exams recorded in an earlier issue of the
            // same day are included in the guides too.
            if (!dg::naPosto(fila, dg::inteiro(exa.PROCODIGO()), dg::inteiro(exa.EXACODIGO())))
                codigos << exa.FEACODIGO()->AsString();
        }
    }

    if (guias) {
        bool impressas = false;
        if (MsgConfirma(QStringLiteral("Deseja imprimir as Guia de Encaminhamento?"))) {
            ImprimirGuiaEncaminhamento(true, codigos, false, false, false, QString());
            impressas = true;
        }
        const ncl::cdsLibValidacao lib(dm->cdsLibValidacao);
        qv::data::Reabre(lib, {{ncl::cdsLibValidacao::Param::ATECODIGO, atendimento}});
        // One "GUIA" row per scheduling: a second issue edits the existing row instead of adding
        // another.
        if (lib->Locate(ncl::cdsLibValidacao::Campo::VALPARAMETRO, QStringLiteral("GUIA"))) {
            lib->Edit();
        } else {
            lib->Append();
            lib.ATECODIGO()->SetValue(atendimento);
            lib.VALCODIGO()->SetAsInteger(0);
            lib.VALDESCRICAO()->SetAsString(QStringLiteral("Impressão das Guias"));
            lib.VALPARAMETRO()->SetAsString(QStringLiteral("GUIA"));
            lib.ASSINA()->SetAsString(GeraAssinatura(QString()));
        }
        // The row is written even when the user declines to print, with 0, so it shows whether the
        // guides were printed in the latest issue.
        lib.VALVALIDADO()->SetAsInteger(impressas ? 1 : 0);
        lib->Post();
        lib->ApplyUpdates(0);
    }

    // Reopened because the new rows went in through cdsOrdemFilaInc and are not in the copy loaded
    // at the start. The test for an empty order below would otherwise be made on old data.
    qv::data::Reabre(dm->cdsOrdemFila, {{ncl::cdsOrdemFila::Param::ATECODIGO, atendimento}});
    dm->cdsOrdemFila->SetIndexFieldNames(ncl::cdsOrdemFila::Campo::ORDNUMERO);
    if (dm->cdsOrdemFila->IsEmpty()) {
        QString motivo;
        // Nobody is queued, so the scheduling goes straight to release. The status changes only
        // after the release succeeds; on failure the dialog stays open with the status untouched.
        if (!dm->GerarFilaLiberacao(
                ate.ATECODIGO()->AsInteger(), funcionario.toInt(), ate.FUNNOME()->AsString(), motivo))
            return false;
        ate->Edit();
        ate.ATESTATUS()->SetAsInteger(3);
        ate->Post();
        ate->ApplyUpdates(0);
    } else {
        std::unique_ptr<QDialog> ordemFila = qv::core::CriaTela(QStringLiteral("TfrmAteOrdemFila"), this);
        // The order screen is created by name and may not be available. The user is then told so,
        // and the issue still counts as complete because its data has already been saved.
        if (ordemFila)
            ordemFila->exec();
        else
            MsgInformacao(qv::core::RecursoIndisponivel(QStringLiteral("TfrmAteOrdemFila")));
    }
    return true;
}

// --- TfrmDlgRelGuiaExtra -----------------------------------------------------------

TfrmDlgRelGuiaExtra::TfrmDlgRelGuiaExtra(TfrmDlgRelGuia* guia, QWidget* parent) : TfrmPadrao(parent), guia_(guia)
{
    setObjectName(QStringLiteral("frmDlgRelGuiaExtra"));
    SetCaption(QStringLiteral("Exames Extras"));
    resize(760, 480);
    frmDlgRelGuiaExtra = this;
    TdmArqClinico* dm = dg::clinico();
    // Both grids use datasets of the shared module, and cdsExaEmpProfissional is also the one
    // behind the guide dialog's provider grid. This is why btnExtrasClick reloads it after this
    // dialog is gone.
    dsExaEmpFora = new qv::data::TDataSource(dm->cdsExaEmpFora, this);
    dsExaEmpProfissional = new qv::data::TDataSource(dm->cdsExaEmpProfissional, this);

    auto* v = new QVBoxLayout(this);
    auto* busca = new QHBoxLayout;
    auto* lbl = new QLabel(QStringLiteral("Digite o Nome do Exame"), this);
    edtExame = new qv::ui::TEdit(this);
    edtExame->setObjectName(QStringLiteral("edtExame"));
    lbl->setBuddy(edtExame);
    btnPesquisar = new qv::ui::TcxButton(QStringLiteral("Pesquisar"), this);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    busca->addWidget(lbl);
    busca->addWidget(edtExame, 1);
    busca->addWidget(btnPesquisar);
    v->addLayout(busca);
    auto* grades = new QHBoxLayout;
    grdExames = new qv::ui::TDBGrid(this);
    grdExames->setObjectName(QStringLiteral("grdExames"));
    grdExames->SetDataSource(dsExaEmpFora);
    grdExames->AddColumn(ncl::cdsExaEmpFora::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 320);
    grdProfissional = new qv::ui::TDBGrid(this);
    grdProfissional->setObjectName(QStringLiteral("grdProfissional"));
    grdProfissional->SetDataSource(dsExaEmpProfissional);
    grdProfissional->AddColumn(ncl::cdsExaEmpProfissional::Campo::PRONOME, QStringLiteral("Profissional"), 320);
    grdProfissional->OnCustomDrawCell = dg::pintaProfissional;
    grades->addWidget(grdExames, 1);
    grades->addWidget(grdProfissional, 1);
    v->addLayout(grades, 1);
    auto* botoes = new QHBoxLayout;
    btnAdicionar = new qv::ui::TcxButton(QStringLiteral("Adicionar Exame Selecionado"), this);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnConfirmar = new qv::ui::TcxButton(QStringLiteral("Confirmar Exames"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    botoes->addWidget(btnAdicionar);
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    v->addLayout(botoes);
    LigaBotao(btnPesquisar, this, &TfrmDlgRelGuiaExtra::btnPesquisarClick);
    LigaBotao(btnAdicionar, this, &TfrmDlgRelGuiaExtra::btnAdicionarClick);
    // Nothing is left to save at this point: each exam went into the guide's list when its add
    // button was clicked. Closing the window in another way therefore does not undo the additions.
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { Close(); });
    // Always enabled: no access rule guards them.
    for (auto* b : findChildren<qv::ui::TcxButton*>())
        qv::ui::SetTag(b, 1);
}

TfrmDlgRelGuiaExtra::~TfrmDlgRelGuiaExtra()
{
    // Tests the global directly because clinico() throws when the module is gone, and an exception
    // must not leave a destructor.
    if (dmArqClinico) {
        dmArqClinico->cdsExaEmpProfissional->Close();
        dmArqClinico->cdsExaEmpFora->Close();
    }
}

void TfrmDlgRelGuiaExtra::FormKeyPress(QObject* sender, QChar& key)
{
    if (key == QChar(13) && sender == edtExame) {
        // Clearing the key marks Enter as handled, and the return keeps the base form from acting
        // on it as well.
        key = QChar(0);
        Protegido([this] { btnPesquisarClick(); });
        return;
    }
    TfrmPadrao::FormKeyPress(sender, key);
}

// Loads the exams matching the typed name for the client and núcleo of the session.
void TfrmDlgRelGuiaExtra::btnPesquisarClick()
{
    // Choosing an exam (the scroll of cdsExaEmpFora) reloads its providers.
    qv::data::Reabre(dg::clinico()->cdsExaEmpFora,
        {{ncl::cdsExaEmpFora::Param::CLICODIGO, Sessao.CliCodigo},
            {ncl::cdsExaEmpFora::Param::NUCCODIGO, Sessao.NucCodigo},
            {ncl::cdsExaEmpFora::Param::EXANOMECOMERCIAL, edtExame->Text().trimmed()}});
}

void TfrmDlgRelGuiaExtra::btnAdicionarClick()
{
    TdmArqClinico* dm = dg::clinico();
    const ncl::cdsExaEmpFora fora(dm->cdsExaEmpFora);
    // Both grids need a row, since the exam comes from one and AdicionaExame takes the provider
    // from the other.
    if (!qv::data::TemLinhas(fora) || !qv::data::TemLinhas(dm->cdsExaEmpProfissional)) {
        MensagemErro(QStringLiteral("Não existe profissional para esse exame!"), QStringLiteral("Atenção"));
        return;
    }
    // The fixed arguments are periodicity 12, type 0 and no post. With type 0 the on-the-spot
    // printing for types 1 and 2 never applies in imprimir, and with post 0 the provider's own
    // name and address are kept.
    guia_->AdicionaExame(fora.EXANOMECOMERCIAL()->AsString(), fora.EXACODIGO()->Value(), 12, 0, 0);
}

namespace qv::medicine {

// Registers just the guide dialog. The extras dialog needs the guide that opens it and is
// constructed directly in btnExtrasClick.
void RegistraDlgRelGuia()
{
    qv::core::RegistraTela<TfrmDlgRelGuia>();
}

} // namespace qv::medicine
