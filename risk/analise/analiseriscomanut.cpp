/*
 * Runs the editing window of one risk analysis. AbreAnaliseRisco checks the company's access,
 * decides between editing and viewing, and shows the form modally. The form builds the header and
 * the sector list at once and its other tabs when they first come to the front. It works on the
 * datasets of a shared data module, where changes stay pending until grava sends the sectors and
 * then the analysis. A status move is a save with a new status, followed by a history row and,
 * except for archiving, a notice. AbreAnaliseRisco drops whatever is still unsaved at closing.
 */
#include "risk/analise/analiseriscomanut.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/vcl.h"
#include "risk/analise/anastatuscomentario.h"
#include "risk/analise/cabecalho.h"
#include "risk/analise/comentarios.h"
#include "risk/analise/dadosanalise.h"
#include "risk/analise/documentos.h"
#include "risk/analise/ghe.h"
#include "risk/analise/listas.h"
#include "risk/analise/setor.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/comum/comum.h"
#include "risk/comum/ghecopiado.h"
#include "risk/comum/guardasessao.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/lista/analiseriscocadastro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using qv::ui::TcxButton;
using qv::ui::TTabSheet;

// The open editor, or null. It is set as the last step of the constructor and cleared by the
// destructor; it does not own the form, which belongs to AbreAnaliseRisco.
TfrmAnaliseRiscoManut* frmAnaliseRiscoManut = nullptr;
// The answers of ValidaModulo for "M" and, below, for "S", asked again by AbreAnaliseRisco for
// each company it opens. "N" means no access; grava reads both to decide which kinds of analysis
// may be saved.
QString ModuloEmpresaM;
QString ModuloEmpresaS;

namespace nar = catalogo::ArqAnaliseRisco;

namespace qv::risk {

// The result points into the form itself, so it ends with the editor; ask again each time instead
// of keeping it.
TAcompanhantesCopiados* AcompanhantesDoEditor()
{
    return frmAnaliseRiscoManut ? &frmAnaliseRiscoManut->Acompanhantes : nullptr;
}

} // namespace qv::risk

namespace {

TdmArqAnaliseRisco* dmEditor()
{
    return dmArqAnaliseRisco;
}

// Insert counts as editing too, so callers can use this before Post or Cancel for new and existing
// rows alike. The dataset must not be null.
bool emEdicaoAnalise(const TClientDataSet* ds)
{
    return ds->State() == qv::data::DataSetState::Edit || ds->State() == qv::data::DataSetState::Insert;
}

TTabSheet* aba(qv::ui::TPageControl* pc, const char* nome, const QString& texto)
{
    auto* t = new TTabSheet(pc, texto);
    t->setObjectName(QLatin1String(nome));
    return t;
}

qv::ui::TPageControl* paginas(QWidget* dono, const char* nome)
{
    auto* pc = new qv::ui::TPageControl(dono);
    pc->setObjectName(QLatin1String(nome));
    return pc;
}

// A page filled while out of view: the layouts above it learn its new size (a
// hidden widget's change does not reach its parent's layout by itself), so the
// pages share the window as they would had they been built with it.
void refazLayouts(QWidget* pagina)
{
    // Climbs from the page through its parents and stops before the window. invalidate drops the
    // sizes a layout has cached, and updateGeometry tells the parent that the size hint may have
    // changed.
    for (QWidget* w = pagina; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->layout())
            w->layout()->invalidate();
        w->updateGeometry();
    }
}

// The question of a move (caption "ATENÇÃO", No preselected); true on Yes.
bool confirmaMovimento(const QString& pergunta)
{
    return qv::showMessage({qv::MessageIcon::Question, QStringLiteral("ATENÇÃO"), pergunta, qv::Yes | qv::No, qv::No})
        == qv::Yes;
}

} // namespace

// --- construction ---------------------------------------------------------------------

TfrmAnaliseRiscoManut::TfrmAnaliseRiscoManut(QWidget* parent, qv::risk::TGHECopiado* copiado)
    : TfrmPadrao(parent), copiado_(copiado ? copiado : qv::risk::GHECopiadoDaLista())
{
    setObjectName(QStringLiteral("frmAnaliseRiscoManut"));
    SetCaption(QStringLiteral("Manutenção - Análise de Risco"));
    SetTag(4001001);
    resize(1180, 760);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);

    auto* principal = new QVBoxLayout(this);
    // Comes first because it creates pcAnaliseRisco, which the next line puts in the layout.
    montaPaginas();
    principal->addWidget(pcAnaliseRisco, 1);

    // The bottom row: the status moves at the left, the form's own buttons at the right.
    auto* rodape = new QWidget(this);
    rodape->setObjectName(QStringLiteral("pnlBotoes"));
    auto* linha = new QHBoxLayout(rodape);
    linha->setContentsMargins(0, 4, 0, 0);
    btnOpeLiberarAnalise = Botao(rodape, "btnOpeLiberarAnalise", QStringLiteral("Liberar Análise"), 4001001,
        &TfrmAnaliseRiscoManut::btnOpeLiberarAnaliseClick, QColor(0x00, 0x40, 0x80));
    btnOpeConfTecnico = Botao(rodape, "btnOpeConfTecnico", QStringLiteral("Conferência do Técnico"), 4001001,
        &TfrmAnaliseRiscoManut::btnOpeConfTecnicoClick);
    btnOpeConcluiAnalise = Botao(rodape, "btnOpeConcluiAnalise", QStringLiteral("Concluir Análise"), 4001001,
        &TfrmAnaliseRiscoManut::btnOpeConcluiAnaliseClick, QColor(0x00, 0x00, 0xFF));
    // They start hidden; DefineBotoesStatus shows those that fit the analysis's status once the
    // form is shown.
    for (TcxButton* b : {btnOpeLiberarAnalise, btnOpeConfTecnico, btnOpeConcluiAnalise}) {
        linha->addWidget(b);
        b->hide();
    }
    linha->addStretch(1);
    btnCancelar = Botao(rodape, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAnaliseRiscoManut::btnCancelarClick);
    btnGravar = Botao(rodape, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmAnaliseRiscoManut::btnGravarClick,
        QColor(0x00, 0x80, 0x00));
    btnSair = Botao(rodape, "btnSair", QStringLiteral("Sair"), 1, &TfrmAnaliseRiscoManut::btnSairClick);
    for (TcxButton* b : {btnCancelar, btnGravar, btnSair})
        linha->addWidget(b);
    principal->addWidget(rodape);

    // The schedule and the professionals are shown first for "Segurança".
    qv::risk::analise::FiltraSeguranca();
    // Done last, so that AcompanhantesDoEditor does not hand out this form while its constructor
    // is still at work.
    frmAnaliseRiscoManut = this;
}

TfrmAnaliseRiscoManut::~TfrmAnaliseRiscoManut()
{
    // The test keeps a form being destroyed from clearing the pointer of another editor that has
    // taken its place.
    if (frmAnaliseRiscoManut == this)
        frmAnaliseRiscoManut = nullptr;
}

// Creates the empty sheets of five nested page controls, then registers what fills them. The
// sheets have to exist before montaAba is called, as the builders are tied to them.
void TfrmAnaliseRiscoManut::montaPaginas()
{
    pcAnaliseRisco = paginas(this, "pcAnaliseRisco");
    tsEmpresa = aba(pcAnaliseRisco, "tsEmpresa", QStringLiteral("Análise de Risco"));
    tsSetor = aba(pcAnaliseRisco, "tsSetor", QStringLiteral("Setor"));
    tsDocumento = aba(pcAnaliseRisco, "tsDocumento", QStringLiteral("Documentos"));
    tsComentario = aba(pcAnaliseRisco, "tsComentario", QStringLiteral("Comentários da Análise"));

    // The header and, below it, the lists of the analysis.
    auto* le = new QVBoxLayout(tsEmpresa);
    // Built at once and not on first show, because FormKeyPress and ValidaAnaliseRisco use
    // abaCabecalho without testing it for null.
    abaCabecalho = new TAnaliseCabecalho(this, tsEmpresa);
    pcDadosAnalise = paginas(tsEmpresa, "pcDadosAnalise");
    le->addWidget(pcDadosAnalise, 1);
    tsDadosSetEmpresa = aba(pcDadosAnalise, "tsDadosSetEmpresa", QStringLiteral("Setores "));
    tsAnaEquipamento = aba(pcDadosAnalise, "tsAnaEquipamento", QStringLiteral("Equipamentos Utilizados"));
    tsAnaCronograma = aba(pcDadosAnalise, "tsAnaCronograma", QStringLiteral("Cronograma"));
    tsProfissional = aba(pcDadosAnalise, "tsProfissional", QStringLiteral("Profissionais"));
    tsSetFoto = aba(pcDadosAnalise, "tsSetFoto", QStringLiteral("Fotos"));
    abaSetores = new TAnaliseSetores(this, tsDadosSetEmpresa);

    // The sector: its selector above its tabs, the GHE's list above the GHE's tabs.
    auto* ls = new QVBoxLayout(tsSetor);
    pcDadosSetor = paginas(tsSetor, "pcDadosSetor");
    ls->addWidget(pcDadosSetor, 1);
    tsGHE = aba(pcDadosSetor, "tsGHE", QStringLiteral("GHE's"));
    tsSetCaracteristica = aba(pcDadosSetor, "tsSetCaracteristica", QStringLiteral("Características"));
    tsEPC = aba(pcDadosSetor, "tsEPC", QStringLiteral("EPC"));
    tsSetCronograma = aba(pcDadosSetor, "tsSetCronograma", QStringLiteral("Cronograma"));
    tsSetMedidaConforto = aba(pcDadosSetor, "tsSetMedidaConforto", QStringLiteral("Medidas de Conforto"));
    auto* lg = new QVBoxLayout(tsGHE);
    pcDadosGHE = paginas(tsGHE, "pcDadosGHE");
    lg->addWidget(pcDadosGHE, 1);
    tsDadosCompGHE = aba(pcDadosGHE, "tsDadosCompGHE", QStringLiteral("Dados Gerais"));
    tsRicos = aba(pcDadosGHE, "tsRicos", QStringLiteral("Riscos"));
    auto* lc = new QVBoxLayout(tsDadosCompGHE);
    pcDadosCompGHE = paginas(tsDadosCompGHE, "pcDadosCompGHE");
    lc->addWidget(pcDadosCompGHE);
    tsFuncao = aba(pcDadosCompGHE, "tsFuncao", QStringLiteral("Funções"));
    tsEPI = aba(pcDadosCompGHE, "tsEPI", QStringLiteral("EPI"));
    tsCronograma = aba(pcDadosCompGHE, "tsCronograma", QStringLiteral("Cronograma"));
    tsGHECaracterisca = aba(pcDadosCompGHE, "tsGHECaracterisca", QStringLiteral("Caracteristicas"));
    tsFotos = aba(pcDadosCompGHE, "tsFotos", QStringLiteral("Fotos"));

    // Every other tab is built when it first comes to the front.
    montaAba(tsAnaEquipamento, [this] { abaEquipamentos = new TAnaliseEquipamentos(this, tsAnaEquipamento); });
    montaAba(tsAnaCronograma, [this] { abaCronograma = new TAnaliseCronograma(this, tsAnaCronograma); });
    montaAba(tsProfissional, [this] { abaProfissionais = new TAnaliseProfissionais(this, tsProfissional); });
    montaAba(tsSetFoto, [this] { abaFotosSetor = new TAnaliseFotosSetor(this, tsSetFoto); });
    // The sector tab is built with the GHE's tabs under its list: their content
    // shares the tab's height with the list.
    montaAba(tsSetor, [this] { montaSetor(); });
    // Six sheets share one builder: the first to come to the front builds the content of all six,
    // and the calls for the others return at the test in montaGHE. Building the sector tab has the
    // same effect.
    for (TTabSheet* t : {tsFuncao, tsEPI, tsCronograma, tsGHECaracterisca, tsFotos, tsRicos})
        montaAba(t, [this] { montaGHE(); });
    montaAba(
        tsSetCaracteristica, [this] { abaSetCaracteristicas = new TSetorCaracteristicas(this, tsSetCaracteristica); });
    montaAba(tsEPC, [this] { abaSetEPC = new TSetorEPC(this, tsEPC); });
    montaAba(tsSetCronograma, [this] { abaSetCronograma = new TSetorCronograma(this, tsSetCronograma); });
    montaAba(tsSetMedidaConforto, [this] { abaSetConforto = new TSetorConforto(this, tsSetMedidaConforto); });
    montaAba(tsDocumento, [this] { abaDocumentos = new TAnaliseDocumentos(this, tsDocumento); });
    montaAba(tsComentario, [this] { abaComentarios = new TAnaliseComentarios(this, tsComentario); });
}

// Registers `monta` to run when the sheet is first shown. Until then the tab's object does not
// exist, which is why code such as CarregaSetores and FormShow tests its pointer first. The lambda
// copies its captures, since it runs long after this function has returned.
void TfrmAnaliseRiscoManut::montaAba(TTabSheet* aba, std::function<void()> monta)
{
    MontaNaPrimeiraVez({aba}, [this, aba, monta] {
        monta();
        // The sheets nested inside are refreshed before the sheet that holds them, so the outer
        // layout is worked out from sizes already renewed.
        for (TTabSheet* t : aba->findChildren<TTabSheet*>())
            refazLayouts(t);
        refazLayouts(aba);
        // Widgets made now join the end of the tab order, behind the bottom row, so the row has to
        // be moved to the end again after each build.
        rodapeAoFim();
        // After the steps the tab registered and the access rules of what it made.
        if (Visualizacao())
            NaPrimeiraVez(aba, [this, aba] { aplicaModoVisualizacao(aba); });
    });
}

// Sets abaSetor, which holds the sector selector; before this runs, CarregaSetores does nothing.
// The sector part is built ahead of the GHE's tabs that go under its list.
void TfrmAnaliseRiscoManut::montaSetor()
{
    abaSetor = new TAnaliseSetor(this, tsSetor, tsGHE, copiado_);
    montaGHE();
}

void TfrmAnaliseRiscoManut::montaGHE()
{
    // abaFuncoes stands for the whole group: the six objects are created together, so one pointer
    // tells whether they exist. A second run would fill the sheets twice.
    if (abaFuncoes)
        return;
    abaFuncoes = new TGHEFuncoes(this, tsFuncao);
    abaEPI = new TGHEEPI(this, tsEPI);
    abaGHECronograma = new TGHECronograma(this, tsCronograma);
    abaGHECaracteristicas = new TGHECaracteristicas(this, tsGHECaracterisca);
    abaGHEFotos = new TGHEFotos(this, tsFotos);
    abaRiscos = new TGHERiscos(this, tsRicos);
}

// The focus chain is a ring, so the widget before the form is the last one in tab order. The
// buttons are linked one after another behind it: if the chain ends in X, it becomes X, Liberar,
// Conferência, Concluir, Cancelar, Gravar, Sair.
void TfrmAnaliseRiscoManut::rodapeAoFim()
{
    QWidget* anterior = previousInFocusChain();
    for (QWidget* b :
        {btnOpeLiberarAnalise, btnOpeConfTecnico, btnOpeConcluiAnalise, btnCancelar, btnGravar, btnSair}) {
        // Skips the link of a button to itself, which would come up when the first button is
        // already the last in the chain.
        if (anterior != b)
            QWidget::setTabOrder(anterior, b);
        anterior = b;
    }
}

int TfrmAnaliseRiscoManut::Codigo() const
{
    return nar::cdsAnaliseRisco(Analise()).ANACODIGO()->AsInteger();
}

bool TfrmAnaliseRiscoManut::Ativo(bool)
{
    return true;
}

void TfrmAnaliseRiscoManut::Edita()
{
    // A row in Insert is left alone, as Gravado uses that state to recognise a new analysis.
    if (!emEdicaoAnalise(Analise()))
        Analise()->Edit();
}

TClientDataSet* TfrmAnaliseRiscoManut::Analise() const
{
    return dmEditor()->cdsAnaliseRisco;
}

void TfrmAnaliseRiscoManut::MostraCabecalho()
{
    pcAnaliseRisco->SetActivePage(tsEmpresa);
}

void TfrmAnaliseRiscoManut::CarregaSetores()
{
    if (abaSetor)
        abaSetor->CarregaSetores();
}

// --- show ------------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    {
        qv::ui::TBusyCursor espera;
        qv::risk::ReabreModelosDoNucleo();
        for (const char* n : {"cdsTipoTelefone", "cdsTipoEndereco"}) {
            TClientDataSet* t = dmArqConsulta->DataSet(QLatin1String(n));
            // Closed and opened again so that the rows are read afresh; these two lists may have
            // been left open by earlier use.
            t->Close();
            t->Open();
        }
    }
    // The professionals as the list shows them.
    if (Analise()->Active())
        qv::data::Reabre(dmEditor()->cdsAnaProfInf,
            {{nar::cdsAnaProfInf::Param::ANACODIGO, nar::cdsAnaliseRisco(Analise()).ANACODIGO()->Value()}});
    // Goes back to the first tab at every level, from the outer pages to the ones inside the GHE.
    for (qv::ui::TPageControl* pc : {pcAnaliseRisco, pcDadosAnalise, pcDadosSetor, pcDadosGHE, pcDadosCompGHE})
        pc->SetActivePageIndex(0);
    // Mode 2 is viewing. AbreAnaliseRisco sets iTipoTela before ShowModal, so it is known by now;
    // viewing offers Sair alone, and the other modes Cancelar and Gravar.
    const bool edicao = iTipoTela != 2;
    btnCancelar->setVisible(edicao);
    btnGravar->setVisible(edicao);
    btnSair->setVisible(!edicao);
    if (!edicao)
        aplicaModoVisualizacao(this);
    if (abaDocumentos)
        abaDocumentos->tsDocumentoShow();
    DefineBotoesStatus();
}

// Locks the widgets that exist under `raiz` at the time of the call. FormShow runs it over the
// whole form, and montaAba repeats it for each tab built later, which the first pass could not
// reach.
void TfrmAnaliseRiscoManut::aplicaModoVisualizacao(QWidget* raiz)
{
    // Tag-1 buttons that write stay off too; searches and viewing stay on.
    for (TcxButton* b : raiz->findChildren<TcxButton*>()) {
        // A button stays usable only if its tag is 1 and Escreve does not name it as one that
        // writes.
        if (qv::ui::Tag(b) != 1 || qv::risk::analise::Escreve(b))
            b->setEnabled(false);
    }
    // The edit inside a combo box is skipped here, because the combo is disabled as a whole
    // further down.
    for (QLineEdit* e : raiz->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget()))
            e->setReadOnly(true);
    for (QPlainTextEdit* m : raiz->findChildren<QPlainTextEdit*>())
        m->setReadOnly(true);
    // The sector selector stays enabled so that a viewer can still move from sector to sector.
    // While the sector tab is not built this is null and excludes nothing.
    QComboBox* setor = abaSetor ? abaSetor->cbxSetor : nullptr;
    for (QComboBox* c : raiz->findChildren<QComboBox*>())
        if (c != setor)
            c->setEnabled(false);
    for (QCheckBox* c : raiz->findChildren<QCheckBox*>())
        c->setEnabled(false);
}

void TfrmAnaliseRiscoManut::DefineBotoesStatus()
{
    // Hidden first, so that each early return below leaves no move on offer: professionals closed
    // or empty, analysis closed, or ANAATIVA above 0.
    for (TcxButton* b : {btnOpeLiberarAnalise, btnOpeConfTecnico, btnOpeConcluiAnalise})
        b->hide();
    TClientDataSet* pro = dmEditor()->cdsAnaProfissional;
    if (!pro->Active() || pro->IsEmpty() || !Analise()->Active()
        || nar::cdsAnaliseRisco(Analise()).ANAATIVA()->AsInteger() > 0)
        return;
    // The numbers are those moveStatus writes: 2 released, 3 in conference, 4 concluded, 5
    // archived. From 1, for instance, Conferência leads to 3, where Concluir and Liberar are
    // offered; a concluded analysis can be released or sent to conference again. Status 5 falls to
    // the default and offers nothing.
    switch (nar::cdsAnaliseRisco(Analise()).ANASTATUS()->AsInteger()) {
    case 1:
    case 4:
        btnOpeLiberarAnalise->show();
        btnOpeConfTecnico->show();
        break;
    case 2:
        btnOpeConfTecnico->show();
        break;
    case 3:
        btnOpeConcluiAnalise->show();
        btnOpeLiberarAnalise->show();
        break;
    default:
        break;
    }
    // In view mode the buttons that fit the status are still seen but cannot be pressed.
    if (iTipoTela == 2) {
        for (TcxButton* b : {btnOpeLiberarAnalise, btnOpeConfTecnico, btnOpeConcluiAnalise})
            b->setEnabled(false);
    }
}

void TfrmAnaliseRiscoManut::FormKeyPress(QObject* sender, QChar& key)
{
    // Enter in the comment box adds the comment. The key is cleared and the base class is not
    // called, so the same Enter does nothing more. abaComentarios is null until its tab is first
    // shown.
    if (key == QChar(13) && abaComentarios && sender == abaComentarios->mmIncComentario) {
        key = QChar();
        abaComentarios->btnIncComentarioClick();
        return;
    }
    QWidget* estado = abaCabecalho->cbxEstado;
    if (key == QChar(13) && sender == abaCabecalho->edtCNAE) {
        // There is no return here, so this Enter still goes on to the base class, unlike the one
        // in the state box.
        abaCabecalho->edtCNAEKeyPress();
    } else if (key == QChar(13) && estado
        && (sender == estado
            || (qobject_cast<QWidget*>(sender) && estado->isAncestorOf(qobject_cast<QWidget*>(sender))))) {
        if (QWidget* grau = findChild<QWidget*>(QStringLiteral("edtANAGRAURISCO")))
            grau->setFocus();
        // Cleared even when edtANAGRAURISCO is not found, so Enter in the state box or in a widget
        // inside it does not reach the base class.
        key = QChar();
        return;
    }
    TfrmPadrao::FormKeyPress(sender, key);
}

// --- save ------------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::focaNaAnalise(QWidget* campo)
{
    // The page comes to the front first, since a field on a hidden page cannot take the keyboard.
    pcAnaliseRisco->SetActivePage(tsEmpresa);
    if (campo)
        campo->setFocus();
}

// Writes the boxes into the row, then tests the required fields one by one. The first that fails
// gives its message, gets the focus and ends the check, so the user sees one problem at a time.
// Gravado and grava both start with it.
bool TfrmAnaliseRiscoManut::ValidaAnaliseRisco()
{
    TAnaliseCabecalho* c = abaCabecalho;
    // The boxes write what they hold before the rules read the row.
    for (qv::ui::TDBDateEdit* d : {c->dteRealizacao, c->dteEmissao, c->dteValidade})
        d->DataLink().UpdateRecord();
    c->edtRazaoSocial->DataLink().UpdateRecord();
    TClientDataSet* a = Analise();
    using C = nar::cdsAnaliseRisco::Campo;
    auto vazio = [a](QLatin1String f) { return a->FieldByName(f)->AsString().trimmed().isEmpty(); };
    // A date is missing when the field is null or when its box shows just the empty mask. The text
    // is compared trimmed and at full width, because the blanks around the slashes may or may not
    // be there.
    auto data = [a](QLatin1String f, qv::ui::TDBDateEdit* d) {
        return a->FieldByName(f)->IsNull() || d->Text().trimmed() == QStringLiteral("/  /")
            || d->Text() == QStringLiteral("  /  /    ");
    };
    if (vazio(C::ANARAZAOSOCIAL)) {
        MsgInformacao(QStringLiteral("Razão Social inválida. Verifique!"));
        c->edtRazaoSocial->setFocus();
        return false;
    }
    // The conditions are all worked out while the array is built; the order of the rows decides
    // which message comes first. Posto de Trabalho and CNAE need both code and name, so a typed
    // code with no description is refused.
    const struct {
        bool falha;
        const char* texto;
        QWidget* campo;
    } regras[] = {
        {data(C::ANADATAREALIZACAO, c->dteRealizacao), "Data de Realização inválida. Verifique!", c->dteRealizacao},
        {data(C::ANADATAVALIDADE, c->dteValidade), "Data de Validade inválida. Verifique", c->dteValidade},
        {vazio(C::POSCODIGO) || vazio(C::POSNOME), "Posto de Trabalho inválido. Verifique!", c->btnPesqPosto},
        {vazio(C::CNACODIGO) || vazio(C::CNADESCRICAO), "CNAE inválido. Verifique!", c->edtCNAE},
    };
    for (const auto& r : regras) {
        if (!r.falha)
            continue;
        MsgInformacao(QString::fromUtf8(r.texto));
        focaNaAnalise(r.campo);
        return false;
    }
    return true;
}

bool TfrmAnaliseRiscoManut::ValidaSetor()
{
    if (qv::data::TemLinhas(dmEditor()->cdsSetor))
        return true;
    MsgAlerta(QStringLiteral("Não Existe Setor Cadastrado!"));
    return false;
}

bool TfrmAnaliseRiscoManut::ValidaGHE()
{
    if (qv::data::TemLinhas(dmEditor()->cdsGHE))
        return true;
    MensagemErro(QStringLiteral("Não Existe GHE Cadastrado!"), QStringLiteral("Atenção"));
    return false;
}

// Makes sure the analysis has a code on the server, for work that depends on one. An analysis that
// already has it passes after the validation, with nothing sent; a new one is saved here and the
// editor stays open.
bool TfrmAnaliseRiscoManut::Gravado()
{
    if (!ValidaAnaliseRisco())
        return false;
    TClientDataSet* a = Analise();
    const auto ana = nar::cdsAnaliseRisco(a);
    // The code is tested besides the state: a new row that was posted but refused by the server is
    // put back in Edit, and is still new as long as it has no positive code.
    const bool nova = a->State() == qv::data::DataSetState::Insert || ana.ANACODIGO()->AsInteger() <= 0;
    if (!nova)
        return true;
    if (emEdicaoAnalise(a))
        a->Post();
    // ApplyUpdates(0) accepts no errors. Changes still pending afterwards count as a refusal too,
    // and the row is opened again so that the user can correct it.
    if (a->ChangeCount() > 0 && (a->ApplyUpdates(0) != 0 || a->ChangeCount() > 0)) {
        a->Edit();
        return false;
    }
    // The lists of the analysis read again with the code the server gave it;
    // the header stays open for more changes.
    const int codigo = ana.ANACODIGO()->AsInteger();
    AbreDadosAnaliseRisco(codigo);
    qv::data::Reabre(dmEditor()->cdsAnaProfInf, {{nar::cdsAnaProfInf::Param::ANACODIGO, codigo}});
    CarregaSetores();
    a->Edit();
    return true;
}

// The full save behind Gravar and the status moves: validation, module access, sectors, then the
// analysis. False means something was refused and the editor should stay open.
bool TfrmAnaliseRiscoManut::grava()
{
    if (!ValidaAnaliseRisco())
        return false;
    const bool laudo = nar::cdsAnaliseRisco(Analise()).ANALAUDO()->AsInteger() == 1;
    const bool pcmso = nar::cdsAnaliseRisco(Analise()).ANAPCMSO()->AsInteger() == 1;
    // A laudo needs module S for the company. A PCMSO is refused only if both the company and the
    // session have "N" for M: with ModuloEmpresaM "N" and Sessao.ModuloM "S" it goes through.
    if ((ModuloEmpresaS == QLatin1String("N") && laudo)
        || (ModuloEmpresaM == QLatin1String("N") && Sessao.ModuloM == QLatin1String("N") && pcmso)) {
        MensagemErro(QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"), QStringLiteral("Atenção"));
        pcAnaliseRisco->SetActivePage(tsEmpresa);
        return false;
    }
    // The sectors go first; if they are refused, the analysis is neither posted nor sent. A closed
    // sector dataset is passed over.
    TClientDataSet* setores = dmEditor()->cdsSetor;
    if (setores->Active()) {
        if (emEdicaoAnalise(setores))
            setores->Post();
        if (setores->ChangeCount() > 0 && setores->ApplyUpdates(0) != 0)
            return false;
    }
    if (emEdicaoAnalise(Analise()))
        Analise()->Post();
    // Post may leave nothing to send, and then the server is not called. After a refusal the row
    // goes back to Edit, since Post had closed it.
    if (Analise()->ChangeCount() > 0 && Analise()->ApplyUpdates(0) != 0) {
        Analise()->Edit();
        return false;
    }
    // Reached once both datasets were accepted or had nothing to send.
    gravado_ = true;
    qv::ui::ClearUserEdits(this);
    return true;
}

void TfrmAnaliseRiscoManut::btnGravarClick()
{
    if (grava())
        SetModalResult(qv::ui::mrOk);
}

// Cancel drops the row being typed and CancelUpdates the changes already posted but not sent, so
// both are needed, in this order. What Gravado has already sent to the server is not undone.
void TfrmAnaliseRiscoManut::descarta()
{
    TClientDataSet* a = Analise();
    if (a->Active()) {
        if (emEdicaoAnalise(a))
            a->Cancel();
        a->CancelUpdates();
    }
    TClientDataSet* s = dmEditor()->cdsSetor;
    if (s->Active()) {
        if (emEdicaoAnalise(s))
            s->Cancel();
        s->CancelUpdates();
    }
}

void TfrmAnaliseRiscoManut::DescartaAoSair()
{
    descarta();
}

void TfrmAnaliseRiscoManut::btnCancelarClick()
{
    descarta();
    qv::ui::ClearUserEdits(this);
    SetModalResult(qv::ui::mrCancel);
}

void TfrmAnaliseRiscoManut::btnSairClick()
{
    // Leaves the datasets alone; AbreAnaliseRisco clears them when ShowModal returns without a
    // save.
    qv::ui::ClearUserEdits(this);
    SetModalResult(qv::ui::mrCancel);
}

// --- the status workflow ---------------------------------------------------------------

void TfrmAnaliseRiscoManut::moveStatus(int alvo, int acao, const QString& texto, bool aviso)
{
    // Asked before anything changes, so a blank comment gives up the move with the analysis
    // untouched.
    const QString comentario = TfrmAnaStatusCometario::Pede(acao, this);
    if (comentario.trimmed().isEmpty())
        return;
    TClientDataSet* a = Analise();
    Edita();
    // Taken before the new value is set, to be put back if the save is refused.
    const QVariant anterior = nar::cdsAnaliseRisco(a).ANASTATUS()->Value();
    nar::cdsAnaliseRisco(a).ANASTATUS()->SetAsInteger(alvo);
    // The history row and the notice follow a save that went through; a refused
    // save leaves the status as it was and records nothing.
    if (!grava()) {
        // A refused save can leave the row out of Edit, for instance when validation passed and
        // the sectors were refused after a Post; the field can be set back only while the row is
        // being edited.
        Edita();
        nar::cdsAnaliseRisco(a).ANASTATUS()->SetValue(anterior);
        return;
    }
    // The saved editor closes however the notice ends.
    const auto fecha = qScopeGuard([this] { SetModalResult(qv::ui::mrOk); });
    // Without the history row no notice is sent, but the new status is already saved and the
    // editor closes all the same.
    if (!dmEditor()->ARStatus(Codigo(), texto, comentario))
        return;
    if (aviso)
        qv::risk::EnviaEmailAnalise(texto, comentario, false);
}

// The first number given to moveStatus is the new status, the second the action handed to the
// comment dialog. They differ in the three button moves, 2 with 1, 3 with 2 and 4 with 3, and are
// both 5 for archiving.
void TfrmAnaliseRiscoManut::btnOpeLiberarAnaliseClick()
{
    if (confirmaMovimento(QStringLiteral(
            "Ao mudar o Status da Análise de Risco para LIBERADO, todos os usuários do Sistema terão acesso a Análise "
            "de Risco para editá-la.\rConfirma a LIBERAÇÃO da Análise de Risco?")))
        moveStatus(2, 1, QStringLiteral("Liberado"), true);
}

void TfrmAnaliseRiscoManut::btnOpeConfTecnicoClick()
{
    if (confirmaMovimento(QStringLiteral(
            "Ao mudar o Status da Análise de Risco para CONFERÊNCIA, somente os Técnicos responsáveis terão acesso a "
            "Análise de Risco para editá-la.\rConfirma a CONFERÊNCIA da Análise de Risco?")))
        moveStatus(3, 2, QStringLiteral("Conferência"), true);
}

void TfrmAnaliseRiscoManut::btnOpeConcluiAnaliseClick()
{
    if (confirmaMovimento(
            QStringLiteral("Ao mudar o Status da Análise de Risco para CONCLUÍDO, nenhum usuário terá mais "
                           "acesso para editá-la.\rConfirma a CONCLUSÃO da Análise de Risco?")))
        moveStatus(4, 3, QStringLiteral("Concluído"), true);
}

// Refuses an active analysis, then asks for confirmation. The move goes through moveStatus like
// the others, so a comment and a full save are needed here too.
void TfrmAnaliseRiscoManut::ArquivaAnalise()
{
    if (nar::cdsAnaliseRisco(Analise()).ANAATIVA()->AsInteger() > 0) {
        MsgInformacao(QStringLiteral("ATENÇÃO!!! Análise de Risco Ativa. Não será possível arquiva-lá !"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja realmente Arquivar a Análise Risco ?")))
        return;
    // The last argument leaves out the e-mail notice that the three button moves send.
    moveStatus(5, 5, QStringLiteral("Arquivada"), false);
}

// --- opening ---------------------------------------------------------------------------

void AbreAnaliseRisco(int modo, qv::risk::TGHECopiado* copiado)
{
    TdmArqAnaliseRisco* m = dmEditor();
    // The company and the analysis must already be loaded in the data module: everything below
    // reads their current rows.
    TClientDataSet* empresa = m->cdsEmpresa;
    TClientDataSet* analise = m->cdsAnaliseRisco;
    const int empCodigo = nar::cdsEmpresa(empresa).EMPCODIGO()->AsInteger();
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ModuloEmpresaM = proxy.ValidaModulo(Sessao.NucCodigo, empCodigo, QStringLiteral("M"));
        ModuloEmpresaS = proxy.ValidaModulo(Sessao.NucCodigo, empCodigo, QStringLiteral("S"));
    }
    // Turned away only when both modules are refused. With just one of them the editor opens, and
    // grava checks the access against the kind of analysis.
    if (ModuloEmpresaM == QLatin1String("N") && ModuloEmpresaS == QLatin1String("N")) {
        MsgInformacao(QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"));
        return;
    }
    // Everything the editor does runs in the company's núcleo and customer.
    qv::risk::GuardaSessaoNucleo sessao(
        nar::cdsEmpresa(empresa).NUCCODIGO()->AsInteger(), nar::cdsEmpresa(empresa).CLICODIGO()->AsInteger());
    // Declared after the session guard, so it is destroyed before it and the editor's teardown
    // still runs in the company's núcleo.
    std::unique_ptr<TfrmAnaliseRiscoManut> editor(new TfrmAnaliseRiscoManut(nullptr, copiado));
    const auto nivel = NivelAcesso(qv::ui::ScreenCode(4004001));
    // A missing access level counts as no permission.
    const bool liberado = nivel && nivel->NIVOPERA == 1;
    const bool ativa = nar::cdsAnaliseRisco(analise).ANAATIVA()->AsInteger() > 0;
    // Without that permission an active analysis opens in view mode, whatever mode the caller
    // asked for; a company with EMPBLOQGERAL at 1 does so for everyone.
    if (ativa && !liberado) {
        MsgInformacao(QStringLiteral("Análise Ativa, disponível somente para leitura !"));
        modo = 2;
    }
    if (nar::cdsEmpresa(empresa).EMPBLOQGERAL()->AsInteger() == 1) {
        MsgInformacao(QStringLiteral("Empresa com Restrição no cadastro!"));
        modo = 2;
    }
    if (!emEdicaoAnalise(analise))
        analise->Edit();
    // Has to be set before ShowModal, because FormShow chooses the buttons and locks the fields by
    // it.
    editor->iTipoTela = modo;
    // An active analysis with status 4 is not shown at all without the permission. The company's
    // pending changes and the edit begun just above are dropped before leaving.
    if (nar::cdsAnaliseRisco(analise).ANASTATUS()->AsInteger() == 4 && ativa && !liberado) {
        MsgInformacao(QStringLiteral("Analise de Risco Finalizada, não é possível editá-la!"));
        if (emEdicaoAnalise(empresa))
            empresa->Cancel();
        empresa->CancelUpdates();
        analise->Cancel();
        return;
    }
    // Loaded before the form is shown, since FormShow ends in DefineBotoesStatus, which looks at
    // the professionals' rows.
    AbreDadosAnaliseRisco(nar::cdsAnaliseRisco(analise).ANACODIGO()->AsInteger());
    editor->ShowModal();
    // Whatever closed the editor without saving (Esc, the close box, "Sair") leaves
    // nothing pending for a later apply.
    if (!editor->Salvo()) {
        // Cancelar has been through descarta by now, but Sair has not, so the same steps are taken
        // here for every way out; with nothing pending they change nothing.
        if (emEdicaoAnalise(analise))
            analise->Cancel();
        analise->CancelUpdates();
        TClientDataSet* s = m->cdsSetor;
        if (s->Active()) {
            if (emEdicaoAnalise(s))
                s->Cancel();
            s->CancelUpdates();
        }
    }
}

#include "moc_analiseriscomanut.cpp"
