/*
 * Maintains templates, each a named group of exams, functions and risks, through a list window, a
 * template editor and one dialog for each kind of entry. The lists come from dmArqConsulta and are
 * only read; changes go through datasets in dmArqAnaliseRisco, opened on one key and applied,
 * after which the list is refreshed. Those editing sets are the shared state: a caller puts the
 * row in insert or edit mode before it creates an entry dialog, and the dialog finds the set by
 * name. ModCodigo ties the entries to their template, so it has to be known before one is added.
 */
#include "risk/modelos/modeloghe.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/vcl.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/comum/comum.h"
#include "risk/comum/tiporisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/pcmso/pcmsoexames.h"
#include "risk/pesquisas/agenteriscopesquisa.h"
#include "risk/pesquisas/ocupacaopesquisa.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <iterator>
#include <memory>

namespace ncs = catalogo::ArqConsulta;
namespace nar = catalogo::ArqAnaliseRisco;
using qv::contratos::medicina::TExame;
using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace {

// One value goes to all twelve list buttons, three in TfrmModeloGHE and nine in
// TfrmCadTemplateGHE, so a change here reaches both windows.
constexpr int kTelaModeloGHE = 4001007;
// Compared with an agent's eSocial code: a match in btnPesquisarClick switches the risk type to
// Ausente, and in btnGravarClick it skips the checks on source, details, evaluation, time and
// frequency.
const QString kCodigoAusenciaModelo = QStringLiteral("09.01.001");

// The risk module's one-row editing sets and the query module's lists.
TClientDataSet* edicaoModelo(const char* nome)
{
    // Both modules hold sets with the same names, such as cdsModeloGHEExame, so calling
    // listaModelo in place of this function compiles and yields the wrong set. The name is plain
    // text: a misspelling shows up only at run time.
    return dmArqAnaliseRisco->DataSet(QLatin1String(nome));
}
TClientDataSet* listaModelo(const char* nome)
{
    return dmArqConsulta->DataSet(QLatin1String(nome));
}
// Applies the set; false when the server kept any change back (the module told why).
bool aplicaModelo(TClientDataSet* ds)
{
    // A row still in insert or edit mode is posted first so that it is among the changes sent. The
    // update counts as done only if no error is reported and no change is left pending. After a
    // refusal the row is posted but unsaved, which is why the save handlers then call Edit or
    // descartaModelo.
    if (qv::data::Editando(ds))
        ds->Post();
    return ds->ApplyUpdates(0) == 0 && ds->ChangeCount() == 0;
}
// Reads a list again with its parameters, the cursor kept where it can be.
void refrescaModelo(TClientDataSet* ds)
{
    if (ds->Active())
        ds->Refresh();
}
// Leaves the set with nothing pending in two steps: Cancel undoes the row being edited,
// CancelUpdates undoes changes posted but not accepted by the server. A closed set is skipped.
// After a successful save both steps find nothing to do, so callers can run it however a dialog
// was closed.
void descartaModelo(TClientDataSet* ds)
{
    if (!ds->Active())
        return;
    if (qv::data::Editando(ds))
        ds->Cancel();
    if (ds->ChangeCount() > 0)
        ds->CancelUpdates();
}

template <class T> T* ligadoModelo(QWidget* pai, const char* nome, TDataSource* ds, QLatin1String campo)
{
    auto* w = new T(pai);
    w->setObjectName(QLatin1String(nome));
    w->SetDataSource(ds);
    w->SetDataField(campo);
    return w;
}

qv::ui::TEdit* caixaModelo(QWidget* dono, const char* nome)
{
    auto* e = new qv::ui::TEdit(dono);
    e->setObjectName(QLatin1String(nome));
    return e;
}

// "Gravar" and "Cancelar" at the right of the bottom row.
QHBoxLayout* rodapeModelo(QVBoxLayout* lay)
{
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    lay->addLayout(h);
    return h;
}

} // namespace

// --- the menu's entry ------------------------------------------------------------------

void AbreModeloGHE()
{
    // The list is opened before the form is built, because the form's constructor only attaches
    // its grid to the dataset. Sessao.NucCodigo limits it to the templates of the session's
    // núcleo.
    qv::data::Reabre(listaModelo("cdsModeloGHE"), {{ncs::cdsModeloGHE::Param::NUCCODIGO, Sessao.NucCodigo}});
    TfrmModeloGHE tela(nullptr);
    tela.ShowModal();
}

// --- TfrmModeloGHE ---------------------------------------------------------------------

TfrmModeloGHE::TfrmModeloGHE(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmModeloGHE"));
    SetCaption(QStringLiteral("Cadastro de Modelo GHE"));
    resize(560, 420);
    auto* pagina = new QWidget(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(pagina);
    TAbaLista l(pagina, new TDataSource(listaModelo("cdsModeloGHE"), this), "grdModeloGHE", {.somenteLeitura = true});
    grdModeloGHE = l.grade;
    grdModeloGHE->AddColumn(ncs::cdsModeloGHE::Campo::MODNOME, QStringLiteral("Nome do modelo"), 420);
    btnIncModeloGHE = l.Botao(
        "btnIncModeloGHE", QStringLiteral("Novo"), kTelaModeloGHE, this, &TfrmModeloGHE::btnIncModeloGHEClick);
    btnAltModeloGHE = l.Botao(
        "btnAltModeloGHE", QStringLiteral("Editar"), kTelaModeloGHE, this, &TfrmModeloGHE::btnAltModeloGHEClick);
    btnExcModeloGHE = l.Botao(
        "btnExcModeloGHE", QStringLiteral("Excluir"), kTelaModeloGHE, this, &TfrmModeloGHE::btnExcModeloGHEClick);
}

// Reopening the three lists with code 0 keeps the tabs from showing the template edited last. The
// editing set must also be out of edit mode, since TfrmCadTemplateGHE's constructor takes a set in
// that mode for an existing template and would create no new one.
void TfrmModeloGHE::btnIncModeloGHEClick()
{
    qv::data::Reabre(ncs::cdsModeloGHEExame::De(dmArqConsulta), {{ncs::cdsModeloGHEExame::Param::MODCODIGO, 0}});
    qv::data::Reabre(ncs::cdsModeloGHEFuncao::De(dmArqConsulta), {{ncs::cdsModeloGHEFuncao::Param::MODCODIGO, 0}});
    qv::data::Reabre(ncs::cdsModeloGHERisco::De(dmArqConsulta), {{ncs::cdsModeloGHERisco::Param::MODCODIGO, 0}});
    // A new template: the editing set holds no row being edited.
    descartaModelo(edicaoModelo("cdsModeloGHE"));
    TfrmCadTemplateGHE editor(this);
    editor.ShowModal();
}

// The order matters here. The set is opened on the template's code and put in edit mode before the
// editor is constructed, so that the constructor does not create a new template. ModCodigo can be
// given only after construction, so pcModeloChange is then called by hand to load the first tab
// for it.
void TfrmModeloGHE::btnAltModeloGHEClick()
{
    const ncs::cdsModeloGHE lista(listaModelo("cdsModeloGHE"));
    if (!qv::data::TemLinhas(lista))
        return;
    const int codigo = lista.MODCODIGO()->Value().toInt();
    qv::data::Reabre(listaModelo("cdsModeloGHEExame"), {{ncs::cdsModeloGHEExame::Param::MODCODIGO, codigo}});
    TClientDataSet* modelo = edicaoModelo("cdsModeloGHE");
    qv::data::Reabre(modelo,
        {{nar::cdsModeloGHE::Param::NUCCODIGO, Sessao.NucCodigo}, {nar::cdsModeloGHE::Param::MODCODIGO, codigo}});
    if (modelo->IsEmpty()) {
        // Gone from the server since the list was read.
        refrescaModelo(lista);
        return;
    }
    modelo->Edit();
    TfrmCadTemplateGHE editor(this);
    editor.ModCodigo = codigo;
    // edtNome is not bound to the dataset, so the name is copied in here and written back by
    // btnGravarClick.
    editor.edtNome->setText(lista.MODNOME()->Value().toString());
    editor.pcModeloChange();
    editor.ShowModal();
}

void TfrmModeloGHE::btnExcModeloGHEClick()
{
    const ncs::cdsModeloGHE lista(listaModelo("cdsModeloGHE"));
    if (!qv::data::TemLinhas(lista))
        return;
    if (!MsgConfirma(QStringLiteral("Deseja remover o modelo de GHE"), QStringLiteral("Atenção")))
        return;
    // The list is the query module's, read only: the row goes through the
    // template's editing set.
    const int codigo = lista.MODCODIGO()->Value().toInt();
    TClientDataSet* modelo = edicaoModelo("cdsModeloGHE");
    qv::data::Reabre(modelo,
        {{nar::cdsModeloGHE::Param::NUCCODIGO, Sessao.NucCodigo}, {nar::cdsModeloGHE::Param::MODCODIGO, codigo}});
    if (!modelo->IsEmpty()) {
        modelo->Delete();
        aplicaModelo(modelo);
    }
    refrescaModelo(lista);
}

// --- TfrmCadTemplateGHE ----------------------------------------------------------------

TfrmCadTemplateGHE::TfrmCadTemplateGHE(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmCadTemplateGHE"));
    SetCaption(QStringLiteral("Cadastro de Modelo de GHE"));
    resize(760, 520);
    auto* lay = new QVBoxLayout(this);
    auto* linhaNome = new QHBoxLayout;
    linhaNome->addWidget(new QLabel(QStringLiteral("Nome do modelo:"), this));
    edtNome = caixaModelo(this, "edtNome");
    edtNome->setMaxLength(50);
    linhaNome->addWidget(edtNome, 1);
    lay->addLayout(linhaNome);

    pcModelo = new qv::ui::TPageControl(this);
    pcModelo->setObjectName(QStringLiteral("pcModelo"));
    lay->addWidget(pcModelo, 1);
    auto aba = [&](const char* nome, const QString& texto) {
        auto* t = new qv::ui::TTabSheet(pcModelo, texto);
        t->setObjectName(QLatin1String(nome));
        return t;
    };
    tsExames = aba("tsExames", QStringLiteral("Exames"));
    tsFuncao = aba("tsFuncao", QStringLiteral("Função"));
    tsRiscos = aba("tsRiscos", QStringLiteral("Riscos"));
    auto monta = [&](qv::ui::TTabSheet* t, const char* grade, const char* lista,
                     const QList<QPair<QString, QString>>& colunas) {
        TAbaLista l(t, new TDataSource(listaModelo(lista), this), grade, {.somenteLeitura = true});
        for (const auto& [campo, titulo] : colunas)
            l.grade->AddColumn(campo, titulo);
        return l;
    };
    TAbaLista e = monta(tsExames, "grdExame", "cdsModeloGHEExame",
        {{ncs::cdsModeloGHEExame::Campo::EXACODIGO, QStringLiteral("Código")},
            {ncs::cdsModeloGHEExame::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame")}});
    grdExame = e.grade;
    btnIncExame
        = e.Botao("btnIncExame", QStringLiteral("Novo"), kTelaModeloGHE, this, &TfrmCadTemplateGHE::btnIncExameClick);
    btnAltExame
        = e.Botao("btnAltExame", QStringLiteral("Editar"), kTelaModeloGHE, this, &TfrmCadTemplateGHE::btnAltExameClick);
    btnExcExame = e.Botao(
        "btnExcExame", QStringLiteral("Excluir"), kTelaModeloGHE, this, &TfrmCadTemplateGHE::btnExcExameClick);
    TAbaLista f = monta(tsFuncao, "grdFuncao", "cdsModeloGHEFuncao",
        {{ncs::cdsModeloGHEFuncao::Campo::FCOCODIGO, QStringLiteral("Código")},
            {ncs::cdsModeloGHEFuncao::Campo::FCONOME, QStringLiteral("Função")}});
    grdFuncao = f.grade;
    btnIncFuncao
        = f.Botao("btnIncFuncao", QStringLiteral("Novo"), kTelaModeloGHE, this, &TfrmCadTemplateGHE::btnIncFuncaoClick);
    btnAltFuncao = f.Botao(
        "btnAltFuncao", QStringLiteral("Editar"), kTelaModeloGHE, this, &TfrmCadTemplateGHE::btnAltFuncaoClick);
    btnExcFuncao = f.Botao(
        "btnExcFuncao", QStringLiteral("Excluir"), kTelaModeloGHE, this, &TfrmCadTemplateGHE::btnExcFuncaoClick);
    TAbaLista r = monta(tsRiscos, "grdRisco", "cdsModeloGHERisco",
        {{ncs::cdsModeloGHERisco::Campo::RISTIPO, QStringLiteral("Tipo")},
            {ncs::cdsModeloGHERisco::Campo::RISFONTEGERADORA, QStringLiteral("Fonte Geradora")}});
    grdRisco = r.grade;
    btnIncRisco
        = r.Botao("btnIncRisco", QStringLiteral("Novo"), kTelaModeloGHE, this, &TfrmCadTemplateGHE::btnIncRiscoClick);
    btnAltRisco
        = r.Botao("btnAltRisco", QStringLiteral("Editar"), kTelaModeloGHE, this, &TfrmCadTemplateGHE::btnAltRiscoClick);
    btnExcRisco = r.Botao(
        "btnExcRisco", QStringLiteral("Excluir"), kTelaModeloGHE, this, &TfrmCadTemplateGHE::btnExcRiscoClick);
    // The first page is chosen before the signal is connected, so this call can't run
    // pcModeloChange while an existing template's ModCodigo has not been given yet.
    pcModelo->SetActivePage(tsExames);
    connect(pcModelo, &qv::ui::TPageControl::OnChange, this, [this] { Protegido([this] { pcModeloChange(); }); });

    QHBoxLayout* rodape = rodapeModelo(lay);
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmCadTemplateGHE::btnCancelarClick);
    btnGravar = Botao(
        this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmCadTemplateGHE::btnGravarClick, QColor(0x00, 0x80, 0x00));
    rodape->addWidget(btnCancelar);
    rodape->addWidget(btnGravar);

    // Shared state decides between new and existing: btnAltModeloGHEClick leaves the set in edit
    // mode, btnIncModeloGHEClick leaves it out. This comes last because criaModelo ends in
    // pcModeloChange, which needs the page control and its tabs.
    if (!qv::data::Editando(edicaoModelo("cdsModeloGHE")))
        criaModelo();
}

// A new template is saved right away, still without a name, because exams, functions and risks
// need its code in MODCODIGO as soon as they are added. The row goes in with code 0, and the code
// to use is then fetched from the server through the proxy. If the insert is refused, the row is
// discarded and ModCodigo keeps the value it had.
void TfrmCadTemplateGHE::criaModelo()
{
    const nar::cdsModeloGHE modelo(edicaoModelo("cdsModeloGHE"));
    qv::data::Reabre(
        modelo, {{nar::cdsModeloGHE::Param::NUCCODIGO, Sessao.NucCodigo}, {nar::cdsModeloGHE::Param::MODCODIGO, 0}});
    modelo->Insert();
    modelo.MODCODIGO()->SetValue(0);
    modelo.NUCCODIGO()->SetValue(Sessao.NucCodigo);
    if (!aplicaModelo(modelo)) {
        descartaModelo(modelo);
        return;
    }
    int codigo = 0;
    {
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.SelecionaModCodigo(codigo);
    }
    ModCodigo = codigo;
    pcModeloChange();
}

// Only the list of the visible tab is read, so a tab change costs one query and shows current
// rows; the other two lists keep what they held. The last branch serves tsExames and any state
// with neither of the other tabs active.
void TfrmCadTemplateGHE::pcModeloChange()
{
    if (pcModelo->ActivePage() == tsFuncao)
        qv::data::Reabre(
            ncs::cdsModeloGHEFuncao::De(dmArqConsulta), {{ncs::cdsModeloGHEFuncao::Param::MODCODIGO, ModCodigo}});
    else if (pcModelo->ActivePage() == tsRiscos)
        qv::data::Reabre(
            ncs::cdsModeloGHERisco::De(dmArqConsulta), {{ncs::cdsModeloGHERisco::Param::MODCODIGO, ModCodigo}});
    else
        qv::data::Reabre(
            ncs::cdsModeloGHEExame::De(dmArqConsulta), {{ncs::cdsModeloGHEExame::Param::MODCODIGO, ModCodigo}});
}

// The row is opened again by ModCodigo because, for a new template, the set was last opened with
// code 0. Only MODNOME is written here: exams, functions and risks were applied when their own
// dialogs were confirmed.
void TfrmCadTemplateGHE::btnGravarClick()
{
    const nar::cdsModeloGHE modelo(edicaoModelo("cdsModeloGHE"));
    qv::data::Reabre(modelo,
        {{nar::cdsModeloGHE::Param::NUCCODIGO, Sessao.NucCodigo}, {nar::cdsModeloGHE::Param::MODCODIGO, ModCodigo}});
    if (modelo->IsEmpty()) {
        MensagemErro(QStringLiteral("Modelo de GHE não encontrado."), QStringLiteral("Atenção"));
        return;
    }
    modelo->Edit();
    modelo.MODNOME()->SetValue(edtNome->text());
    if (!aplicaModelo(modelo)) {
        modelo->Edit();
        return;
    }
    refrescaModelo(listaModelo("cdsModeloGHE"));
    SetModalResult(qv::ui::mrOk);
}

// Drops the pending edit of the template row itself. Entries added or deleted in the tabs were
// applied by their own handlers and are not undone.
void TfrmCadTemplateGHE::btnCancelarClick()
{
    descartaModelo(edicaoModelo("cdsModeloGHE"));
    refrescaModelo(listaModelo("cdsModeloGHE"));
    SetModalResult(qv::ui::mrCancel);
}

// Asking for key -1 opens the set with no rows, only to have something to insert into. The
// starting values are set before the dialog exists: the owning template, EXAREALIZA 1 and the five
// check box flags at 0, so that the bound boxes start unticked, as 0 is their unchecked value.
void TfrmCadTemplateGHE::btnIncExameClick()
{
    const nar::cdsModeloGHEExame exame(edicaoModelo("cdsModeloGHEExame"));
    qv::data::Reabre(exame, {{nar::cdsModeloGHEExame::Param::MODEXACODIGO, -1}});
    exame->Insert();
    exame.MODCODIGO()->SetValue(ModCodigo);
    exame.EXAREALIZA()->SetValue(1);
    using C = nar::cdsModeloGHEExame::Campo;
    for (const QLatin1String c : {C::EXAADMISSIONAL, C::EXADEMISSIONAL, C::EXARETTRAB, C::EXAMUDRISCO, C::EXAPERIODICO})
        exame->FieldByName(c)->SetValue(0);
    TfrmCadExameModeloGHE dialogo(this);
    dialogo.ModCodigo = ModCodigo;
    dialogo.ShowModal();
    // Does nothing after a save; otherwise it clears the row inserted above, also when the dialog
    // is closed without btnCancelar.
    descartaModelo(exame);
}

void TfrmCadTemplateGHE::btnAltExameClick()
{
    const ncs::cdsModeloGHEExame lista(listaModelo("cdsModeloGHEExame"));
    const nar::cdsModeloGHEExame exame(edicaoModelo("cdsModeloGHEExame"));
    // With an empty list the key falls back to -1, which finds no row, so both an empty list and
    // an exam already deleted on the server end in the message below.
    qv::data::Reabre(exame,
        {{nar::cdsModeloGHEExame::Param::MODEXACODIGO,
            qv::data::TemLinhas(lista) ? lista.MODEXACODIGO()->Value() : QVariant(-1)}});
    if (exame->IsEmpty()) {
        MensagemErro(QStringLiteral("Não existe exame a ser editado."), QStringLiteral("Atenção"));
        return;
    }
    exame->Edit();
    TfrmCadExameModeloGHE dialogo(this);
    dialogo.ModCodigo = ModCodigo;
    dialogo.edtCodigo->setText(exame.EXACODIGO()->Value().toString());
    // The exam itself can't be swapped on an existing row: btnGravarClick reads listaExame, the
    // search result, only for new rows.
    dialogo.edtCodigo->setReadOnly(true);
    dialogo.btnPesqExame->setEnabled(false);
    dialogo.lcbRisco->setEnabled(false);
    const QString risco = exame.RISCODIGO()->Value().toString().trimmed();
    // FormShow has to come first because it loads the risks of this template into lcbRisco; only
    // then can SetKeyValue find the key. chkRiscoClick is called to enable the combo and to set
    // EXAREALIZA to 100, the value it gives an exam tied to a risk.
    dialogo.FormShow(&dialogo);
    if (!risco.isEmpty()) {
        dialogo.chkRisco->setChecked(true);
        dialogo.chkRiscoClick();
        dialogo.lcbRisco->SetKeyValue(risco.toInt());
    }
    dialogo.ShowModal();
    descartaModelo(exame);
}

// The list can't be changed, so the row is opened by its key in the editing set, deleted there and
// applied. If it was already removed elsewhere, the set is empty and only the refresh happens.
// btnExcFuncaoClick and btnExcRiscoClick work the same way.
void TfrmCadTemplateGHE::btnExcExameClick()
{
    const ncs::cdsModeloGHEExame lista(listaModelo("cdsModeloGHEExame"));
    if (!qv::data::TemLinhas(lista)) {
        MensagemErro(QStringLiteral("Não existe exame a ser excluído."), QStringLiteral("Atenção"));
        return;
    }
    TClientDataSet* exame = edicaoModelo("cdsModeloGHEExame");
    qv::data::Reabre(exame, {{nar::cdsModeloGHEExame::Param::MODEXACODIGO, lista.MODEXACODIGO()->Value()}});
    if (!exame->IsEmpty()) {
        exame->Delete();
        aplicaModelo(exame);
    }
    refrescaModelo(lista);
}

// Only the template and FCOCODIGO 0 are preset; MODFCOCODIGO gets its 0 in the dialog's
// btnGravarClick. The dialog's controls are bound to this row, so the insert must precede
// ShowModal.
void TfrmCadTemplateGHE::btnIncFuncaoClick()
{
    const nar::cdsModeloGHEFuncao funcao(edicaoModelo("cdsModeloGHEFuncao"));
    qv::data::Reabre(funcao, {{nar::cdsModeloGHEFuncao::Param::MODFCOCODIGO, -1}});
    funcao->Insert();
    funcao.MODCODIGO()->SetValue(ModCodigo);
    funcao.FCOCODIGO()->SetValue(0);
    TfrmCadModeloFuncaoGHE dialogo(this);
    dialogo.ShowModal();
    descartaModelo(funcao);
}

void TfrmCadTemplateGHE::btnAltFuncaoClick()
{
    const ncs::cdsModeloGHEFuncao lista(listaModelo("cdsModeloGHEFuncao"));
    TClientDataSet* funcao = edicaoModelo("cdsModeloGHEFuncao");
    qv::data::Reabre(funcao,
        {{nar::cdsModeloGHEFuncao::Param::MODFCOCODIGO,
            qv::data::TemLinhas(lista) ? lista.MODFCOCODIGO()->Value() : QVariant(-1)}});
    if (funcao->IsEmpty()) {
        MensagemErro(QStringLiteral("Não existe função a ser editada."), QStringLiteral("Atenção"));
        return;
    }
    // No values are handed to the dialog, unlike with risks, because its controls are bound to the
    // row now in edit mode.
    funcao->Edit();
    TfrmCadModeloFuncaoGHE dialogo(this);
    dialogo.ShowModal();
    descartaModelo(funcao);
}

void TfrmCadTemplateGHE::btnExcFuncaoClick()
{
    const ncs::cdsModeloGHEFuncao lista(listaModelo("cdsModeloGHEFuncao"));
    if (!qv::data::TemLinhas(lista)) {
        MensagemErro(QStringLiteral("Não existe função a ser excluída."), QStringLiteral("Atenção"));
        return;
    }
    TClientDataSet* funcao = edicaoModelo("cdsModeloGHEFuncao");
    qv::data::Reabre(funcao, {{nar::cdsModeloGHEFuncao::Param::MODFCOCODIGO, lista.MODFCOCODIGO()->Value()}});
    if (!funcao->IsEmpty()) {
        funcao->Delete();
        aplicaModelo(funcao);
    }
    refrescaModelo(lista);
}

// Unlike the function dialog, the risk dialog is not bound to the row: it starts with empty
// controls, and btnGravarClick writes them into the row inserted here.
void TfrmCadTemplateGHE::btnIncRiscoClick()
{
    const nar::cdsModeloGHERisco risco(edicaoModelo("cdsModeloGHERisco"));
    qv::data::Reabre(risco, {{nar::cdsModeloGHERisco::Param::MODRISCODIGO, -1}});
    risco->Insert();
    risco.MODCODIGO()->SetValue(ModCodigo);
    TfrmCadModeloRiscoGHE dialogo(this);
    dialogo.ShowModal();
    descartaModelo(risco);
}

void TfrmCadTemplateGHE::btnAltRiscoClick()
{
    const ncs::cdsModeloGHERisco lista(listaModelo("cdsModeloGHERisco"));
    TClientDataSet* risco = edicaoModelo("cdsModeloGHERisco");
    qv::data::Reabre(risco,
        {{nar::cdsModeloGHERisco::Param::MODRISCODIGO,
            qv::data::TemLinhas(lista) ? lista.MODRISCODIGO()->Value() : QVariant(-1)}});
    if (risco->IsEmpty()) {
        MensagemErro(QStringLiteral("Não existe risco a ser editado."), QStringLiteral("Atenção"));
        return;
    }
    risco->Edit();
    TfrmCadModeloRiscoGHE dialogo(this);
    // Copies the row into the unbound controls, which would otherwise open blank and overwrite the
    // stored values at saving.
    dialogo.CarregaLinha();
    dialogo.ShowModal();
    descartaModelo(risco);
}

void TfrmCadTemplateGHE::btnExcRiscoClick()
{
    const ncs::cdsModeloGHERisco lista(listaModelo("cdsModeloGHERisco"));
    if (!qv::data::TemLinhas(lista)) {
        MensagemErro(QStringLiteral("Não existe risco a ser excluído."), QStringLiteral("Atenção"));
        return;
    }
    TClientDataSet* risco = edicaoModelo("cdsModeloGHERisco");
    qv::data::Reabre(risco, {{nar::cdsModeloGHERisco::Param::MODRISCODIGO, lista.MODRISCODIGO()->Value()}});
    if (!risco->IsEmpty()) {
        risco->Delete();
        aplicaModelo(risco);
    }
    refrescaModelo(lista);
}

// --- TfrmCadExameModeloGHE -------------------------------------------------------------

TfrmCadExameModeloGHE::TfrmCadExameModeloGHE(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmCadExameModeloGHE"));
    SetCaption(QStringLiteral("Cadastro de Exames - Modelo GHE"));
    resize(720, 560);
    // The controls given ds write straight to this set. edtCodigo, chkRisco and lcbRisco are not
    // among them; their handlers and btnGravarClick carry their values to the row.
    auto* ds = new TDataSource(edicaoModelo("cdsModeloGHEExame"), this);
    auto* lay = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    lay->addLayout(g);
    int linha = 0;
    auto poe = [&](const QString& rotulo, QWidget* w) {
        g->addWidget(new QLabel(rotulo, this), linha, 0);
        g->addWidget(w, linha, 1);
        ++linha;
    };
    edtCodigo = caixaModelo(this, "edtCodigo");
    btnPesqExame = qv::risk::BotaoPesquisa(this, "btnPesqExame", QStringLiteral("Pesquisar Exames"));
    LigaBotao(ComoBotao(btnPesqExame), this, &TfrmCadExameModeloGHE::btnPesqExameClick);
    auto* codigo = new QWidget(this);
    auto* lc = new QHBoxLayout(codigo);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(edtCodigo, 1);
    lc->addWidget(btnPesqExame);
    poe(QStringLiteral("Código"), codigo);
    edtNome = ligadoModelo<qv::ui::TDBEdit>(this, "edtNome", ds, nar::cdsModeloGHEExame::Campo::EXANOMECOMERCIAL);
    edtNome->setReadOnly(true);
    poe(QStringLiteral("Nome"), edtNome);
    // One validator serves both periodicity boxes. It accepts up to five digits and also an empty
    // text; btnGravarClick refuses the empty case for edtPeriodicidade but does not check
    // edtPerAdmissional.
    auto* digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), this);
    edtPeriodicidade
        = ligadoModelo<qv::ui::TDBEdit>(this, "edtPeriodicidade", ds, nar::cdsModeloGHEExame::Campo::EXAPERIODICIDADE);
    edtPeriodicidade->setMaxLength(5);
    edtPeriodicidade->setValidator(digitos);
    poe(QStringLiteral("Periodicidade Padrão"), edtPeriodicidade);
    edtPerAdmissional = ligadoModelo<qv::ui::TDBEdit>(
        this, "edtPerAdmissional", ds, nar::cdsModeloGHEExame::Campo::EXAPERADMISSIONAL);
    edtPerAdmissional->setMaxLength(5);
    edtPerAdmissional->setValidator(digitos);
    poe(QStringLiteral("Periodicidade Admissional"), edtPerAdmissional);
    edtMotivo = ligadoModelo<qv::ui::TDBEdit>(this, "edtMotivo", ds, nar::cdsModeloGHEExame::Campo::EXAMOTIVO);
    edtMotivo->setMaxLength(250);
    poe(QStringLiteral("Motivo"), edtMotivo);

    auto* marcas = new QWidget(this);
    auto* lm = new QHBoxLayout(marcas);
    lm->setContentsMargins(0, 0, 0, 0);
    auto marca = [&](const char* nome, const QString& texto, QLatin1String campo) {
        auto* c = new qv::ui::TDBCheckBox(texto, marcas);
        c->setObjectName(QLatin1String(nome));
        c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(campo);
        lm->addWidget(c);
        return c;
    };
    chkAdm = marca("chkAdm", QStringLiteral("Adm"), nar::cdsModeloGHEExame::Campo::EXAADMISSIONAL);
    chkPer = marca("chkPer", QStringLiteral("Per"), nar::cdsModeloGHEExame::Campo::EXAPERIODICO);
    chkDem = marca("chkDem", QStringLiteral("Dem"), nar::cdsModeloGHEExame::Campo::EXADEMISSIONAL);
    chkRet = marca("chkRet", QStringLiteral("Ret"), nar::cdsModeloGHEExame::Campo::EXARETTRAB);
    chkMudRisco = marca("chkMudRisco", QStringLiteral("Mud. Risco"), nar::cdsModeloGHEExame::Campo::EXAMUDRISCO);
    lm->addStretch(1);
    lay->addWidget(marcas);

    rgRealiza = new qv::ui::TDBRadioGroup(QStringLiteral("Exames necessários para: "), this);
    rgRealiza->setObjectName(QStringLiteral("rgRealiza"));
    // Captions and stored values come from two lists matched by position, so both have to keep the
    // same order and length.
    rgRealiza->SetItems(qv::risk::ItensExaRealiza());
    rgRealiza->SetColumns(2);
    rgRealiza->SetValues(qv::risk::ValoresExaRealiza());
    rgRealiza->SetDataSource(ds);
    rgRealiza->SetDataField(nar::cdsModeloGHEExame::Campo::EXAREALIZA);
    lay->addWidget(rgRealiza);

    auto* linhaRisco = new QHBoxLayout;
    chkRisco = new QCheckBox(QStringLiteral("Exames relacionado a risco"), this);
    chkRisco->setObjectName(QStringLiteral("chkRisco"));
    linhaRisco->addWidget(chkRisco);
    lcbRisco = new qv::ui::TDBLookupComboBox(this);
    lcbRisco->setObjectName(QStringLiteral("lcbRisco"));
    // This is the same dataset that feeds the Riscos tab, so reloading it in FormShow also reloads
    // that grid. The combo shows AGTDESCRICAO but yields RISCODIGO.
    lcbRisco->SetListSource(new TDataSource(listaModelo("cdsModeloGHERisco"), this));
    lcbRisco->SetKeyField(ncs::cdsModeloGHERisco::Campo::RISCODIGO);
    lcbRisco->SetListField(ncs::cdsModeloGHERisco::Campo::AGTDESCRICAO);
    lcbRisco->setMinimumWidth(300);
    lcbRisco->setEnabled(false);
    linhaRisco->addWidget(lcbRisco, 1);
    lay->addLayout(linhaRisco);
    LigaBotao(chkRisco, this, &TfrmCadExameModeloGHE::chkRiscoClick);

    QHBoxLayout* rodape = rodapeModelo(lay);
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmCadExameModeloGHE::btnCancelarClick);
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmCadExameModeloGHE::btnGravarClick,
        QColor(0x00, 0x80, 0x00));
    rodape->addWidget(btnCancelar);
    rodape->addWidget(btnGravar);
}

// Loads the template's risks into the combo and puts back the key that was selected before the
// reload, so running it again keeps the choice. With no earlier choice, index -1 leaves the combo
// blank instead of on some risk.
void TfrmCadExameModeloGHE::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    TClientDataSet* riscos = listaModelo("cdsModeloGHERisco");
    const QVariant escolhido = lcbRisco->KeyValue();
    qv::data::Reabre(riscos, {{ncs::cdsModeloGHERisco::Param::MODCODIGO, ModCodigo}});
    lcbRisco->RefreshList();
    if (escolhido.isValid() && !escolhido.isNull())
        lcbRisco->SetKeyValue(escolhido);
    else
        lcbRisco->setCurrentIndex(-1);
}

void TfrmCadExameModeloGHE::btnPesqExameClick()
{
    listaExame.clear();
    QList<TExame> escolhidos;
    if (!qv::risk::PesquisaExames(escolhidos))
        return;
    // The chosen exams are kept in listaExame, from which btnGravarClick makes one row each; the
    // code box and the name field only show them together. Those two are also what btnGravarClick
    // checks to tell whether an exam was chosen.
    listaExame = escolhidos;
    edtCodigo->setText(qv::risk::CodigosExames(listaExame));
    const nar::cdsModeloGHEExame exame(edicaoModelo("cdsModeloGHEExame"));
    // Setting a field needs insert or edit mode. A row already in insert mode must stay there,
    // since btnGravarClick tells new from existing by that state.
    if (!qv::data::Editando(exame))
        exame->Edit();
    // The names of every exam chosen, cut to the field's width.
    exame.EXANOMECOMERCIAL()->SetValue(qv::risk::NomesExames(listaExame).left(500));
}

// A tie to a risk and a free choice in rgRealiza exclude each other: ticking locks the group and
// stores 100, unticking unlocks the group, blanks the combo and clears RISCODIGO. The chosen risk
// itself is not stored here but in btnGravarClick.
void TfrmCadExameModeloGHE::chkRiscoClick()
{
    const nar::cdsModeloGHEExame exame(edicaoModelo("cdsModeloGHEExame"));
    if (!qv::data::Editando(exame))
        exame->Edit();
    if (chkRisco->isChecked()) {
        rgRealiza->setEnabled(false);
        lcbRisco->setEnabled(true);
        exame.EXAREALIZA()->SetValue(100);
    } else {
        rgRealiza->setEnabled(true);
        lcbRisco->setEnabled(false);
        lcbRisco->setCurrentIndex(-1);
        exame.RISCODIGO()->Clear();
    }
}

void TfrmCadExameModeloGHE::btnGravarClick()
{
    const nar::cdsModeloGHEExame exame(edicaoModelo("cdsModeloGHEExame"));
    // The checks below read the dataset's fields as well as the code box, so the bound boxes are
    // normalised first.
    for (auto* e : {edtPeriodicidade, edtPerAdmissional, edtMotivo})
        e->Normaliza();
    if (edtCodigo->text().trimmed().isEmpty() || exame.EXANOMECOMERCIAL()->Value().toString().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Exame Inválido!"));
        edtCodigo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (exame.EXAPERIODICIDADE()->Value().toString().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Periodicidade inválida!"));
        edtPeriodicidade->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (exame.EXAMOTIVO()->Value().toString().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Motivo inválido!"));
        edtMotivo->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The risk of the template the exam is tied to.
    QVariant risco, agente;
    // risco and agente stay null when the exam is tied to no risk, and null is then what a new row
    // stores.
    if (chkRisco->isChecked()) {
        const QVariant escolhido = lcbRisco->KeyValue();
        if (!escolhido.isValid() || escolhido.isNull()) {
            MsgInformacao(QStringLiteral("Selecione o risco do exame!"));
            lcbRisco->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The combo yields only RISCODIGO; this lookup by template and risk supplies the AGTCODIGO
        // that goes with it.
        const ncs::cdsModeloGHERisExame porRisco(listaModelo("cdsModeloGHERisExame"));
        qv::data::Reabre(porRisco,
            {{ncs::cdsModeloGHERisExame::Param::MODCODIGO, ModCodigo},
                {ncs::cdsModeloGHERisExame::Param::RISCODIGO, escolhido}});
        if (!porRisco->IsEmpty()) {
            risco = porRisco.RISCODIGO()->Value().toString();
            agente = porRisco.AGTCODIGO()->Value().toString();
        }
    }
    // The state is read before anything is cancelled, since Cancel ends insert mode.
    const bool novo = exame->State() == qv::data::DataSetState::Insert;
    if (novo) {
        using C = nar::cdsModeloGHEExame::Campo;
        // One confirmation can create several rows. The nine fields common to them are saved
        // before Cancel wipes the row being typed, then written to a fresh insert for each exam.
        // With two exams chosen and a periodicity of 12, the loop makes two rows, each with 12 and
        // its own code and name.
        const QLatin1String copiados[] = {C::EXAPERIODICIDADE, C::EXAPERADMISSIONAL, C::EXAREALIZA, C::EXAMOTIVO,
            C::EXAADMISSIONAL, C::EXAPERIODICO, C::EXADEMISSIONAL, C::EXARETTRAB, C::EXAMUDRISCO};
        QList<QVariant> valores;
        for (const QLatin1String c : copiados)
            valores << exame->FieldByName(c)->Value();
        exame->Cancel();
        for (const TExame& e : std::as_const(listaExame)) {
            // Each exam starts from an empty set and is applied before the next one, so a row
            // already saved isn't sent again. As in the other new rows, the key goes in as 0.
            qv::data::Reabre(exame, {{nar::cdsModeloGHEExame::Param::MODEXACODIGO, -1}});
            exame->Insert();
            exame.MODEXACODIGO()->SetValue(0);
            exame.MODCODIGO()->SetValue(ModCodigo);
            exame.EXACODIGO()->SetValue(e.ExaCodigo);
            exame.EXANOMECOMERCIAL()->SetValue(e.ExaNomeComercial.left(500));
            for (int i = 0; i < int(std::size(copiados)); ++i)
                exame->FieldByName(copiados[i])->SetValue(valores.at(i));
            exame.RISCODIGO()->SetValue(risco);
            exame.AGTCODIGO()->SetValue(agente);
            if (!aplicaModelo(exame)) {
                descartaModelo(exame);
                break;
            }
        }
    } else {
        if (chkRisco->isChecked()) {
            exame.RISCODIGO()->SetValue(risco);
            exame.AGTCODIGO()->SetValue(agente);
        } else {
            // Only AGTCODIGO is left to clear here: RISCODIGO was cleared by chkRiscoClick when
            // the box was unticked, or was blank from the start, in which case the box was never
            // ticked for this row.
            exame.AGTCODIGO()->Clear();
        }
        if (!aplicaModelo(exame)) {
            exame->Edit();
            return;
        }
    }
    refrescaModelo(listaModelo("cdsModeloGHEExame"));
    SetModalResult(qv::ui::mrOk);
}

void TfrmCadExameModeloGHE::btnCancelarClick()
{
    descartaModelo(edicaoModelo("cdsModeloGHEExame"));
    SetModalResult(qv::ui::mrCancel);
}

// --- TfrmCadModeloFuncaoGHE ------------------------------------------------------------

TfrmCadModeloFuncaoGHE::TfrmCadModeloFuncaoGHE(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmCadModeloFuncaoGHE"));
    SetCaption(QStringLiteral("Cadastro de Modelo de GHE - Função"));
    resize(620, 420);
    // All four fields are bound to the row the caller has put in insert or edit mode, so opening
    // the dialog needs no loading step.
    auto* ds = new TDataSource(edicaoModelo("cdsModeloGHEFuncao"), this);
    auto* lay = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    lay->addLayout(g);
    edtCBO = ligadoModelo<qv::ui::TDBEdit>(this, "edtCBO", ds, nar::cdsModeloGHEFuncao::Campo::FCOCBO);
    btnPesquisarCBO = Botao(
        this, "btnPesquisarCBO", QStringLiteral("Pesquisar CBO"), 1, &TfrmCadModeloFuncaoGHE::btnPesquisarCBOClick);
    edtFuncao = ligadoModelo<qv::ui::TDBEdit>(this, "edtFuncao", ds, nar::cdsModeloGHEFuncao::Campo::FCONOME);
    edtFuncao->setMaxLength(30);
    edtCargo = ligadoModelo<qv::ui::TDBEdit>(this, "edtCargo", ds, nar::cdsModeloGHEFuncao::Campo::CGONOME);
    edtCargo->setMaxLength(30);
    mmoDescricao
        = ligadoModelo<qv::ui::TDBMemo>(this, "mmoDescricao", ds, nar::cdsModeloGHEFuncao::Campo::FCODESCRICAO);
    g->addWidget(new QLabel(QStringLiteral("CBO"), this), 0, 0);
    g->addWidget(edtCBO, 0, 1);
    g->addWidget(btnPesquisarCBO, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Função"), this), 1, 0);
    g->addWidget(edtFuncao, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Cargo"), this), 2, 0);
    g->addWidget(edtCargo, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Descrição"), this), 3, 0, Qt::AlignTop);
    g->addWidget(mmoDescricao, 3, 1, 1, 2);
    QHBoxLayout* rodape = rodapeModelo(lay);
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmCadModeloFuncaoGHE::btnCancelarClick);
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmCadModeloFuncaoGHE::btnGravarClick,
        QColor(0x00, 0x80, 0x00));
    rodape->addWidget(btnCancelar);
    rodape->addWidget(btnGravar);
}

// Escolhe leaves its result as the current row of cdsPerfilOcupacional, and the fields are taken
// from there. They overwrite the CBO, the function and the description already typed; CGONOME
// stays as it was.
void TfrmCadModeloFuncaoGHE::btnPesquisarCBOClick()
{
    if (!TfrmOcupacaoPesquisa::Escolhe(this))
        return;
    const auto ocupacoes = ncs::cdsPerfilOcupacional::De(dmArqConsulta);
    const nar::cdsModeloGHEFuncao funcao(edicaoModelo("cdsModeloGHEFuncao"));
    if (!qv::data::Editando(funcao))
        funcao->Edit();
    funcao.FCOCBO()->SetValue(ocupacoes.OCUCBO()->AsString());
    // The template keeps 30 characters of the title.
    funcao.FCONOME()->SetValue(ocupacoes.OCUTITULO()->AsString().left(30));
    funcao.FCODESCRICAO()->SetValue(ocupacoes.POCDESCRICAO()->Value());
    edtFuncao->setFocus(Qt::OtherFocusReason);
}

void TfrmCadModeloFuncaoGHE::btnGravarClick()
{
    const nar::cdsModeloGHEFuncao funcao(edicaoModelo("cdsModeloGHEFuncao"));
    for (auto* e : {edtCBO, edtFuncao, edtCargo})
        e->Normaliza();
    if (funcao.FCONOME()->Value().toString().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Função inválida!"), QStringLiteral("Atenção"));
        edtFuncao->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The state is Insert only on the first try. After a refusal the row is already posted and
    // reopened with Edit, so a second try skips this and keeps the 0 set before.
    if (funcao->State() == qv::data::DataSetState::Insert)
        funcao.MODFCOCODIGO()->SetValue(0);
    if (!aplicaModelo(funcao)) {
        funcao->Edit();
        return;
    }
    refrescaModelo(listaModelo("cdsModeloGHEFuncao"));
    SetModalResult(qv::ui::mrOk);
}

void TfrmCadModeloFuncaoGHE::btnCancelarClick()
{
    descartaModelo(edicaoModelo("cdsModeloGHEFuncao"));
    SetModalResult(qv::ui::mrCancel);
}

// --- TfrmCadModeloRiscoGHE -------------------------------------------------------------

namespace {

// The order has to match TipoModeloRisco, whose members serve as indexes into the radio group:
// Biológico is item 2 and mrBiologico is 2. The texts are also stored in RISDESCRICAO and searched
// by CarregaLinha, so changing one would leave rows already saved without a match.
const QStringList& tiposModeloRisco()
{
    static const QStringList t = {QStringLiteral("Físico"), QStringLiteral("Químico"), QStringLiteral("Biológico"),
        QStringLiteral("Ergonômico"), QStringLiteral("Acidente"), QStringLiteral("Ausente")};
    return t;
}
enum TipoModeloRisco { mrFisico, mrQuimico, mrBiologico, mrErgonomico, mrAcidente, mrAusente };

} // namespace

TfrmCadModeloRiscoGHE::TfrmCadModeloRiscoGHE(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmCadModeloRiscoGHE"));
    SetCaption(QStringLiteral("Cadastro de Modelo de GHE - Risco"));
    resize(820, 560);
    auto* lay = new QVBoxLayout(this);
    rgRisco = new qv::ui::TRadioGroup(QStringLiteral("Tipo de Risco"), this);
    rgRisco->setObjectName(QStringLiteral("rgRisco"));
    rgRisco->SetItems(tiposModeloRisco());
    rgRisco->SetColumns(6);
    lay->addWidget(rgRisco);

    auto* g = new QGridLayout;
    lay->addLayout(g);
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 1);
    // Each logical row takes two grid rows, the label on linha * 2 and the control under it: linha
    // 1 uses grid rows 2 and 3. ocupa is how many of the four columns are covered, so in linha 0
    // the agent's description at column 1 with ocupa 2 leaves column 3 to the eSocial code.
    auto poe = [&](int linha, int coluna, const QString& rotulo, QWidget* w, int ocupa = 1) {
        g->addWidget(new QLabel(rotulo, this), linha * 2, coluna, 1, ocupa);
        g->addWidget(w, linha * 2 + 1, coluna, 1, ocupa);
    };
    edtCodAgente = caixaModelo(this, "edtCodAgente");
    edtCodAgente->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    btnPesquisar = qv::risk::BotaoPesquisa(this, "btnPesquisar", QStringLiteral("Pesquisar Agente de Risco"));
    LigaBotao(ComoBotao(btnPesquisar), this, &TfrmCadModeloRiscoGHE::btnPesquisarClick);
    auto* codigo = new QWidget(this);
    auto* lc = new QHBoxLayout(codigo);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(edtCodAgente, 1);
    lc->addWidget(btnPesquisar);
    edtDescricaoAgente = caixaModelo(this, "edtDescricaoAgente");
    edtDescricaoAgente->setReadOnly(true);
    edtCodESocial = caixaModelo(this, "edtCodESocial");
    edtCodESocial->setReadOnly(true);
    poe(0, 0, QStringLiteral("Código"), codigo);
    poe(0, 1, QStringLiteral("Agente"), edtDescricaoAgente, 2);
    poe(0, 3, QStringLiteral("eSocial"), edtCodESocial);
    edtFonteGeradora = caixaModelo(this, "edtFonteGeradora");
    edtFonteGeradora->setMaxLength(60);
    edtPropagacao = caixaModelo(this, "edtPropagacao");
    edtPropagacao->setMaxLength(10);
    poe(1, 0, QStringLiteral("Fonte Geradora"), edtFonteGeradora, 3);
    poe(1, 3, QStringLiteral("Propagação"), edtPropagacao);
    edtTempoExposicao = caixaModelo(this, "edtTempoExposicao");
    // Six digits keep the value at 999999 or less, which fits the int that btnGravarClick converts
    // it to.
    edtTempoExposicao->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), this));
    cbxTemExpTipo = new qv::ui::TComboBox(this);
    cbxTemExpTipo->setObjectName(QStringLiteral("cbxTemExpTipo"));
    // This combo and cbxFrequencia are editable, so a text outside the list can be typed;
    // btnGravarClick therefore checks the words. Both start blank, which it accepts as well.
    cbxTemExpTipo->setEditable(true);
    cbxTemExpTipo->SetItems({QStringLiteral("minutos"), QStringLiteral("horas")});
    cbxTemExpTipo->SetText(QString());
    cbxFrequencia = new qv::ui::TComboBox(this);
    cbxFrequencia->setObjectName(QStringLiteral("cbxFrequencia"));
    cbxFrequencia->setEditable(true);
    cbxFrequencia->SetItems({QStringLiteral("Dia"), QStringLiteral("Semana"), QStringLiteral("Mês")});
    cbxFrequencia->SetText(QString());
    poe(2, 0, QStringLiteral("Exposição"), edtTempoExposicao);
    poe(2, 1, QString(), cbxTemExpTipo);
    poe(2, 2, QStringLiteral("Frequência"), cbxFrequencia);

    rgTipoAvaliacao = new qv::ui::TRadioGroup(QStringLiteral("Tipo Avaliação "), this);
    rgTipoAvaliacao->setObjectName(QStringLiteral("rgTipoAvaliacao"));
    rgTipoAvaliacao->SetItems({QStringLiteral("Avaliação Qualitativa"), QStringLiteral("Avaliação Quantitativa"),
        QStringLiteral("Não Quantificado")});
    rgTipoAvaliacao->SetColumns(3);
    rgTipoExposicao = new qv::ui::TRadioGroup(QStringLiteral("Tipo de Exposição "), this);
    rgTipoExposicao->setObjectName(QStringLiteral("rgTipoExposicao"));
    rgTipoExposicao->SetItems({QStringLiteral("Habitual e Permanente"), QStringLiteral("Ocasional e Intermitente"),
        QStringLiteral("Eventualmente")});
    rgTipoExposicao->SetColumns(3);
    lay->addWidget(rgTipoAvaliacao);
    lay->addWidget(rgTipoExposicao);
    lay->addWidget(new QLabel(QStringLiteral("Detalhes/Descrição do Fator de risco(eSocial)"), this));
    mmoDetalhe = new qv::ui::TMemo(this);
    mmoDetalhe->setObjectName(QStringLiteral("mmoDetalhe"));
    lay->addWidget(mmoDetalhe, 1);

    QHBoxLayout* rodape = rodapeModelo(lay);
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmCadModeloRiscoGHE::btnCancelarClick);
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmCadModeloRiscoGHE::btnGravarClick,
        QColor(0x00, 0x80, 0x00));
    rodape->addWidget(btnCancelar);
    rodape->addWidget(btnGravar);
    connect(rgRisco, &qv::ui::TRadioGroup::OnClick, this, [this] { Protegido([this] { rgRiscoClick(); }); });
}

void TfrmCadModeloRiscoGHE::CarregaLinha()
{
    TClientDataSet* r = edicaoModelo("cdsModeloGHERisco");
    auto texto = [r](QLatin1String c) { return r->FieldByName(c)->AsString(); };
    edtDescricaoAgente->setText(texto(nar::cdsModeloGHERisco::Campo::AGTDESCRICAO));
    edtCodESocial->setText(texto(nar::cdsModeloGHERisco::Campo::AGTESOCIAL));
    edtCodAgente->setText(texto(nar::cdsModeloGHERisco::Campo::AGTCODIGO).trimmed());
    edtFonteGeradora->setText(texto(nar::cdsModeloGHERisco::Campo::RISFONTEGERADORA));
    edtPropagacao->setText(texto(nar::cdsModeloGHERisco::Campo::RISPROPAGACAO));
    edtTempoExposicao->setText(texto(nar::cdsModeloGHERisco::Campo::RISTEMPOEXPOSICAO));
    cbxTemExpTipo->SetText(texto(nar::cdsModeloGHERisco::Campo::RISTEMPOEXPTIPO));
    cbxFrequencia->SetText(texto(nar::cdsModeloGHERisco::Campo::RISFREQUENCIA));
    // RISDESCRICAO is preferred and RISTIPO is the fallback when it is blank. The match against
    // the captions is exact, accents and case included; an unknown text gives -1 and leaves no
    // type selected.
    const QString tipo = texto(nar::cdsModeloGHERisco::Campo::RISDESCRICAO).trimmed().isEmpty()
        ? texto(nar::cdsModeloGHERisco::Campo::RISTIPO)
        : texto(nar::cdsModeloGHERisco::Campo::RISDESCRICAO);
    rgRisco->SetItemIndex(int(tiposModeloRisco().indexOf(tipo.trimmed())));
    // A null position becomes -1, no button selected, because toInt would turn it into 0 and
    // select the first one.
    const auto posicao = [r](QLatin1String c) {
        const QVariant v = r->FieldByName(c)->Value();
        return v.isNull() ? -1 : v.toInt();
    };
    rgTipoAvaliacao->SetItemIndex(posicao(nar::cdsModeloGHERisco::Campo::RISTIPOAVALIACAO));
    rgTipoExposicao->SetItemIndex(posicao(nar::cdsModeloGHERisco::Campo::RISTIPOEXPOSICAO));
    mmoDetalhe->setPlainText(texto(nar::cdsModeloGHERisco::Campo::RISDETALHE));
    HabilitaCampos();
}

// Everything is enabled first and then restricted by type, so the result depends on the current
// type alone and not on the one before. Químico and no selection fall to the default and restrict
// nothing.
void TfrmCadModeloRiscoGHE::HabilitaCampos()
{
    const QList<QWidget*> todos = {edtCodAgente, edtCodESocial, edtDescricaoAgente, btnPesquisar, edtFonteGeradora,
        edtPropagacao, edtTempoExposicao, cbxTemExpTipo, cbxFrequencia, rgTipoAvaliacao, rgTipoExposicao, mmoDetalhe};
    for (QWidget* w : todos)
        w->setEnabled(true);
    // Button 2 is Não Quantificado. It is disabled by itself for some types, and Qt keeps such a
    // widget disabled even when its parent is enabled again, so it needs its own line: going from
    // Físico to Químico would otherwise leave it off.
    rgTipoAvaliacao->Button(2)->setEnabled(true);
    switch (rgRisco->ItemIndex()) {
    case mrFisico:
        rgTipoAvaliacao->Button(2)->setEnabled(false);
        break;
    case mrBiologico:
        rgTipoAvaliacao->setEnabled(false);
        break;
    case mrErgonomico:
        edtPropagacao->setEnabled(false);
        rgTipoAvaliacao->Button(2)->setEnabled(false);
        break;
    case mrAcidente:
        edtPropagacao->setEnabled(false);
        rgTipoAvaliacao->setEnabled(false);
        break;
    case mrAusente:
        for (QWidget* w : todos)
            w->setEnabled(false);
        break;
    default:
        break;
    }
}

void TfrmCadModeloRiscoGHE::preencheAusente()
{
    qv::risk::PreencheRiscoAusente(edtCodAgente, edtCodESocial, edtDescricaoAgente, edtFonteGeradora);
}

void TfrmCadModeloRiscoGHE::rgRiscoClick()
{
    // Ausente has its agent fields filled by code, because HabilitaCampos then disables the search
    // and the boxes and the user could not enter them.
    if (rgRisco->ItemIndex() == mrAusente)
        preencheAusente();
    HabilitaCampos();
}

bool TfrmCadModeloRiscoGHE::tipoEscolhido()
{
    return qv::risk::TipoDeRiscoEscolhido(rgRisco);
}

void TfrmCadModeloRiscoGHE::btnPesquisarClick()
{
    if (!tipoEscolhido())
        return;
    if (rgRisco->ItemIndex() == mrAusente) {
        MensagemErro(
            QStringLiteral("Tipo de Risco Ausente não permite selecionar agente de risco."), QStringLiteral("Atenção"));
        return;
    }
    // The flag is true for Físico, Químico and Ergonômico and false for Biológico and Acidente;
    // Ausente has already returned above.
    const int tipo = rgRisco->ItemIndex();
    const bool unidade = tipo == mrFisico || tipo == mrQuimico || tipo == mrErgonomico;
    if (!TfrmAgenteRiscoPesquisa::Escolhe(this, rgRisco->SelectedCaption(), unidade))
        return;
    const auto agentes = ncs::cdsAgenteRisco::De(dmArqConsulta);
    edtCodAgente->setText(agentes.AGTCODIGO()->AsString().trimmed());
    edtDescricaoAgente->setText(agentes.AGTDESCRICAO()->AsString());
    edtCodESocial->setText(agentes.AGTCODFATRIS()->AsString());
    // An agent with the absence code changes the type even though the search ran under another.
    // rgRiscoClick is called explicitly so that the fields are filled and locked whatever
    // SetItemIndex signals.
    if (agentes.AGTCODFATRIS()->AsString().trimmed() == kCodigoAusenciaModelo) {
        rgRisco->SetItemIndex(mrAusente);
        rgRiscoClick();
    }
}

void TfrmCadModeloRiscoGHE::btnGravarClick()
{
    if (!tipoEscolhido())
        return;
    // informa returns nothing, so "return informa(...)" shows the message, moves the focus and
    // leaves the handler in one statement.
    auto informa = [](const QString& texto, QWidget* foco) {
        MsgInformacao(texto);
        foco->setFocus(Qt::OtherFocusReason);
    };
    if (edtCodAgente->text().trimmed().isEmpty() || edtDescricaoAgente->text().trimmed().isEmpty())
        return informa(QStringLiteral("Agente inválido. Verifique!"), edtCodAgente);
    const QString eSocial = edtCodESocial->text();
    // Beyond the agent's code and description, nothing is required of an absence: its other
    // controls are disabled and could not be filled in.
    if (eSocial != kCodigoAusenciaModelo) {
        if (edtFonteGeradora->text().trimmed().isEmpty())
            return informa(QStringLiteral("Fonte Geradora inválida. Verifique!"), edtFonteGeradora);
        // mid(6, 3) takes the last group of a code written like 01.01.999: positions count from 0,
        // so 6 to 8 hold 999 and the details become mandatory. In 09.01.001 the same positions
        // hold 001. A shorter code gives a shorter or empty text and demands nothing.
        if (eSocial.mid(6, 3) == QLatin1String("999") && mmoDetalhe->toPlainText().trimmed().isEmpty())
            return informa(
                QStringLiteral(
                    "Para esse risco, é obrigatório o preenchimento do campo detalhes. Obrigação do eSocial"),
                mmoDetalhe);
        // Index -1 means no choice. For Biológico and Acidente HabilitaCampos has disabled the
        // whole group, so no evaluation type is asked for.
        if (rgTipoAvaliacao->isEnabled() && rgTipoAvaliacao->ItemIndex() < 0)
            return informa(QStringLiteral("Informe um Tipo de Avaliação. Verifique!"), rgTipoAvaliacao);
        const QString tempo = cbxTemExpTipo->Text().trimmed().toLower();
        if (!tempo.isEmpty() && tempo != QLatin1String("minutos") && tempo != QLatin1String("horas"))
            return informa(QStringLiteral("Tipo de Tempo de exposição inválido. Verifique!"), cbxTemExpTipo);
        // Lower case lets Dia and dia both pass, and blank is accepted. The word mês is built with
        // fromUtf8 because its ê takes two bytes in UTF-8, which QLatin1String would read as two
        // characters and never match.
        const QString frequencia = cbxFrequencia->Text().trimmed().toLower();
        if (!frequencia.isEmpty() && frequencia != QLatin1String("dia") && frequencia != QLatin1String("semana")
            && frequencia != QString::fromUtf8("mês"))
            return informa(QStringLiteral("Tipo de Frequência inválida. Verifique!"), cbxFrequencia);
    }
    const nar::cdsModeloGHERisco r(edicaoModelo("cdsModeloGHERisco"));
    if (!qv::data::Editando(r))
        r->Edit();
    const QString tipo = rgRisco->SelectedCaption();
    if (r->State() == qv::data::DataSetState::Insert)
        r.MODRISCODIGO()->SetValue(0);
    // The risk code is looked up from the type's caption, not taken from the agent, so the caption
    // has to stay one that BuscaCodigoRisco knows.
    r.RISCODIGO()->SetValue(dmArqConsulta->BuscaCodigoRisco(tipo));
    r.RISDESCRICAO()->SetValue(tipo);
    // Ten characters is exactly the length of Ergonômico, the longest of the six captions, so none
    // is cut; a longer caption would no longer match in CarregaLinha when read from RISTIPO.
    r.RISTIPO()->SetValue(tipo.left(10));
    r.AGTESOCIAL()->SetValue(eSocial.left(15));
    // The search puts the whole description in the box and it is cut to 30 only here, so a
    // reopened row shows the shorter text.
    r.AGTDESCRICAO()->SetValue(edtDescricaoAgente->text().left(30));
    r.RISPROPAGACAO()->SetValue(edtPropagacao->text().left(10));
    r.RISTEMPOEXPTIPO()->SetValue(cbxTemExpTipo->Text().left(11));
    r.AGTCODIGO()->SetValue(edtCodAgente->text().trimmed().left(10));
    r.RISFONTEGERADORA()->SetValue(edtFonteGeradora->text().left(60));
    // An empty box fails the conversion and is stored as null, not 0, so that no exposure time
    // stays distinct from a time of zero: 15 gives 15, blank gives null.
    bool numero = false;
    const int tempo = edtTempoExposicao->text().trimmed().toInt(&numero);
    r.RISTEMPOEXPOSICAO()->SetValue(numero ? QVariant(tempo) : QVariant());
    r.RISFREQUENCIA()->SetValue(cbxFrequencia->Text().left(6));
    // With nothing selected -1 is stored, and CarregaLinha shows -1 and null alike as no
    // selection.
    r.RISTIPOAVALIACAO()->SetValue(rgTipoAvaliacao->ItemIndex());
    r.RISTIPOEXPOSICAO()->SetValue(rgTipoExposicao->ItemIndex());
    r.RISDETALHE()->SetValue(mmoDetalhe->toPlainText());
    if (!aplicaModelo(r)) {
        r->Edit();
        return;
    }
    refrescaModelo(listaModelo("cdsModeloGHERisco"));
    SetModalResult(qv::ui::mrOk);
}

void TfrmCadModeloRiscoGHE::btnCancelarClick()
{
    // Only closes: btnIncRiscoClick and btnAltRiscoClick discard the prepared row once ShowModal
    // returns.
    SetModalResult(qv::ui::mrCancel);
}

#include "moc_modeloghe.cpp"
