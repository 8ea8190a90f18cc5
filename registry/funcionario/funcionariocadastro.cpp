/*
 * Runs the employee register: one tab shows the current employee read-only, another lists his job
 * history, and the lower pages belong to TFuncionarioExames. The screen and the edit dialogs work
 * on the same datasets of the clinical module, so a row put in insert or edit state here is what
 * the dialog then fills. AbreFuncionario is the single way to load an employee and also refreshes
 * the header. The handlers send changes with ApplyUpdates, undo refused ones and mostly reload
 * afterwards, so that the screen shows what the server holds. The clinical module and dmArqMain
 * must exist beforehand.
 */
#include "registry/funcionario/funcionariocadastro.h"
#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqMain.h"
#include "medicine/catalog/ArqClinico.h"
#include "platform/sys/clock.h"

#include "core/arquivos/armazenamento.h"
#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/funcionario/clinico.h"
#include "registry/funcionario/funcionarioexames.h"
#include "registry/funcionario/funcionariomanut.h"
#include "registry/pesquisas/funcionarioconsulta.h"
#include "registry/profissional/comum.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

#include <QScopeGuard>
#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::registry::Clinico;
using qv::registry::DescartaAlteracoes;
using qv::registry::FonteClinico;
using qv::registry::Reabre;
using qv::registry::TemLinha;
using qv::ui::mrCancel;
using qv::ui::mrOk;
namespace principalCadastro = catalogo::ArqMain;
namespace consultaCadastro = catalogo::ArqConsulta;
namespace clinicoCadastro = catalogo::ArqClinico;
namespace principalCadastro = catalogo::ArqMain;
namespace consultaCadastro = catalogo::ArqConsulta;
namespace clinicoCadastro = catalogo::ArqClinico;

// Points to the instance created last; its destructor sets it back to null.
TfrmFuncionarioCadastro* frmFuncionarioCadastro = nullptr;

namespace {

const int kTelaFuncionario = 5001001;
const int kTelaLocacao = 5001002;

// The value in the trailing comment is the same colour with its bytes in blue, green, red order:
// 0E 4D 02 reads 024D0E.
const QColor kVerdeAtivo(0x0E, 0x4D, 0x02); // $024D0E

QWidget* linhaBotoes(QWidget* parent, std::initializer_list<QWidget*> botoes)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 4, 0, 4);
    for (QWidget* b : botoes)
        l->addWidget(b);
    // The stretch keeps the buttons at the left. A widget the caller adds later lands after it, at
    // the right edge.
    l->addStretch(1);
    return w;
}

void pintaFundo(QWidget* w, const QColor& cor)
{
    // A child widget does not paint its palette's Window colour unless it is told to fill its
    // background.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, cor);
    w->setPalette(p);
}

QLabel* legendaFuncionario(QWidget* parent, const QString& texto, const QColor& cor)
{
    auto* q = new QLabel(parent);
    q->setFixedSize(14, 14);
    pintaFundo(q, cor);
    q->setFrameShape(QFrame::Box);
    q->setToolTip(texto);
    return q;
}

// The employee's list tabs: the button row above the grid, at its left.
TAbaLista::Disposicao listaFuncionario()
{
    TAbaLista::Disposicao d;
    d.botoesADireita = false;
    d.botoesAcima = true;
    return d;
}

// The record stamp of the current row of a list, when it has one.
void mostraAssinaturaFuncionario(TClientDataSet* ds)
{
    // Without an open dataset and a row there is no stamp to read, so the button does nothing.
    // Both the employee and the job history come through here, and the field name is the same for
    // both.
    if (TemLinha(ds))
        MostraAssinatura(ds->FieldByName(clinicoCadastro::cdsFuncionario::Campo::ASSINA)->AsString());
}

// A deletion asked with the error icon, "Sim" the default.
bool confirmaExclusaoFuncionario(const QString& texto)
{
    qv::MessageRequest r;
    r.icon = qv::MessageIcon::Error;
    r.caption = QStringLiteral("Atenção");
    r.text = texto;
    r.buttons = qv::Yes | qv::No;
    r.defaultButton = qv::Yes;
    // Only an explicit "Sim" returns true; any other way out of the box keeps the record.
    return qv::showMessage(r) == qv::Yes;
}

// A new job-history row of the employee in his company, active from today.
void acrescentaLocacaoFuncionario(TClientDataSet* cdsFunProfissiografia, int funcionario, int empresa)
{
    const clinicoCadastro::cdsFunProfissiografia historico(cdsFunProfissiografia);
    // The row is left in insert state, not posted. Both callers open TfrmManutProfissiografia on
    // it right away, and that dialog carries on from there.
    historico->Append();
    historico.FUNCODIGO()->SetAsInteger(funcionario);
    historico.EMPCODIGO()->SetAsInteger(empresa);
    // The start date is today at midnight, so no time of day gets into the field.
    historico.FUNDTINICIO()->SetValue(QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
    historico.FUNATIVO()->SetAsInteger(1);
}

} // namespace

TfrmFuncionarioCadastro::TfrmFuncionarioCadastro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFuncionarioCadastro"));
    frmFuncionarioCadastro = this;
    SetCaption(QStringLiteral("Cadastro de Funcionários"));
    SetTag(kTelaFuncionario);
    resize(1080, 760);
    // Clinico throws when the clinical module has not been created, so the form cannot be built
    // without it. Both pointers are set before the tabs are assembled, since the handlers
    // connected there use them.
    cdsFuncionario = Clinico<clinicoCadastro::cdsFuncionario>();
    cdsFunProfissiografia = Clinico<clinicoCadastro::cdsFunProfissiografia>();

    auto* raiz = new QVBoxLayout(this);
    lblEmpresa = new QLabel(this);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    lblEmpresa->setAlignment(Qt::AlignCenter);
    QFont fe = lblEmpresa->font();
    fe.setBold(true);
    fe.setPointSize(fe.pointSize() + 3);
    lblEmpresa->setFont(fe);
    lblContato = new QLabel(this);
    lblContato->setObjectName(QStringLiteral("lblContato"));
    lblContato->setAlignment(Qt::AlignCenter);
    raiz->addWidget(lblEmpresa);
    raiz->addWidget(lblContato);
    // The two lines start hidden, since no employee is loaded yet; mostraCabecalho shows them once
    // they have text.
    lblEmpresa->hide();
    lblContato->hide();

    pcFuncionario = new qv::ui::TPageControl(this);
    pcFuncionario->setObjectName(QStringLiteral("pcFuncionario"));
    tsFuncionario = new qv::ui::TTabSheet(pcFuncionario, QStringLiteral("Funcionário"));
    tsFuncionario->setObjectName(QStringLiteral("tsFuncionario"));
    tsLocacao = new qv::ui::TTabSheet(pcFuncionario, QStringLiteral("Locação"));
    tsLocacao->setObjectName(QStringLiteral("tsLocacao"));
    raiz->addWidget(pcFuncionario, 5);
    pcExames = new qv::ui::TPageControl(this);
    pcExames->setObjectName(QStringLiteral("pcExames"));
    raiz->addWidget(pcExames, 4);

    montaFuncionario();
    montaLocacao();
    // The lower tabs get the form as their context, so they are created last, when the datasets
    // and the upper tabs they may ask about are in place.
    abaExames = new TFuncionarioExames(this, pcExames);

    connect(pcFuncionario, &qv::ui::TPageControl::OnChange, this, [this] {
        // Only entering the job history loads anything. When tsLocacaoShow sends the user back to
        // the first tab, this test keeps that change from doing further work.
        if (pcFuncionario->ActivePage() == tsLocacao)
            Protegido([this] { tsLocacaoShow(); });
    });
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    // With the window as its context, F3 works whichever control of the form has the focus.
    f3->setContext(Qt::WindowShortcut);
    connect(f3, &QShortcut::activated, this, [this] { Protegido([this] { btnConsultaFuncionarioClick(this); }); });
}

TfrmFuncionarioCadastro::~TfrmFuncionarioCadastro()
{
    // A newer instance may have taken over the global pointer, so it is cleared only if it still
    // refers to this form.
    if (frmFuncionarioCadastro == this)
        frmFuncionarioCadastro = nullptr;
}

void TfrmFuncionarioCadastro::montaFuncionario()
{
    auto* lay = new QVBoxLayout(tsFuncionario);
    btnIncFuncionario = Botao(tsFuncionario, "btnIncFuncionario", QStringLiteral("Novo"), kTelaFuncionario,
        &TfrmFuncionarioCadastro::btnIncFuncionarioClick);
    btnIncFuncionario->setIcon(imgPadrao16(0));
    pmNovoFuncionario = new QMenu(btnIncFuncionario);
    actImportarFuncionario = pmNovoFuncionario->addAction(QStringLiteral("Importar"));
    btnIncFuncionario->SetDropDownMenu(pmNovoFuncionario);
    btnAltFuncionario = Botao(tsFuncionario, "btnAltFuncionario", QStringLiteral("Editar"), kTelaFuncionario,
        &TfrmFuncionarioCadastro::btnAltFuncionarioClick);
    btnAltFuncionario->setIcon(imgPadrao16(2));
    btnExcFuncionario = Botao(tsFuncionario, "btnExcFuncionario", QStringLiteral("Excluir"), kTelaFuncionario,
        &TfrmFuncionarioCadastro::btnExcFuncionarioClick);
    btnExcFuncionario->setIcon(imgPadrao16(3));
    btnVisAssinaturaFun = Botao(tsFuncionario, "btnVisAssinaturaFun", QStringLiteral("Assinatura"), kTelaFuncionario,
        &TfrmFuncionarioCadastro::btnVisAssinaturaFunClick);
    btnConsultaFuncionario = Botao(tsFuncionario, "btnConsultaFuncionario",
        QStringLiteral("Consultar Funcionários (F3)"), 1, &TfrmFuncionarioCadastro::btnConsultaFuncionarioClick);
    btnConsultaFuncionario->setIcon(imgPadrao16(1));
    lblStatus = new QLabel(QStringLiteral("Funcionário Ativo"), tsFuncionario);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont fs = lblStatus->font();
    fs.setBold(true);
    fs.setItalic(true);
    fs.setPointSize(fs.pointSize() + 2);
    lblStatus->setFont(fs);
    auto* topo = linhaBotoes(tsFuncionario,
        {btnIncFuncionario, btnAltFuncionario, btnExcFuncionario, btnVisAssinaturaFun, btnConsultaFuncionario});
    // The status label is added after the stretch of linhaBotoes, which pushes it to the right
    // edge of the button row.
    static_cast<QHBoxLayout*>(topo->layout())->addWidget(lblStatus);
    lay->addWidget(topo);

    pnlFundo = PainelPadrao(tsFuncionario, "pnlFundo");
    pintaFundo(pnlFundo, Qt::white);
    lay->addWidget(pnlFundo, 1);
    auto* g = new QGridLayout(pnlFundo);
    qv::data::TDataSource* fonte = FonteClinico("dsFuncionario");
    using C = clinicoCadastro::cdsFuncionario::Campo;
    auto campo = [&](QLatin1String nome, const QString& rotulo, int linha, int coluna, int ocupa = 1) {
        auto* l = new QLabel(rotulo, pnlFundo);
        auto* e = new qv::ui::TDBEdit(pnlFundo);
        e->setObjectName(QStringLiteral("edt") + nome);
        e->SetDataSource(fonte);
        e->SetDataField(nome);
        // The fields only display; changes are made in TfrmFuncionarioManut.
        e->setReadOnly(true);
        g->addWidget(l, linha * 2, coluna, 1, ocupa);
        g->addWidget(e, linha * 2 + 1, coluna, 1, ocupa);
        return e;
    };
    campo(C::FUNCODIGO, QStringLiteral("Código"), 0, 0);
    campo(C::FUNNOME, QStringLiteral("Nome"), 0, 1, 3);
    campo(C::FUNNASCIMENTO, QStringLiteral("Nascimento"), 1, 0);
    campo(C::FUNDTINICIAL, QStringLiteral("Início"), 1, 1);
    campo(C::FUNADMISSAO, QStringLiteral("Admissão"), 1, 2);
    campo(C::FUNDEMISSAO, QStringLiteral("Demissão"), 1, 3);
    campo(C::FUNDESCSEXO, QStringLiteral("Sexo"), 2, 0);
    campo(C::ESTDESCRICAO, QStringLiteral("Estado Civil"), 2, 1);
    campo(C::FUNRG, QStringLiteral("RG"), 2, 2);
    campo(C::FUNCPF, QStringLiteral("CPF"), 2, 3);
    campo(C::FUNCTPS, QStringLiteral("CTPS"), 3, 0);
    campo(C::FUNNIT, QStringLiteral("NIT"), 3, 1);
    campo(C::FUNTPDEFDESC, QStringLiteral("Tipo Beneficiário"), 3, 2, 2);
    imgFoto = new qv::ui::TDBImage(pnlFundo);
    imgFoto->setObjectName(QStringLiteral("imgFoto"));
    imgFoto->setFixedSize(120, 140);
    imgFoto->setFrameShape(QFrame::StyledPanel);
    imgFoto->SetDataSource(fonte);
    imgFoto->SetDataField(C::FUNFOTO);
    g->addWidget(new QLabel(QStringLiteral("Foto"), pnlFundo), 0, 4);
    // The photo covers rows 1 to 7 of column 4, beside the four lines of fields, which end at row
    // 7. Row 8 takes the spare height, so the fields stay at the top.
    g->addWidget(imgFoto, 1, 4, 7, 1, Qt::AlignTop);
    g->setRowStretch(8, 1);
    LigaAcao(actImportarFuncionario, this, [this] { importa<qv::contratos::cadastro::ImportacaoFuncionarios>(); });
}

void TfrmFuncionarioCadastro::montaLocacao()
{
    using C = clinicoCadastro::cdsFunProfissiografia::Campo;
    // This helper lives only until the method ends; the grid and buttons it makes are kept in
    // members because the rest of the form needs them.
    TAbaLista lista(tsLocacao, FonteClinico("dsFunProfissiografia"), "grdLocacao", listaFuncionario());
    btnIncLocacao = lista.Botao("btnIncLocacao", QStringLiteral("Novo"), kTelaLocacao, this,
        &TfrmFuncionarioCadastro::btnIncLocacaoClick, {}, 0);
    pmNovoLocacao = new QMenu(btnIncLocacao);
    actImportarLocacao = pmNovoLocacao->addAction(QStringLiteral("Importar"));
    btnIncLocacao->SetDropDownMenu(pmNovoLocacao);
    btnAltLocacao = lista.Botao("btnAltLocacao", QStringLiteral("Editar"), kTelaLocacao, this,
        &TfrmFuncionarioCadastro::btnAltLocacaoClick, {}, 2);
    btnExcLocacao = lista.Botao("btnExcLocacao", QStringLiteral("Excluir"), kTelaLocacao, this,
        &TfrmFuncionarioCadastro::btnExcLocacaoClick, {}, 3);
    btnVisAssinaturaLocacao = lista.Botao("btnVisAssinaturaLocacao", QStringLiteral("Assinatura"), kTelaLocacao, this,
        &TfrmFuncionarioCadastro::btnVisAssinaturaLocacaoClick);
    lista.botoes->addWidget(legendaFuncionario(lista.pnlBotoes, QStringLiteral("Função Ativa"), kVerdeAtivo));
    lista.botoes->addWidget(new QLabel(QStringLiteral("Função Ativa"), lista.pnlBotoes));
    grdLocacao = lista.grade;
    grdLocacao->AddColumn(C::SETNOME, QStringLiteral("Setor"), 200);
    grdLocacao->AddColumn(C::FCONOME, QStringLiteral("Função"), 200);
    grdLocacao->AddColumn(C::CGONOME, QStringLiteral("Cargo"), 180);
    grdLocacao->AddColumn(C::GHENOME, QStringLiteral("GHE"), 180);
    grdLocacao->AddColumn(C::FUNDTINICIO, QStringLiteral("Data Inicio"), 100);
    grdLocacao->AddColumn(C::FUNDTFIM, QStringLiteral("Data Fim"), 100);
    grdLocacao->TitleClickOrders = true;
    // The column argument is ignored, so the whole row of an active function turns green. A null
    // FUNATIVO converts to 0 and keeps the normal colours.
    grdLocacao->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        if (g->Valor(row, C::FUNATIVO).toInt() == 1) {
            fundo = kVerdeAtivo;
            texto = Qt::white;
        }
    };
    LigaAcao(actImportarLocacao, this, [this] { importa<qv::contratos::cadastro::ImportacaoLocacao>(); });
}

// ---------------------------------------------------------------- state

int TfrmFuncionarioCadastro::empresa() const
{
    // The company is always that of the current employee row, so an employee has to be loaded for
    // the value to mean anything.
    return Funcionario().EMPCODIGO()->AsInteger();
}

bool TfrmFuncionarioCadastro::integracao() const
{
    // An employee registered here carries the session's núcleo, set in btnIncFuncionarioClick; a
    // different one marks him as coming from an integration, and btnExcFuncionarioClick refuses to
    // delete him.
    return Funcionario().NUCCODIGO()->AsInteger() != Sessao.NucCodigo;
}

QString TfrmFuncionarioCadastro::Faturamento(const QVariant& data)
{
    // Each question goes to the server over dmArqMain's connection and nothing is cached, so the
    // answer is current but costs a call.
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    return proxy.Faturamento(empresa(), data.toDateTime());
}

bool TfrmFuncionarioCadastro::faturado(const QVariant& data)
{
    // Any answer other than "S" counts as billed, so an empty or unexpected one blocks the
    // deletion instead of allowing it.
    return Faturamento(data) != QLatin1String("S");
}

QString TfrmFuncionarioCadastro::ValidaModulo(const QString& modulo)
{
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    return proxy.ValidaModulo(Sessao.NucCodigo, empresa(), modulo);
}

void TfrmFuncionarioCadastro::AbreFuncionario(int codigo)
{
    using P = clinicoCadastro::cdsFuncionario::Param;
    // The dataset is reopened with the employee's code and today at midnight as the reference
    // date. Code 0 is what the form passes to have the dataset open without an employee.
    Reabre(cdsFuncionario, {{P::FUNCODIGO, codigo}, {P::FEADATA, QDateTime(qv::sys::Clock::today(), QTime(0, 0))}});
    lblEmpresa->setText(Funcionario().EMPRAZAOSOCIAL()->AsString());
    const QString fone = Funcionario().EMPDESCFONE()->AsString();
    // The prefix is added only when there is a row. Otherwise "Contato: " alone would count as
    // text and mostraCabecalho would show the line for nobody.
    lblContato->setText(TemLinha(cdsFuncionario) ? QStringLiteral("Contato: ") + fone : QString());
    mostraCabecalho();
}

void TfrmFuncionarioCadastro::mostraCabecalho()
{
    // No employee, no band: the lines above the tabs show only when they say something.
    lblEmpresa->setVisible(!lblEmpresa->text().isEmpty());
    lblContato->setVisible(!lblContato->text().isEmpty());
}

// Runs an import routine that another part of the program registers under the contract's name. The
// template is defined in this source file, so a use from another file would need the definition
// moved to the header.
template <typename C> void TfrmFuncionarioCadastro::importa()
{
    // The routine is checked first, so the user gets a message when it is not registered.
    if (!qv::core::RotinaRegistrada(C::Rotina())) {
        MsgInformacao(qv::core::RecursoIndisponivel(C::Rotina()));
        return;
    }
    qv::core::ExecutaRotina(C::Rotina());
    // The import may have changed the employee on screen, so he is read again; with no employee
    // there is nothing to refresh.
    if (TemLinha(cdsFuncionario))
        refreshFuncionario();
}

void TfrmFuncionarioCadastro::refreshFuncionario()
{
    // The code is read from the current row before the dataset is reopened, so the same employee
    // comes back.
    AbreFuncionario(Funcionario().FUNCODIGO()->AsInteger());
}

void TfrmFuncionarioCadastro::AplicaFuncionario()
{
    // A detail's deletion left the employee row in edit: post it, then send the
    // employee with his nested records; a refusal (shown by the module) is undone.
    cdsFuncionario->CheckBrowseMode();
    // The argument 0 tolerates no errors, and a result other than 0 means that something was
    // refused. CancelUpdates then drops all the pending changes, not only the refused one.
    if (cdsFuncionario->ApplyUpdates(0) != 0)
        cdsFuncionario->CancelUpdates();
    // The employee as the server now has him: the nested lists are read again
    // (after an apply the sibling lists would not log a later change).
    refreshFuncionario();
}

int TfrmFuncionarioCadastro::Codigo() const
{
    // Zero is the answer for "no employee", and also the code of a new one that the server has not
    // saved yet.
    return TemLinha(cdsFuncionario) ? Funcionario().FUNCODIGO()->AsInteger() : 0;
}

bool TfrmFuncionarioCadastro::Gravado()
{
    return TemLinha(cdsFuncionario);
}

void TfrmFuncionarioCadastro::Edita()
{
    // A row already being inserted or edited is left alone, and so is a closed dataset; only
    // browsing turns into editing.
    if (cdsFuncionario->State() == DataSetState::Browse)
        cdsFuncionario->Edit();
}

// A dismissal date wins over the status, so an employee with status 0 and a date is "Demitido",
// not "Inativo". The status is tested for null before its number is read, because a null would
// convert to 0 and look inactive; an unknown status therefore counts as active.
QString TfrmFuncionarioCadastro::TextoStatus(const QVariant& status, const QVariant& demissao)
{
    if (!demissao.isNull() && demissao.isValid() && !demissao.toString().isEmpty())
        return QStringLiteral("Funcionário Demitido");
    if (!status.isNull() && status.isValid() && status.toInt() == 0)
        return QStringLiteral("Funcionário Inativo");
    return QStringLiteral("Funcionário Ativo");
}

// The same precedence as TextoStatus, so text and colour agree: dismissed is red, inactive yellow,
// the rest white. The red is stronger after an edit than when the employee is merely shown. The
// values in the trailing comments have their bytes in blue, green, red order, so $80FFFF is FF FF
// 80 here.
QColor TfrmFuncionarioCadastro::CorStatus(const QVariant& status, const QVariant& demissao, bool aposEdicao)
{
    if (!demissao.isNull() && demissao.isValid() && !demissao.toString().isEmpty())
        return aposEdicao ? QColor(0xFF, 0x00, 0x00) : QColor(0xF4, 0x42, 0x42); // $0000FF, $4242F4
    if (!status.isNull() && status.isValid() && status.toInt() == 0)
        return QColor(0xFF, 0xFF, 0x80); // $80FFFF
    return Qt::white;
}

void TfrmFuncionarioCadastro::MostraStatus(bool aposEdicao)
{
    // Both values stay empty when there is no row, which gives a white panel.
    QVariant status, demissao;
    if (TemLinha(cdsFuncionario)) {
        status = Funcionario().FUNSTATUS()->Value();
        demissao = Funcionario().FUNDEMISSAO()->Value();
    }
    // After an edit only the background is repainted; the text is left as it was.
    if (!aposEdicao)
        lblStatus->setText(TextoStatus(status, demissao));
    pintaFundo(pnlFundo, CorStatus(status, demissao, aposEdicao));
}

void TfrmFuncionarioCadastro::FormShow(QObject* sender)
{
    CursorTela(Qt::WaitCursor);
    TfrmPadrao::FormShow(sender);
    pcFuncionario->SetActivePage(tsFuncionario);
    pcExames->SetActivePageIndex(0);
    // MostraCadastroFuncionario loads its employee before the form is shown. Opening code 0
    // without this test would replace him with an empty screen.
    if (!cdsFuncionario->Active())
        AbreFuncionario(0);
    // Pending events are handled first, so the form can paint itself before the access rights are
    // read.
    QCoreApplication::processEvents();
    abaExames->LeAcessoExclusao();
    CursorTela(Qt::ArrowCursor);
}

// ---------------------------------------------------------------- the employee

void TfrmFuncionarioCadastro::btnConsultaFuncionarioClick(QObject*)
{
    auto consulta = std::make_unique<TfrmFuncionarioConsulta>(nullptr);
    const int mr = consulta->ShowModal();
    // The search form leaves its result in a dataset of dmArqConsulta, and the chosen employee is
    // that dataset's current row. The form's own mrOk is not enough, because the result may hold
    // no row.
    const auto achados = consultaCadastro::cdsConsFuncionario::De(dmArqConsulta);
    if (mr == mrOk && TemLinha(achados)) {
        AbreFuncionario(achados.FUNCODIGO()->AsInteger());
        MostraStatus(false);
    }
}

void TfrmFuncionarioCadastro::btnIncFuncionarioClick(QObject*)
{
    // The history on screen belongs to the previous employee, so it is closed before a new one is
    // started.
    cdsFunProfissiografia->Close();
    // Append needs an open dataset, which may not be there if no employee was ever loaded.
    if (!cdsFuncionario->Active())
        AbreFuncionario(0);
    cdsFuncionario->Append();
    // Zero marks an employee the server has not numbered yet. The test further down relies on it
    // to tell a saved employee from an unsaved one.
    Funcionario().FUNCODIGO()->SetAsInteger(0);
    Funcionario().FUNSEXO()->SetAsInteger(1);
    Funcionario().FUNTPDEF()->SetAsInteger(1);
    Funcionario().FUNSTATUS()->SetAsInteger(1);
    Funcionario().FUNDTINICIAL()->SetValue(QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
    // The núcleo and customer that register him.
    Funcionario().NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    Funcionario().CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
    bool recuperado = false;
    int codigo = 0;
    {
        // A failure on the way leaves no half-made employee in the list.
        auto desfaz = qScopeGuard([this] {
            // The guard acts only when an exception leaves this block. The row may already be
            // posted by then, so the state is tested before cancelling.
            if (cdsFuncionario->State() == DataSetState::Insert)
                cdsFuncionario->Cancel();
            refreshFuncionario();
        });
        auto dlg = std::make_unique<TfrmFuncionarioManut>(nullptr);
        // The flag can be set while the dialog is being built or while it is shown, so it is read
        // here and again after ShowModal.
        recuperado = dlg->bRecuperaCadastro;
        // The dialog may already have decided to stop while it was created. In that case
        // ResultadoCriacao is not mrOk and it is never shown.
        if (dlg->ResultadoCriacao() == mrOk && dlg->ShowModal() == mrOk) {
            // Saved: the server gave the employee his code. Only then does the
            // job history get its first row.
            codigo = Funcionario().FUNCODIGO()->AsInteger();
            // A code above zero together with an empty change log means the server accepted the
            // employee. If either is missing, no history row is made, as it would point to an
            // employee who does not exist.
            if (codigo > 0 && cdsFuncionario->ChangeCount() == 0) {
                // The history was closed at the start, so it is opened with the new code before a
                // row can be appended.
                Reabre(cdsFunProfissiografia, {{clinicoCadastro::cdsFunProfissiografia::Param::FUNCODIGO, codigo}});
                acrescentaLocacaoFuncionario(cdsFunProfissiografia, codigo, empresa());
                auto hist = std::make_unique<TfrmManutProfissiografia>(nullptr);
                hist->ShowModal();
            }
            MostraStatus(true);
        }
        recuperado = recuperado || dlg->bRecuperaCadastro;
        // The normal path does its own cleaning below, so the guard is switched off here.
        desfaz.dismiss();
    }
    // A cancelled insert leaves the screen empty; an employee taken over is shown.
    DescartaAlteracoes(cdsFuncionario);
    refreshFuncionario();
    // An employee taken over by the dialog already existed, so his status is shown as for a
    // search, text included.
    if (recuperado)
        MostraStatus(false);
}

void TfrmFuncionarioCadastro::btnAltFuncionarioClick(QObject*)
{
    if (!TemLinha(cdsFuncionario)) {
        MensagemErro(QStringLiteral("Selecione um Funcionário"), QStringLiteral("Atenção"));
        return;
    }
    // The code is kept now because the reload runs after the edit has been cancelled or sent,
    // whatever the row then holds.
    const int codigo = Funcionario().FUNCODIGO()->AsInteger();
    auto reabre = [this, codigo] {
        // Whatever the dialog did not send to the server is dropped here, so closing it without
        // saving loses the changes on purpose.
        if (cdsFuncionario->State() == DataSetState::Edit)
            cdsFuncionario->Cancel();
        if (cdsFuncionario->ChangeCount() > 0)
            cdsFuncionario->CancelUpdates();
        AbreFuncionario(codigo);
        MostraStatus(true);
    };
    {
        // The guard is declared before the dialog, so the dialog is destroyed first and the reload
        // then runs, also when an exception leaves the block.
        const auto reabreSempre = qScopeGuard(reabre);
        cdsFuncionario->Edit();
        auto dlg = std::make_unique<TfrmFuncionarioManut>(nullptr);
        // The company cannot be changed on an existing employee.
        dlg->edtEmpCodigo->setEnabled(false);
        dlg->edtEmpRazaoSocial->setEnabled(false);
        dlg->btnPesqEmpresa->setEnabled(false);
        // A date already filled in is locked, and one still null stays open. An employee without a
        // dismissal date can therefore be dismissed here, but an existing dismissal cannot be
        // altered.
        if (!Funcionario().FUNDTINICIAL()->IsNull())
            dlg->deInicio->setEnabled(false);
        if (!Funcionario().FUNDEMISSAO()->IsNull())
            dlg->deDemissao->setEnabled(false);
        dlg->ShowModal();
    }
}

void TfrmFuncionarioCadastro::btnExcFuncionarioClick(QObject*)
{
    if (!TemLinha(cdsFuncionario))
        return;
    // The local test comes before the billing question, which needs a call to the server, and the
    // user is asked to confirm only when both allow the deletion.
    if (integracao()) {
        MsgInformacao(QStringLiteral("Não é possível excluir um Funcionário gerado por integração. Verifique."));
        return;
    }
    const QVariant inicio = Funcionario().FUNDTINICIAL()->Value();
    // An employee without a start date has nothing to compare with the last billing, so the server
    // is not asked and the deletion may go on.
    if (!inicio.isNull() && inicio.isValid() && faturado(inicio)) {
        MensagemErro(
            QStringLiteral("Funcionário foi incluido no ultimo faturamento.\n Não é possível excluir o funcionário."),
            QStringLiteral("Atenção"));
        return;
    }
    if (!confirmaExclusaoFuncionario(QStringLiteral("Confirma a Exclusão do Funcionário?")))
        return;
    // The deletion stays local until ApplyUpdates sends it; if it is refused, CancelUpdates brings
    // the row back and the header is left as it was.
    cdsFuncionario->Delete();
    if (cdsFuncionario->ApplyUpdates(0) != 0) {
        cdsFuncionario->CancelUpdates();
        return;
    }
    // The texts are cleared by hand because this path does not go through AbreFuncionario.
    lblEmpresa->clear();
    lblContato->clear();
    mostraCabecalho();
    MostraStatus(false);
}

void TfrmFuncionarioCadastro::btnVisAssinaturaFunClick(QObject*)
{
    mostraAssinaturaFuncionario(cdsFuncionario);
}

// ---------------------------------------------------------------- the job history

void TfrmFuncionarioCadastro::tsLocacaoShow()
{
    if (cdsFuncionario->Active() && !cdsFuncionario->IsEmpty()) {
        // The list is read again each time the tab is entered, so it follows the employee now
        // loaded.
        Reabre(cdsFunProfissiografia,
            {{clinicoCadastro::cdsFunProfissiografia::Param::FUNCODIGO, Funcionario().FUNCODIGO()->AsInteger()}});
        return;
    }
    // The message appears only when the dataset is open but empty. With a closed dataset the form
    // goes back to the first tab without a word.
    if (cdsFuncionario->Active())
        MensagemErro(QStringLiteral("Selecione um funcionário"), QStringLiteral("Atenção"));
    pcFuncionario->SetActivePage(tsFuncionario);
}

void TfrmFuncionarioCadastro::btnIncLocacaoClick(QObject*)
{
    if (!TemLinha(cdsFuncionario)) {
        MensagemErro(QStringLiteral("Selecione um funcionário"), QStringLiteral("Atenção"));
        return;
    }
    sEmpModulo = ValidaModulo(QStringLiteral("M"));
    sEmpModuloAdm = ValidaModulo(QStringLiteral("A"));
    sEmpModuloSeg = ValidaModulo(QStringLiteral("S"));
    // One "S" among the three modules is enough: answers of "N", "S" and "N" let the row be added,
    // and only a company with none of them is turned away.
    if (sEmpModulo != QLatin1String("S") && sEmpModuloAdm != QLatin1String("S")
        && sEmpModuloSeg != QLatin1String("S")) {
        MsgInformacao(QStringLiteral("Empresa sem acesso a esse tipo de serviço !"));
        return;
    }
    const int codigo = Funcionario().FUNCODIGO()->AsInteger();
    // Entering the tab normally opens the history, so it is opened here only if it was closed
    // since, as btnIncFuncionarioClick does.
    if (!cdsFunProfissiografia->Active())
        Reabre(cdsFunProfissiografia, {{clinicoCadastro::cdsFunProfissiografia::Param::FUNCODIGO, codigo}});
    acrescentaLocacaoFuncionario(cdsFunProfissiografia, codigo, empresa());
    auto dlg = std::make_unique<TfrmManutProfissiografia>(nullptr);
    dlg->ShowModal();
}

void TfrmFuncionarioCadastro::btnAltLocacaoClick(QObject*)
{
    if (!TemLinha(cdsFunProfissiografia)) {
        MensagemErro(QStringLiteral("Não existem registro para serem editados"), QStringLiteral("Atenção"));
        return;
    }
    cdsFunProfissiografia->Edit();
    auto dlg = std::make_unique<TfrmManutProfissiografia>(nullptr);
    const QVariant ativa = clinicoCadastro::cdsFunProfissiografia(cdsFunProfissiografia).ANAATIVA()->Value();
    // What counts is whether ANAATIVA has a value, not which one: 0 enables the dialog fully just
    // as 1 does, and only null does not.
    dlg->bHabilitaTotal = !ativa.isNull() && ativa.isValid();
    dlg->ShowModal();
}

void TfrmFuncionarioCadastro::btnExcLocacaoClick(QObject*)
{
    if (!TemLinha(cdsFunProfissiografia))
        return;
    if (!confirmaExclusaoFuncionario(QStringLiteral("Confirma a Exclusão do Registro?")))
        return;
    cdsFunProfissiografia->Delete();
    // A refused deletion is undone, so the row returns to the list.
    if (cdsFunProfissiografia->ApplyUpdates(0) != 0)
        cdsFunProfissiografia->CancelUpdates();
}

void TfrmFuncionarioCadastro::btnVisAssinaturaLocacaoClick(QObject*)
{
    mostraAssinaturaFuncionario(cdsFunProfissiografia);
}

// ---------------------------------------------------------------- opener

void MostraCadastroFuncionario(int codigo)
{
    // The form belongs to this function and is destroyed on return, which is safe because
    // ShowModal does not return until it is closed.
    auto form = std::make_unique<TfrmFuncionarioCadastro>(nullptr);
    form->AbreFuncionario(codigo);
    // The employee is loaded before anything is shown, so an unknown code ends in a message and
    // the form never appears.
    if (!TemLinha(form->cdsFuncionario)) {
        MsgInformacao(QStringLiteral("Funcionário não encontrado. Verifique !"));
        return;
    }
    form->MostraStatus(false);
    form->ShowModal();
}

#include "moc_funcionariocadastro.cpp"
