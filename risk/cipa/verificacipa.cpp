/*
 * Builds the screen that tells whether a company needs a CIPA, and runs its queries. The two radio
 * buttons choose between a registered company and a typed CNAE with a head count, and switching
 * clears the edits of the mode being left. In company mode no code is kept in the form: the search
 * dialog and the Enter lookup both leave their row in the shared cdsEmpresa, and the analysis
 * reads it back from there. Either mode reopens one sizing dataset with its parameters and hands
 * it to MostraResultado, which fills the labels.
 */
#include "risk/cipa/verificacipa.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/vcl.h"
#include "registry/pesquisas/empresapesquisa.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>

using qv::data::TClientDataSet;
using qv::ui::TEdit;
namespace ncg = catalogo::ArqCadastroGeral;
namespace ncs = catalogo::ArqConsulta;

namespace {

// The query module's dataset, shared with the company search, so its current row can change
// without this form's edits changing. Code that relies on it compares it with the edit first.
TClientDataSet* empresasCipa()
{
    return dmArqConsulta->DataSet(QStringLiteral("cdsEmpresa"));
}

// Fetches a registry module dataset by its catalogue name; the name has to match exactly, since it
// is a plain string the compiler cannot check.
TClientDataSet* cadastroCipa(const char* nome)
{
    return dmArqCadastroGeral->DataSet(QLatin1String(nome));
}

const QString kCipaEmpresaNaoEncontrada
    = QStringLiteral("Empresa não encontrada! Informe o código da empresa ou pesquise-a.");

} // namespace

// Lays out both modes and the result labels at fixed positions. The panels are not switched here:
// both stay enabled until FormShow runs the company mode handler.
TfrmEmpVerificaCipa::TfrmEmpVerificaCipa(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmEmpVerificaCipa"));
    SetCaption(QStringLiteral("Consulta - Necessidade de Cipa"));
    setFixedSize(480, 330);

    // Both radio buttons have the form itself as parent, not their panels. Qt makes radio buttons
    // of the same parent exclusive, so moving one into its group box would let both be checked.
    rbEmpresa = new QRadioButton(QStringLiteral("Pesquisar por Empresa"), this);
    rbEmpresa->setObjectName(QStringLiteral("rbEmpresa"));
    rbEmpresa->setGeometry(8, 8, 220, 19);
    rbEmpresa->setChecked(true);
    pnlEmpresa = new QGroupBox(this);
    pnlEmpresa->setObjectName(QStringLiteral("pnlEmpresa"));
    pnlEmpresa->setGeometry(8, 28, 464, 64);
    auto* lblEmp = new QLabel(QStringLiteral("Código da Empresa"), pnlEmpresa);
    lblEmp->setGeometry(8, 6, 120, 16);
    edtEmpCodigo = new TEdit(pnlEmpresa);
    edtEmpCodigo->setObjectName(QStringLiteral("edtEmpCodigo"));
    // Nine digits at most, so the largest code, 999999999, still fits in the int it is converted
    // to.
    edtEmpCodigo->setMaxLength(9);
    edtEmpCodigo->setGeometry(8, 24, 90, 24);
    btnPesqEmpresa = Botao(pnlEmpresa, "btnPesqEmpresa", QString(), 1, &TfrmEmpVerificaCipa::btnPesqEmpresaClick);
    btnPesqEmpresa->setIcon(imgPadrao16(1));
    btnPesqEmpresa->setToolTip(QStringLiteral("Pesquisar empresa"));
    btnPesqEmpresa->setGeometry(102, 23, 28, 26);
    edtRazaoSocial = new TEdit(pnlEmpresa);
    edtRazaoSocial->setObjectName(QStringLiteral("edtRazaoSocial"));
    // Filled by code only: read-only and out of the tab order, so the name shown comes from a
    // found row and not from typing.
    edtRazaoSocial->setReadOnly(true);
    edtRazaoSocial->setFocusPolicy(Qt::NoFocus);
    edtRazaoSocial->SetColor(QColor(0xF0, 0xF0, 0xF0));
    edtRazaoSocial->setGeometry(134, 24, 322, 24);

    rbCNAE = new QRadioButton(QStringLiteral("Pesquisar por CNAE"), this);
    rbCNAE->setObjectName(QStringLiteral("rbCNAE"));
    rbCNAE->setGeometry(8, 100, 220, 19);
    pnlCNAE = new QGroupBox(this);
    pnlCNAE->setObjectName(QStringLiteral("pnlCNAE"));
    pnlCNAE->setGeometry(8, 120, 464, 64);
    auto* lblCnae = new QLabel(QStringLiteral("CNAE"), pnlCNAE);
    lblCnae->setGeometry(8, 6, 100, 16);
    edtCNAE = new TEdit(pnlCNAE);
    edtCNAE->setObjectName(QStringLiteral("edtCNAE"));
    edtCNAE->setMaxLength(10);
    edtCNAE->setGeometry(8, 24, 120, 24);
    auto* lblQtd = new QLabel(QStringLiteral("Qtde. Funcionários"), pnlCNAE);
    lblQtd->setGeometry(140, 6, 140, 16);
    edtNumFuncionarios = new TEdit(pnlCNAE);
    edtNumFuncionarios->setObjectName(QStringLiteral("edtNumFuncionarios"));
    edtNumFuncionarios->setMaxLength(9);
    // A head count: digits only.
    edtNumFuncionarios->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edtNumFuncionarios));
    edtNumFuncionarios->setGeometry(140, 24, 100, 24);

    btnOpeAtivaAnalise = Botao(this, "btnOpeAtivaAnalise", QStringLiteral("Dimensionar CIPA"), 4001001,
        &TfrmEmpVerificaCipa::btnOpeAtivaAnaliseClick, QColor(0x00, 0x80, 0x00));
    btnOpeAtivaAnalise->setGeometry(322, 192, 150, 28);

    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setWordWrap(true);
    lblMensagem->setAlignment(Qt::AlignCenter);
    QFont f = lblMensagem->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    lblMensagem->setFont(f);
    lblMensagem->setGeometry(8, 228, 464, 40);
    // Makes one result label, hidden from the start; MostraResultado shows or hides the four of
    // them together. The font is captured by value, so the bold and the larger size must be set
    // before this point.
    auto rotulo = [this, f](const char* nome, const QString& texto, int left, int top, int w) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QLatin1String(nome));
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(left, top, w, 22);
        l->hide();
        return l;
    };
    lblEfetivos = rotulo("lblEfetivos", QStringLiteral("Efetivos"), 80, 272, 140);
    lblSuplentes = rotulo("lblSuplentes", QStringLiteral("Suplentes"), 260, 272, 140);
    lblQtdeEfetivos = rotulo("lblQtdeEfetivos", QString(), 80, 296, 140);
    lblQtdeSuplentes = rotulo("lblQtdeSuplentes", QString(), 260, 296, 140);

    // Connected last, once every widget the handlers touch exists; the setChecked above therefore
    // cannot run a handler on a half-built form.
    LigaBotao(rbEmpresa, this, &TfrmEmpVerificaCipa::rbEmpresaClick);
    LigaBotao(rbCNAE, this, &TfrmEmpVerificaCipa::rbCNAEClick);
}

void TfrmEmpVerificaCipa::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // Each showing starts in company mode. Checking a radio button from code does not emit
    // clicked, so the handler is called directly to bring panels and focus into line.
    rbEmpresa->setChecked(true);
    rbEmpresaClick();
}

// Enters company mode. The panel is enabled before the focus is set, because a disabled widget
// cannot take it; disabling pnlCNAE also disables the edits inside.
void TfrmEmpVerificaCipa::rbEmpresaClick()
{
    pnlEmpresa->setEnabled(true);
    edtEmpCodigo->setEnabled(true);
    edtRazaoSocial->setEnabled(true);
    edtCNAE->clear();
    edtNumFuncionarios->clear();
    pnlCNAE->setEnabled(false);
    edtEmpCodigo->setFocus(Qt::OtherFocusReason);
}

// The mirror of rbEmpresaClick. Only the edits are cleared: cdsEmpresa keeps its row, which is why
// the analysis does not rely on that row alone.
void TfrmEmpVerificaCipa::rbCNAEClick()
{
    edtEmpCodigo->clear();
    edtRazaoSocial->clear();
    pnlEmpresa->setEnabled(false);
    pnlCNAE->setEnabled(true);
    edtCNAE->setEnabled(true);
    edtNumFuncionarios->setEnabled(true);
    edtCNAE->setFocus(Qt::OtherFocusReason);
}

void TfrmEmpVerificaCipa::btnPesqEmpresaClick()
{
    // Stays at cancel unless the dialog says otherwise. The dialog lives only in the inner block
    // and is destroyed before its choice is read from the shared dataset.
    int mr = qv::ui::mrCancel;
    {
        TfrmEmpresaPesquisa pesquisa(this);
        mr = pesquisa.ShowModal();
    }
    TClientDataSet* ds = empresasCipa();
    // OK alone is not enough: there must be an open dataset with a row. Otherwise both edits keep
    // their text, even if the search has changed the dataset meanwhile.
    if (mr == qv::ui::mrOk && ds->Active() && !ds->IsEmpty()) {
        edtEmpCodigo->setText(ds->FieldByName(ncs::cdsEmpresa::Campo::EMPCODIGO)->AsString());
        edtRazaoSocial->setText(ds->FieldByName(ncs::cdsEmpresa::Campo::EMPRAZAOSOCIAL)->AsString());
    }
}

// Reopens cdsEmpresa for the typed code within the session's client, núcleo and user. On a match
// it rewrites both edits from the row and returns true; with no row it returns false and leaves
// the edits alone, so the caller decides what to clear or report.
bool TfrmEmpVerificaCipa::edtEmpCodigoKeyPress()
{
    TClientDataSet* ds = empresasCipa();
    using PEmp = ncs::cdsEmpresa::Param;
    bool ok = false;
    const int codigo = edtEmpCodigo->text().trimmed().toInt(&ok);
    // Empty or non-numeric text is sent as code 0. The reopening replaces whatever row the search
    // dialog had left.
    qv::data::Reabre(ds,
        {{PEmp::CLICODIGO, Sessao.CliCodigo}, {PEmp::NUCCODIGO, Sessao.NucCodigo}, {PEmp::TIPOPARAMETRO2, 2},
            {PEmp::TIPOPARAMETRO, 2}, {PEmp::EMPCODIGO, ok ? codigo : 0}, {PEmp::USUCODIGO, Sessao.UsuCodigo}});
    if (ds->IsEmpty())
        return false;
    edtEmpCodigo->setText(ds->FieldByName(ncs::cdsEmpresa::Campo::EMPCODIGO)->AsString());
    edtRazaoSocial->setText(ds->FieldByName(ncs::cdsEmpresa::Campo::EMPRAZAOSOCIAL)->AsString());
    return true;
}

void TfrmEmpVerificaCipa::FormKeyPress(QObject* sender, QChar& key)
{
    // Character 13 is Enter. The lookup's result is ignored here, so an unknown code gives no
    // message until the analysis button is pressed.
    if (key == QChar(13) && sender == edtEmpCodigo) {
        edtEmpCodigoKeyPress();
        // Enter then moves on as everywhere else.
    }
    TfrmPadrao::FormKeyPress(sender, key);
}

// Reads the dataset afresh on each call instead of keeping a copy, so it follows both the search
// and the Enter lookup. A closed or empty dataset gives 0, which callers treat as no company.
int TfrmEmpVerificaCipa::empresaAchada() const
{
    TClientDataSet* ds = empresasCipa();
    if (!ds->Active() || ds->IsEmpty())
        return 0;
    return ds->FieldByName(ncs::cdsEmpresa::Campo::EMPCODIGO)->AsInteger();
}

void TfrmEmpVerificaCipa::btnOpeAtivaAnaliseClick()
{
    TClientDataSet* resultado = nullptr;
    if (rbEmpresa->isChecked()) {
        // The company sized is the one whose code is on screen: a code typed but
        // not confirmed with Enter is looked up first.
        const int achada = empresaAchada();
        const QString digitado = edtEmpCodigo->text().trimmed();
        // The comparison is on text. With company 12 current, "12" goes straight on, "15" is
        // looked up, and "012" is looked up too, then rewritten as the row's own code.
        if (digitado.isEmpty() || achada == 0 || digitado != QString::number(achada)) {
            // The order matters: an empty edit stops before the lookup, which would otherwise
            // reopen the dataset with code 0. On failure the old name is cleared so it cannot
            // stand beside a code it does not belong to.
            if (digitado.isEmpty() || !edtEmpCodigoKeyPress()) {
                edtRazaoSocial->clear();
                MsgInformacao(kCipaEmpresaNaoEncontrada);
                edtEmpCodigo->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        // Read again, because the lookup just above may have changed the current row since achada
        // was taken.
        const int empresa = empresaAchada();
        TClientDataSet* qtd = cadastroCipa("cdsQtdFuncionarios");
        // The head count has to be fetched first, as it is a parameter of the sizing query below.
        // No row counts as 0 employees.
        qv::data::Reabre(qtd, {{ncg::cdsQtdFuncionarios::Param::EMPCODIGO, empresa}});
        const int funcionarios
            = qtd->IsEmpty() ? 0 : qtd->FieldByName(ncg::cdsQtdFuncionarios::Campo::COUNT)->AsInteger();
        resultado = cadastroCipa("cdsVerificaCipa");
        qv::data::Reabre(resultado,
            {{ncg::cdsVerificaCipa::Param::EMPCODIGO, empresa},
                {ncg::cdsVerificaCipa::Param::QTDFUNCIONARIOS, funcionarios}});
    } else {
        if (edtCNAE->text().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Informe o CNAE!"));
            edtCNAE->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (edtNumFuncionarios->text().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Informe a quantidade de Funcionários!"));
            edtNumFuncionarios->setFocus(Qt::OtherFocusReason);
            return;
        }
        bool ok = false;
        const int funcionarios = edtNumFuncionarios->text().trimmed().toInt(&ok);
        // A second guard behind the validator: text that does not convert to an int gets the same
        // message as an empty edit, and no query is run.
        if (!ok) {
            MsgInformacao(QStringLiteral("Informe a quantidade de Funcionários!"));
            edtNumFuncionarios->setFocus(Qt::OtherFocusReason);
            return;
        }
        resultado = cadastroCipa("cdsConsEmpCipa");
        qv::data::Reabre(resultado,
            {{ncg::cdsConsEmpCipa::Param::CNAE, edtCNAE->text()},
                {ncg::cdsConsEmpCipa::Param::QTDFUNCIONARIOS, funcionarios}});
    }
    MostraResultado(resultado);
}

// Serves both modes. The field names are those of cdsVerificaCipa, so the answer of cdsConsEmpCipa
// must carry the same two columns.
void TfrmEmpVerificaCipa::MostraResultado(TClientDataSet* ds)
{
    const bool linha = ds->Active() && !ds->IsEmpty();
    const int efetivos = linha ? ds->FieldByName(ncg::cdsVerificaCipa::Campo::QCIEFETIVO)->AsInteger() : 0;
    const int suplentes = linha ? ds->FieldByName(ncg::cdsVerificaCipa::Campo::QCISUPLENTE)->AsInteger() : 0;
    // For example, 4 and 3 show the counts, while 4 and 0 give the message that no CIPA is needed.
    const bool necessita = NecessitaCipa(efetivos, suplentes);
    if (necessita) {
        lblMensagem->setText(QStringLiteral("Necessita da CIPA conforme dimensões abaixo"));
        lblQtdeEfetivos->setText(QString::number(efetivos));
        lblQtdeSuplentes->setText(QString::number(suplentes));
    } else {
        lblMensagem->setText(QStringLiteral("A empresa não necessita da CIPA"));
        lblQtdeEfetivos->clear();
        lblQtdeSuplentes->clear();
    }
    // Captions and numbers change visibility together, so a negative answer after a positive one
    // leaves no earlier counts on screen.
    for (QLabel* l : {lblEfetivos, lblSuplentes, lblQtdeEfetivos, lblQtdeSuplentes})
        l->setVisible(necessita);
}
