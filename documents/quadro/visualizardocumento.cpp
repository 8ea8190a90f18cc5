/*
 * One dataset, lista_, drives the whole screen: the grid shows it, the legend panels filter it,
 * and the comments page and the double click both start from its current row. FormShow has to run
 * first, because it loads the rows for the session's núcleo. Comments and editor data come from
 * another module's datasets, which are looked up at the moment of use and closed, given parameters
 * and reopened each time. The colours come from two static functions shared by the grid rows and
 * the legend.
 */
#include "documents/quadro/visualizardocumento.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/pagecontrol.h"
#include "risk/catalog/ArqAnaliseRisco.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

namespace nc = catalogo::ArqConsulta;
namespace nar = catalogo::ArqAnaliseRisco;
using qv::data::TClientDataSet;

// Compared with each module's objectName, so a module renamed elsewhere would no longer be found
// here.
const QString kModuloRisco = QStringLiteral("dmArqAnaliseRisco");
const QString kEditorRisco = QStringLiteral("TfrmAnaliseRiscoCadastro");

// The risk module's dataset of that name, found by the module's component name.
TClientDataSet* risco(QLatin1String nome)
{
    // The search runs on every call and keeps no pointer, so it works with whichever modules exist
    // at that moment.
    for (TModuloDados* m : ModulosDadosCriados())
        if (m->objectName() == kModuloRisco)
            return m->DataSet(nome);
    // Throwing when no module matches lets callers use the returned dataset without testing for a
    // missing module.
    throw qv::data::EDatabaseError(qv::core::RecursoIndisponivel(kEditorRisco));
}

// The texts hold accents and are read as UTF-8; the names become object names through
// QLatin1String, so they must stay plain ASCII.
struct Legenda {
    const char* nome;
    const char* texto;
};
// The legend in its order: statuses 1 to 5, then the active analysis.
const Legenda kLegenda[]
    = {{"pnlAndamento", "Andamento"}, {"pnlLiberado", "Liberado"}, {"pnlConferencia", "Conferência"},
        {"pnlConcluido", "Concluído"}, {"pnlArquivado", "Arquivado"}, {"pnlAnaliseAtiva", "Análise Ativa"}};

} // namespace

TPainelLegenda::TPainelLegenda(const QString& texto, const QColor& fundo, const QColor& letra, QWidget* parent)
    : QLabel(texto, parent)
{
    setAlignment(Qt::AlignCenter);
    // A label doesn't paint its own background by default; without this the Window colour set
    // below would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, letra);
    setPalette(p);
    setMinimumSize(110, 26);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
}

void TPainelLegenda::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // A click counts only if the left button is released inside the panel, so dragging off before
    // letting go cancels it. A panel with no OnClick ignores the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        TfrmPadrao::Protegido(OnClick);
}

// Gives background and letter together so that they stay readable as a pair: status 2 and not
// active gives dark blue with white, while status 2 and active gives yellow with black. The
// default branch returns invalid colours, which callers must test before painting.
TfrmVisualizarDocumento::Cores TfrmVisualizarDocumento::CoresDaAnalise(int status, int ativa)
{
    // The active analysis's colour wins over its status's.
    if (ativa > 0)
        return {QColor(255, 255, 149), Qt::black};
    switch (status) {
    case 1:
        return {QColor(0, 64, 0), Qt::white};
    case 2:
        return {QColor(0, 64, 128), Qt::white};
    case 3:
        return {QColor(212, 212, 212), Qt::black};
    case 4:
        return {QColor(0, 0, 255), Qt::white};
    default:
        return {};
    }
}

QColor TfrmVisualizarDocumento::CorLegenda(int indice)
{
    // Answered here because CoresDaAnalise has no case for 5 and would return an invalid colour.
    if (indice == 5)
        return QColor(207, 48, 48);
    // The status passed is irrelevant, since ativa = 1 is decided before the status is looked at.
    if (indice == 6)
        return CoresDaAnalise(0, 1).fundo;
    return CoresDaAnalise(indice, 0).fundo;
}

TfrmVisualizarDocumento::TfrmVisualizarDocumento(QWidget* parent)
    : TfrmPadrao(parent), lista_(nc::cdsAnaliseStatus::De(dmArqConsulta))
{
    setObjectName(QStringLiteral("frmVisualizarDocumento"));
    SetCaption(QStringLiteral("Visualizar Documentos"));
    resize(900, 600);
    dsLista_ = new qv::data::TDataSource(lista_, this);

    auto* lay = new QVBoxLayout(this);
    pcDocumentos = new qv::ui::TPageControl(this);
    pcDocumentos->setObjectName(QStringLiteral("pcDocumentos"));
    lay->addWidget(pcDocumentos, 1);

    tsAnalises = new qv::ui::TTabSheet(pcDocumentos, QStringLiteral(" Análises de Risco "));
    tsAnalises->setObjectName(QStringLiteral("tsAnalises"));
    auto* analises = new QVBoxLayout(tsAnalises);
    dbgVisualizaDocumentos = new qv::ui::TDBGrid(tsAnalises);
    dbgVisualizaDocumentos->setObjectName(QStringLiteral("dbgVisualizaDocumentos"));
    dbgVisualizaDocumentos->SetDataSource(dsLista_);
    dbgVisualizaDocumentos->AddColumn(nc::cdsAnaliseStatus::Campo::ANARAZAOSOCIAL, QStringLiteral("Razão Social"), 330);
    dbgVisualizaDocumentos->AddColumn(nc::cdsAnaliseStatus::Campo::POSNOME, QStringLiteral("Posto de Trabalho"), 300);
    dbgVisualizaDocumentos->AddColumn(
        nc::cdsAnaliseStatus::Campo::ANADATAREALIZACAO, QStringLiteral("Data de Realização"), 140);
    dbgVisualizaDocumentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgVisualizaDocumentos->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgVisualizaDocumentos->TitleClickOrders = true;
    // Runs for each cell drawn and reads both fields by name from the cell's own row, not the
    // current one. Neither field needs a column of its own. An empty value converts to 0, which
    // selects no colour.
    dbgVisualizaDocumentos->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int linha, int, QColor& fundo, QColor& letra) {
        const Cores c = CoresDaAnalise(g->Valor(linha, nc::cdsAnaliseStatus::Campo::ANASTATUS).toInt(),
            g->Valor(linha, nc::cdsAnaliseStatus::Campo::ANAATIVA).toInt());
        if (c.fundo.isValid()) {
            fundo = c.fundo;
            letra = c.letra;
        }
    };
    connect(dbgVisualizaDocumentos, &qv::ui::TDBGrid::OnDblClick, this,
        [this] { Protegido([this] { dbgVisualizaDocumentosDblClick(); }); });
    analises->addWidget(dbgVisualizaDocumentos, 1);

    tsComentario = new qv::ui::TTabSheet(pcDocumentos, QStringLiteral(" Comentários "));
    tsComentario->setObjectName(QStringLiteral("tsComentario"));
    auto* comentario = new QVBoxLayout(tsComentario);
    sbxComentarios = new QScrollArea(tsComentario);
    sbxComentarios->setObjectName(QStringLiteral("sbxComentarios"));
    sbxComentarios->setWidgetResizable(true);
    comentarios_ = new QWidget;
    layComentarios_ = new QVBoxLayout(comentarios_);
    // The stretch stays the last item of the layout and takes up the spare height, so a few
    // comments sit at the top instead of spreading out.
    layComentarios_->addStretch(1);
    sbxComentarios->setWidget(comentarios_);
    comentario->addWidget(sbxComentarios);
    // Comments are loaded on entering the page, not on each move in the grid, so browsing the list
    // runs no comment query.
    connect(pcDocumentos, &qv::ui::TPageControl::OnChange, this, [this] {
        if (pcDocumentos->ActivePage() == tsComentario)
            Protegido([this] { tsComentarioShow(); });
    });

    auto* legenda = new QHBoxLayout;
    lay->addLayout(legenda);
    // Addresses of the members, so the loop can fill them in. The order must match kLegenda, and
    // position i stands for status i + 1, with the last one for the active analysis.
    TPainelLegenda** paineis[]
        = {&pnlAndamento, &pnlLiberado, &pnlConferencia, &pnlConcluido, &pnlArquivado, &pnlAnaliseAtiva};
    for (int i = 0; i < 6; ++i) {
        const QColor fundo = CorLegenda(i + 1);
        // Chooses the letter colour from the background: grey 212 has lightness 212 and yellow
        // (255, 255, 149) has 202, so both get black; pure blue has about 127 and gets white.
        const bool claro = fundo.lightness() > 160;
        auto* p = new TPainelLegenda(
            QString::fromUtf8(kLegenda[i].texto), fundo, claro ? QColor(Qt::black) : QColor(Qt::white), this);
        p->setObjectName(QLatin1String(kLegenda[i].nome));
        if (i < 5)
            p->OnClick = [this, i] { FiltraStatus(i + 1); };
        else
            p->OnClick = [this] { FiltraAtiva(); };
        legenda->addWidget(p);
        *paineis[i] = p;
    }
}

// Showing the form again starts afresh: the filter left by a legend click is removed, and the
// dataset is closed before its parameter changes so that Open fetches with the new value.
void TfrmVisualizarDocumento::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const nc::cdsAnaliseStatus lista(lista_);
    lista_->Close();
    lista_->SetFiltered(false);
    lista_->SetFilter(QString());
    lista.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    lista_->Open();
    pcDocumentos->SetActivePage(tsAnalises);
}

// Each click replaces the filter text, so legend choices don't add up; status 3 gives ANASTATUS =
// '3'. Only FormShow takes the filter off again.
void TfrmVisualizarDocumento::FiltraStatus(int status)
{
    lista_->SetFiltered(false);
    lista_->SetFilter(QStringLiteral("ANASTATUS = '%1'").arg(status));
    lista_->SetFiltered(true);
}

void TfrmVisualizarDocumento::FiltraAtiva()
{
    lista_->SetFiltered(false);
    lista_->SetFilter(QStringLiteral("ANAATIVA > 0 "));
    lista_->SetFiltered(true);
}

void TfrmVisualizarDocumento::tsComentarioShow()
{
    mostraComentarios();
}

// Rebuilds the panels from nothing. The old ones go before the empty-list test, so an empty list
// leaves no comments from an earlier analysis on view.
void TfrmVisualizarDocumento::mostraComentarios()
{
    // Deleting a widget also takes it out of its layout and parent; the list must be cleared
    // straight after, as its pointers are then dangling.
    for (QWidget* w : Comentarios)
        delete w;
    Comentarios.clear();
    if (!lista_->Active() || lista_->IsEmpty())
        return;
    const nar::cdsARStatus status(risco(nar::cdsARStatus::Nome));
    status->Close();
    status.Params().ANACODIGO().SetAsInteger(nc::cdsAnaliseStatus(lista_).ANACODIGO()->AsInteger());
    status->Open();
    int n = 0;
    for (status->First(); !status->Eof(); status->Next()) {
        auto* painel = new QFrame(comentarios_);
        painel->setObjectName(QStringLiteral("pnlComentario%1").arg(++n));
        painel->setFrameShape(QFrame::StyledPanel);
        auto* g = new QGridLayout(painel);
        auto* usuario = new QLabel(status.USUNOME()->AsString(), painel);
        usuario->setObjectName(QStringLiteral("lblUsuario"));
        auto* quando
            = new QLabel(status.STADATAHORA()->AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), painel);
        quando->setObjectName(QStringLiteral("lblDataHora"));
        auto* texto = new qv::ui::TMemo(painel);
        texto->setObjectName(QStringLiteral("mmoComentario"));
        texto->setPlainText(status.STACOMENTARIO()->AsString());
        texto->setReadOnly(true);
        texto->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        texto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        texto->setFixedHeight(70);
        g->addWidget(new QLabel(QStringLiteral("Usuário:"), painel), 0, 0);
        g->addWidget(usuario, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Data/Hora:"), painel), 0, 2);
        g->addWidget(quando, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("Comentários"), painel), 1, 0, 1, 4);
        g->addWidget(texto, 2, 0, 1, 4);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        // Inserts just before the closing stretch, which keeps the dataset's order: with only the
        // stretch present count() is 1 and the panel goes to 0, the next one to 1.
        layComentarios_->insertWidget(layComentarios_->count() - 1, painel);
        painel->show();
        Comentarios << painel;
    }
    if (!status->IsEmpty())
        status->First();
}

// Loads the risk module's company and analysis datasets for the clicked row, then runs the editor
// modally. Both keys are copied first, and the datasets stay open afterwards.
void TfrmVisualizarDocumento::dbgVisualizaDocumentosDblClick()
{
    if (!lista_->Active() || lista_->IsEmpty())
        return;
    const nc::cdsAnaliseStatus linha(lista_);
    const int empresa = linha.EMPCODIGO()->AsInteger();
    const int analise = linha.ANACODIGO()->AsInteger();
    // Tested before any risk dataset is touched, so an unregistered editor ends in a message with
    // nothing closed or reloaded.
    if (!qv::core::TelaRegistrada(kEditorRisco)) {
        MsgInformacao(qv::core::RecursoIndisponivel(kEditorRisco));
        return;
    }
    const nar::cdsEmpresa empresas(risco(nar::cdsEmpresa::Nome));
    empresas->Close();
    empresas.Params().TIPOPARAMETRO().SetAsInteger(nar::dspEmpresa::TIPOPARAMETRO::EMPCODIGO);
    empresas.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    empresas.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    empresas.Params().EMPCODIGO().SetAsInteger(empresa);
    empresas->Open();
    const nar::cdsAnaliseRisco analises(risco(nar::cdsAnaliseRisco::Nome));
    analises->Close();
    analises.Params().EMPCODIGO().SetAsInteger(empresa);
    analises.Params().TP1().SetAsInteger(nar::dspAnaliseRisco::TP1::ANACODIGO);
    analises.Params().ANACODIGO().SetAsInteger(analise);
    analises->Open();
    analises->Locate(nar::cdsAnaliseRisco::Campo::ANACODIGO, analise);
    std::unique_ptr<QDialog> editor = qv::core::CriaTela(kEditorRisco, this);
    // Forms of the application's own kind open through ShowModal, any other dialog through exec,
    // and a null result opens nothing. The editor is destroyed when this method returns.
    if (auto* f = qobject_cast<qv::ui::TForm*>(editor.get()))
        f->ShowModal();
    else if (editor)
        editor->exec();
}
