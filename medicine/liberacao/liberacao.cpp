/*
 * Builds the employee release screen and the form that maintains its release rules. The release
 * screen lists one day's attendances; the chosen row feeds the steps tab, where each step is a
 * clickable label that runs its action and is then marked as done. Once no step is pending, the
 * row is stamped with a time and the list is reloaded. Both tabs work on datasets held in shared
 * data modules, so the current row of those datasets is the state that carries the selection from
 * one method to the next. The rules form edits the step texts and the action words that the click
 * handler compares.
 */
#include "medicine/liberacao/liberacao.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/cores.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/ImpressaoASO.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace qv::ui;
using qv::data::Reabre;
using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace nc = catalogo::ArqClinico;
namespace ncg = catalogo::ArqCadastroGeral;

// Points to the form built last; the destructor resets it, so code that uses it must expect null.
TfrmLiberacao* frmLiberacao = nullptr;

namespace {

constexpr int kTelaLiberacao = 5002003;
constexpr int kTelaRegrasLiberacao = 3001017;
// The receipt screen of the billing subsystem and its action, by name.
const char* const kTelaReciboLiberacao = "TfrmReciboEmissao";
const char* const kAcaoReciboLiberacao = "btnEmiteReciboClick";
// Rows of the steps' list in view.
constexpr int kLinhasPassosLiberacao = 8;
// Used both for the fixed height of a step label and for the height of the scroll area, so the two
// stay in proportion.
constexpr int kAlturaPassoLiberacao = 26;

// Wraps the module's own dataset on every call rather than copying rows. A cursor move, edit or
// close made through one wrapper is therefore seen through the others and by the grid.
nc::cdsLiberacao filaLiberacao()
{
    return nc::cdsLiberacao(dmArqClinico->cdsLiberacao);
}

// Same arrangement for the steps: PassoClick positions the cursor through one wrapper and
// confirmaPasso edits that row through another.
nc::cdsLibValidacao passosLiberacao()
{
    return nc::cdsLibValidacao(dmArqClinico->cdsLibValidacao);
}

} // namespace

// --- TfrmLiberacao ----------------------------------------------------------------

TfrmLiberacao::TfrmLiberacao(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmLiberacao"));
    SetCaption(QStringLiteral("Liberação de Funcionários"));
    resize(900, 600);
    frmLiberacao = this;

    dsLiberacao = new TDataSource(this);
    dsLiberacao->setObjectName(QStringLiteral("dsLiberacao"));
    dsLiberacao->SetDataSet(dmArqClinico->cdsLiberacao);
    dsLibValidacao = new TDataSource(this);
    dsLibValidacao->setObjectName(QStringLiteral("dsLibValidacao"));
    dsLibValidacao->SetDataSet(dmArqClinico->cdsLibValidacao);

    auto* lay = new QVBoxLayout(this);
    pcLiberacao = new TPageControl(this);
    pcLiberacao->setObjectName(QStringLiteral("pcLiberacao"));
    lay->addWidget(pcLiberacao);
    tsLiberacao = new TTabSheet(pcLiberacao, QStringLiteral("Liberação"));
    tsLiberacao->setObjectName(QStringLiteral("tsLiberacao"));
    tsValidacao = new TTabSheet(pcLiberacao, QStringLiteral("Validação da Liberação"));
    tsValidacao->setObjectName(QStringLiteral("tsValidacao"));

    // --- "Liberação"
    auto* layLib = new QHBoxLayout(tsLiberacao);
    auto* esquerda = new QVBoxLayout;
    mcData = new QCalendarWidget(tsLiberacao);
    mcData->setObjectName(QStringLiteral("mcData"));
    mcData->setGridVisible(true);
    mcData->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The signal comes from a mouse click on a day, not from setSelectedDate, which is why
    // FormShow loads the list itself after setting the date.
    LigaSinal(mcData, &QCalendarWidget::clicked, this, &TfrmLiberacao::mcDataClick);
    esquerda->addWidget(mcData);
    btnLiberar = Botao(tsLiberacao, "btnLiberar", QStringLiteral("Liberar Funcionário"), kTelaLiberacao,
        &TfrmLiberacao::btnLiberarClick);
    esquerda->addWidget(btnLiberar);
    esquerda->addStretch(1);
    layLib->addLayout(esquerda);

    dbgLiberacao = new TDBGrid(tsLiberacao);
    dbgLiberacao->setObjectName(QStringLiteral("dbgLiberacao"));
    dbgLiberacao->SetDataSource(dsLiberacao);
    dbgLiberacao->AddColumn(nc::cdsLiberacao::Campo::ATECODIGO, QStringLiteral("Atendimento"), 90);
    dbgLiberacao->AddColumn(nc::cdsLiberacao::Campo::FUNNOME, QStringLiteral("Funcionário"), 220);
    dbgLiberacao->AddColumn(nc::cdsLiberacao::Campo::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 200);
    dbgLiberacao->AddColumn(nc::cdsLiberacao::Campo::FILDATAHORA, QStringLiteral("Entrada"), 130);
    dbgLiberacao->AddColumn(nc::cdsLiberacao::Campo::FILHORAATENDIMENTO, QStringLiteral("Liberação"), 130);
    // Released employees: green rows with white text.
    dbgLiberacao->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        // A null flag keeps the default colours, and so does any value other than 1.
        const QVariant v = g->Valor(row, nc::cdsLiberacao::Campo::FILATENDIDO);
        if (!v.isNull() && v.toInt() == 1) {
            fundo = qv::medicine::CorWindows(qv::medicine::clGreen);
            texto = Qt::white;
        }
    };
    // A double click takes the same path as the button, including the refusal of rows already
    // released.
    connect(dbgLiberacao, &TDBGrid::OnDblClick, this, [this] { Protegido([this] { btnLiberarClick(); }); });
    pmLiberacao = new QMenu(dbgLiberacao);
    pmLiberacao->setObjectName(QStringLiteral("pmLiberacao"));
    LerAssinatura1 = pmLiberacao->addAction(QStringLiteral("Ler Assinatura"));
    LerAssinatura1->setObjectName(QStringLiteral("LerAssinatura1"));
    LigaAcao(LerAssinatura1, this, &TfrmLiberacao::LerAssinatura1Click);
    dbgLiberacao->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is taken relative to the viewport and must be mapped to screen
    // coordinates, which is what popup expects.
    connect(dbgLiberacao, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { pmLiberacao->popup(dbgLiberacao->viewport()->mapToGlobal(p)); });
    layLib->addWidget(dbgLiberacao, 1);

    // --- "Validação da Liberação"
    auto* layVal = new QVBoxLayout(tsValidacao);
    lblTitulo = new QLabel(QStringLiteral("Passos para liberação do Funcionário"), tsValidacao);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont negrito = lblTitulo->font();
    negrito.setBold(true);
    negrito.setPointSize(negrito.pointSize() + 2);
    lblTitulo->setFont(negrito);
    layVal->addWidget(lblTitulo);
    lblFuncionario = new QLabel(QStringLiteral("Funcionário:"), tsValidacao);
    lblFuncionario->setObjectName(QStringLiteral("lblFuncionario"));
    lblEmpresa = new QLabel(QStringLiteral("Empresa:"), tsValidacao);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    layVal->addWidget(lblFuncionario);
    layVal->addWidget(lblEmpresa);
    cgValidacao = new QScrollArea(tsValidacao);
    cgValidacao->setObjectName(QStringLiteral("cgValidacao"));
    cgValidacao->setWidgetResizable(true);
    // Eight rows of 26 pixels give 208, plus the frame at top and bottom. A longer list scrolls
    // instead of pushing the confirm button down.
    cgValidacao->setFixedHeight(kLinhasPassosLiberacao * kAlturaPassoLiberacao + 2 * cgValidacao->frameWidth());
    cgValidacao->setBackgroundRole(QPalette::Base);
    layVal->addWidget(cgValidacao);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnConfirmar = Botao(tsValidacao, "btnConfirmar", QStringLiteral("Confirmar Liberação"), kTelaLiberacao,
        &TfrmLiberacao::btnConfirmarClick, qv::medicine::CorWindows(qv::medicine::clGreen));
    botoes->addWidget(btnConfirmar);
    layVal->addLayout(botoes);
    layVal->addStretch(1);

    // Opening the steps tab by hand and opening it from btnLiberarClick both end here, so the
    // steps are loaded in one place. Going back to the list does nothing.
    connect(pcLiberacao, &TPageControl::OnChange, this, [this] {
        if (pcLiberacao->ActivePage() == tsValidacao)
            Protegido([this] { tsValidacaoShow(); });
    });

    // The timer starts with the form and keeps ticking while it is hidden; the handler decides
    // whether a tick reloads anything.
    tmrLiberacao = new QTimer(this);
    tmrLiberacao->setObjectName(QStringLiteral("tmrLiberacao"));
    tmrLiberacao->setInterval(kIntervaloRecarga);
    connect(tmrLiberacao, &QTimer::timeout, this, [this] { Protegido([this] { tmrLiberacaoTimer(); }); });
    tmrLiberacao->start();
}

TfrmLiberacao::~TfrmLiberacao()
{
    tmrLiberacao->stop();
    // If another instance has since taken over the global pointer, it is left alone.
    if (frmLiberacao == this)
        frmLiberacao = nullptr;
}

// The calendar's day is the single date of the screen: it filters the list, selects the exams to
// print and bounds the receipt query.
QDate TfrmLiberacao::Data() const
{
    return mcData->selectedDate();
}

void TfrmLiberacao::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // The order matters: CarregaLiberacao returns at once unless the list tab is active, and it
    // reads the date from the calendar, so both must be set before the call.
    pcLiberacao->SetActivePage(tsLiberacao);
    mcData->setSelectedDate(qv::sys::Clock::today());
    CarregaLiberacao();
}

// Closes and reopens the list for the session's codes and the chosen day. Parameters are set while
// the dataset is closed and take effect on Open.
void TfrmLiberacao::CarregaLiberacao()
{
    // The steps tab works on the current row of this same dataset. Reloading it there could move
    // the cursor to another employee between opening the steps and confirming the release.
    if (pcLiberacao->ActivePage() != tsLiberacao)
        return;
    auto ds = filaLiberacao();
    ds->Close();
    ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    ds.Params().PATCODIGO().SetAsInteger(Sessao.PatCodigo);
    ds.Params().DATA().SetAsDate(Data());
    ds->Open();
}

void TfrmLiberacao::mcDataClick()
{
    CarregaLiberacao();
}

void TfrmLiberacao::tmrLiberacaoTimer()
{
    // Only while the list is the tab on show: the steps tab keeps its row.
    if (isVisible())
        CarregaLiberacao();
}

// Starts the release of the current row. An empty list is let through here, because
// tsValidacaoShow reports that case and returns to the list.
void TfrmLiberacao::btnLiberarClick()
{
    auto ds = filaLiberacao();
    if (qv::data::TemLinhas(ds.operator->()) && ds.FILATENDIDO()->AsInteger() != 0) {
        MensagemErro(QStringLiteral("Funcionário liberado anteriormente!"), QStringLiteral("Atenção"));
        return;
    }
    // When the steps tab is already active there is no page change to trigger the load, so it is
    // called directly; otherwise switching the page does it through OnChange.
    if (pcLiberacao->ActivePage() == tsValidacao)
        tsValidacaoShow();
    else
        pcLiberacao->SetActivePage(tsValidacao);
}

void TfrmLiberacao::tsValidacaoShow()
{
    auto ds = filaLiberacao();
    if (!qv::data::TemLinhas(ds.operator->())) {
        MensagemErro(QStringLiteral("Não existe funcionário para Liberar!"), QStringLiteral("Atenção"));
        // This page change raises the handler again, but with the list tab active it has nothing
        // to run, so there is no loop.
        pcLiberacao->SetActivePage(tsLiberacao);
        return;
    }
    lblFuncionario->setText(QStringLiteral("Funcionário: ") + ds.FUNNOME()->AsString());
    lblEmpresa->setText(QStringLiteral("Empresa: ") + ds.EMPRAZAOSOCIAL()->AsString());
    // The steps are read again on every entry, since the tab may have been left and reopened for a
    // different attendance.
    reabrePassos();
    cgValidacao->setFocus(Qt::OtherFocusReason);
}

// Loads the steps of the attendance on the current list row and redraws them. The caller must have
// checked that the list has rows, as the code is read from that row.
void TfrmLiberacao::reabrePassos()
{
    auto p = passosLiberacao();
    p->Close();
    p.Params().ATECODIGO().SetAsInteger(filaLiberacao().ATECODIGO()->AsInteger());
    p->Open();
    montaPassos();
}

// Throws away the labels and builds one for each step row, green when validated and red when
// pending. It runs after loading and after each confirmation, so no label pointer may be kept
// across a call.
void TfrmLiberacao::montaPassos()
{
    // Deleting a label removes it from its parent, so the container deleted below does not destroy
    // it a second time. The list is cleared at once because eventFilter searches it.
    for (QLabel* l : lblPassos)
        delete l;
    lblPassos.clear();
    // takeWidget hands ownership back to the caller, so the old container must be deleted here. On
    // the first run it returns null, and deleting null does nothing.
    delete cgValidacao->takeWidget();
    auto* corpo = new QWidget;
    corpo->setObjectName(QStringLiteral("pnlPassos"));
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(6, 2, 6, 2);
    l->setSpacing(0);
    auto p = passosLiberacao();
    if (qv::data::TemLinhas(p.operator->())) {
        // The loop runs the shared cursor to the end; the record number is kept so that the
        // current step can be restored afterwards.
        const int atual = p->RecNo();
        for (p->First(); !p->Eof(); p->Next()) {
            auto* t = new QLabel(p.VALDESCRICAO()->AsString(), corpo);
            const int codigo = p.VALCODIGO()->AsInteger();
            t->setObjectName(QStringLiteral("lblPasso%1").arg(codigo));
            // This property is how a click finds its step: eventFilter reads the code from the
            // label, and PassoClick locates the row by it.
            t->setProperty("VALCODIGO", codigo);
            t->setCursor(Qt::PointingHandCursor);
            t->setFixedHeight(kAlturaPassoLiberacao);
            QFont f = t->font();
            f.setBold(true);
            t->setFont(f);
            const QColor cor = qv::medicine::CorWindows(
                p.VALVALIDADO()->AsInteger() != 0 ? qv::medicine::clGreen : qv::medicine::clRed);
            QPalette pal = t->palette();
            pal.setColor(QPalette::WindowText, cor);
            t->setPalette(pal);
            t->setStyleSheet(QStringLiteral("color: %1;").arg(cor.name()));
            // A plain QLabel has no clicked signal, so the form watches the mouse events of the
            // labels itself.
            t->installEventFilter(this);
            l->addWidget(t);
            lblPassos << t;
        }
        p->SetRecNo(atual);
    }
    l->addStretch(1);
    // The scroll area takes ownership of the container, which lives until the next rebuild or the
    // end of the form.
    cgValidacao->setWidget(corpo);
}

// Turns a left button release on a step label into a PassoClick. Other events and other objects go
// on to the base class.
bool TfrmLiberacao::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        const QVariant codigo = o->property("VALCODIGO");
        // The property alone is not enough; the object must also be one of the labels now listed.
        // The deferred call carries the code, not the label, since the label may be gone by then.
        if (codigo.isValid() && lblPassos.contains(qobject_cast<QLabel*>(o))) {
            // The labels are rebuilt by the click: it runs once the event is over.
            QTimer::singleShot(0, this, [this, c = codigo.toInt()] { Protegido([this, c] { PassoClick(c); }); });
            // Consumes the release, so the label itself does not process it.
            return true;
        }
    }
    return TfrmPadrao::eventFilter(o, e);
}

// Runs the action of one step and confirms it if the action reports success. A false result leaves
// the step pending, so the user can click it again.
void TfrmLiberacao::PassoClick(int valCodigo)
{
    auto p = passosLiberacao();
    // The call is deferred, so the steps may have changed since the click; an unknown code is
    // ignored. Locate also makes the step the current row, which confirmaPasso relies on.
    if (!qv::data::TemLinhas(p.operator->()) || !p->Locate(nc::cdsLibValidacao::Campo::VALCODIGO, valCodigo))
        return;
    // The employee's record is reopened for the calendar's day before any step action runs.
    auto f = filaLiberacao();
    Reabre(dmArqClinico->cdsFuncionario,
        {{nc::cdsFuncionario::Param::FUNCODIGO, f.FUNCODIGO()->AsInteger()},
            {nc::cdsFuncionario::Param::FEADATA, QDateTime(Data(), QTime())}});
    // Surrounding blanks are dropped, but the comparison is case sensitive: " GUIA " prints the
    // guide, while "guia" counts as a manual step.
    const QString parametro = p.VALPARAMETRO()->AsString().trimmed();
    bool feito = true;
    if (parametro == QLatin1String("GUIA"))
        feito = passoGuia();
    else if (parametro == QLatin1String("RECIBO"))
        feito = passoRecibo();
    else if (parametro == QLatin1String("3VIAASO"))
        feito = passoASO(false);
    else if (parametro == QLatin1String("FICHACLINICA"))
        feito = passoASO(true);
    // Any other text is a manual step, confirmed by its click.
    if (feito)
        confirmaPasso();
}

bool TfrmLiberacao::passoGuia()
{
    // The complementary exams performed on the calendar's day that the guide
    // prints: those of no attendance kind or of the standard kind (4).
    const nc::cdsExaComplementar ex(dmArqClinico->cdsExaComplementar);
    QStringList codigos;
    // With the dataset closed or no exam matching, the list stays empty and the request is still
    // made with it.
    if (ex->Active()) {
        for (ex->First(); !ex->Eof(); ex->Next()) {
            if (ex.FEADTREALIZADO()->AsDate() != Data())
                continue;
            // For exams of the chosen day, a null, 0 or 4 here puts the code in the list; an exam
            // with 2, for instance, is left out.
            qv::data::TField* tipo = ex.EXAATETIPO();
            if (tipo->IsNull() || tipo->AsInteger() == 0 || tipo->AsInteger() == 4)
                codigos << ex.FEACODIGO()->AsString();
        }
        ex->First();
    }
    qv::contratos::medicina::ImprimirGuiaEncaminhamento guia;
    guia.LIMPA = true;
    guia.CODIGOS = codigos;
    guia.ORIGEM = 2;
    guia.PERGUNTA = false;
    guia.PDF = false;
    // Not available yet: the user was told and the step stays pending.
    return qv::contratos::Chama(guia);
}

bool TfrmLiberacao::passoRecibo()
{
    // The receipt screen is the billing subsystem's, created by its name.
    const QString classe = QString::fromLatin1(kTelaReciboLiberacao);
    std::unique_ptr<QDialog> tela = qv::core::CriaTela(classe, nullptr);
    if (!tela) {
        MsgInformacao(qv::core::RecursoIndisponivel(classe));
        return false;
    }
    // Destroys the screen on every way out below, whether the receipt was issued or not.
    const auto libera = qScopeGuard([&] { tela.reset(); });
    auto recibo = catalogo::ArqConsulta::cdsEmissaoRecibo::De(dmArqConsulta);
    recibo->Close();
    recibo.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    // Start and end are the same day, so the query covers just the calendar's date.
    recibo.Params().DATAINICIAL().SetAsDate(Data());
    recibo.Params().DATAFINAL().SetAsDate(Data());
    recibo.Params().TIPOPARAMETRO().SetAsInteger(3);
    recibo.Params().FUNCODIGO().SetAsInteger(filaLiberacao().FUNCODIGO()->AsInteger());
    recibo->Open();
    // Without rows there is nothing to issue; the check comes before the screen is shown, so the
    // user sees just the message.
    if (recibo->IsEmpty()) {
        MensagemErro(QStringLiteral("Problemas na emissão do Recibo"), QStringLiteral("Atenção"));
        return false;
    }
    tela->show();
    // Lets the pending show and layout events run before the screen's lists are searched and
    // selected.
    QApplication::processEvents();
    for (QAbstractItemView* lista : tela->findChildren<QAbstractItemView*>())
        lista->selectAll();
    // The method is found by name at run time, and the call returns false if the screen has no
    // such invokable method. Within one thread it runs directly, so it has returned before the
    // guard destroys the screen.
    if (!QMetaObject::invokeMethod(tela.get(), kAcaoReciboLiberacao)) {
        MsgInformacao(qv::core::RecursoIndisponivel(classe + QLatin1Char('.') + QLatin1String(kAcaoReciboLiberacao)));
        return false;
    }
    return true;
}

// Prints the clinical record when ficha is true and the third ASO copy otherwise, provided the
// employee has a clinical exam on the chosen day.
bool TfrmLiberacao::passoASO(bool ficha)
{
    // The clinical exam performed on the calendar's day.
    const nc::cdsExaClinico ex(dmArqClinico->cdsExaClinico);
    bool achou = false;
    if (ex->Active())
        for (ex->First(); !ex->Eof(); ex->Next())
            if (ex.FEADATAREALIZADO()->AsDate() == Data()) {
                // Leaving the loop here keeps the cursor on the exam that matched.
                achou = true;
                break;
            }
    if (!achou) {
        // Nothing was printed: the step stays pending.
        MsgInformacao(ficha ? QStringLiteral("Não é Possível imprimir a Ficha")
                            : QStringLiteral("Não é Possível imprimir o ASO"));
        return false;
    }
    // The report module exists just for this print. The global pointer is set for the duration of
    // the call and cleared before the module is destroyed, so it does not dangle.
    auto modulo = std::make_unique<TdmArqRelatorioFast>();
    dmArqRelatorioFast = modulo.get();
    const auto libera = qScopeGuard([&] {
        dmArqRelatorioFast = nullptr;
        modulo.reset();
    });
    if (ficha)
        ImprimirASO(false, true, false, false, true, true, QStringLiteral("V"));
    else // the third copy, "3ª VIA - MÉDICO COORDENADOR", straight to the printer
        ImprimirASO(true, false, true, false, true, true, QStringLiteral("D"), QString(), QStringLiteral("3"));
    return true;
}

// Marks the current step as validated, with a signature, and sends the change on. It works on the
// row PassoClick located, so the cursor must not move between the two.
void TfrmLiberacao::confirmaPasso()
{
    auto p = passosLiberacao();
    const int codigo = p.VALCODIGO()->AsInteger();
    p->Edit();
    p.VALVALIDADO()->SetAsInteger(1);
    p.ASSINA()->SetAsString(GeraAssinatura(QString()));
    p->Post();
    // Zero means that no error is tolerated: applying stops at the first rejected record.
    p->ApplyUpdates(0);
    montaPassos();
    // The rebuild walks the dataset, so the step is located again by its code, which does not
    // depend on row position.
    p->Locate(nc::cdsLibValidacao::Campo::VALCODIGO, codigo);
}

// Completes the release: checks the steps, stamps the list row and returns to the list. A single
// pending step stops it with a message.
void TfrmLiberacao::btnConfirmarClick()
{
    auto f = filaLiberacao();
    if (!qv::data::TemLinhas(f.operator->()))
        return;
    auto p = passosLiberacao();
    // The search leaves the cursor on the first pending step. An attendance without steps has
    // nothing pending and goes on to be released.
    if (p->Active())
        for (p->First(); !p->Eof(); p->Next())
            if (p.VALVALIDADO()->AsInteger() == 0) {
                MensagemErro(QStringLiteral("Existem passos não confirmado na Liberação!"), QStringLiteral("Atenção"));
                return;
            }
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // The release time is asked for through the remote proxy instead of being read from the local
    // clock.
    const QDateTime agora = proxy.AcertaDataHora();
    f->Edit();
    f.FILHORAATENDIMENTO()->SetAsDateTime(agora);
    // This flag is what btnLiberarClick refuses on a second attempt and what turns the grid row
    // green.
    f.FILATENDIDO()->SetAsInteger(1);
    f->Post();
    // A refused release was shown by the module's hooks and stays on this tab.
    if (f->ApplyUpdates(0) > 0)
        return;
    // The page must change before the reload, because CarregaLiberacao does nothing while the
    // steps tab is active.
    pcLiberacao->SetActivePage(tsLiberacao);
    CarregaLiberacao();
}

// Shows the signature stored on the current list row; with no rows the menu entry does nothing.
void TfrmLiberacao::LerAssinatura1Click()
{
    auto f = filaLiberacao();
    if (qv::data::TemLinhas(f.operator->()))
        MostraAssinatura(f.ASSINA()->AsString());
}

// --- TfrmRegraLiberacao -----------------------------------------------------------

namespace {

// This dataset shares its class name with the one used by the release screen but belongs to the
// general register module, where it is looked up by name. The two are separate namespaces and must
// not be mixed.
ncg::cdsLibValidacao regrasLiberacao()
{
    return ncg::cdsLibValidacao(dmArqCadastroGeral->DataSet(ncg::cdsLibValidacao::Nome));
}

} // namespace

TfrmRegraLiberacao::TfrmRegraLiberacao(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmRegraLiberacao"));
    SetCaption(QStringLiteral("Regras para Liberação de Funcionário"));
    SetTag(kTelaRegrasLiberacao);
    // The four maintenance buttons carry the same number as the form itself.
    for (TcxButton* b : {btnIncluir, btnAlterar, btnExcluir, btnGravar})
        qv::ui::SetTag(b, kTelaRegrasLiberacao);
    pnlPesquisa->hide();
    dsDados->SetDataSet(regrasLiberacao().operator->());
    cxGridDados->AddColumn(ncg::cdsLibValidacao::Campo::VALCODIGO, QStringLiteral("Código"), 70);
    cxGridDados->AddColumn(ncg::cdsLibValidacao::Campo::VALDESCRICAO, QStringLiteral("Descrição"), 560);

    auto* gbEmpresa = new QGroupBox(QStringLiteral(" Empresa que aplicam a regra "), pnlManutencao);
    gbEmpresa->setObjectName(QStringLiteral("gbEmpresa"));
    auto* le = new QHBoxLayout(gbEmpresa);
    // Creates a check box bound to one field of the rule and adds it to the group. Capturing by
    // reference is fine because the helper is used just inside this constructor.
    auto marca = [&](const char* nome, const QString& titulo, const QString& campo) {
        auto* c = new TDBCheckBox(titulo, gbEmpresa);
        c->setObjectName(QString::fromLatin1(nome));
        // Ticked is stored as 1 and unticked as 0, the values btnGravarClick tests.
        c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
        c->SetDataSource(dsDados);
        c->SetDataField(campo);
        le->addWidget(c);
        return c;
    };
    chkAdministrada
        = marca("chkAdministrada", QStringLiteral("Administrada"), ncg::cdsLibValidacao::Campo::VALADMINISTRADA);
    chkAvulsa = marca("chkAvulsa", QStringLiteral("Avulsa"), ncg::cdsLibValidacao::Campo::VARLAVULSA);
    chkBalcao = marca("chkBalcao", QStringLiteral("Balcão"), ncg::cdsLibValidacao::Campo::VALBALCAO);
    chkTerceira = marca("chkTerceira", QStringLiteral("Terceira"), ncg::cdsLibValidacao::Campo::VALTERCEIRA);
    le->addStretch(1);

    CamposManutencao(1)
        .Campo({ncg::cdsLibValidacao::Campo::VALCODIGO, QStringLiteral("Código"), 8})
        .Campo({ncg::cdsLibValidacao::Campo::VALDESCRICAO, QStringLiteral("Descrição"), 80})
        .Campo({ncg::cdsLibValidacao::Campo::VALPARAMETRO, QStringLiteral("Parametro"), 50})
        .Widget(QString(), gbEmpresa);
    // The controls are requested by field name below, so the panel has to be assembled first. A
    // lookup may return null, hence the checks before each use.
    CamposManutencao().Monta();
    if (auto* codigo = CamposManutencao().Controle<TDBEdit>(ncg::cdsLibValidacao::Campo::VALCODIGO))
        codigo->setReadOnly(true);
    edtValDescricao = CamposManutencao().Controle<TDBEdit>(ncg::cdsLibValidacao::Campo::VALDESCRICAO);
    edtValParametro = CamposManutencao().Controle<TDBEdit>(ncg::cdsLibValidacao::Campo::VALPARAMETRO);
    // The step's text and its action are kept as typed: the desk shows the one
    // and acts on the other by its exact text ("GUIA", "RECIBO", ...).
    for (TDBEdit* e : {edtValDescricao, edtValParametro})
        if (e)
            qv::ui::SetTag(e, 1);
}

// The rules are loaded after the base class has prepared the form, restricted to the session's
// NucCodigo.
void TfrmRegraLiberacao::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    Reabre(regrasLiberacao().operator->(), {{ncg::cdsLibValidacao::Param::NUCCODIGO, Sessao.NucCodigo}});
}

// The base call comes first, because the defaults are written into the record it starts.
void TfrmRegraLiberacao::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    auto r = regrasLiberacao();
    r.VALCODIGO()->SetAsInteger(0);
    r.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    // The four company types start at 0 rather than null, so the user has to tick at least one
    // before saving.
    for (qv::data::TField* f : {r.VALADMINISTRADA(), r.VARLAVULSA(), r.VALBALCAO(), r.VALTERCEIRA()})
        f->SetAsInteger(0);
}

// Validates the rule and leaves the saving to the base class. Each failed check shows a message,
// puts the focus on a field to correct and returns with the record still unsaved.
void TfrmRegraLiberacao::btnGravarClick(QObject* sender)
{
    // Text still sitting in an editor is pushed into its field first; otherwise the checks below
    // would read the previous value.
    for (TDBEdit* e : {edtValDescricao, edtValParametro})
        if (e)
            e->DataLink().UpdateRecord();
    auto r = regrasLiberacao();
    if (!r->Active())
        return;
    // A description made up of blanks is refused like an empty one, though the stored text itself
    // is not trimmed.
    if (r.VALDESCRICAO()->AsString().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Descrição inválida!"), QStringLiteral("Atenção"));
        if (edtValDescricao)
            edtValDescricao->setFocus(Qt::OtherFocusReason);
        return;
    }
    bool algum = false;
    // One type is enough: 0, 0, 1, 0 is accepted, while four zeros are refused.
    for (qv::data::TField* f : {r.VALADMINISTRADA(), r.VARLAVULSA(), r.VALBALCAO(), r.VALTERCEIRA()})
        algum = algum || f->AsInteger() == 1;
    if (!algum) {
        MensagemErro(
            QStringLiteral("Selecione pelo menos um tipo de empresa para aplicar a regra!"), QStringLiteral("Atenção"));
        chkAdministrada->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Set again at saving, so altered rules are also stored under the session's code.
    r.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    TfrmPadraoCadastro::btnGravarClick(sender);
}

#include "moc_liberacao.cpp"
