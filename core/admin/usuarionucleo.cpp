#include "core/admin/usuarionucleo.h"

#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/forms/padraocadastro.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::DataSetState;
using qv::data::TClientDataSet;

TfrmUsuarioNucleoManut* frmUsuarioNucleoManut = nullptr;
TfrmNucleoPesquisaGeral* frmNucleoPesquisaGeral = nullptr;

namespace {

TClientDataSet* usuNucleo()
{
    return dmArqCadastroGeral->DataSet(QStringLiteral("cdsUsuNucleo"));
}
TClientDataSet* usuPostos()
{
    return dmArqCadastroGeral->DataSet(QStringLiteral("cdsUsuPAtendimento"));
}

bool pendente(TClientDataSet* ds)
{
    return ds->Active()
        && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert || ds->ChangeCount() > 0);
}

void aplica(TClientDataSet* ds)
{
    if (!pendente(ds))
        return;
    if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
        ds->Post();
    ds->ApplyUpdates(0);
}

} // namespace

TfrmUsuarioNucleoManut::TfrmUsuarioNucleoManut(QWidget* parent) : TfrmPadraoManut(parent)
{
    setObjectName(QStringLiteral("frmUsuarioNucleoManut"));
    SetCaption(QStringLiteral("Manutenção - Usuário - Núcleo de Serviços "));
    resize(560, 420);
    TDataSource* fonte = dmArqCadastroGeral->DataSource(QStringLiteral("dsUsuNucleo"));
    auto* g = new QGridLayout(Panel2);
    g->setContentsMargins(10, 10, 10, 4);
    edtNucleo = new TDBEdit(Panel2);
    edtNucleo->setObjectName(QStringLiteral("edtNucleo"));
    edtNucleo->SetDataSource(fonte);
    edtNucleo->SetDataField(QStringLiteral("NUCRAZAOSOCIAL"));
    edtNucleo->setReadOnly(true);
    btnPesquisaNucleo = Botao(Panel2, "btnPesquisaNucleo", QStringLiteral("..."), 1,
        &TfrmUsuarioNucleoManut::btnPesquisaNucleoClick, {}, false);
    btnPesquisaNucleo->setMinimumWidth(32);
    edtProfissional = new TDBEdit(Panel2);
    edtProfissional->setObjectName(QStringLiteral("edtProfissional"));
    edtProfissional->SetDataSource(fonte);
    edtProfissional->SetDataField(QStringLiteral("PRONOME"));
    edtProfissional->setReadOnly(true);
    btnPesquisaProfissional = Botao(Panel2, "btnPesquisaProfissional", QStringLiteral("..."), 1,
        &TfrmUsuarioNucleoManut::btnPesquisaProfissionalClick, {}, false);
    btnPesquisaProfissional->setMinimumWidth(32);
    chkMaster = new TDBCheckBox(QStringLiteral("Usuário Master"), Panel2);
    chkMaster->setObjectName(QStringLiteral("chkMaster"));
    chkMaster->SetDataSource(fonte);
    chkMaster->SetDataField(QStringLiteral("USNMASTER"));
    chkMaster->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    grdPostos = new TDBGrid(Panel2);
    grdPostos->setObjectName(QStringLiteral("grdPostos"));
    grdPostos->SetDataSource(dmArqCadastroGeral->DataSource(QStringLiteral("dsUsuPAtendimento")));
    grdPostos->AddColumn(QStringLiteral("PATNOME"), QStringLiteral("Posto de Atendimento"), 380);
    grdPostos->AddCheckColumn(
        QStringLiteral("USUPATIVO"), QStringLiteral("Ativo"), QStringLiteral("1"), QStringLiteral("0"));
    g->addWidget(new QLabel(QStringLiteral("Núcleo de Serviços"), Panel2), 0, 0, 1, 2);
    g->addWidget(edtNucleo, 1, 0);
    g->addWidget(btnPesquisaNucleo, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Profissional"), Panel2), 2, 0, 1, 2);
    g->addWidget(edtProfissional, 3, 0);
    g->addWidget(btnPesquisaProfissional, 3, 1);
    g->addWidget(chkMaster, 4, 0, 1, 2);
    g->addWidget(grdPostos, 5, 0, 1, 2);
    g->setRowStretch(5, 1);
}

void TfrmUsuarioNucleoManut::FormShow(QObject* sender)
{
    TfrmPadraoManut::FormShow(sender);
    TClientDataSet* n = usuNucleo();
    TClientDataSet* p = usuPostos();
    p->Close();
    p->Params()
        .ParamByName(QStringLiteral("USUCODIGO"))
        .SetValue(n->FieldByName(QStringLiteral("USUCODIGO"))->AsInteger());
    p->Params()
        .ParamByName(QStringLiteral("NUCCODIGO"))
        .SetValue(n->FieldByName(QStringLiteral("NUCCODIGO"))->AsInteger());
    p->Open();
    // An existing link keeps its núcleo.
    btnPesquisaNucleo->setEnabled(n->State() == DataSetState::Insert);
}

void TfrmUsuarioNucleoManut::btnPesquisaNucleoClick(QObject* sender)
{
    TClientDataSet* nucleos = dmArqCadastroGeral->DataSet(QStringLiteral("cdsNucleo"));
    if (PesquisaNucleoGeral() != mrOk || !nucleos->Active() || nucleos->IsEmpty())
        return;
    TClientDataSet* n = usuNucleo();
    if (n->State() != DataSetState::Insert && n->State() != DataSetState::Edit)
        n->Edit();
    n->FieldByName(QStringLiteral("NUCCODIGO"))->SetValue(nucleos->FieldByName(QStringLiteral("NUCCODIGO"))->Value());
    n->FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))
        ->SetValue(nucleos->FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))->Value());
    FormShow(sender);
}

void TfrmUsuarioNucleoManut::btnPesquisaProfissionalClick(QObject*)
{
    qv::contratos::cadastro::PesquisaProfissionais escolha;
    if (!qv::contratos::Chama(escolha))
        return;
    TClientDataSet* n = usuNucleo();
    if (n->State() != DataSetState::Insert && n->State() != DataSetState::Edit)
        n->Edit();
    n->FieldByName(QStringLiteral("PROCODIGO"))->SetValue(escolha.PROCODIGO);
    n->FieldByName(QStringLiteral("PRONOME"))->SetValue(escolha.PRONOME);
}

void TfrmUsuarioNucleoManut::btnGravarClick(QObject*)
{
    NormalizaEdits();
    TClientDataSet* n = usuNucleo();
    if (n->FieldByName(QStringLiteral("NUCCODIGO"))->AsInteger() <= 0) {
        MsgInformacao(QStringLiteral("Informe o Núcleo de Serviços"));
        btnPesquisaNucleo->setFocus(Qt::OtherFocusReason);
        return;
    }
    aplica(n);
    if (n->ChangeCount() > 0)
        return; // refused: the data module said why
    aplica(usuPostos());
    if (usuPostos()->ChangeCount() > 0)
        return;
    SetModalResult(mrOk);
    Close();
}

void TfrmUsuarioNucleoManut::btnCancelarClick(QObject* sender)
{
    TClientDataSet* n = usuNucleo();
    if (n->Active()) {
        n->Cancel();
        n->CancelUpdates();
    }
    if (usuPostos()->Active())
        usuPostos()->CancelUpdates();
    TfrmPadraoManut::btnCancelarClick(sender);
}

TfrmNucleoPesquisaGeral::TfrmNucleoPesquisaGeral(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmNucleoPesquisaGeral"));
    SetCaption(QStringLiteral("Pesquisa - Núcleo de Serviços"));
    pnlTop->hide();
    dsDados->SetDataSet(dmArqCadastroGeral->DataSet(QStringLiteral("cdsNucleo")));
    grdDados->AddColumn(QStringLiteral("NUCRAZAOSOCIAL"), QStringLiteral("Razão Social"), 340);
    grdDados->AddColumn(QStringLiteral("NUCFANTASIA"), QStringLiteral("Fantasia"), 220);
}

void TfrmNucleoPesquisaGeral::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    TClientDataSet* ds = dmArqCadastroGeral->DataSet(QStringLiteral("cdsNucleo"));
    ds->Close();
    ds->Params().ParamByName(QStringLiteral("CLICODIGO")).SetValue(Sessao.CliCodigo);
    ds->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(2);
    ds->Open();
}

void MostraUsuarioNucleo()
{
    struct Libera {
        ~Libera()
        {
            delete frmUsuarioNucleoManut;
            frmUsuarioNucleoManut = nullptr;
        }
    } libera;
    frmUsuarioNucleoManut = new TfrmUsuarioNucleoManut(nullptr);
    frmUsuarioNucleoManut->LightBox();
}

int PesquisaNucleoGeral()
{
    struct Libera {
        ~Libera()
        {
            delete frmNucleoPesquisaGeral;
            frmNucleoPesquisaGeral = nullptr;
        }
    } libera;
    frmNucleoPesquisaGeral = new TfrmNucleoPesquisaGeral(qApp->activeWindow());
    return frmNucleoPesquisaGeral->LightBox();
}

#include "moc_usuarionucleo.cpp"
