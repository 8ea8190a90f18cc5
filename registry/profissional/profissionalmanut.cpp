/*
 * Registers a new professional and returns its code. CriarProfissional appends a row to
 * cdsProfissional and shows the dialog; the CPF/CNPJ is checked on the server when its field loses
 * focus and again in Valida. If it is already stored, the new row is dropped and the dialog ends
 * as OK on the stored professional, so both outcomes leave the code in the same dataset. Otherwise
 * DepoisDeAplicar adds the registration and the núcleo link. Type, issuing body, number and state
 * stay in the form until then.
 */
#include "registry/profissional/profissionalmanut.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "registry/profissional/comum.h"
#include "registry/profissional/tipoprofissional.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QWidget>

using namespace qv::ui;
using qv::data::TClientDataSet;
using namespace qv::registry;
namespace consultaManut = catalogo::ArqConsulta;
namespace cadastroManut = catalogo::ArqCadastroGeral;

TfrmProfissionalManut::TfrmProfissionalManut(QWidget* parent)
    : TfrmPadraoFilho(
        parent, dmArqCadastroGeral->DataSet(QStringLiteral("cdsProfissional")), nullptr, Aviso::Informacao)
{
    using C = cadastroManut::cdsProfissional::Campo;
    setObjectName(QStringLiteral("frmProfissionalManut"));
    setWindowTitle(QStringLiteral("Manutenção - Profissionais"));
    resize(620, 330);
    dsProfissional = dsLinha;

    edtTppDescricao = new TEdit(Panel2);
    edtTppDescricao->setObjectName(QStringLiteral("edtTppDescricao"));
    // Filled only by btnPesqTipoClick, which sets TppCodigo with it; typing here could make the
    // description disagree with the code.
    edtTppDescricao->setReadOnly(true);
    btnPesqTipo = new TcxButton(Panel2);
    btnPesqTipo->setObjectName(QStringLiteral("btnPesqTipo"));
    btnPesqTipo->setText(QStringLiteral("..."));
    qv::ui::SetTag(btnPesqTipo, 1);
    auto* tipo = new QWidget(Panel2);
    auto* lt = new QHBoxLayout(tipo);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(edtTppDescricao, 1);
    lt->addWidget(btnPesqTipo);
    edtOrgao = new TEdit(Panel2);
    edtOrgao->setObjectName(QStringLiteral("edtOrgao"));
    edtOrgao->setMaxLength(15);
    edtNumero = new TEdit(Panel2);
    edtNumero->setObjectName(QStringLiteral("edtNumero"));
    edtNumero->setMaxLength(15);
    cbxEstado = new TComboBox(Panel2);
    cbxEstado->setObjectName(QStringLiteral("cbxEstado"));
    cbxEstado->SetStyleList(true);
    // The leading empty item lets the state be left blank, and Valida does not require it.
    cbxEstado->SetItems(QStringList{QString()} + UnidadesFederacao());

    Campos(3)
        .Campo({C::PRONOME, QStringLiteral("Razão Social"), 60}, 2)
        .Campo({C::PROCNPJ, QStringLiteral("CPF/CNPJ"), 18, QStringLiteral("##############;0; ")})
        .Quebra()
        .Campo({C::PROFANTASIA, QStringLiteral("Fantasia"), 60}, 2)
        .Campo({C::PRONIS, QStringLiteral("NIS"), 14})
        .Quebra()
        .Campo({C::PROEMAIL, QStringLiteral("Email"), 60}, 3)
        .Quebra()
        .Widget(QStringLiteral("Descrição"), tipo)
        .Widget(QStringLiteral("Orgão"), edtOrgao)
        .Widget(QStringLiteral("Número"), edtNumero)
        .Quebra()
        .Widget(QStringLiteral("Estado"), cbxEstado);
    Campos().Monta();
    // The panel creates the bound edits, so they are fetched by field name after Monta has built
    // them.
    TPainelCampos& c = Campos();
    edtProNome = c.Controle<TDBEdit>(C::PRONOME);
    edtProFantasia = c.Controle<TDBEdit>(C::PROFANTASIA);
    edtProNis = c.Controle<TDBEdit>(C::PRONIS);
    edtProEmail = c.Controle<TDBEdit>(C::PROEMAIL);
    edtProCNPJ = c.Controle<TDBEdit>(C::PROCNPJ);
    // Focus changes of this edit reach eventFilter, which runs the duplicate check.
    edtProCNPJ->installEventFilter(this);
    TfrmPadrao::LigaBotao(btnPesqTipo, this, &TfrmProfissionalManut::btnPesqTipoClick);
}

TClientDataSet* TfrmProfissionalManut::profissional() const
{
    return dsProfissional->DataSet();
}

// Selects the whole number on entry, so typing replaces it, and checks for a duplicate on exit.
// The isVisible test skips the check when focus is lost because the form is hidden. Events are
// still passed to the base class, so the edit handles them as usual.
bool TfrmProfissionalManut::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtProCNPJ) {
        if (e->type() == QEvent::FocusIn)
            edtProCNPJ->selectAll();
        else if (e->type() == QEvent::FocusOut && isVisible())
            Protegido([this] { edtProCNPJExit(edtProCNPJ); });
    }
    return TfrmPadraoManut::eventFilter(o, e);
}

bool TfrmProfissionalManut::CriarProfissional(int& pProCodigo)
{
    using P = cadastroManut::cdsProfissional::Param;
    TfrmProfissionalManut frm;
    const cadastroManut::cdsProfissional ds(frm.profissional());
    // The set has to be open before Append. Its parameters are the ones verificaDuplicado uses,
    // except that PROCODIGO is -1 here.
    Reabre(ds,
        {{P::NUCCODIGO, Sessao.NucCodigo}, {P::CLICODIGO, Sessao.CliCodigo}, {P::TIPOPARAMETRO, 1},
            {P::PROCODIGO, -1}});
    ds->Append();
    // 0 is only a starting value; the code handed to the caller is read after the dialog closes.
    ds.PROCODIGO()->SetAsInteger(0);
    ds.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
    ds.PROATIVO()->SetAsInteger(1);
    ds.PROEXIBEPORTAL()->SetAsBoolean(false);
    // Covers both outcomes: the row just saved, or the stored professional that verificaDuplicado
    // loaded in its place.
    if (frm.ShowModal() == mrOk && ds->Active() && !ds->IsEmpty()) {
        pProCodigo = ds.PROCODIGO()->AsInteger();
        return true;
    }
    // Any code the caller passed in is overwritten with -1 on cancel or when no row is left.
    pProCodigo = -1;
    return false;
}

void TfrmProfissionalManut::btnPesqTipoClick(QObject*)
{
    TfrmTipoProfissionalPesquisa pesquisa(this);
    if (pesquisa.ShowModal() != mrOk)
        return;
    const auto tipos = consultaManut::cdsTipoProfissional::De(dmArqConsulta);
    if (!tipos->Active() || tipos->IsEmpty())
        return;
    // Kept in the form because the type belongs to the registration row, which does not exist
    // until DepoisDeAplicar. Valida rejects a code of 0 or below.
    TppCodigo = tipos.TPPCODIGO()->AsInteger();
    edtTppDescricao->SetText(tipos.TPPDESCRICAO()->AsString());
}

// Returns true when the number is already stored; by then the dataset has been switched to that
// professional and the dialog is closing.
bool TfrmProfissionalManut::verificaDuplicado()
{
    using P = cadastroManut::cdsProfissional::Param;
    const cadastroManut::cdsProfissional ds(profissional());
    const QString cnpj = SomenteNumeros(edtProCNPJ->text());
    // With no number there is nothing to ask the server; Valida reports a blank field itself.
    if (cnpj.isEmpty())
        return false;
    int codigo = 0;
    bool existe = false;
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        existe = proxy.ExisteProfissionalCadastrado(cnpj, Sessao.NucCodigo, codigo);
    }
    if (!existe)
        return false;
    MensagemErro(QStringLiteral("Profissional já cadastrado!\r\nCaso tenha dificuldades de localizar, entre em contato "
                                "com o responsável pelo cadastro"),
        QStringLiteral("Atenção"));
    // The new row is dropped: the caller receives the stored professional.
    if (EmEdicao(ds))
        ds->Cancel();
    // Cancel drops the row being edited, and CancelUpdates drops changes already posted but not
    // applied. Both come before the reopen, so nothing of the new row remains pending.
    ds->CancelUpdates();
    // Loads the stored professional by the code the server returned: for 240, PROCODIGO is 240 and
    // CriarProfissional returns 240.
    Reabre(ds,
        {{P::NUCCODIGO, Sessao.NucCodigo}, {P::CLICODIGO, Sessao.CliCodigo}, {P::TIPOPARAMETRO, 1},
            {P::PROCODIGO, codigo}});
    SetModalResult(mrOk);
    return true;
}

void TfrmProfissionalManut::edtProCNPJExit(QObject*)
{
    // Once a result is set the dialog is closing, and the focus lost on the way must not repeat
    // the query and the message.
    if (ModalResult() != mrNone)
        return;
    verificaDuplicado();
}

bool TfrmProfissionalManut::Valida()
{
    // A duplicate stops the save, although the dialog still ends with mrOk from verificaDuplicado.
    if (verificaDuplicado())
        return false;
    // Each condition is true when its field is wrong and is paired with the message and the
    // control concerned.
    return Confere({
        {edtProCNPJ->text().trimmed().isEmpty(), QStringLiteral("CPF ou CNPJ inválido"), edtProCNPJ},
        {edtProNome->text().trimmed().isEmpty(), QStringLiteral("Razão Social inválida"), edtProNome},
        {edtProFantasia->text().trimmed().isEmpty(), QStringLiteral("Fantasia inválida"), edtProFantasia},
        {TppCodigo <= 0, QStringLiteral("Tipo de Profissional inválido"), btnPesqTipo},
    });
}

void TfrmProfissionalManut::DepoisDeAplicar(bool)
{
    // The professional was applied; then its registration, then its link to the
    // current núcleo.
    const cadastroManut::cdsProfissional ds(profissional());
    // Read after the professional was applied and used for both rows below, so the registration
    // and the link point to the same professional.
    const int codigo = ds.PROCODIGO()->AsInteger();
    const auto registro = cadastroManut::cdsProRegistro::De(dmArqCadastroGeral);
    registro->Append();
    registro.PROCODIGO()->SetAsInteger(codigo);
    registro.TPPCODIGO()->SetAsInteger(TppCodigo);
    registro.TPPDESCRICAO()->SetAsString(edtTppDescricao->Text());
    registro.PRRORGAO()->SetAsString(edtOrgao->Text());
    registro.PRRNUMERO()->SetAsString(edtNumero->Text());
    registro.PRRESTADO()->SetAsString(cbxEstado->Text());
    registro->Post();
    // The registration is sent through the professional's dataset, before the núcleo link is
    // appended, so the two rows go in separate applies.
    ds->ApplyUpdates(0);
    const auto nucleo = cadastroManut::cdsProNucleo::De(dmArqCadastroGeral);
    nucleo->Append();
    nucleo.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    nucleo.PROCODIGO()->SetAsInteger(codigo);
    nucleo->Post();
    ds->ApplyUpdates(0);
}
