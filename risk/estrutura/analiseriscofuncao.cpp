/*
 * Edits a function of the risk analysis, with three smaller dialogs for pasting a copied function
 * and for creating a GHE by name or from a template. They share data sets instead of passing
 * values: the function row, the GHE row, and a temporary set that serves as clipboard.
 * btnNovoGHEClick inserts the GHE row that the name or template dialog then completes and applies;
 * afterwards whatever was left unsent is dropped and the GHE list is reloaded. Lookups follow the
 * same pattern, leaving their result as the current row of a query data set.
 */
#include "risk/estrutura/analiseriscofuncao.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/pesquisas/ocupacaopesquisa.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace nar = catalogo::ArqAnaliseRisco;
namespace ncs = catalogo::ArqConsulta;
namespace ncg = catalogo::ArqCadastroGeral;
using qv::data::TClientDataSet;

namespace {

TClientDataSet* funcoesFuncaoAR()
{
    return dmArqAnaliseRisco->cdsGHEFuncao;
}

TClientDataSet* ghesFuncaoAR()
{
    return dmArqAnaliseRisco->cdsGHE;
}

TClientDataSet* areaTransferenciaFuncaoAR()
{
    TClientDataSet* t = dmArqCadastroGeral->DataSet(ncg::cdsFuncaoTemp::Nome);
    // Created on first use and kept in the data module, so functions copied earlier are still
    // there when another dialog opens. The test avoids creating it again over those rows.
    if (!t->Active())
        t->CreateDataSet();
    return t;
}

// Drops what a GHE row left unsent: its edit and its logged changes.
void descartaGHEFuncaoAR()
{
    TClientDataSet* g = ghesFuncaoAR();
    if (!g->Active())
        return;
    // Cancel handles a row still being typed; a row already posted but not applied is no longer in
    // edit, and the change count below catches it.
    if (qv::data::Editando(g))
        g->Cancel();
    if (g->ChangeCount() > 0)
        g->CancelUpdates();
}

} // namespace

// --- the function dialog ---------------------------------------------------------------

TfrmAnaliseRiscoFuncao::TfrmAnaliseRiscoFuncao(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->dsGHEFuncao, nullptr, Aviso::Erro)
{
    using C = nar::cdsGHEFuncao::Campo;
    setObjectName(QStringLiteral("frmAnaliseRiscoFuncao"));
    SetCaption(QStringLiteral("Manutenção - Analise de Risco"));
    resize(780, 520);
    ReeditaNaRecusa(true);
    btnPesquisarCBO = Botao(
        Panel2, "btnPesquisarCBO", QStringLiteral("Pesquisar CBO"), 1, &TfrmAnaliseRiscoFuncao::btnPesquisarCBOClick);
    btnPesquisarCBO->setIcon(imgPadrao16(1));
    btnAtualizaCargo = Botao(Panel2, "btnAtualizaCargo", QString(), 1, &TfrmAnaliseRiscoFuncao::btnAtualizaCargoClick);
    btnAtualizaCargo->setIcon(imgPadrao16(2));
    btnAtualizaCargo->setToolTip(QStringLiteral("Atualizar o Cargo"));
    btnAtualizaCargo->setMaximumWidth(40);
    lcbGHE = new qv::ui::TDBLookupComboBox(Panel2);
    lcbGHE->setObjectName(QStringLiteral("lcbGHE"));
    lcbGHE->SetDataSource(dsLinha);
    lcbGHE->SetDataField(C::GHECODIGO);
    // The list stays as it is until FormShow queries the GHEs of the sector.
    lcbGHE->SetListSource(new qv::data::TDataSource(dmArqConsulta->DataSet(ncs::cdsGHEPesquisa::Nome), this));
    lcbGHE->SetKeyField(ncs::cdsGHEPesquisa::Campo::GHECODIGO);
    lcbGHE->SetListField(QStringLiteral("GHECODIGO;GHENOME"));
    // Counted from 0, this picks GHENOME among the two list fields.
    lcbGHE->SetListFieldIndex(1);
    lcbGHE->setMinimumWidth(464);
    Campos(6)
        .Campo({C::FCOCBO, QStringLiteral("CBO"), 8})
        .Widget(QString(), btnPesquisarCBO)
        .Campo({C::FCONOME, QStringLiteral("Função"), 60}, 4)
        .Quebra()
        .Campo({C::FCOQTDHOMEMM18, QStringLiteral("Qtd. Homem < 18"), 9})
        .Campo({C::FCOQTDHOMEM18A45, QStringLiteral("Homem 18 a 45"), 9})
        .Campo({C::FCOQTDHOMEMM45, QStringLiteral("Homem > 45"), 9})
        .Campo({C::FCOQTDMULHERM18, QStringLiteral("Qtd. Mulher < 18"), 9})
        .Campo({C::FCOQTDMULHER18A45, QStringLiteral("Mulher 18 a 45"), 9})
        .Campo({C::FCOQTDMULHERM45, QStringLiteral("Mulher > 45"), 9})
        .Campo({C::FCODESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo}, 6)
        .Campo({C::CGONOME, QStringLiteral("Cargo"), 60}, 4)
        .Widget(QString(), btnAtualizaCargo)
        .Quebra()
        .Widget(QStringLiteral("Selecionar GHE:"), lcbGHE, 4);
    Campos().Monta();
    // The controls are fetched after Monta has built them. FormKeyPress compares the sender with
    // these pointers to decide what Enter does.
    edtCBO = Campos().Controle<qv::ui::TDBEdit>(C::FCOCBO);
    edtFuncao = Campos().Controle<qv::ui::TDBEdit>(C::FCONOME);
    edtCargo = Campos().Controle<qv::ui::TDBEdit>(C::CGONOME);
    mmoDescricao = Campos().Controle<qv::ui::TDBMemo>(C::FCODESCRICAO);
    edtQtdHomemM18 = Campos().Controle<qv::ui::TDBEdit>(C::FCOQTDHOMEMM18);
    edtQtdHomem18a45 = Campos().Controle<qv::ui::TDBEdit>(C::FCOQTDHOMEM18A45);
    edtQtdHomemM45 = Campos().Controle<qv::ui::TDBEdit>(C::FCOQTDHOMEMM45);
    edtQtdMulherM18 = Campos().Controle<qv::ui::TDBEdit>(C::FCOQTDMULHERM18);
    edtQtdMulher18a45 = Campos().Controle<qv::ui::TDBEdit>(C::FCOQTDMULHER18A45);
    edtQtdMulherM45 = Campos().Controle<qv::ui::TDBEdit>(C::FCOQTDMULHERM45);
    // Nine digits at most keeps each head count, up to 999999999, within a 32-bit integer.
    for (qv::ui::TDBEdit* e :
        {edtQtdHomemM18, edtQtdHomem18a45, edtQtdHomemM45, edtQtdMulherM18, edtQtdMulher18a45, edtQtdMulherM45})
        e->setMaxLength(9);

    // The cast is not checked at run time, so the layout of Panel1 has to remain a box layout.
    auto* botoes = static_cast<QBoxLayout*>(Panel1->layout());
    btnNovoGHE = Botao(Panel1, "btnNovoGHE", QStringLiteral("Novo GHE"), 4001007,
        &TfrmAnaliseRiscoFuncao::btnNovoGHEClick, CorBotaoNovo());
    btnCopiar = Botao(Panel1, "btnCopiar", QStringLiteral("Copiar"), 1, &TfrmAnaliseRiscoFuncao::btnCopiarClick);
    btnColar = Botao(Panel1, "btnColar", QStringLiteral("Colar"), 1, &TfrmAnaliseRiscoFuncao::btnColarClick);
    // Positions 0, 1 and 2 put these three ahead of the buttons already in the panel, in this
    // order.
    botoes->insertWidget(0, btnNovoGHE);
    botoes->insertWidget(1, btnCopiar);
    botoes->insertWidget(2, btnColar);
}

// Takes the first source that answers: the sector set on the form, then the current GHE row, then
// the function row. With none of them the null value turns into 0.
int TfrmAnaliseRiscoFuncao::Setor() const
{
    if (iSetCodigo > 0)
        return iSetCodigo;
    const QVariant s = qv::data::ValorAtual(ghesFuncaoAR(), nar::cdsGHE::Campo::SETCODIGO);
    if (!s.isNull())
        return s.toInt();
    return qv::data::ValorAtual(funcoesFuncaoAR(), nar::cdsGHEFuncao::Campo::SETCODIGO).toInt();
}

// Same approach as Setor: the company set on the form, then the one in the analysis row, then the
// one in the sector row, and 0 when all are missing.
int TfrmAnaliseRiscoFuncao::Empresa() const
{
    if (iEmpCodigo > 0)
        return iEmpCodigo;
    const QVariant e = qv::data::ValorAtual(dmArqAnaliseRisco->cdsAnaliseRisco, nar::cdsAnaliseRisco::Campo::EMPCODIGO);
    if (!e.isNull())
        return e.toInt();
    return qv::data::ValorAtual(dmArqAnaliseRisco->cdsSetor, nar::cdsSetor::Campo::EMPCODIGO).toInt();
}

int TfrmAnaliseRiscoFuncao::verificaCargo(const QString& nome) const
{
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // The title is looked up within the company given by Empresa, and the server answers with its
    // code.
    return proxy.VerificaCargo(nome, Empresa());
}

void TfrmAnaliseRiscoFuncao::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // The list depends on the sector, so it is queried when the form is shown and not in the
    // constructor. RefreshList follows because the combo takes its entries from this data set.
    qv::data::Reabre(
        dmArqConsulta->DataSet(ncs::cdsGHEPesquisa::Nome), {{ncs::cdsGHEPesquisa::Param::SETCODIGO, Setor()}});
    lcbGHE->RefreshList();
    edtCBO->setFocus(Qt::OtherFocusReason);
}

void TfrmAnaliseRiscoFuncao::FormKeyPress(QObject* sender, QChar& key)
{
    // Enter acts by field. On the CBO it runs the lookup, which moves the focus itself, so the key
    // is consumed. On the function and the job title the action runs and the key goes on to the
    // base class.
    if (key == QChar(13)) {
        if (sender == edtCBO) {
            key = QChar();
            edtCBOKeyPress();
            return;
        }
        if (sender == edtFuncao) {
            edtFuncaoKeyPress();
        } else if (sender == edtCargo) {
            btnAtualizaCargoClick();
        } else if (sender == mmoDescricao) {
            // In the description Enter saves the function; the key is cleared so that it does not
            // also reach the memo as a new line.
            key = QChar();
            btnGravarClick(btnGravar);
            return;
        }
    }
    TfrmPadraoFilho::FormKeyPress(sender, key);
}

void TfrmAnaliseRiscoFuncao::edtCBOKeyPress()
{
    const QString cbo = edtCBO->text().trimmed();
    if (!cbo.isEmpty()) {
        // Puts the typed CBO into the row before its other fields change; until then it may exist
        // in the box alone.
        edtCBO->DataLink().UpdateRecord();
        using POcup = ncs::cdsPerfilOcupacional::Param;
        const auto ocupacoes = ncs::cdsPerfilOcupacional::De(dmArqConsulta);
        // Searches by CBO with the title left empty.
        qv::data::Reabre(ocupacoes,
            {{POcup::CLICODIGO, Sessao.CliCodigo}, {POcup::TP, 1}, {POcup::CBO, cbo}, {POcup::TITULO, QString()}});
        if (!ocupacoes->IsEmpty()) {
            // When several occupations share the CBO, the first one supplies the name and
            // description.
            ocupacoes->First();
            const auto f = nar::cdsGHEFuncao(funcoesFuncaoAR());
            // Field values can be set only while the row is being edited or inserted; an existing
            // row is put into edit here.
            if (!qv::data::Editando(f))
                f->Edit();
            // Cut to 60 characters, the size given for this field in the constructor.
            f.FCONOME()->SetValue(ocupacoes.OCUTITULO()->AsString().left(60));
            f.FCODESCRICAO()->SetValue(ocupacoes.POCDESCRICAO()->Value());
        }
    }
    // The focus moves on even when the box is blank or the CBO is unknown, leaving the name to be
    // typed by hand.
    edtFuncao->setFocus(Qt::OtherFocusReason);
}

// Links the function to the job title of the same name. A blank name or a refused confirmation
// changes nothing.
void TfrmAnaliseRiscoFuncao::edtFuncaoKeyPress()
{
    const QString funcao = edtFuncao->text().trimmed();
    if (funcao.isEmpty())
        return;
    if (!MsgConfirma(QStringLiteral("Confirma a verificação do Cargo ") + funcao))
        return;
    // The server is asked before the row enters edit, so a call that fails with an exception
    // leaves the row as it was.
    const int cargo = verificaCargo(funcao);
    const auto f = nar::cdsGHEFuncao(funcoesFuncaoAR());
    if (!qv::data::Editando(f))
        f->Edit();
    f.CGOCODIGO()->SetAsInteger(cargo);
    f.FCONOME()->SetValue(funcao);
    // The job title found or created is the one named after the function.
    if (f.CGONOME()->AsString().trimmed().isEmpty())
        f.CGONOME()->SetValue(funcao);
}

// Looks up the job title typed in its box, or the function's name when that box is blank: no title
// and the function "Soldador" looks up "Soldador". Unlike Enter on the function, it asks for no
// confirmation and replaces the title's name even when one is present.
void TfrmAnaliseRiscoFuncao::btnAtualizaCargoClick()
{
    const QString cargo = edtCargo->text().trimmed();
    const QString funcao = edtFuncao->text().trimmed();
    const QString nome = cargo.isEmpty() ? funcao : cargo;
    if (nome.isEmpty())
        return;
    const int codigo = verificaCargo(nome);
    const auto f = nar::cdsGHEFuncao(funcoesFuncaoAR());
    if (!qv::data::Editando(f))
        f->Edit();
    f.CGOCODIGO()->SetAsInteger(codigo);
    f.CGONOME()->SetValue(nome);
}

void TfrmAnaliseRiscoFuncao::btnPesquisarCBOClick()
{
    // A cancelled search leaves the row untouched. A choice is read from the current row of the
    // occupation data set, where the search leaves it.
    if (!TfrmOcupacaoPesquisa::Escolhe(this))
        return;
    const auto ocupacoes = ncs::cdsPerfilOcupacional::De(dmArqConsulta);
    const auto f = nar::cdsGHEFuncao(funcoesFuncaoAR());
    if (!qv::data::Editando(f))
        f->Edit();
    // The CBO is cut to 8 characters and the title to 60, the sizes the constructor gives these
    // fields.
    f.FCOCBO()->SetValue(ocupacoes.OCUCBO()->AsString().left(8));
    f.FCONOME()->SetValue(ocupacoes.OCUTITULO()->AsString().left(60));
    f.FCODESCRICAO()->SetValue(ocupacoes.POCDESCRICAO()->Value());
    edtFuncao->setFocus(Qt::OtherFocusReason);
}

bool TfrmAnaliseRiscoFuncao::Valida()
{
    const auto f = nar::cdsGHEFuncao(funcoesFuncaoAR());
    // Names made of spaces count as blank.
    if (f.FCONOME()->AsString().trimmed().isEmpty())
        return Falha(QStringLiteral("Função inválida!"), edtFuncao);
    // A function belongs to a GHE: without one it would be listed nowhere.
    if (f.GHECODIGO()->AsInteger() <= 0)
        return Falha(QStringLiteral("GHE inválido!"), lcbGHE);
    return true;
}

bool TfrmAnaliseRiscoFuncao::AntesDeAplicar()
{
    // Done for its effect on the server: the code it returns is dropped, and the row keeps the
    // CGOCODIGO it already has. The save then goes ahead whatever the answer was.
    verificaCargo(nar::cdsGHEFuncao(funcoesFuncaoAR()).FCONOME()->AsString());
    return true;
}

void TfrmAnaliseRiscoFuncao::DepoisDeAplicar(bool novo)
{
    // A new row has to be found again after saving, so the key field, the name field and the saved
    // name are handed over to locate it. An existing row needs just a refresh.
    if (novo)
        qv::risk::LocalizaGravado(funcoesFuncaoAR(), nar::cdsGHEFuncao::Campo::FCOCODIGO,
            nar::cdsGHEFuncao::Campo::FCONOME, nar::cdsGHEFuncao(funcoesFuncaoAR()).FCONOME()->AsString());
    else
        funcoesFuncaoAR()->Refresh();
}

void TfrmAnaliseRiscoFuncao::Descarta()
{
    // The function's own edit is dropped by the base class; a GHE row begun from this dialog lives
    // in another data set and has to be dropped apart.
    TfrmPadraoFilho::Descarta();
    descartaGHEFuncaoAR();
}

void TfrmAnaliseRiscoFuncao::btnCopiarClick()
{
    // Text still in a control is pushed to the row first, so the copy matches what the user sees.
    if (qv::data::Editando(funcoesFuncaoAR()))
        dsLinha->updateData();
    const auto f = nar::cdsGHEFuncao(funcoesFuncaoAR());
    // A function being inserted into an empty list can still be copied, which is why an empty set
    // is refused only when no edit is open.
    if (!f->Active() || (f->IsEmpty() && !qv::data::Editando(f)))
        return;
    const auto t = ncg::cdsFuncaoTemp(areaTransferenciaFuncaoAR());
    // Each copy adds a row, so several functions can be gathered before pasting. The code, name
    // and description are taken; the CBO, head counts, job title and GHE are not.
    t->Append();
    t.FCOCODIGO()->SetValue(f.FCOCODIGO()->Value());
    t.FCONOME()->SetValue(f.FCONOME()->Value());
    t.FCODESCRICAO()->SetValue(f.FCODESCRICAO()->Value());
    t->Post();
}

void TfrmAnaliseRiscoFuncao::btnColarClick()
{
    areaTransferenciaFuncaoAR();
    auto dlg = std::make_unique<TfrmAnaliseRiscoFuncaoTemp>(this);
    // The result is not examined, because btnOKClick has already written the chosen values to the
    // function row.
    dlg->ShowModal();
}

void TfrmAnaliseRiscoFuncao::btnNovoGHEClick()
{
    // Read before the insert below: afterwards the current GHE row would be the new one, whose
    // sector is not filled yet.
    const int setor = Setor();
    TClientDataSet* g = ghesFuncaoAR();
    // An open set is used as it stands, so rows already loaded for the sector are kept.
    if (!g->Active())
        qv::data::Reabre(g, {{nar::cdsGHE::Param::SETCODIGO, setor}});
    // Runs on leaving the method by either path or by an exception. A GHE that was applied has
    // nothing left to drop and appears in the reloaded list; one that was abandoned disappears
    // from the data set.
    const auto refresca = qScopeGuard([this, setor] {
        descartaGHEFuncaoAR();
        qv::data::Reabre(
            dmArqConsulta->DataSet(ncs::cdsGHEPesquisa::Nome), {{ncs::cdsGHEPesquisa::Param::SETCODIGO, setor}});
        lcbGHE->RefreshList();
    });
    // Both dialogs below work on this row rather than creating their own, so it has to exist
    // before they open.
    g->Insert();
    // Zero until the GHE is saved; the real code is read from the row once LocalizaGravado has
    // found it.
    g->FieldByName(nar::cdsGHE::Campo::GHECODIGO)->SetAsInteger(0);
    g->FieldByName(nar::cdsGHE::Campo::SETCODIGO)->SetAsInteger(setor);
    if (MsgConfirma(QStringLiteral("Deseja inserir um GHE baseado em modelo?"), QStringLiteral("Atenção"))) {
        // Loaded before the dialog is created, because its constructor already fills the combo
        // from this data set.
        qv::data::Reabre(
            dmArqConsulta->DataSet(ncs::cdsModeloGHE::Nome), {{ncs::cdsModeloGHE::Param::NUCCODIGO, Sessao.NucCodigo}});
        auto modelo = std::make_unique<TfrmModeloGHEsel>(nullptr);
        modelo->ShowModal();
    } else {
        auto cadastro = std::make_unique<TfrmCadastroSetorGHE>(nullptr);
        cadastro->Executa();
    }
}

// --- the clipboard of functions --------------------------------------------------------

TfrmAnaliseRiscoFuncaoTemp::TfrmAnaliseRiscoFuncaoTemp(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoFuncaoTemp"));
    SetCaption(QStringLiteral("Funções Temporarias"));
    resize(560, 420);
    // The grid and the memo share this source, so the description follows the row selected in the
    // grid.
    auto* fonte = new qv::data::TDataSource(areaTransferenciaFuncaoAR(), this);
    auto* lay = new QVBoxLayout(this);
    grdFuncaoTemp = new qv::ui::TDBGrid(this);
    grdFuncaoTemp->setObjectName(QStringLiteral("grdFuncaoTemp"));
    grdFuncaoTemp->SetDataSource(fonte);
    grdFuncaoTemp->AddColumn(ncg::cdsFuncaoTemp::Campo::FCONOME, QStringLiteral("Função"));
    lay->addWidget(grdFuncaoTemp, 1);
    lay->addWidget(new QLabel(QStringLiteral("Descrição"), this));
    mmoDescricao = new qv::ui::TDBMemo(this);
    mmoDescricao->setObjectName(QStringLiteral("mmoDescricao"));
    mmoDescricao->SetDataSource(fonte);
    mmoDescricao->SetDataField(ncg::cdsFuncaoTemp::Campo::FCODESCRICAO);
    // The clipboard is for choosing here; the text is edited in the function dialog after pasting.
    mmoDescricao->setReadOnly(true);
    mmoDescricao->setMaximumHeight(110);
    lay->addWidget(mmoDescricao);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    btnCancelar = BotaoPadrao(this, "btnCancelar", QStringLiteral("Cancelar"), 1);
    btnOK = Botao(
        this, "btnOK", QStringLiteral("OK"), 1, &TfrmAnaliseRiscoFuncaoTemp::btnOKClick, QColor(0x00, 0x80, 0x00));
    connect(btnCancelar, &QPushButton::clicked, this, [this] { SetModalResult(qv::ui::mrCancel); });
    h->addWidget(btnCancelar);
    h->addWidget(btnOK);
    lay->addLayout(h);
}

void TfrmAnaliseRiscoFuncaoTemp::btnOKClick()
{
    const auto t = ncg::cdsFuncaoTemp(areaTransferenciaFuncaoAR());
    const auto f = nar::cdsGHEFuncao(funcoesFuncaoAR());
    // Nothing is pasted from an empty clipboard or into a row that is not being edited, but the
    // dialog closes all the same. The copied FCOCODIGO is left out, so the target row keeps its
    // own key.
    if (!t->IsEmpty() && qv::data::Editando(f)) {
        f.FCONOME()->SetValue(t.FCONOME()->Value());
        f.FCODESCRICAO()->SetValue(t.FCODESCRICAO()->Value());
    }
    SetModalResult(qv::ui::mrOk);
}

// --- a new GHE by name -----------------------------------------------------------------

TfrmCadastroSetorGHE::TfrmCadastroSetorGHE(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->dsGHE, nullptr, Aviso::Erro)
{
    setObjectName(QStringLiteral("frmCadastroSetorGHE"));
    SetCaption(QStringLiteral("Cadastro - GHE"));
    resize(520, 150);
    ReeditaNaRecusa(true);
    Campos(3)
        .Campo({nar::cdsGHE::Campo::GHECODIGO, QStringLiteral("Código"), 9})
        .Campo({nar::cdsGHE::Campo::GHENOME, QStringLiteral("Nome"), 60}, 2);
    Campos().Monta();
    edtCodigo = Campos().Controle<qv::ui::TDBEdit>(nar::cdsGHE::Campo::GHECODIGO);
    // The code shows 0 for a new GHE and is not the user's to fill; without focus, Tab goes to the
    // name.
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    edtNome = Campos().Controle<qv::ui::TDBEdit>(nar::cdsGHE::Campo::GHENOME);
    // Registers the name as required, with the message to show and the control to return to.
    Exige({{nar::cdsGHE::Campo::GHENOME, QStringLiteral("Necessário preencher o nome do GHE"), edtNome}});
}

void TfrmCadastroSetorGHE::DepoisDeAplicar(bool novo)
{
    // Moves to the saved GHE by its name, so that the current row is the stored one with its final
    // code.
    if (novo)
        qv::risk::LocalizaGravado(
            Linha(), nar::cdsGHE::Campo::GHECODIGO, nar::cdsGHE::Campo::GHENOME, Texto(nar::cdsGHE::Campo::GHENOME));
}

// --- a new GHE from a template ---------------------------------------------------------

TfrmModeloGHEsel::TfrmModeloGHEsel(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmModeloGHEsel"));
    SetCaption(QStringLiteral("Selecionar Modelo de GHE"));
    resize(460, 140);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Modelo de GHE"), this));
    lcbModeloGHE = new qv::ui::TDBLookupComboBox(this);
    lcbModeloGHE->setObjectName(QStringLiteral("lcbModeloGHE"));
    // The caller must have loaded the templates and left the new GHE row in insert, since this
    // dialog does neither.
    lcbModeloGHE->SetListSource(new qv::data::TDataSource(dmArqConsulta->DataSet(ncs::cdsModeloGHE::Nome), this));
    lcbModeloGHE->SetKeyField(ncs::cdsModeloGHE::Campo::MODCODIGO);
    lcbModeloGHE->SetListField(ncs::cdsModeloGHE::Campo::MODNOME);
    // Nothing chosen until the user picks a template.
    lcbModeloGHE->RefreshList();
    lcbModeloGHE->setCurrentIndex(-1);
    lay->addWidget(lcbModeloGHE);
    lay->addStretch(1);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmModeloGHEsel::btnCancelarClick);
    btnSelecionar = Botao(this, "btnSelecionar", QStringLiteral("Selecionar"), 1, &TfrmModeloGHEsel::btnSelecionarClick,
        QColor(0x00, 0x80, 0x00));
    h->addWidget(btnCancelar);
    h->addWidget(btnSelecionar);
    lay->addLayout(h);
}

// Saves in two steps: the GHE row is applied under the template's name, then the server fills that
// GHE from the template. The second step needs the code that the first one produces.
void TfrmModeloGHEsel::btnSelecionarClick()
{
    const QVariant modelo = lcbModeloGHE->KeyValue();
    const auto modelos = ncs::cdsModeloGHE::De(dmArqConsulta);
    // Locate also moves to the chosen template, so the name read below belongs to it.
    if (modelo.isNull() || !modelo.isValid() || !modelos->Locate(ncs::cdsModeloGHE::Campo::MODCODIGO, modelo)) {
        MsgInformacao(QStringLiteral("Selecione um Modelo de GHE!"));
        lcbModeloGHE->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString nome = modelos.MODNOME()->AsString();
    TClientDataSet* g = ghesFuncaoAR();
    if (!qv::data::Editando(g))
        g->Edit();
    g->FieldByName(nar::cdsGHE::Campo::GHENOME)->SetValue(nome);
    g->Post();
    // With 0 no error is tolerated. A returned count above zero, or changes still logged
    // afterwards, both mean that the GHE was not stored.
    if (g->ApplyUpdates(0) > 0 || g->ChangeCount() > 0) {
        // Refused: the module told why; the GHE stays to be chosen again.
        g->Edit();
        return;
    }
    // Must come before InsereGheModelo: the row was inserted with code 0, and the code passed
    // there is read from the row found here.
    qv::risk::LocalizaGravado(g, nar::cdsGHE::Campo::GHECODIGO, nar::cdsGHE::Campo::GHENOME, nome);
    QString retorno;
    bool ok = false;
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.InsereGheModelo(modelo.toInt(), g->FieldByName(nar::cdsGHE::Campo::GHECODIGO)->AsInteger(), retorno);
    }
    // By now the GHE itself is stored, so a failure to fill it from the template is reported and
    // the dialog still closes with mrOk.
    if (ok)
        MsgInformacao(retorno);
    else
        MensagemErro(retorno, QStringLiteral("Atenção"));
    SetModalResult(qv::ui::mrOk);
}

void TfrmModeloGHEsel::btnCancelarClick()
{
    // Drops the inserted GHE row, so that cancelling leaves nothing waiting to be applied.
    descartaGHEFuncaoAR();
    SetModalResult(qv::ui::mrCancel);
}

void TfrmModeloGHEsel::DoClose()
{
    // Covers closing the window without either button. After Cancel it finds nothing left to drop;
    // after mrOk the row is stored and must be left alone.
    if (ModalResult() != qv::ui::mrOk)
        descartaGHEFuncaoAR();
    TfrmPadrao::DoClose();
}

#include "moc_analiseriscofuncao.cpp"
