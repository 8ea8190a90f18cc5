/*
 * Keeps the contact people of a company, or of a pre-client, through one shared dialog, and lists
 * the company's contacts in a grid with buttons to add, edit and delete. The row being worked on
 * lives in a shared data set: a handler puts it into insert or edit state, CadastraContato opens
 * the dialog over it, and the row is posted once the dialog returns OK. The same controls serve
 * both kinds of contact because they are bound to different field names at construction. Saving to
 * the server goes through the company's data set, not through the dialog.
 */
#include "registry/cliente/contatos.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/abaslista.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using namespace qv::registry::cliente;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;
namespace nomesConsulta = catalogo::ArqConsulta;
namespace nomesComercial = catalogo::ArqComercial;

namespace {

// The commercial module's data source of the pre-client's contacts, when that
// module exists in this version.
TDataSource* fontePreCliente()
{
    // Both the module's name and its data set must match, so a commercial module without
    // cdsCadClienteContato also gives null. CadastraContato tests for that null before it builds
    // the dialog.
    for (TModuloDados* m : ModulosDadosCriados())
        if (m->objectName() == QLatin1String("dmArqComercial")
            && m->AchaDataSet(QStringLiteral("cdsCadClienteContato")))
            return m->DataSource(QStringLiteral("dsCadClienteContato"));
    return nullptr;
}

TClientDataSet* cloneContatos()
{
    // Null when the module is not created; Valida takes a null clone as nothing to compare with.
    for (TModuloDados* m : ModulosDadosCriados())
        if (m->objectName() == QLatin1String("dmArqComercial"))
            return m->AchaDataSet(QStringLiteral("cdsCloneContato"));
    return nullptr;
}

} // namespace

// --- the dialog ---------------------------------------------------------------------

TDataSource* TfrmClienteContatoCadastro::FonteContatos(bool preCliente)
{
    // Called before any dialog exists, both by CadastraContato and while the base class is being
    // constructed, so it must not depend on instance state.
    return preCliente ? fontePreCliente() : dmArqAdmCadEmpresa->dsEmpContato;
}

TfrmClienteContatoCadastro::TfrmClienteContatoCadastro(QWidget* parent, bool preCliente)
    : TfrmPadraoFilho(parent, FonteContatos(preCliente), nullptr, Aviso::Informacao), FPreCliente(preCliente)
{
    setObjectName(QStringLiteral("frmClienteContatoCadastro"));
    SetCaption(QStringLiteral("Contatos - Cadastro"));
    resize(560, 330);
    // The row is posted by the caller, and saved with its company.
    SemAplicar();
    auto* g = new QGridLayout(Panel2);
    // The fields keep the dialog's own margins above the button band.
    const int margem = style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, this);
    g->setContentsMargins(margem, margem, margem, 0);
    // Labels sit on the even grid rows and their controls on the odd row below. The last argument
    // is the number of columns covered: "Cargo" at row 2, column 0, span 2 lies over the edit at
    // row 3 in columns 0 and 1.
    auto rotulo = [&](const QString& texto, int linha, int coluna, int ocupa = 1) {
        auto* l = new QLabel(texto, Panel2);
        g->addWidget(l, linha, coluna, 1, ocupa);
    };
    // Creates the edit without a data source; vincula binds it later, once the kind of contact
    // decides the field name.
    auto edit = [&](const char* nome, int linha, int coluna, int ocupa) {
        auto* e = new qv::ui::TDBEdit(Panel2);
        e->setObjectName(QLatin1String(nome));
        g->addWidget(e, linha, coluna, 1, ocupa);
        return e;
    };
    rotulo(QStringLiteral("Nome"), 0, 0, 4);
    edtConNome = edit("edtConNome", 1, 0, 4);
    rotulo(QStringLiteral("Cargo"), 2, 0, 2);
    rotulo(QStringLiteral("Departamento"), 2, 2, 2);
    edtConCargo = edit("edtConCargo", 3, 0, 2);
    edtConDepartamento = edit("edtConDepartamento", 3, 2, 2);
    rotulo(QStringLiteral("Tipo"), 4, 0);
    rotulo(QStringLiteral("DDD"), 4, 1);
    rotulo(QStringLiteral("Telefone"), 4, 2);
    rotulo(QStringLiteral("Email"), 4, 3);
    cbxConTipoTel = new qv::ui::TDBLookupComboBox(Panel2);
    cbxConTipoTel->setObjectName(QStringLiteral("cbxConTipoTel"));
    g->addWidget(cbxConTipoTel, 5, 0);
    edtConDDD = edit("edtConDDD", 5, 1, 1);
    edtTelefone = edit("edtTelefone", 5, 2, 1);
    edtConEmail = edit("edtConEmail", 5, 3, 1);
    qv::ui::SetTag(edtConEmail, 1); // the address stays as typed
    rotulo(QStringLiteral("Observação"), 6, 0, 4);
    mmObsContato = new qv::ui::TDBMemo(Panel2);
    mmObsContato->setObjectName(QStringLiteral("mmObsContato"));
    g->addWidget(mmObsContato, 7, 0, 1, 4);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 2);
    g->setColumnStretch(3, 3);

    // Key and list field are both the description, so the contact's row stores the text of the
    // phone type itself and not a code. Renaming a type in the list therefore leaves the contacts
    // already saved with the old text.
    dsTipoTelefone_ = new TDataSource(nomesConsulta::cdsTipoTelefone::De(dmArqConsulta), this);
    cbxConTipoTel->SetListSource(dsTipoTelefone_);
    cbxConTipoTel->SetKeyField(nomesConsulta::cdsTipoTelefone::Campo::TELDESCRICAO);
    cbxConTipoTel->SetListField(nomesConsulta::cdsTipoTelefone::Campo::TELDESCRICAO);
    // Must follow the creation of every control: vincula copies the control pointers into its
    // table when it runs.
    vincula(preCliente);
    // The required field has to be named by the prefix in use, since the bound data set holds
    // either the CTO or the CEC fields.
    Exige({{preCliente ? nomesComercial::cdsCadClienteContato::Campo::CECNOME
                       : nomesEmpresa::cdsEmpContato::Campo::CTONOME,
        QStringLiteral("Nome de Contato inválido!"), edtConNome}});
}

TfrmClienteContatoCadastro::~TfrmClienteContatoCadastro() = default;

// The company's contacts (CTO...) and the pre-client's (CEC...) have the same
// fields under their own prefix.
void TfrmClienteContatoCadastro::vincula(bool preCliente)
{
    using E = nomesEmpresa::cdsEmpContato::Campo;
    using P = nomesComercial::cdsCadClienteContato::Campo;
    // One row per control with its field name in each data set; for example edtConDDD is bound to
    // CTODDD for a company and to CECDDD for a pre-client. A new control on the dialog needs its
    // row here or it stays unbound.
    const struct {
        QObject* controle;
        QLatin1String empresa, preCliente;
    } ligacoes[] = {
        {edtConNome, E::CTONOME, P::CECNOME},
        {edtConCargo, E::CTOCARGO, P::CECCARGO},
        {edtConDepartamento, E::CTODEPARTAMENTO, P::CECDEPARTAMENTO},
        {cbxConTipoTel, E::CTOTIPOTELEFONE, P::CECTIPOTELEFONE},
        {edtConDDD, E::CTODDD, P::CECDDD},
        {edtTelefone, E::CTOTELEFONE, P::CECTELEFONE},
        {edtConEmail, E::CTOEMAIL, P::CECEMAIL},
        {mmObsContato, E::CTOOBSERVACAO, P::CECOBSERVACAO},
    };
    for (const auto& l : ligacoes) {
        const QLatin1String campo = preCliente ? l.preCliente : l.empresa;
        // The table keeps plain QObject pointers, so the cast finds the class whose binding
        // methods to call. A control of a fourth class would match no branch and be skipped
        // silently, so it needs a branch of its own.
        if (auto* e = qobject_cast<qv::ui::TDBEdit*>(l.controle)) {
            e->SetDataSource(dsLinha);
            e->SetDataField(campo);
        } else if (auto* m = qobject_cast<qv::ui::TDBMemo*>(l.controle)) {
            m->SetDataSource(dsLinha);
            m->SetDataField(campo);
        } else if (auto* c = qobject_cast<qv::ui::TDBLookupComboBox*>(l.controle)) {
            c->SetDataSource(dsLinha);
            c->SetDataField(campo);
        }
    }
}

void TfrmClienteContatoCadastro::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // Each showing starts locked; only "Gravar" or "Cancelar" sets the flag again.
    bAutorizado = false;
    edtConNome->setFocus(Qt::OtherFocusReason);
    const auto tipos = nomesConsulta::cdsTipoTelefone::De(dmArqConsulta);
    // The phone type list is shared by the module, so it is opened only when nobody has opened it
    // yet.
    if (!tipos->Active())
        tipos->Open();
}

// Qt brings accept, reject and the close box here, so this single check covers every way of
// closing. Returning without the base call leaves the dialog open.
void TfrmClienteContatoCadastro::done(int r)
{
    if (!bAutorizado)
        return; // Esc and the close box wait for "Gravar" or "Cancelar"
    TfrmPadraoFilho::done(r);
}

bool TfrmClienteContatoCadastro::Valida()
{
    // Only a new pre-client contact is checked for a repeated name. Company contacts pass, and so
    // do edits, where the row's own stored name would count as a repeat.
    TClientDataSet* ds = Contatos();
    if (!FPreCliente || ds->State() != DataSetState::Insert)
        return true;
    // The commercial module's copy of the pre-client's contacts (a clone of cdsCadClienteContato).
    using P = nomesComercial::cdsCadClienteContato::Campo;
    // The search walks the clone, so the cursor of the data set with the pending insert does not
    // move. With no clone, or a closed one, the name is accepted unchecked.
    TClientDataSet* clone = cloneContatos();
    if (!clone || !clone->Active())
        return true;
    clone->SetIndexFieldNames(P::CECNOME);
    const QString nome = edtConNome->text().trimmed();
    bool existe = false;
    // Names are compared trimmed and without regard to case, so " ana " repeats "Ana"; accents
    // still count, so "José" and "Jose" are different names. The scan ends at the first match.
    for (clone->First(); !clone->Eof() && !existe; clone->Next())
        existe = clone->FieldByName(P::CECNOME)->AsString().trimmed().compare(nome, Qt::CaseInsensitive) == 0;
    if (existe) {
        MensagemErro(QStringLiteral("Já existe um contato com o nome informado!"), QStringLiteral("Atenção"));
        edtConNome->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool TfrmClienteContatoCadastro::AntesDeAplicar()
{
    // Without this, done() would ignore the close that follows "Gravar".
    bAutorizado = true;
    return true;
}

void TfrmClienteContatoCadastro::btnCancelarClick(QObject* sender)
{
    // Set before the base call, because a done() reached from inside it would otherwise return
    // with the window still open.
    bAutorizado = true;
    TfrmPadraoFilho::btnCancelarClick(sender);
}

void CadastraContato(bool preCliente)
{
    // Checked before the dialog is constructed, as its constructor hands this source straight to
    // the base class.
    if (!TfrmClienteContatoCadastro::FonteContatos(preCliente)) {
        MsgInformacao(qv::core::RecursoIndisponivel(QStringLiteral("dmArqComercial.cdsCadClienteContato")));
        return;
    }
    TfrmClienteContatoCadastro frm(nullptr, preCliente);
    TClientDataSet* ds = frm.Contatos();
    // The caller has already put the row into insert or edit state. The state is tested again
    // after the dialog because Post is valid only while the row is still being edited; any other
    // result posts nothing here.
    if (frm.ShowModal() == qv::ui::mrOk && Editando(ds))
        ds->Post();
}

// --- the tab --------------------------------------------------------------------------

TClienteContatos::TClienteContatos(TContextoCliente* form, qv::ui::TTabSheet* tsContatos)
    : QObject(form->Dono()), form_(form)
{
    using C = nomesEmpresa::cdsEmpContato::Campo;
    setObjectName(QStringLiteral("abaContatos"));
    TAbaLista aba = MontaAbaLista(tsContatos, "grdContatos", dmArqAdmCadEmpresa->dsEmpContato);
    grdContatos = aba.grade;
    // Department, DDD and observation have no column; they are seen by opening the contact.
    grdContatos->AddColumn(C::CTONOME, QStringLiteral("Nome"), 220);
    grdContatos->AddColumn(C::CTOCARGO, QStringLiteral("Cargo"), 160);
    grdContatos->AddColumn(C::CTOTIPOTELEFONE, QStringLiteral("Tipo"), 100);
    grdContatos->AddColumn(C::CTOTELEFONE, QStringLiteral("Telefone"), 110);
    grdContatos->AddColumn(C::CTOEMAIL, QStringLiteral("Email"), 260);
    btnIncContato = TfrmPadrao::BotaoPadrao(aba.pnlBotoes, "btnIncContato", QStringLiteral("Novo"), 3001001);
    btnAltContato = TfrmPadrao::BotaoPadrao(aba.pnlBotoes, "btnAltContato", QStringLiteral("Editar"), 3001001);
    btnExcContato = TfrmPadrao::BotaoPadrao(aba.pnlBotoes, "btnExcContato", QStringLiteral("Excluir"), 3001001);
    btnIncContato->setIcon(TfrmPadrao::imgPadrao16(0));
    btnAltContato->setIcon(TfrmPadrao::imgPadrao16(2));
    btnExcContato->setIcon(TfrmPadrao::imgPadrao16(3));
    for (auto* b : {btnIncContato, btnAltContato, btnExcContato})
        aba.botoes->addWidget(b);
    TfrmPadrao::LigaBotao(btnIncContato, this, &TClienteContatos::btnIncContatoClick);
    TfrmPadrao::LigaBotao(btnAltContato, this, &TClienteContatos::btnAltContatoClick);
    TfrmPadrao::LigaBotao(btnExcContato, this, &TClienteContatos::btnExcContatoClick);
    // A double click does what "Editar" does, and the test keeps it from getting round a disabled
    // button.
    connect(grdContatos, &qv::ui::TDBGrid::OnDblClick, this, [this] {
        if (btnAltContato->isEnabled())
            TfrmPadrao::Protegido([this] { btnAltContatoClick(btnAltContato); });
    });
    AoMostrar(form, tsContatos, &aba, [] {});
}

void TClienteContatos::btnIncContatoClick(QObject*)
{
    if (!form_->EmpresaGravada())
        return;
    const nomesEmpresa::cdsEmpresa empresa(dmArqAdmCadEmpresa->cdsEmpresa);
    // Pending company data is sent before the contact is inserted. An open edit is posted first so
    // that its values join the changes to apply; changes already posted, with no edit open, go
    // straight to ApplyUpdates.
    if (Editando(empresa) || empresa->ChangeCount() > 0) {
        if (Editando(empresa))
            empresa->Post();
        empresa->ApplyUpdates(0);
    }
    const nomesEmpresa::cdsEmpContato contatos(dmArqAdmCadEmpresa->cdsEmpContato);
    // The insert comes first because fields accept values only in insert or edit state. The
    // company's code then ties the new row to its owner before the dialog shows it.
    contatos->Insert();
    contatos.EMPCODIGO()->SetAsInteger(CodigoEmpresa());
    CadastraContato(false);
}

void TClienteContatos::btnAltContatoClick(QObject*)
{
    const nomesEmpresa::cdsEmpContato c(dmArqAdmCadEmpresa->cdsEmpContato);
    if (!TemLinhas(c)) {
        MsgInformacao(QStringLiteral("Sem registro para Editar!"));
        return;
    }
    // The row enters edit state before the dialog opens, since CadastraContato posts only a row
    // being edited.
    c->Edit();
    CadastraContato(false);
}

void TClienteContatos::btnExcContatoClick(QObject*)
{
    const nomesEmpresa::cdsEmpContato c(dmArqAdmCadEmpresa->cdsEmpContato);
    if (!TemLinhas(c)) {
        MsgInformacao(QStringLiteral("Não existem contatos para excluir!"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma a Exclusão do Contato?")))
        return;
    // Unlike "Novo" and "Editar", which leave the contact's row posted locally, a deletion is
    // followed at once by applying the company's data set. Any company edit in progress is posted
    // and sent along with it.
    c->Delete();
    const nomesEmpresa::cdsEmpresa empresa(dmArqAdmCadEmpresa->cdsEmpresa);
    if (Editando(empresa))
        empresa->Post();
    empresa->ApplyUpdates(0);
}

#include "moc_contatos.cpp"
