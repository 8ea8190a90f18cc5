/*
 * Copies a whole risk analysis into the company selected in the list, after letting the user
 * choose the source. TfrmCopiaAnaliseRisco keeps the source in iAnaCodigo, filled either from the
 * list's current row or by pesquisa(), and btnOpeOKClick sends that code to the server. The two
 * auxiliary dialogs return no value of their own: the caller reads the row they leave current in a
 * dataset shared with the data modules. That makes the order important, since iNucleo is set
 * before the search is shown and the rows are read before anything else moves those datasets.
 */
#include "risk/ativacao/copiaanaliserisco.h"

#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/padraocadastro.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
namespace nar = catalogo::ArqAnaliseRisco;
namespace ncs = catalogo::ArqConsulta;
namespace nmn = catalogo::ArqMain;

// Set by the constructor and cleared by the destructor, so it is non-null just while a search form
// exists; test it before use.
TfrmPesquisaAnaliseRisco* frmPesquisaAnaliseRisco = nullptr;

namespace {

constexpr int kTelaCopiaAR = 4001001;

// The search grid and pesquisa() both go through this one dataset of the query module. That is how
// the chosen analysis passes from one form to the other.
TClientDataSet* analisesConsultaCopiaAR()
{
    return dmArqConsulta->DataSet(ncs::cdsEmpAnaliseRisco::Nome);
}
TClientDataSet* empresasConsultaCopiaAR()
{
    return dmArqConsulta->DataSet(ncs::cdsEmpresa::Nome);
}
// A null or invalid date gives an empty text instead of a wrong one; 5 March 2024 gives
// "05/03/2024".
QString dataCopiaAR(const QVariant& v)
{
    return v.toDateTime().isValid() ? v.toDateTime().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

// --- the núcleo picker -------------------------------------------------------------

TfrmLoginNucleo::TfrmLoginNucleo(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmLoginNucleo"));
    SetCaption(QStringLiteral("Nucleo de Serviços"));
    // The title bar has no close button, so the dialog is normally left through Sair or Entrar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(520, 340);
    auto* lay = new QVBoxLayout(this);
    dbgOK = new qv::ui::TDBGrid(this);
    dbgOK->setObjectName(QStringLiteral("dbgOK"));
    // The grid works on the main module's list itself, not on a copy. Moving the selection moves
    // the current row for everyone who reads that list, which is why btnOpeOutraEmpresaClick puts
    // it back.
    dbgOK->SetDataSource(new TDataSource(dmArqMain->cdsUsuNucleo, this));
    dbgOK->AddColumn(nmn::cdsUsuNucleo::Campo::NUCCODIGO, QStringLiteral("Código"), 60);
    dbgOK->AddColumn(nmn::cdsUsuNucleo::Campo::NUCRAZAOSOCIAL, QStringLiteral("Núcleo"));
    dbgOK->TitleClickOrders = true;
    lay->addWidget(dbgOK, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Sair"), 1, &TfrmLoginNucleo::btnCancelarClick);
    btnOK = Botao(this, "btnOK", QStringLiteral("Entrar"), 1, &TfrmLoginNucleo::btnOKClick, CorBotaoGravar());
    btnOK->setDefault(true);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnOK);
    lay->addLayout(botoes);
    connect(dbgOK, &qv::ui::TDBGrid::OnDblClick, this, [this] { Protegido([this] { btnOKClick(); }); });
}

// Accepts without looking at the list; the caller tests for a row before it reads the code.
void TfrmLoginNucleo::btnOKClick()
{
    SetModalResult(qv::ui::mrOk);
}

void TfrmLoginNucleo::btnCancelarClick()
{
    // Only the picker closes; the program goes on.
    SetModalResult(qv::ui::mrCancel);
}

// --- the analysis search ------------------------------------------------------------

TfrmPesquisaAnaliseRisco::TfrmPesquisaAnaliseRisco(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmPesquisaAnaliseRisco"));
    // Registered before the datasets are touched, so the pointer is already valid when the first
    // company is loaded.
    frmPesquisaAnaliseRisco = this;
    SetCaption(QStringLiteral("Pesquisa - Analise de Risco"));
    resize(820, 600);
    // A search starts from nothing: no analysis of an earlier search is offered.
    analisesConsultaCopiaAR()->Close();
    empresasConsultaCopiaAR()->Close();

    auto* lay = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Empresa"), this));
    edtPesquisa = new qv::ui::TEdit(this);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    // Lets eventFilter() see the Enter key before the edit does.
    edtPesquisa->installEventFilter(this);
    topo->addWidget(edtPesquisa, 1);
    btnPesquisar
        = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmPesquisaAnaliseRisco::btnPesquisarClick);
    topo->addWidget(btnPesquisar);
    lay->addLayout(topo);
    dbgEmpresa = new qv::ui::TDBGrid(this);
    dbgEmpresa->setObjectName(QStringLiteral("dbgEmpresa"));
    // The data source belongs to the form and goes with it, while the dataset belongs to the
    // module and keeps its rows after the form closes.
    dbgEmpresa->SetDataSource(new TDataSource(empresasConsultaCopiaAR(), this));
    dbgEmpresa->AddColumn(ncs::cdsEmpresa::Campo::EMPCODIGO, QStringLiteral("Código"), 70);
    dbgEmpresa->AddColumn(ncs::cdsEmpresa::Campo::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"));
    lay->addWidget(dbgEmpresa, 1);
    auto* cab = new QLabel(QStringLiteral("Analise de Risco"), this);
    QFont f = cab->font();
    f.setBold(true);
    cab->setFont(f);
    lay->addWidget(cab);
    dbgAnaliseRisco = new qv::ui::TDBGrid(this);
    dbgAnaliseRisco->setObjectName(QStringLiteral("dbgAnaliseRisco"));
    dbgAnaliseRisco->SetDataSource(new TDataSource(analisesConsultaCopiaAR(), this));
    dbgAnaliseRisco->AddColumn(ncs::cdsEmpAnaliseRisco::Campo::ANACODIGO, QStringLiteral("Código"), 70);
    dbgAnaliseRisco->AddColumn(ncs::cdsEmpAnaliseRisco::Campo::ANARAZAOSOCIAL, QStringLiteral("Razão Social"), 260);
    dbgAnaliseRisco->AddColumn(ncs::cdsEmpAnaliseRisco::Campo::POSNOME, QStringLiteral("Posto de Trabalho"), 220);
    dbgAnaliseRisco->AddColumn(ncs::cdsEmpAnaliseRisco::Campo::ANADATAREALIZACAO, QStringLiteral("Realização"), 90);
    dbgAnaliseRisco->AddColumn(ncs::cdsEmpAnaliseRisco::Campo::ANADATAVALIDADE, QStringLiteral("Validade"), 90);
    lay->addWidget(dbgAnaliseRisco, 1);
}

TfrmPesquisaAnaliseRisco::~TfrmPesquisaAnaliseRisco()
{
    // The pointer is cleared only when it still names this form; if a later instance has replaced
    // it, that registration stays.
    if (frmPesquisaAnaliseRisco == this)
        frmPesquisaAnaliseRisco = nullptr;
}

// Enter in the search field runs the search. Returning true consumes the key, so it goes no
// further and cannot also trigger a button of the dialog.
bool TfrmPesquisaAnaliseRisco::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtPesquisa && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Protegido([this] { btnPesquisarClick(); });
            // The focus returns to the field so that another name can be typed at once.
            edtPesquisa->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return TfrmPadrao::eventFilter(o, e);
}

// Reopens the company list for iNucleo with the typed text. The new result replaces the previous
// one, and an empty result also closes the analyses, so that the caller finds no row to take.
void TfrmPesquisaAnaliseRisco::btnPesquisarClick()
{
    CursorTela(Qt::WaitCursor);
    // The guard restores the cursor on every way out, including an exception from Open().
    const auto fim = qScopeGuard([] { CursorTela(Qt::ArrowCursor); });
    const QString texto = edtPesquisa->text();
    const auto emp = ncs::cdsEmpresa(empresasConsultaCopiaAR());
    // Closed first because the parameters take effect when the query is opened again.
    emp->Close();
    emp.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    emp.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
    emp.Params().NUCCODIGO().SetValue(iNucleo);
    emp.Params().TIPOPARAMETRO().SetValue(1);
    emp.Params().TIPOPARAMETRO2().SetValue(2);
    // One text serves three fields: typing "metal" sends "metal" as corporate name, trade name and
    // CNPJ alike, so the user need not say which one it is.
    emp.Params().EMPRAZAOSOCIAL().SetValue(texto);
    emp.Params().EMPFANTASIA().SetValue(texto);
    emp.Params().EMPCNPJ().SetValue(texto);
    emp.Params().EMPCODIGO().SetValue(0);
    emp.Params().TPEMPRESA().SetValue(0);
    emp->Open();
    // No company found: no analysis of an earlier company stays on offer.
    if (emp->IsEmpty())
        analisesConsultaCopiaAR()->Close();
}

// --- the import dialog -------------------------------------------------------------

TfrmCopiaAnaliseRisco::TfrmCopiaAnaliseRisco(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmCopiaAnaliseRisco"));
    SetCaption(QStringLiteral("Importação Analise de Risco"));
    resize(560, 380);
    auto* lay = new QVBoxLayout(this);
    lblEmpresa = new QLabel(this);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    QFont f = lblEmpresa->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    lblEmpresa->setFont(f);
    lay->addWidget(lblEmpresa);

    rbCopiaAnaliseRisco = new QRadioButton(QStringLiteral("Importar Analise de Risco abaixo"), this);
    rbCopiaAnaliseRisco->setObjectName(QStringLiteral("rbCopiaAnaliseRisco"));
    lay->addWidget(rbCopiaAnaliseRisco);
    pnlAnalise = new QWidget(this);
    pnlAnalise->setObjectName(QStringLiteral("pnlAnalise"));
    auto* fa = new QFormLayout(pnlAnalise);
    // The labels are filled once, here, from the row current in the list when the dialog is built.
    // The code actually imported is read separately, in rbCopiaAnaliseRiscoClick.
    const auto ana = nar::cdsAnaliseRisco(dmArqAnaliseRisco->cdsAnaliseRisco);
    // With an empty list the field values are not read at all and the three labels stay blank.
    const bool temAtual = qv::data::TemLinhas(ana.get());
    // The labels are children of pnlAnalise, so they are greyed together with it when the other
    // mode is chosen.
    auto rotulo = [&](const char* nome, const QString& t) {
        auto* l = new QLabel(t, pnlAnalise);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    fa->addRow(QStringLiteral("Número:"), rotulo("lblANACODIGO", temAtual ? ana.ANACODIGO()->AsString() : QString()));
    fa->addRow(QStringLiteral("Data de Realização:"),
        rotulo("lblANADATAREALIZACAO", temAtual ? dataCopiaAR(ana.ANADATAREALIZACAO()->Value()) : QString()));
    fa->addRow(QStringLiteral("Data de Vencimento:"),
        rotulo("lblANADATAVALIDADE", temAtual ? dataCopiaAR(ana.ANADATAVALIDADE()->Value()) : QString()));
    lay->addWidget(pnlAnalise);

    rbCopiaAnaliseRiscoExtena = new QRadioButton(QStringLiteral("Importar outra Analise de Risco"), this);
    rbCopiaAnaliseRiscoExtena->setObjectName(QStringLiteral("rbCopiaAnaliseRiscoExtena"));
    lay->addWidget(rbCopiaAnaliseRiscoExtena);
    pnlAnaliseExterna = new QWidget(this);
    pnlAnaliseExterna->setObjectName(QStringLiteral("pnlAnaliseExterna"));
    auto* le = new QVBoxLayout(pnlAnaliseExterna);
    auto* lb = new QHBoxLayout;
    // Both search buttons are children of the external panel, so they can be clicked only in the
    // second mode.
    btnOpeAnaliseNucleo = Botao(pnlAnaliseExterna, "btnOpeAnaliseNucleo", QStringLiteral("Mesmo Núcleo"), kTelaCopiaAR,
        &TfrmCopiaAnaliseRisco::btnOpeAnaliseNucleoClick);
    btnOpeOutraEmpresa = Botao(pnlAnaliseExterna, "btnOpeOutraEmpresa", QStringLiteral("Outro Núcleo"), kTelaCopiaAR,
        &TfrmCopiaAnaliseRisco::btnOpeOutraEmpresaClick);
    lb->addWidget(btnOpeAnaliseNucleo);
    lb->addWidget(btnOpeOutraEmpresa);
    lb->addStretch(1);
    le->addLayout(lb);
    // What the search chose, so the user sees the source before importing.
    lblAnaliseExterna = new QLabel(pnlAnaliseExterna);
    lblAnaliseExterna->setObjectName(QStringLiteral("lblAnaliseExterna"));
    le->addWidget(lblAnaliseExterna);
    lay->addWidget(pnlAnaliseExterna);
    lay->addStretch(1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    btnFechar = BotaoPadrao(this, "btnFechar", QStringLiteral("Fechar"), 1);
    connect(btnFechar, &QPushButton::clicked, this, [this] { SetModalResult(qv::ui::mrCancel); });
    btnOpeOK = Botao(this, "btnOpeOK", QStringLiteral("Importar Analise"), kTelaCopiaAR,
        &TfrmCopiaAnaliseRisco::btnOpeOKClick, CorBotaoGravar());
    rodape->addWidget(btnFechar);
    rodape->addWidget(btnOpeOK);
    lay->addLayout(rodape);

    LigaBotao(rbCopiaAnaliseRisco, this, &TfrmCopiaAnaliseRisco::rbCopiaAnaliseRiscoClick);
    LigaBotao(rbCopiaAnaliseRiscoExtena, this, &TfrmCopiaAnaliseRisco::rbCopiaAnaliseRiscoExtenaClick);
}

// Each showing starts in the first mode, with the list's own analysis as the source.
void TfrmCopiaAnaliseRisco::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    lblEmpresa->setText(
        qv::data::ValorAtual(dmArqAnaliseRisco->cdsEmpresa, nar::cdsEmpresa::Campo::EMPRAZAOSOCIAL).toString());
    rbCopiaAnaliseRisco->setChecked(true);
    // Called directly because setChecked() emits no clicked signal; without it the panels and
    // iAnaCodigo would not match the marked option.
    rbCopiaAnaliseRiscoClick();
}

void TfrmCopiaAnaliseRisco::rbCopiaAnaliseRiscoClick()
{
    pnlAnalise->setEnabled(true);
    pnlAnaliseExterna->setEnabled(false);
    // An empty value converts to 0, which btnOpeOKClick refuses, so a list without rows cannot
    // start an import.
    iAnaCodigo
        = qv::data::ValorAtual(dmArqAnaliseRisco->cdsAnaliseRisco, nar::cdsAnaliseRisco::Campo::ANACODIGO).toInt();
}

// Goes back to the last analysis found by a search. With 12 current in the list and 57 found
// earlier, switching to the first mode makes iAnaCodigo 12 and switching back makes it 57; before
// any search it is 0 and the import is refused.
void TfrmCopiaAnaliseRisco::rbCopiaAnaliseRiscoExtenaClick()
{
    pnlAnalise->setEnabled(false);
    pnlAnaliseExterna->setEnabled(true);
    // Only a source chosen in this mode is imported in it.
    iAnaCodigo = anaExterna_;
}

// The modal result is ignored, because the search has no confirm button: closing it with an
// analysis current means that analysis was chosen. With no row left, the message is shown and the
// earlier choice stays as it was.
void TfrmCopiaAnaliseRisco::pesquisa(int nucleo)
{
    TfrmPesquisaAnaliseRisco busca(this);
    // Must come before ShowModal(), since the search reads it each time it runs.
    busca.iNucleo = nucleo;
    busca.ShowModal();
    TClientDataSet* analises = analisesConsultaCopiaAR();
    if (!qv::data::TemLinhas(analises)) {
        MensagemErro(QStringLiteral("Selecione um Analise de Risco Válida!"), QStringLiteral("Atenção"));
        return;
    }
    const auto a = ncs::cdsEmpAnaliseRisco(analises);
    anaExterna_ = a.ANACODIGO()->AsInteger();
    // Two copies are kept: iAnaCodigo is what will be imported, while anaExterna_ survives a
    // change of mode.
    iAnaCodigo = anaExterna_;
    // Gives, for example, "Análise escolhida: 57 - Empresa X - Posto A (05/03/2024)". The four
    // texts go in a single arg() call, so a "%2" inside a name is not taken for a placeholder.
    lblAnaliseExterna->setText(QStringLiteral("Análise escolhida: %1 - %2 - %3 (%4)")
                                   .arg(a.ANACODIGO()->AsString(), a.ANARAZAOSOCIAL()->AsString(),
                                       a.POSNOME()->AsString(), dataCopiaAR(a.ANADATAREALIZACAO()->Value())));
}

void TfrmCopiaAnaliseRisco::btnOpeAnaliseNucleoClick()
{
    pesquisa(Sessao.NucCodigo);
}

// Asks for the núcleo first and searches it afterwards. The guard is created before the picker, so
// the session's row is restored after a choice, a cancel or an exception.
void TfrmCopiaAnaliseRisco::btnOpeOutraEmpresaClick()
{
    TClientDataSet* nucleos = dmArqMain->cdsUsuNucleo;
    // The picker moves the user's núcleo list; the session's row is current again afterwards.
    const auto volta = qScopeGuard([nucleos] {
        // Locate needs an open dataset.
        if (nucleos->Active())
            nucleos->Locate(nmn::cdsUsuNucleo::Campo::NUCCODIGO, Sessao.NucCodigo);
    });
    int nucleo = 0;
    {
        // The inner block destroys the picker before the search opens; only the code is carried
        // out of it.
        TfrmLoginNucleo picker(this);
        // Both a cancel and an Entrar on an empty list end here, with the current source
        // unchanged.
        if (picker.ShowModal() != qv::ui::mrOk || !qv::data::TemLinhas(nucleos))
            return;
        nucleo = nucleos->FieldByName(nmn::cdsUsuNucleo::Campo::NUCCODIGO)->AsInteger();
    }
    pesquisa(nucleo);
}

// Checks the source, asks, copies on the server and refreshes the list. An exception from the
// server call leaves before the success message and the mrOk, so the dialog does not report a copy
// that failed.
void TfrmCopiaAnaliseRisco::btnOpeOKClick()
{
    // Zero means that the list has no analysis or that the second mode has had no successful
    // search yet.
    if (iAnaCodigo <= 0) {
        MensagemErro(QStringLiteral("Selecione um Analise de Risco Válida!"), QStringLiteral("Atenção"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma a importação da Analise de Risco?"), QStringLiteral("Atenção")))
        return;
    {
        // The block ends before the success message, so the wait cursor is gone while the user
        // reads it.
        CursorTela(Qt::WaitCursor);
        const auto fim = qScopeGuard([] { CursorTela(Qt::ArrowCursor); });
        const int empresa
            = qv::data::ValorAtual(dmArqAnaliseRisco->cdsEmpresa, nar::cdsEmpresa::Campo::EMPCODIGO).toInt();
        const QString assina = GeraAssinatura(QString());
        {
            // The proxy lives only for the call and is released before the list is reloaded.
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            proxy.CopiaAnaliseRisco(iAnaCodigo, empresa, assina);
        }
        TClientDataSet* lista = dmArqAnaliseRisco->cdsAnaliseRisco;
        // Brings the new copy into the list behind the dialog; a closed list is left closed.
        if (lista->Active())
            lista->Refresh();
    }
    qv::MessageRequest r;
    r.icon = qv::MessageIcon::Information;
    r.caption = QStringLiteral("Atenção");
    r.text = QStringLiteral("Analise de Risco importada com Sucesso!");
    qv::showMessage(r);
    SetModalResult(qv::ui::mrOk);
}

#include "moc_copiaanaliserisco.cpp"
