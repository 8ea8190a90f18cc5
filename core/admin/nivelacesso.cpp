#include "core/admin/nivelacesso.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::DataSetState;
using qv::data::TClientDataSet;

TfrmNivelAcesso* frmNivelAcesso = nullptr;

namespace {

TClientDataSet* niveis()
{
    return dmArqCadastroGeral->cdsNivelAcesso;
}

void postaPendente(TClientDataSet* ds)
{
    if (ds->Active() && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert))
        ds->Post();
}

// A list without headers over one field.
TDBGrid* lista(QWidget* parent, const char* nome, TDataSource* fonte, const QString& campo)
{
    auto* g = new TDBGrid(parent);
    g->setObjectName(QLatin1String(nome));
    g->SetDataSource(fonte);
    g->AddColumn(campo, QString(), 260);
    g->horizontalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The permission columns in the order the editor shows them.
const struct {
    const char* botao;
    const char* rotulo;
    const char* campo;
} kColunas[] = {
    {"btnInc", "Inc", "NIVINCLUI"},
    {"btnAlt", "Alt", "NIVALTERA"},
    {"btnExc", "Exc", "NIVEXCLUI"},
    {"btnVis", "Vis", "NIVVISUALIZA"},
    {"btnOpe", "Ope", "NIVOPERA"},
    {"btnImp", "Imp", "NIVIMPRIME"},
};

} // namespace

TfrmNivelAcesso::TfrmNivelAcesso(QWidget* parent) : TfrmPadraoManut(parent)
{
    setObjectName(QStringLiteral("frmNivelAcesso"));
    SetCaption(QStringLiteral("Gereciamento - Níveis de Acessos"));
    resize(900, 560);
    frmNivelAcesso = this;

    auto* l = new QVBoxLayout(Panel2);
    l->setContentsMargins(8, 8, 8, 4);
    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Grupo de Acesso"), Panel2), 0, 0);
    topo->addWidget(new QLabel(QStringLiteral("Módulo do Sistema"), Panel2), 0, 1);
    lstGrupoAcesso = lista(Panel2, "lstGrupoAcesso", dmArqCadastroGeral->dsGrupoAcesso, QStringLiteral("GRUNOME"));
    lstModulo = lista(Panel2, "lstModulo", dmArqCadastroGeral->dsModulo, QStringLiteral("MODDESCRICAO"));
    lstGrupoAcesso->setFixedHeight(110);
    lstModulo->setFixedHeight(110);
    topo->addWidget(lstGrupoAcesso, 1, 0);
    topo->addWidget(lstModulo, 1, 1);
    l->addLayout(topo);

    auto* corpo = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Rotinas"), Panel2));
    lstRotina = lista(Panel2, "lstRotina", dmArqCadastroGeral->dsRotina, QStringLiteral("ROTDESCRICAO"));
    lstRotina->setFixedWidth(260);
    esquerda->addWidget(lstRotina, 1);
    corpo->addLayout(esquerda);

    auto* direita = new QVBoxLayout;
    auto* cabecalho = new QHBoxLayout;
    auto* acesso = new QLabel(QStringLiteral("Acesso"), Panel2);
    QFont negrito = acesso->font();
    negrito.setBold(true);
    acesso->setFont(negrito);
    cabecalho->addWidget(acesso, 1);
    TSpeedButton** botoes[] = {&btnInc, &btnAlt, &btnExc, &btnVis, &btnOpe, &btnImp};
    for (int i = 0; i < 6; ++i) {
        auto* b = new TSpeedButton(Panel2);
        b->setObjectName(QLatin1String(kColunas[i].botao));
        b->setText(QLatin1String(kColunas[i].rotulo));
        b->setToolTip(QStringLiteral("Concede \"%1\" em todas as linhas").arg(QLatin1String(kColunas[i].rotulo)));
        b->setAutoRaise(true);
        b->setFixedWidth(52);
        qv::ui::SetTag(b, 1);
        const QString campo = QLatin1String(kColunas[i].campo);
        connect(b, &QToolButton::clicked, this, [this, campo] { Protegido([this, campo] { MarcaColuna(campo); }); });
        cabecalho->addWidget(b);
        *botoes[i] = b;
    }
    direita->addLayout(cabecalho);
    grdNiveis = new TDBGrid(Panel2);
    grdNiveis->setObjectName(QStringLiteral("grdNiveis"));
    grdNiveis->SetDataSource(dmArqCadastroGeral->DataSource(QStringLiteral("dsNivelAcesso")));
    grdNiveis->AddColumn(QStringLiteral("SRTDESCRICAO"), QStringLiteral("Acesso"), 300);
    for (const auto& c : kColunas) {
        const int i = grdNiveis->AddCheckColumn(
            QLatin1String(c.campo), QLatin1String(c.rotulo), QStringLiteral("1"), QStringLiteral("0"));
        grdNiveis->Column(i).Width = 52;
    }
    grdNiveis->UpdateColumns();
    grdNiveis->verticalHeader()->setDefaultSectionSize(26);
    grdNiveis->setMinimumHeight(26 * 10 + grdNiveis->horizontalHeader()->sizeHint().height() + 4);
    direita->addWidget(grdNiveis, 1);
    corpo->addLayout(direita, 1);
    l->addLayout(corpo, 1);
}

TfrmNivelAcesso::~TfrmNivelAcesso()
{
    TdmArqCadastroGeral::TelaNivelAcessoAberta = false;
    if (frmNivelAcesso == this)
        frmNivelAcesso = nullptr;
}

void TfrmNivelAcesso::FormShow(QObject* sender)
{
    TfrmPadraoManut::FormShow(sender);
    // The data module reloads the rows on each change of group, module or
    // routine once the lists are open.
    TdmArqCadastroGeral::TelaNivelAcessoAberta = false;
    TClientDataSet* grupos = dmArqCadastroGeral->cdsGrupoAcesso;
    grupos->Close();
    grupos->Params().ParamByName(QStringLiteral("CLICODIGO")).SetValue(Sessao.CliCodigo);
    grupos->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(2);
    grupos->Params().ParamByName(QStringLiteral("GRUNOME")).SetValue(QString());
    grupos->Open();
    dmArqCadastroGeral->cdsModulo->Close();
    dmArqCadastroGeral->cdsModulo->Open();
    TdmArqCadastroGeral::TelaNivelAcessoAberta = true;
    CarregaNiveis();
}

void TfrmNivelAcesso::CarregaNiveis()
{
    TClientDataSet* ds = niveis();
    TClientDataSet* rotina = dmArqCadastroGeral->cdsRotina;
    ds->Close();
    ds->Params()
        .ParamByName(QStringLiteral("GRUCODIGO"))
        .SetValue(dmArqCadastroGeral->cdsGrupoAcesso->FieldByName(QStringLiteral("GRUCODIGO"))->Value());
    ds->Params()
        .ParamByName(QStringLiteral("MODCODIGO"))
        .SetValue(rotina->Active() ? rotina->FieldByName(QStringLiteral("MODCODIGO"))->AsString() : QString());
    ds->Params()
        .ParamByName(QStringLiteral("ROTCODIGO"))
        .SetValue(rotina->Active() ? rotina->FieldByName(QStringLiteral("ROTCODIGO"))->AsString() : QString());
    ds->Open();
}

void TfrmNivelAcesso::MarcaColuna(const QString& campo)
{
    TClientDataSet* ds = niveis();
    if (!ds->Active())
        return;
    ds->DisableControls();
    struct Reativa {
        TClientDataSet* ds;
        ~Reativa() { ds->EnableControls(); }
    } reativa{ds};
    ds->First();
    while (!ds->Eof()) {
        ds->Edit();
        ds->FieldByName(campo)->SetValue(1);
        ds->Post();
        ds->Next();
    }
    ds->First();
}

void TfrmNivelAcesso::btnGravarClick(QObject*)
{
    NormalizaEdits();
    if (!MsgConfirma(QStringLiteral("Confirma a alteração dos Níveis de Acesso?")))
        return;
    TClientDataSet* ds = niveis();
    postaPendente(ds);
    if (ds->Active())
        ds->ApplyUpdates(0);
    if (ds->Active() && ds->ChangeCount() > 0)
        return; // refused: the data module showed why; the ticks stay to be corrected
    SetModalResult(mrOk);
    Close();
}

void TfrmNivelAcesso::btnCancelarClick(QObject*)
{
    if (!MsgConfirma(QStringLiteral("Deseja cancelar alteração dos Níveis de Acesso?")))
        return;
    TClientDataSet* ds = niveis();
    if (ds->Active()) {
        ds->Cancel();
        ds->CancelUpdates();
    }
    SetModalResult(mrCancel);
    Close();
}

void TfrmNivelAcesso::FormClose(QObject* sender)
{
    TfrmPadraoManut::FormClose(sender);
    TClientDataSet* ds = niveis();
    postaPendente(ds);
    if (ds->Active() && ds->ChangeCount() > 0
        && MsgConfirma(QStringLiteral("Antes de realizar esta operação, é necessário gravar ou cancelar as alterações")
            + QLatin1Char('\n') + QStringLiteral("Deseja Gravar os dados ? ")))
        ds->ApplyUpdates(0);
}

void MostraNivelAcesso()
{
    struct Libera {
        ~Libera()
        {
            delete frmNivelAcesso;
            frmNivelAcesso = nullptr;
        }
    } libera;
    auto* f = new TfrmNivelAcesso(nullptr);
    f->LightBox();
}

#include "moc_nivelacesso.cpp"
