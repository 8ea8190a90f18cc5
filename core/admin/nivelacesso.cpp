/*
 * Edits the permissions a group has on the sub-routines of one routine. Three lists choose the
 * group, module and routine; their current rows supply the parameters with which CarregaNiveis
 * reopens the level rows shown in the grid. Ticks, whether made one by one or by MarcaColuna, stay
 * pending in the client dataset until they are applied to the server. The flag
 * TelaNivelAcessoAberta, shared with the data module, tells it when a move in the lists should
 * reload the rows, so FormShow and the destructor have to keep it in step with the form's life.
 */
#include "core/admin/nivelacesso.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::DataSetState;

TfrmNivelAcesso* frmNivelAcesso = nullptr;

namespace {

namespace ncg = catalogo::ArqCadastroGeral;

// Wraps the data module's dataset in its typed view; it makes no copy, so the callers here work on
// the same rows and the same pending changes.
ncg::cdsNivelAcesso niveisDoGrupo()
{
    return ncg::cdsNivelAcesso(dmArqCadastroGeral->cdsNivelAcesso);
}

// A list without headers over one field.
TDBGrid* listaNivel(QWidget* parent, const char* nome, TDataSource* fonte, QLatin1String campo)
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
using CNivel = ncg::cdsNivelAcesso::Campo;
// This order must match the botoes array in the constructor, because one index walks both. A new
// permission needs an entry in each, a button member and a higher loop limit.
const struct {
    const char* botao;
    const char* rotulo;
    QLatin1String campo;
} kColunas[] = {
    {"btnInc", "Inc", CNivel::NIVINCLUI},
    {"btnAlt", "Alt", CNivel::NIVALTERA},
    {"btnExc", "Exc", CNivel::NIVEXCLUI},
    {"btnVis", "Vis", CNivel::NIVVISUALIZA},
    {"btnOpe", "Ope", CNivel::NIVOPERA},
    {"btnImp", "Imp", CNivel::NIVIMPRIME},
};

} // namespace

TfrmNivelAcesso::TfrmNivelAcesso(QWidget* parent)
    : TfrmPadraoFilho(
        parent, dmArqCadastroGeral->DataSource(QStringLiteral("dsNivelAcesso")), nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmNivelAcesso"));
    SetCaption(QStringLiteral("Gereciamento - Níveis de Acessos"));
    resize(900, 560);
    // Set here rather than in MostraNivelAcesso, so a form created directly is found through the
    // global as well.
    frmNivelAcesso = this;

    auto* l = new QVBoxLayout(Panel2);
    l->setContentsMargins(8, 8, 8, 4);
    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Grupo de Acesso"), Panel2), 0, 0);
    topo->addWidget(new QLabel(QStringLiteral("Módulo do Sistema"), Panel2), 0, 1);
    // The three lists show datasets of the data module, so choosing a row moves that dataset's
    // current record, which CarregaNiveis reads.
    lstGrupoAcesso
        = listaNivel(Panel2, "lstGrupoAcesso", dmArqCadastroGeral->dsGrupoAcesso, ncg::cdsGrupoAcesso::Campo::GRUNOME);
    lstModulo = listaNivel(Panel2, "lstModulo", dmArqCadastroGeral->dsModulo, ncg::cdsModulo::Campo::MODDESCRICAO);
    lstGrupoAcesso->setFixedHeight(110);
    lstModulo->setFixedHeight(110);
    topo->addWidget(lstGrupoAcesso, 1, 0);
    topo->addWidget(lstModulo, 1, 1);
    l->addLayout(topo);

    auto* corpo = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Rotinas"), Panel2));
    lstRotina = listaNivel(Panel2, "lstRotina", dmArqCadastroGeral->dsRotina, ncg::cdsRotina::Campo::ROTDESCRICAO);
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
    // Addresses of the members, so that the loop can store each button it creates in its own
    // field.
    TSpeedButton** botoes[] = {&btnInc, &btnAlt, &btnExc, &btnVis, &btnOpe, &btnImp};
    for (int i = 0; i < 6; ++i) {
        auto* b = new TSpeedButton(Panel2);
        b->setObjectName(QLatin1String(kColunas[i].botao));
        b->setText(QLatin1String(kColunas[i].rotulo));
        b->setToolTip(QStringLiteral("Concede \"%1\" em todas as linhas").arg(QLatin1String(kColunas[i].rotulo)));
        b->setAutoRaise(true);
        b->setFixedWidth(52);
        qv::ui::SetTag(b, 1);
        // Copied into the lambda, so each button keeps its own column after the loop has moved on.
        const QLatin1String campo = kColunas[i].campo;
        LigaBotao(b, this, [this, campo] { MarcaColuna(campo); });
        cabecalho->addWidget(b);
        *botoes[i] = b;
    }
    direita->addLayout(cabecalho);
    grdNiveis = new TDBGrid(Panel2);
    grdNiveis->setObjectName(QStringLiteral("grdNiveis"));
    grdNiveis->SetDataSource(dsLinha);
    grdNiveis->AddColumn(CNivel::SRTDESCRICAO, QStringLiteral("Acesso"), 300);
    for (const auto& c : kColunas) {
        // A ticked box stands for the value 1 and an empty one for 0, the same 1 that MarcaColuna
        // writes. The returned index is needed to set the width, equal to that of the header
        // buttons.
        const int i
            = grdNiveis->AddCheckColumn(c.campo, QLatin1String(c.rotulo), QStringLiteral("1"), QStringLiteral("0"));
        grdNiveis->Column(i).Width = 52;
    }
    grdNiveis->UpdateColumns();
    grdNiveis->verticalHeader()->setDefaultSectionSize(26);
    // Ten rows of 26 pixels make 260, plus the header's height and 4 more. The 26 must follow the
    // section size set on the line above.
    grdNiveis->setMinimumHeight(26 * 10 + grdNiveis->horizontalHeader()->sizeHint().height() + 4);
    direita->addWidget(grdNiveis, 1);
    corpo->addLayout(direita, 1);
    l->addLayout(corpo, 1);
}

TfrmNivelAcesso::~TfrmNivelAcesso()
{
    // From here on the data module must no longer reload rows on behalf of this form.
    TdmArqCadastroGeral::TelaNivelAcessoAberta = false;
    // Only the form the global points to clears it; another instance may have replaced it since.
    if (frmNivelAcesso == this)
        frmNivelAcesso = nullptr;
}

void TfrmNivelAcesso::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // The data module reloads the rows on each change of group, module or
    // routine once the lists are open.
    TdmArqCadastroGeral::TelaNivelAcessoAberta = false;
    using PG = ncg::cdsGrupoAcesso::Param;
    // The flag is down while the lists open, because each opening moves the current records and
    // would otherwise reload the levels from lists only partly loaded.
    qv::data::Reabre(dmArqCadastroGeral->cdsGrupoAcesso,
        {{PG::CLICODIGO, Sessao.CliCodigo}, {PG::TIPOPARAMETRO, ncg::dspGrupo::TIPOPARAMETRO::GRUNOME},
            {PG::GRUNOME, QString()}});
    dmArqCadastroGeral->cdsModulo->Close();
    dmArqCadastroGeral->cdsModulo->Open();
    TdmArqCadastroGeral::TelaNivelAcessoAberta = true;
    // The moves made while the flag was down loaded nothing, so the first load is asked for
    // explicitly.
    CarregaNiveis();
}

void TfrmNivelAcesso::CarregaNiveis()
{
    using P = ncg::cdsNivelAcesso::Param;
    const ncg::cdsRotina rotina(dmArqCadastroGeral->cdsRotina);
    const ncg::cdsGrupoAcesso grupo(dmArqCadastroGeral->cdsGrupoAcesso);
    // The module code comes from the routine's row, not from the module list, so the two codes
    // belong together. With the routine dataset closed both are passed as empty text.
    qv::data::Reabre(niveisDoGrupo(),
        {{P::GRUCODIGO, grupo.GRUCODIGO()->Value()},
            {P::MODCODIGO, rotina->Active() ? rotina.MODCODIGO()->AsString() : QString()},
            {P::ROTCODIGO, rotina->Active() ? rotina.ROTCODIGO()->AsString() : QString()}});
}

void TfrmNivelAcesso::MarcaColuna(QLatin1String campo)
{
    const auto ds = niveisDoGrupo();
    if (!ds->Active())
        return;
    ds->DisableControls();
    // Turns the controls back on at every exit, also when a row fails to post; the grid would
    // otherwise stay frozen.
    const auto reativa = qScopeGuard([&ds] { ds->EnableControls(); });
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // Each row is posted to the client dataset only, so the column stays pending until the
        // save. Rows already at 1 are written again, and the other five permissions are not
        // touched.
        ds->Edit();
        ds->FieldByName(campo)->SetValue(1);
        ds->Post();
    }
    // The loop ends past the last row; this brings the cursor back to the top before the guard
    // lets the grid redraw.
    ds->First();
}

bool TfrmNivelAcesso::Valida()
{
    // Answering No stops the save: the editor stays open and the ticks stay pending.
    return MsgConfirma(QStringLiteral("Confirma a alteração dos Níveis de Acesso?"));
}

void TfrmNivelAcesso::btnCancelarClick(QObject* sender)
{
    // No returns before the base handler, so the form and its pending ticks stay as they are.
    if (!MsgConfirma(QStringLiteral("Deseja cancelar alteração dos Níveis de Acesso?")))
        return;
    TfrmPadraoFilho::btnCancelarClick(sender);
}

void TfrmNivelAcesso::DoClose()
{
    // A close with mrOk comes from the save, so there is nothing left to ask.
    if (ModalResult() != mrOk)
        Protegido([this] {
            const auto ds = niveisDoGrupo();
            // A row still being edited is posted first, so that its tick is included in the
            // ChangeCount tested below.
            if (qv::data::Editando(ds))
                ds->Post();
            if (ds->Active() && ds->ChangeCount() > 0
                && MsgConfirma(
                    QStringLiteral("Antes de realizar esta operação, é necessário gravar ou cancelar as alterações")
                    + QLatin1Char('\n') + QStringLiteral("Deseja Gravar os dados ? ")))
                ds->ApplyUpdates(0);
        });
    TfrmPadraoFilho::DoClose();
}

void MostraNivelAcesso()
{
    // Frees the form through the global that its constructor sets, also when Executa throws.
    struct Libera {
        ~Libera()
        {
            delete frmNivelAcesso;
            frmNivelAcesso = nullptr;
        }
    } libera;
    auto* f = new TfrmNivelAcesso(nullptr);
    f->Executa(true);
}

#include "moc_nivelacesso.cpp"
