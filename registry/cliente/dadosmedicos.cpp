/*
 * Builds the tab with the contract start, the release rules and the ASO settings, and answers its
 * buttons. The ASO controls and the contract date are bound straight to the company's row from
 * form->Dados(), so what is typed there stays in that row. The release rules live in a dataset of
 * their own, opened for the company when the tab is shown. Adding a rule appends a row first and
 * then opens the dialog, which edits that same dataset; a row still in edit afterwards is
 * discarded.
 */
#include "registry/cliente/dadosmedicos.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/painelcampos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/tunning.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/abaslista.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/profissional/pesquisas.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using namespace qv::registry::cliente;
namespace nomesConsulta = catalogo::ArqConsulta;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;

// The rule dialog now open, or null; its constructor sets the pointer and its destructor clears
// it.
TfrmEmpRegraLiberacao* frmEmpRegraLiberacao = nullptr;

namespace {

// Screen code of the release rules' include and delete buttons.
constexpr int kTelaRegras = 3001018;

// Wraps the data module's dataset again on each call, so the tab and the dialog work on the same
// rows and the same current row.
nomesEmpresa::cdsLibValidacao regras()
{
    return nomesEmpresa::cdsLibValidacao(dmArqAdmCadEmpresa->cdsLibValidacao);
}

} // namespace

// Compares the whole text after trimming and upper-casing: " crm " passes, while an empty body or
// "CRM-SP" does not.
bool TAbaDadosMedicos::TemCRM(const QString& orgao)
{
    return orgao.trimmed().toUpper() == QLatin1String("CRM");
}

// The object is a child of form->Dono(), so Qt destroys it with that owner, while the widgets
// belong to the tab sheet. The form is kept as a plain pointer and is not owned here.
TAbaDadosMedicos::TAbaDadosMedicos(TContextoCliente* form, qv::ui::TTabSheet* tsDadosAdmMedicos)
    : QObject(form->Dono()), form_(form)
{
    using E = nomesEmpresa::cdsEmpresa::Campo;
    using L = nomesEmpresa::cdsLibValidacao::Campo;
    setObjectName(QStringLiteral("abaDadosMedicos"));
    qv::ui::TTabSheet* tab = tsDadosAdmMedicos;
    qv::data::TDataSource* fonte = form->Dados();
    auto* lay = new QVBoxLayout(tab);

    auto* inicio = new QWidget(tab);
    auto* li = new QHBoxLayout(inicio);
    li->setContentsMargins(0, 0, 0, 0);
    li->addWidget(new QLabel(QStringLiteral("Início do Contrato"), inicio));
    edtDataInicio = new qv::ui::TDBDateEdit(inicio);
    edtDataInicio->setObjectName(QStringLiteral("edtDataInicio"));
    edtDataInicio->SetDataSource(fonte);
    edtDataInicio->SetDataField(E::EMPDATAINICIO);
    edtDataInicio->setMaximumWidth(130);
    li->addWidget(edtDataInicio);
    li->addStretch(1);
    lay->addWidget(inicio);

    // Release.
    auto* gbLib = new QGroupBox(QStringLiteral(" Liberação "), tab);
    gbLib->setObjectName(QStringLiteral("gbLiberacao"));
    auto* ll = new QVBoxLayout(gbLib);
    // Captions and stored values pair up by position: "Usar regra propria", the second caption,
    // stores "2" in EMPVALLIBERACAO. Change both lists together.
    rgValLiberacao
        = Radios(gbLib, "rgValLiberacao", QStringLiteral(" Regras para Liberação "), fonte, E::EMPVALLIBERACAO,
            {QStringLiteral("Usar regra padrão do sistema"), QStringLiteral("Usar regra propria"),
                QStringLiteral("Usar todas as regras")},
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 3);
    ll->addWidget(rgValLiberacao);
    auto* lista = new QWidget(gbLib);
    auto* lg = new QHBoxLayout(lista);
    lg->setContentsMargins(0, 0, 0, 0);
    grdLibValidacao = new qv::ui::TDBGrid(lista);
    grdLibValidacao->setObjectName(QStringLiteral("grdLibValidacao"));
    // Bound to the rules' own data source, not to the company's row, which is why
    // tsDadosMedicosShow has to open that dataset.
    grdLibValidacao->SetDataSource(dmArqAdmCadEmpresa->dsLibValidacao);
    grdLibValidacao->AddColumn(L::VALDESCRICAO, QStringLiteral("Descrição"), 520);
    grdLibValidacao->setMinimumHeight(110);
    lg->addWidget(grdLibValidacao, 1);
    auto* lb = new QVBoxLayout;
    btnIncValidacao = Botao(
        lista, "btnIncValidacao", QString(), kTelaRegras, [this] { btnIncValidacaoClick(); }, 0);
    btnIncValidacao->setToolTip(QStringLiteral("Incluir regra"));
    btnExcValidacao = Botao(
        lista, "btnExcValidacao", QString(), kTelaRegras, [this] { btnExcValidacaoClick(); }, 3);
    btnExcValidacao->setToolTip(QStringLiteral("Excluir regra"));
    lb->addWidget(btnIncValidacao);
    lb->addWidget(btnExcValidacao);
    lb->addStretch(1);
    lg->addLayout(lb);
    ll->addWidget(lista);
    lay->addWidget(gbLib);

    // The company's ASO.
    auto* gbAso = new QGroupBox(QStringLiteral(" Configuração do ASO "), tab);
    gbAso->setObjectName(QStringLiteral("gbConfiguracaoAso"));
    auto* la = new QGridLayout(gbAso);
    // "Próprio" stores "2", the value btnPesqMedCoordenadorClick requires before it lets a
    // physician be picked; changing the values here means changing that test.
    rgMedico = Radios(gbAso, "rgMedico", QStringLiteral(" Médico Coordenador  "), fonte, E::EMPMEDICO,
        {QStringLiteral("Núcleo"), QStringLiteral("Próprio"), QStringLiteral("Terceiro")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 3);
    la->addWidget(rgMedico, 0, 0, 1, 2);
    auto* medico = new QWidget(gbAso);
    auto* lm = new QHBoxLayout(medico);
    lm->setContentsMargins(0, 0, 0, 0);
    auto* lblMed = new QLabel(QStringLiteral("Médico Coodenador"), medico);
    lblMed->setObjectName(QStringLiteral("lblMedCoordenador"));
    lm->addWidget(lblMed);
    edtMedCoordenador = new qv::ui::TDBEdit(medico);
    edtMedCoordenador->setObjectName(QStringLiteral("edtMedCoordenador"));
    edtMedCoordenador->SetDataSource(fonte);
    edtMedCoordenador->SetDataField(E::PRONOME);
    // Read-only because the name goes with PROCODIGOMEDCOORDENADOR: the search button writes both,
    // and a typed name would no longer match the code.
    edtMedCoordenador->setReadOnly(true);
    qv::ui::SetTag(edtMedCoordenador, 1);
    lm->addWidget(edtMedCoordenador, 1);
    btnPesqMedCoordenador = Botao(
        medico, "btnPesqMedCoordenador", QString(), 1, [this] { btnPesqMedCoordenadorClick(); }, 1);
    lm->addWidget(btnPesqMedCoordenador);
    la->addWidget(medico, 1, 0, 1, 2);
    chkAsoRiscoInexistente = new qv::ui::TDBCheckBox(QStringLiteral("Imprimir Risco inexistente em ASO's"), gbAso);
    chkAsoRiscoInexistente->setObjectName(QStringLiteral("chkAsoRiscoInexistente"));
    chkAsoRiscoInexistente->SetDataSource(fonte);
    chkAsoRiscoInexistente->SetDataField(E::EMPASORISINEXISTENTE);
    chkAsoRiscoInexistente->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    la->addWidget(chkAsoRiscoInexistente, 2, 0, 1, 2);
    // The values do not follow the order of the captions: "Somente Empresa" stores "1", "Somente
    // Núcleo" "0" and "Ambos" "2". Sorting one list without the other would give saved companies
    // another meaning.
    rgTipoAsoObs
        = Radios(gbAso, "rgTipoAsoObs", QStringLiteral("Como deseja usar as frases no ASO ?"), fonte, E::EMPTIPOASOOBS,
            {QStringLiteral("Somente Empresa"), QStringLiteral("Somente Núcleo"), QStringLiteral("Ambos")},
            {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2")}, 3);
    la->addWidget(rgTipoAsoObs, 3, 0, 1, 2);
    la->addWidget(
        new QLabel(QStringLiteral("Frases Padrão do Atestado de Saúde Ocupacional (ASO)"), gbAso), 4, 0, 1, 2);
    mmoAsoObs = new qv::ui::TDBMemo(gbAso);
    mmoAsoObs->setObjectName(QStringLiteral("mmoAsoObs"));
    mmoAsoObs->SetDataSource(fonte);
    mmoAsoObs->SetDataField(E::EMPASOOBS);
    mmoAsoObs->setMinimumHeight(70);
    la->addWidget(mmoAsoObs, 5, 0, 1, 2);
    auto* nota = new QLabel(QStringLiteral("Utilize ;(ponto e vírgula) para que seja pulada a linha no aso "), gbAso);
    nota->setObjectName(QStringLiteral("lblNotaAsoObs"));
    la->addWidget(nota, 6, 0, 1, 2);
    lay->addWidget(gbAso);
    lay->addStretch(1);

    // The registry's own checks name these groups.
    AoMostrar(form, tab, nullptr, [this] { tsDadosMedicosShow(); });
}

// Runs when the tab is shown. The default 0 ("Somente Núcleo") is written only to a row being
// inserted whose field is still null, so a choice already made survives coming back to the tab,
// and a saved company with a null keeps it.
void TAbaDadosMedicos::tsDadosMedicosShow()
{
    AbreDaEmpresa(regras());
    // A new company uses the núcleo's phrases until told otherwise.
    if (empresa()->State() == qv::data::DataSetState::Insert && CamposEmpresa().EMPTIPOASOOBS()->IsNull())
        CamposEmpresa().EMPTIPOASOOBS()->SetValue(0);
}

void TAbaDadosMedicos::btnPesqMedCoordenadorClick()
{
    // Null is refused along with 1 ("Núcleo") and 3 ("Terceiro"); only 2 goes on to the search.
    if (CamposEmpresa().EMPMEDICO()->IsNull() || CamposEmpresa().EMPMEDICO()->AsInteger() != 2) {
        MensagemErro(QStringLiteral("Para escolher um Médico Coordenador, é necessário esconlher o tipo Próprio."),
            QStringLiteral("Atenção"));
        return;
    }
    // The company's row must be in edit before the SetValue calls at the end.
    editaEmpresa();
    int codigo = 0;
    QString nome;
    if (!PesquisaPrestador(codigo, nome))
        return;
    // The search returns only a code and a name, so the professional body is read from the current
    // row of the query dataset. If that dataset is closed or empty the body stays empty, TemCRM
    // fails and the user is asked.
    const auto escolhido = nomesConsulta::cdsProfissional::De(dmArqConsulta);
    const QString orgao = escolhido->Active() && !escolhido->IsEmpty() ? escolhido.PRRORGAO()->AsString() : QString();
    // This is a question and not a ban: with "CRM" nothing is asked, with another body a yes still
    // takes the provider and a no leaves the physician as it was.
    if (!TemCRM(orgao)
        && !MsgConfirma(
            QStringLiteral("Prestador selecionado não tem CRM configurado. Isso vai impedir que seja gerado o "
                           "eSocial dessa empresa.\nDeseja continuar?")))
        return;
    // Code and name are written together, after the last way out, so the name on screen belongs to
    // the code that will be saved.
    CamposEmpresa().PROCODIGOMEDCOORDENADOR()->SetValue(codigo);
    CamposEmpresa().PRONOME()->SetValue(nome);
}

void TAbaDadosMedicos::btnIncValidacaoClick()
{
    // A rule belongs to a saved company: one of a company not yet saved would be
    // filed under no company and lost.
    if (!form_->EmpresaGravada())
        return;
    const auto ds = regras();
    // Append needs an open dataset, so it is opened for this company if it is still closed.
    if (!ds->Active())
        AbreDaEmpresa(ds);
    ds->Append();
    // The dialog offers only description and parameter, so the codes of the row have to be filled
    // in before it opens.
    ds.EMPCODIGO()->SetValue(CodigoEmpresa());
    ds.VALCODIGO()->SetValue(-1);
    // The dialog has a Qt parent too, but the unique_ptr destroys it at the end of this method and
    // Qt then takes it off the parent's list, so it is not deleted twice.
    std::unique_ptr<TfrmEmpRegraLiberacao> frm(new TfrmEmpRegraLiberacao(form_->Dono()));
    frm->ShowModal();
    // However the dialog ended, no half-typed rule stays behind.
    if (Editando(ds))
        TAbaLista::Descarta(ds);
}

// Deletes the current row of the grid's dataset after a confirmation; with no rows it returns
// without a message.
void TAbaDadosMedicos::btnExcValidacaoClick()
{
    const auto ds = regras();
    if (!ds->Active() || ds->IsEmpty())
        return;
    if (!MsgConfirma(QStringLiteral("Confirma a Exclusão da Regra?")))
        return;
    TAbaLista::AplicaExclusao(ds);
}

// --- TfrmEmpRegraLiberacao ---------------------------------------------------------

TfrmEmpRegraLiberacao::TfrmEmpRegraLiberacao(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsLibValidacao)
{
    using C = nomesEmpresa::cdsLibValidacao::Campo;
    setObjectName(QStringLiteral("frmEmpRegraLiberacao"));
    frmEmpRegraLiberacao = this;
    setWindowTitle(QStringLiteral("Regra para Liberação"));
    resize(520, 170);
    ReeditaNaRecusa(true);
    TPainelCampos& p = Campos(1);
    p.Campo({C::VALDESCRICAO, QStringLiteral("Descrição"), 60})
        .Campo({C::VALPARAMETRO, QStringLiteral("Parametro"), 40});
    p.Monta();
    // The controls are looked up after Monta() has built the panel; the pointers are then used for
    // the upper case and for the required field below.
    edtDescricao = p.Controle<qv::ui::TDBEdit>(C::VALDESCRICAO);
    edtParametro = p.Controle<qv::ui::TDBEdit>(C::VALPARAMETRO);
    if (edtParametro)
        edtParametro->SetCharCase(qv::ui::TEditCharCase::ecUpperCase);
    // Only the description is listed as required, so a rule may be saved with an empty parameter.
    // edtDescricao is passed by value and must be set before this call.
    Exige({{C::VALDESCRICAO, QStringLiteral("Descrição inválida!"), edtDescricao}});
}

TfrmEmpRegraLiberacao::~TfrmEmpRegraLiberacao()
{
    // Clears the pointer only if it still names this dialog; one created later may have taken it
    // over.
    if (frmEmpRegraLiberacao == this)
        frmEmpRegraLiberacao = nullptr;
}

// Reloads the rules after a save, whether the rule was new or changed, so the grid shows them as
// the server holds them.
void TfrmEmpRegraLiberacao::DepoisDeAplicar(bool)
{
    regras()->Refresh();
}

#include "moc_dadosmedicos.cpp"
