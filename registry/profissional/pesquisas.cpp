/*
 * Lets the user pick professionals, providers, company physicians or attendance posts from
 * datasets owned by shared data modules. The search handlers close the dataset, set its parameters
 * and open it again, with regraCombo turning the combo item and the text into parameters. The
 * datasets outlive the dialogs, so a choice is read from the current row, either by the caller or
 * by the static and free functions that show the dialog. The multi-select search also keeps its
 * own record of marked professionals, because each new search replaces the rows.
 */
#include "registry/profissional/pesquisas.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "medicine/catalog/ArqClinico.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/modulodados.h"
#include "core/forms/padraocadastro.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/lightbox.h"
#include "registry/profissional/comum.h"
#include "registry/profissional/profissionalmanut.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::TClientDataSet;
using namespace qv::registry;
namespace consultaPesquisas = catalogo::ArqConsulta;
namespace cadastroPesquisas = catalogo::ArqCadastroGeral;
namespace empresasPesquisas = catalogo::ArqAdmCadEmpresa;
namespace clinicoPesquisas = catalogo::ArqClinico;

namespace {

TClientDataSet* consulta(const char* nome)
{
    return dmArqConsulta->DataSet(QString::fromLatin1(nome));
}

// The combo rule of the professional searches: "Código" sends TIPOPARAMETRO 1 with
// the code, a name item TIPOPARAMETRO 2 with the text, "Médico" 3 with the text.
// `ds` is the typed set of any of the searches (their parameters are named alike);
// only the sets searched by physician offer "Médico".
template <typename D> void regraCombo(const D& ds, const QString& item, const QString& texto)
{
    // Worked out at compile time for each dataset type: true when its parameter set has a
    // PROMEDICO member. This lets one template serve searches with and without that parameter.
    constexpr bool porMedico = requires
    {
        ds.Params().PROMEDICO();
    };
    // Only the parameter of the chosen mode is written and the others keep their earlier values,
    // so TIPOPARAMETRO has to be set together with it. With "Código" and the text "12",
    // TIPOPARAMETRO becomes 1 and PROCODIGO gets the result of TextoComoCodigo("12").
    if (item == QStringLiteral("Código")) {
        ds.Params().TIPOPARAMETRO().SetValue(1);
        ds.Params().PROCODIGO().SetValue(TextoComoCodigo(texto));
    } else if (porMedico && item == QStringLiteral("Médico")) {
        // The test above is an ordinary if, so its body is compiled even when porMedico is false.
        // The if constexpr discards the PROMEDICO call for sets that lack it; without it those
        // instantiations would not compile.
        if constexpr (porMedico) {
            ds.Params().TIPOPARAMETRO().SetValue(3);
            ds.Params().PROMEDICO().SetValue(texto);
        }
    } else {
        // This branch takes every other item text, so "Profissional" and "Nome" both search by
        // name, as would a label that is renamed or misspelled.
        ds.Params().TIPOPARAMETRO().SetValue(2);
        ds.Params().PRONOME().SetValue(texto);
    }
}

void ligaPesquisar(TfrmPadraoPesquisa* f, const std::function<void()>& h)
{
    TfrmPadrao::LigaBotao(f->btnPesquisar, f, h);
}

} // namespace

// --- TfrmProfPesquisa -------------------------------------------------------------

TfrmProfPesquisa::TfrmProfPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaPesquisas::cdsProfissionalPesq::Campo;
    setObjectName(QStringLiteral("frmProfPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa de Profissionais"));
    TClientDataSet* ds = consulta("cdsProfissionalPesq");
    dsDados->SetDataSet(ds);
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Profissional")});
    cbxPesquisa->SetItemIndex(1);
    grdDados->AddCheckColumn(C::SELECIONA, QString());
    grdDados->AddColumn(C::PRONOME, QStringLiteral("Profissional"));
    grdDados->AddColumn(C::PROCIDADE, QStringLiteral("Cidade"), 160);
    // Hides column 0, so it must come after the check column has been added as the first one.
    MostraSelecao(false);
    // Marks of an earlier search vanish.
    if (ds->Active())
        ds->CancelUpdates();
    ligaPesquisar(this, [this] { btnPesquisarClick(btnPesquisar); });
}

void TfrmProfPesquisa::MostraSelecao(bool mostra)
{
    // Relies on the selection column being the first added in the constructor; a column put before
    // it would be hidden in its place.
    grdDados->Column(0).Visible = mostra;
    grdDados->UpdateColumns();
}

void TfrmProfPesquisa::btnPesquisarClick(QObject*)
{
    const consultaPesquisas::cdsProfissionalPesq ds(dsDados->DataSet());
    TBusyCursor cursor;
    ds->Close();
    // tpBusca is read at each search, so a caller that creates the form itself can change it
    // before the user searches. PesquisaProfissionais leaves it at 2.
    ds.Params().TPINTEGRA().SetValue(tpBusca);
    ds.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    regraCombo(ds, cbxPesquisa->Text(), edtPesquisa->Text());
    ds->Open();
}

int PesquisaProfissionais(bool mostraSelecao)
{
    TfrmProfPesquisa frm;
    frm.MostraSelecao(mostraSelecao);
    // The form is destroyed on return, but the rows belong to the query module, so the caller can
    // still read the current row and the marks.
    return frm.LightBox();
}

// --- TfrmPrestadorPesquisa ----------------------------------------------------------

TfrmPrestadorPesquisa::TfrmPrestadorPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaPesquisas::cdsProfissional::Campo;
    setObjectName(QStringLiteral("frmPrestadorPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa de Prestador de Serviços"));
    dsDados->SetDataSet(consulta("cdsProfissional"));
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Nome")});
    cbxPesquisa->SetItemIndex(1);
    grdDados->AddColumn(C::PRONOME, QStringLiteral("Profissional"));
    ligaPesquisar(this, [this] { btnPesquisarClick(btnPesquisar); });
}

void TfrmPrestadorPesquisa::btnPesquisarClick(QObject*)
{
    const consultaPesquisas::cdsProfissional ds(dsDados->DataSet());
    TBusyCursor cursor;
    ds->Close();
    // Fixed at 2, the value TfrmProfPesquisa has by default in tpBusca; this dialog offers no way
    // to change it.
    ds.Params().TPINTEGRA().SetValue(2);
    ds.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    regraCombo(ds, cbxPesquisa->Text(), edtPesquisa->Text());
    ds->Open();
}

bool PesquisaPrestador(int& codigo, QString& nome)
{
    TfrmPrestadorPesquisa frm;
    const consultaPesquisas::cdsProfissional ds(frm.dsDados->DataSet());
    // OK alone is not enough, since the user can confirm without a search or after one that found
    // nothing. In those cases, and on cancel, codigo and nome keep the values the caller gave
    // them.
    if (frm.ShowModal() == mrOk && ds->Active() && !ds->IsEmpty()) {
        codigo = ds.PROCODIGO()->AsInteger();
        nome = ds.PRONOME()->AsString();
        return true;
    }
    return false;
}

// --- TfrmTecnicoPesquisa ------------------------------------------------------------

namespace {
// Used both when the dialog is built and when the last mark is removed, so the label returns to
// the same prompt.
const QString kSelecione = QStringLiteral("Selecione os profissionais para adicioná-los a lista.");
}

TfrmTecnicoPesquisa::TfrmTecnicoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = cadastroPesquisas::cdsProfissionalPesq::Campo;
    setObjectName(QStringLiteral("frmTecnicoPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa - Profissionais"));
    resize(720, 460);
    const auto ds = cadastroPesquisas::cdsProfissionalPesq::De(dmArqCadastroGeral);
    dsDados->SetDataSet(ds);
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Médico")});
    cbxPesquisa->SetItemIndex(1);
    grdDados->AddCheckColumn(C::SELECIONADO, QString());
    grdDados->AddColumn(C::PRONOME, QStringLiteral("Profissional"));
    grdDados->AddColumn(C::PROMEDICO, QStringLiteral("Médico"), 160);
    grdDados->AddColumn(C::TPPDESCRICAO, QStringLiteral("Especialidade"), 160);
    // Single choice is the default. SelecionarProfissional shows this column again when several
    // may be chosen, and it too counts on the check column being number 0.
    grdDados->Column(0).Visible = false;
    grdDados->UpdateColumns();
    // The selection column is the only thing edited here.
    for (int i = 0; i < ds->FieldCount(); ++i)
        ds->Field(i)->SetReadOnly(ds->Field(i)->FieldName().compare(C::SELECIONADO, Qt::CaseInsensitive) != 0);
    lblSelecionados = new QLabel(kSelecione, this);
    lblSelecionados->setObjectName(QStringLiteral("lblSelecionados"));
    lblSelecionados->setWordWrap(true);
    // Puts the label directly above the bottom panel. The cast guards against a base layout of
    // another kind, where this insertion is skipped.
    if (auto* lay = qobject_cast<QVBoxLayout*>(layout()))
        lay->insertWidget(lay->indexOf(pnlBottom), lblSelecionados);
    btnIncluir->show();
    qv::ui::SetTag(btnIncluir, 3001009);
    ligaPesquisar(this, [this] { btnPesquisarClick(btnPesquisar); });
    TfrmPadrao::LigaBotao(btnIncluir, this, &TfrmTecnicoPesquisa::btnIncluirClick);
    // The dataset belongs to the registry module and outlives this form, while the handler
    // captures this. The destructor must therefore detach it.
    ds.SELECIONADO()->OnChange = [this](qv::data::TField*) { SelecionadoAlterado(); };
}

// Detaches the handler set in the constructor; otherwise a later change to SELECIONADO would call
// into a destroyed form. The base class's dsDados still exists here, because base parts are
// destroyed after this body.
TfrmTecnicoPesquisa::~TfrmTecnicoPesquisa()
{
    TClientDataSet* ds = dsDados->DataSet();
    if (qv::data::TField* f = ds->FindField(cadastroPesquisas::cdsProfissionalPesq::Campo::SELECIONADO))
        f->OnChange = nullptr;
}

void TfrmTecnicoPesquisa::btnPesquisarClick(QObject*)
{
    const cadastroPesquisas::cdsProfissionalPesq ds(dsDados->DataSet());
    TBusyCursor cursor;
    ds->Close();
    ds.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    // This dialog's combo also offers "Médico", which regraCombo sends as TIPOPARAMETRO 3 when the
    // set has the PROMEDICO parameter.
    regraCombo(ds, cbxPesquisa->Text(), edtPesquisa->Text());
    ds->Open();
}

void TfrmTecnicoPesquisa::btnIncluirClick(QObject*)
{
    int codigo = -1;
    // When no professional comes back, the current search result is left as it was.
    if (!TfrmProfissionalManut::CriarProfissional(codigo))
        return;
    using P = cadastroPesquisas::cdsProfissionalPesq::Param;
    // Searches by code for the professional just returned, which may be a new one or one already
    // stored under the same number. For code 57 the set is reopened with TIPOPARAMETRO 1 and
    // PROCODIGO 57. Marks made earlier survive, since they are kept in dicProfissional and ordem
    // and not in the rows.
    Reabre(dsDados->DataSet(), {{P::NUCCODIGO, Sessao.NucCodigo}, {P::TIPOPARAMETRO, 1}, {P::PROCODIGO, codigo}});
}

// Runs on each change of the mark and copies the current row into the form's own record, or takes
// it out. dicProfissional and ordem must hold the same codes, so they are always changed together.
// In single-choice mode it does nothing.
void TfrmTecnicoPesquisa::SelecionadoAlterado()
{
    if (!FSelecionarVarios)
        return;
    const cadastroPesquisas::cdsProfissionalPesq ds(dsDados->DataSet());
    const int codigo = ds.PROCODIGO()->AsInteger();
    if (ds.SELECIONADO()->AsString() == QLatin1String("S")) {
        // A professional found again by a later search can be marked a second time; the test keeps
        // the code from entering ordem twice and the name from being listed twice.
        if (!dicProfissional.contains(codigo)) {
            dicProfissional.insert(codigo,
                TProfissional(
                    codigo, ds.PRONOME()->AsString(), ds.TPPCODIGO()->AsInteger(), ds.TPPDESCRICAO()->AsString()));
            ordem.append(codigo);
        }
    } else {
        // Both removals do nothing when the code is absent, so clearing a mark that was not
        // recorded does no harm. With ordem at 7, 3, clearing 7 leaves 3.
        dicProfissional.remove(codigo);
        ordem.removeAll(codigo);
    }
    mostraSelecionados();
}

void TfrmTecnicoPesquisa::mostraSelecionados()
{
    QStringList nomes;
    // Goes through ordem because a QMap iterates by key: marking 12 and then 5 lists them as 12,
    // 5, whereas the map would give 5, 12.
    for (int c : ordem)
        nomes << dicProfissional.value(c).ProNome();
    lblSelecionados->setText(nomes.isEmpty() ? kSelecione : nomes.join(QStringLiteral(", ")));
}

bool TfrmTecnicoPesquisa::SelecionarProfissional(QList<TProfissional>& objLista, bool pSelecionarVarios)
{
    TfrmTecnicoPesquisa frm;
    // Must be set before the dialog is shown, because SelecionadoAlterado reads it on every mark;
    // while it is false, marks are not recorded.
    frm.FSelecionarVarios = pSelecionarVarios;
    frm.grdDados->Column(0).Visible = pSelecionarVarios;
    frm.grdDados->UpdateColumns();
    if (frm.ShowModal() != mrOk)
        return false;
    if (pSelecionarVarios) {
        // Takes the recorded marks and not the visible rows, so choices from several searches are
        // returned together. Entries already in objLista stay in front.
        for (int c : frm.ordem)
            objLista.append(frm.dicProfissional.value(c));
        // OK with nothing marked counts as no choice, even if a row is current in the grid.
        return !frm.ordem.isEmpty();
    }
    // In single-choice mode the current row is the choice, so the dataset has to be open and hold
    // a row.
    const cadastroPesquisas::cdsProfissionalPesq ds(frm.dsDados->DataSet());
    if (!ds->Active() || ds->IsEmpty())
        return false;
    objLista.append(TProfissional(ds.PROCODIGO()->AsInteger(), ds.PRONOME()->AsString(), ds.TPPCODIGO()->AsInteger(),
        ds.TPPDESCRICAO()->AsString()));
    return true;
}

// --- TfrmPesqEmpMedico ----------------------------------------------------------------

TfrmPesqEmpMedico::TfrmPesqEmpMedico(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaPesquisas::cdsEmpProfissional::Campo;
    setObjectName(QStringLiteral("frmPesqEmpMedico"));
    setWindowTitle(QStringLiteral("Pesquisa de Médicos da Empresa"));
    // There is no search here: the dialog shows the rows cdsEmpProfissional already holds.
    pnlTop->hide();
    dsDados->SetDataSet(consulta("cdsEmpProfissional"));
    grdDados->AddColumn(C::PRONOME, QStringLiteral("Médico"));
    btnRelacionarMedico = Botao(pnlBottom, "btnRelacionarMedico", QStringLiteral("Relacionar Médico"), 3001006,
        &TfrmPesqEmpMedico::btnRelacionarMedicoClick, CorBotaoNovo());
    // Index 1 makes the button the second item of the bottom panel's layout.
    if (auto* lb = qobject_cast<QHBoxLayout*>(pnlBottom->layout()))
        lb->insertWidget(1, btnRelacionarMedico);
}

void TfrmPesqEmpMedico::btnRelacionarMedicoClick(QObject*)
{
    // The link is kept by the company data module and edited by the company's
    // professional dialog.
    TModuloDados* empresa = nullptr;
    // The company module is looked up by object name among the modules already created; it is not
    // created here.
    for (TModuloDados* m : ModulosDadosCriados())
        if (m->objectName() == QLatin1String("dmArqAdmCadEmpresa"))
            empresa = m;
    const QString dialogo = QStringLiteral("TfrmEmpProfissionalManut");
    // Both the module and the registered dialog are needed. If either is absent, the user gets a
    // message and no link row is added.
    if (!empresa || !qv::core::TelaRegistrada(dialogo)) {
        MsgInformacao(QStringLiteral("A relação de médicos com a empresa ainda não está disponível nesta versão."));
        return;
    }
    // A positive EmpCodigo, such as 15, is used as it stands. At 0 or below, the company comes
    // from the current cdsFuncionario row, provided that the clinical module exists and the set is
    // open with rows.
    int emp = EmpCodigo;
    if (emp <= 0) {
        TModuloDados* clinico = nullptr;
        for (TModuloDados* m : ModulosDadosCriados())
            if (m->objectName() == QLatin1String("dmArqClinico"))
                clinico = m;
        if (clinico)
            if (TClientDataSet* fun = clinico->AchaDataSet(QStringLiteral("cdsFuncionario")))
                if (fun->Active() && !fun->IsEmpty())
                    emp = clinicoPesquisas::cdsFuncionario(fun).EMPCODIGO()->AsInteger();
    }
    TClientDataSet* links = empresa->DataSet(QStringLiteral("cdsProfissional"));
    // Reopened for this company before Append, because a row can only be added to an open dataset.
    // The new row then gets the same company code, so the link belongs to the company whose links
    // were loaded.
    Reabre(links, {{empresasPesquisas::cdsProfissional::Param::EMPCODIGO, emp}});
    links->Append();
    empresasPesquisas::cdsProfissional(links).EMPCODIGO()->SetAsInteger(emp);
    std::unique_ptr<QDialog> dlg = qv::core::CriaTela(dialogo, this);
    auto* form = qobject_cast<qv::ui::TForm*>(dlg.get());
    // The dialog is created by name, so its type is not known here. A TForm is shown over the
    // overlay and anything else through plain exec, which is why both mrOk and QDialog::Accepted
    // count as success below.
    const int mr = form ? MostraComLightBox(form) : dlg->exec();
    if (mr == mrOk || mr == QDialog::Accepted)
        dsDados->DataSet()->Refresh();
}

bool TfrmPesqEmpMedico::RelacionarMedicoEmpresa(int pEmpCodigo, int& pCodigo, QString& pProNome, QString& pOrgao,
    QString& pNumeroRegistro, QString& pEstadoRegistro)
{
    TfrmPesqEmpMedico frm;
    // Set before the dialog is shown, so that btnRelacionarMedico links to the caller's company.
    frm.EmpCodigo = pEmpCodigo;
    const consultaPesquisas::cdsEmpProfissional ds(frm.dsDados->DataSet());
    // The five output arguments are written only once a physician is confirmed; on false they are
    // untouched.
    if (frm.ShowModal() != mrOk || !ds->Active() || ds->IsEmpty())
        return false;
    pCodigo = ds.PROCODIGO()->AsInteger();
    pProNome = ds.PRONOME()->AsString();
    pOrgao = ds.PRRORGAO()->AsString();
    pNumeroRegistro = ds.PRRNUMERO()->AsString();
    pEstadoRegistro = ds.PRRESTADO()->AsString();
    return true;
}

// --- TfrmProfPostoAtendimentoPesquisa ----------------------------------------------

TfrmProfPostoAtendimentoPesquisa::TfrmProfPostoAtendimentoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaPesquisas::cdsPesqProPAtendimento::Campo;
    setObjectName(QStringLiteral("frmProfPostoAtendimentoPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa - Posto de Atendimento"));
    // The casts give the three different widget types one common pointer type, which the braced
    // list needs. The controls are hidden because the posts are loaded by professional and not by
    // a typed search.
    for (QWidget* w :
        {static_cast<QWidget*>(edtPesquisa), static_cast<QWidget*>(cbxPesquisa), static_cast<QWidget*>(btnPesquisar)})
        w->hide();
    lblPesquisa->setText(QStringLiteral("Para qual Posto de Atendimento o funcionário será encaminhado ?"));
    dsDados->SetDataSet(consulta("cdsPesqProPAtendimento"));
    grdDados->AddColumn(C::PATNOME, QStringLiteral("Posto de Atendimento"));
    grdDados->AddColumn(C::PATDDD, QStringLiteral("DDD"), 50);
    grdDados->AddColumn(C::PATTELEFONE, QStringLiteral("Telefone"), 110);
}

int PesquisaPostoAtendimentoProfissional(int proCodigo)
{
    TfrmProfPostoAtendimentoPesquisa frm;
    const consultaPesquisas::cdsPesqProPAtendimento ds(frm.dsDados->DataSet());
    // Every active post of the provider: a post kept from an earlier use of the
    // query's dataset would hide the others.
    using P = consultaPesquisas::cdsPesqProPAtendimento::Param;
    Reabre(ds, {{P::PROCODIGO, proCodigo}, {P::PATCODIGO, 0}, {P::TP, 2}});
    // Places the cursor on the first post, so the early return below leaves the only post as the
    // current row.
    ds->First();
    // One post needs no question, and two or more open the dialog. No posts also give mrOk, so a
    // caller must check that the dataset has a row before reading it.
    if (ds->RecordCount() < 2)
        return mrOk;
    return frm.LightBox();
}
