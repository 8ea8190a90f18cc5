/*
 * Edits a user's link to a núcleo together with the posts ticked for it. The two live in separate
 * datasets of the shared data module: the link is the row the base form handles, and the posts are
 * opened, sent and discarded by this class beside it. The posts depend on the link's user and
 * núcleo codes, so they are reopened when the núcleo changes. They are sent only after the link
 * was accepted. The search form lists núcleos in a third dataset, whose current row is the choice
 * the link form reads.
 */
#include "core/admin/usuarionucleo.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/forms/padraocadastro.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/excecao.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::DataSetState;

TfrmUsuarioNucleoManut* frmUsuarioNucleoManut = nullptr;
TfrmNucleoPesquisaGeral* frmNucleoPesquisaGeral = nullptr;

namespace {

namespace ncg = catalogo::ArqCadastroGeral;

// The three helpers give typed access to the data module's own datasets, so the forms share rows
// and states without passing them around.
ncg::cdsUsuNucleo vinculoNucleo()
{
    return ncg::cdsUsuNucleo::De(dmArqCadastroGeral);
}
ncg::cdsUsuPAtendimento postosDoVinculo()
{
    return ncg::cdsUsuPAtendimento::De(dmArqCadastroGeral);
}
ncg::cdsNucleo nucleosDaPesquisa()
{
    return ncg::cdsNucleo::De(dmArqCadastroGeral);
}

} // namespace

TfrmUsuarioNucleoManut::TfrmUsuarioNucleoManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqCadastroGeral->DataSource(QStringLiteral("dsUsuNucleo")), nullptr, Aviso::Informacao)
{
    using C = ncg::cdsUsuNucleo::Campo;
    using CP = ncg::cdsUsuPAtendimento::Campo;
    setObjectName(QStringLiteral("frmUsuarioNucleoManut"));
    SetCaption(QStringLiteral("Manutenção - Usuário - Núcleo de Serviços "));
    resize(560, 420);
    auto* g = new QGridLayout(Panel2);
    g->setContentsMargins(10, 10, 10, 4);
    edtNucleo = new TDBEdit(Panel2);
    edtNucleo->setObjectName(QStringLiteral("edtNucleo"));
    edtNucleo->SetDataSource(dsLinha);
    // The control shows only the name; the code has no control. The search handler must therefore
    // set both fields together, and the box is read-only so that the name cannot drift from the
    // code.
    edtNucleo->SetDataField(C::NUCRAZAOSOCIAL);
    edtNucleo->setReadOnly(true);
    btnPesquisaNucleo = Botao(Panel2, "btnPesquisaNucleo", QStringLiteral("..."), 1,
        &TfrmUsuarioNucleoManut::btnPesquisaNucleoClick, {}, false);
    btnPesquisaNucleo->setMinimumWidth(32);
    edtProfissional = new TDBEdit(Panel2);
    edtProfissional->setObjectName(QStringLiteral("edtProfissional"));
    edtProfissional->SetDataSource(dsLinha);
    edtProfissional->SetDataField(C::PRONOME);
    edtProfissional->setReadOnly(true);
    btnPesquisaProfissional = Botao(Panel2, "btnPesquisaProfissional", QStringLiteral("..."), 1,
        &TfrmUsuarioNucleoManut::btnPesquisaProfissionalClick, {}, false);
    btnPesquisaProfissional->setMinimumWidth(32);
    chkMaster = new TDBCheckBox(QStringLiteral("Usuário Master"), Panel2);
    chkMaster->setObjectName(QStringLiteral("chkMaster"));
    chkMaster->SetDataSource(dsLinha);
    chkMaster->SetDataField(C::USNMASTER);
    chkMaster->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    grdPostos = new TDBGrid(Panel2);
    grdPostos->setObjectName(QStringLiteral("grdPostos"));
    // The grid has its own data source, apart from dsLinha, which is why its ticks need their own
    // sending and discarding below.
    grdPostos->SetDataSource(dmArqCadastroGeral->DataSource(QStringLiteral("dsUsuPAtendimento")));
    grdPostos->AddColumn(CP::PATNOME, QStringLiteral("Posto de Atendimento"), 380);
    grdPostos->AddCheckColumn(CP::USUPATIVO, QStringLiteral("Ativo"), QStringLiteral("1"), QStringLiteral("0"));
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
    TfrmPadraoFilho::FormShow(sender);
    // Opened here because the list depends on the codes of the link row being shown.
    abrePostos();
    // An existing link keeps its núcleo.
    btnPesquisaNucleo->setEnabled(vinculoNucleo()->State() == DataSetState::Insert);
}

// Reopens the posts with the user and núcleo codes held by the link row at that moment. Whoever
// changes NUCCODIGO must call it again, or the grid would go on showing the posts of the previous
// núcleo.
void TfrmUsuarioNucleoManut::abrePostos()
{
    using P = ncg::cdsUsuPAtendimento::Param;
    const auto n = vinculoNucleo();
    qv::data::Reabre(
        postosDoVinculo(), {{P::USUCODIGO, n.USUCODIGO()->AsInteger()}, {P::NUCCODIGO, n.NUCCODIGO()->AsInteger()}});
}

void TfrmUsuarioNucleoManut::btnPesquisaNucleoClick(QObject*)
{
    const auto nuc = nucleosDaPesquisa();
    // The row test comes second on purpose: the search reopens the dataset, and OK on an empty
    // list leaves no row to copy from.
    if (PesquisaNucleoGeral() != mrOk || !qv::data::TemLinhas(nuc))
        return;
    const auto n = vinculoNucleo();
    if (!qv::data::Editando(n))
        n->Edit();
    // Both fields are set before abrePostos, which reads the new code back from the row.
    n.NUCCODIGO()->SetValue(nuc.NUCCODIGO()->Value());
    n.NUCRAZAOSOCIAL()->SetValue(nuc.NUCRAZAOSOCIAL()->Value());
    abrePostos();
    btnPesquisaNucleo->setEnabled(n->State() == DataSetState::Insert);
}

// Asks for the professional through a contract object, which carries the choice back in its own
// fields. They are read only when the call returned true. The posts are not reopened, since they
// do not depend on the professional.
void TfrmUsuarioNucleoManut::btnPesquisaProfissionalClick(QObject*)
{
    qv::contratos::cadastro::PesquisaProfissionais escolha;
    if (!qv::contratos::Chama(escolha))
        return;
    const auto n = vinculoNucleo();
    if (!qv::data::Editando(n))
        n->Edit();
    n.PROCODIGO()->SetValue(escolha.PROCODIGO);
    n.PRONOME()->SetValue(escolha.PRONOME);
}

// The condition describes the failure, not the valid case: code 0 makes it true and calls for the
// message, code 7 makes it false. The search button goes along as the control concerned, because
// the name box cannot be typed in.
bool TfrmUsuarioNucleoManut::Valida()
{
    return Confere({{vinculoNucleo().NUCCODIGO()->AsInteger() <= 0, QStringLiteral("Informe o Núcleo de Serviços"),
        btnPesquisaNucleo}});
}

// Sends the posts' ticks as a second step, after the base form's own work on the accepted link.
// With the posts closed or unchanged nothing is sent.
void TfrmUsuarioNucleoManut::DepoisDeAplicar(bool novo)
{
    TfrmPadraoFilho::DepoisDeAplicar(novo);
    const auto p = postosDoVinculo();
    if (!p->Active())
        return;
    // A tick just made may still sit in an open edit. Posting it first makes it count in
    // ChangeCount, which would otherwise be 0 and skip the sending.
    if (qv::data::Editando(p))
        p->Post();
    if (p->ChangeCount() == 0)
        return;
    p->ApplyUpdates(0);
    // What is still pending after the sending was refused. By now the link itself has been
    // accepted, so only the posts remain to be settled.
    if (p->ChangeCount() > 0)
        throw qv::core::EAbortar(); // refused: the data module said why; the ticks stay here to be corrected
}

// The base form knows only the link row, so the ticks are dropped here: first the edit still open,
// then those posted but not sent. Otherwise they would stay pending in the shared dataset.
void TfrmUsuarioNucleoManut::Descarta()
{
    TfrmPadraoFilho::Descarta();
    const auto p = postosDoVinculo();
    if (p->Active()) {
        if (qv::data::Editando(p))
            p->Cancel();
        p->CancelUpdates();
    }
}

TfrmNucleoPesquisaGeral::TfrmNucleoPesquisaGeral(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmNucleoPesquisaGeral"));
    SetCaption(QStringLiteral("Pesquisa - Núcleo de Serviços"));
    // The top panel is hidden because this search asks for no criterion: FormShow lists the
    // núcleos of the session's client straight away.
    pnlTop->hide();
    using C = ncg::cdsNucleo::Campo;
    dsDados->SetDataSet(nucleosDaPesquisa());
    grdDados->AddColumn(C::NUCRAZAOSOCIAL, QStringLiteral("Razão Social"), 340);
    grdDados->AddColumn(C::NUCFANTASIA, QStringLiteral("Fantasia"), 220);
}

void TfrmNucleoPesquisaGeral::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    using P = ncg::cdsNucleo::Param;
    // Reopened at each showing, so the list belongs to the current client even if the shared
    // dataset held other rows before.
    qv::data::Reabre(nucleosDaPesquisa(),
        {{P::CLICODIGO, Sessao.CliCodigo}, {P::TIPOPARAMETRO, ncg::dspNucleo::TIPOPARAMETRO::TODOS}});
}

void MostraUsuarioNucleo()
{
    // Frees the form and resets the global pointer on every way out, an exception included. The
    // form has no parent that would do it.
    struct Libera {
        ~Libera()
        {
            delete frmUsuarioNucleoManut;
            frmUsuarioNucleoManut = nullptr;
        }
    } libera;
    frmUsuarioNucleoManut = new TfrmUsuarioNucleoManut(nullptr);
    // Nothing in this form opens or positions the link dataset, so the caller must have the row to
    // edit, or a new one, in place beforehand.
    frmUsuarioNucleoManut->Executa(true);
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
    // The result is taken before the local object deletes the form. The chosen row outlives the
    // form because it belongs to the data module.
    return frmNucleoPesquisaGeral->LightBox();
}

#include "moc_usuarionucleo.cpp"
