/*
 * These are three windows around medical appointments: booking an employee for an occupational
 * exam, checking a locator code with the server, and entering the dates of an external session.
 * The rows they edit live in client datasets of shared data modules, so what one window or dialog
 * leaves there is what the next one reads. A booking goes from the exam type to an employee, whose
 * query row is checked, copied into the scheduling and used to list the exams needed. Saving posts
 * the row and applies it to the server; a refusal puts the row back into edit and leaves the
 * window open.
 */
#include "medicine/atendimento/agendamento.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmClinicoClient.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/cores.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "registry/funcionario/funcionariomanut.h"
#include "registry/pesquisas/funcionarioconsulta.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using namespace qv::ui;
using qv::data::DataSetState;
using qv::data::Reabre;
using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace nc = catalogo::ArqClinico;
namespace nq = catalogo::ArqConsulta;

// Points at the booking window built last. The constructor sets it and the destructor clears it,
// so it is null while no such window exists.
TfrmAtendimentoCadastro* frmAtendimentoCadastro = nullptr;

namespace {

// Builds a new typed wrapper around the module's dataset on each call. Wrappers taken in different
// methods therefore see the same current row, and an edit made through one shows through the
// others.
nc::cdsAtendimento agendamentoAtual()
{
    return nc::cdsAtendimento(dmArqClinico->cdsAtendimento);
}

nq::cdsConsFuncionario consultaFuncionario()
{
    return nq::cdsConsFuncionario::De(dmArqConsulta);
}

// Today at midnight, for date fields and parameters that must carry no time: at 14:30 on 5 May it
// gives 5 May 00:00.
QDateTime hojeSemHora()
{
    return QDateTime(qv::sys::Clock::today(), QTime(0, 0));
}

// The texts of the kinds of exam, values 1 to 5.
const QStringList& tiposAtendimento()
{
    // The order is a contract. The radio group pairs these texts by position with the stored
    // values 1 to 5, and the employee search tests index 3 for a change of function. Moving an
    // entry would change the meaning of saved rows.
    static const QStringList t{QStringLiteral("Admissional"), QStringLiteral("Periódico"),
        QStringLiteral("Demissional"), QStringLiteral("Mudança de Função"), QStringLiteral("Retorno ao Trabalho")};
    return t;
}

// The field must exist before its label, because it is passed in as the label's buddy. The parent
// widget owns the label, so callers need not keep the pointer.
QLabel* rotuloDe(QWidget* pai, const QString& texto, QWidget* par)
{
    auto* l = new QLabel(texto, pai);
    l->setBuddy(par);
    return l;
}

// Makes an edit bound to one field of the data source. The widget reads and writes the dataset's
// current row by itself, which is why the save handler never copies texts out of these edits.
TDBEdit* campoDe(QWidget* pai, const char* nome, TDataSource* ds, const QString& f, bool somenteLeitura = false)
{
    auto* e = new TDBEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetDataSource(ds);
    e->SetDataField(f);
    if (somenteLeitura) {
        e->setReadOnly(true);
        // Tab skips the read-only fields, while a click can still put the cursor there to select
        // and copy the text.
        e->setFocusPolicy(Qt::ClickFocus);
    }
    return e;
}

} // namespace

// The data module must exist before this window is built, since its datasets are dereferenced
// here. Nothing in the window opens the scheduling dataset or appends its row: the caller has to
// have it ready before showing the window.
TfrmAtendimentoCadastro::TfrmAtendimentoCadastro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAtendimentoCadastro"));
    SetCaption(QStringLiteral("Agendamento"));
    // With CustomizeWindowHint only the hints listed are applied, so the title bar comes without a
    // close button and the user is led to leave through Gravar or Cancelar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(760, 600);
    frmAtendimentoCadastro = this;
    dsAtendimento = new TDataSource(this);
    dsAtendimento->SetDataSet(dmArqClinico->cdsAtendimento);
    dsExameNecessario = new TDataSource(this);
    dsExameNecessario->SetDataSet(dmArqClinico->cdsExameNecessario);

    auto* lay = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    edtFunCodigo = campoDe(this, "edtFunCodigo", dsAtendimento, nc::cdsAtendimento::Campo::FUNCODIGO, true);
    edtFunCodigo->setMaximumWidth(90);
    btnPesquisarFuncionario = Botao(this, "btnPesquisarFuncionario", QString(), 1,
        &TfrmAtendimentoCadastro::btnPesquisarFuncionarioClick, {}, false);
    btnPesquisarFuncionario->setIcon(imgPadrao16(1));
    btnPesquisarFuncionario->setToolTip(QStringLiteral("Pesquisar Funcionário"));
    btnIncluirFuncionario = Botao(this, "btnIncluirFuncionario", QString(), 5001001,
        &TfrmAtendimentoCadastro::btnIncluirFuncionarioClick, {}, false);
    btnIncluirFuncionario->setIcon(imgPadrao16(0));
    btnIncluirFuncionario->setToolTip(QStringLiteral("Incluir Funcionário"));
    edtFunNome = campoDe(this, "edtFunNome", dsAtendimento, nc::cdsAtendimento::Campo::FUNNOME, true);
    edtFunNome->setToolTip(QStringLiteral("Dê um duplo clique para visualizar o funcionário"));
    // Routes the name field's events through eventFilter, where a double click opens the
    // employee's register.
    edtFunNome->installEventFilter(this);
    edtEmpRazaoSocial
        = campoDe(this, "edtEmpRazaoSocial", dsAtendimento, nc::cdsAtendimento::Campo::EMPRAZAOSOCIAL, true);
    edtFcoNome = campoDe(this, "edtFcoNome", dsAtendimento, nc::cdsAtendimento::Campo::FCONOME, true);
    auto* linhaFun = new QHBoxLayout;
    linhaFun->addWidget(edtFunCodigo);
    linhaFun->addWidget(btnPesquisarFuncionario);
    linhaFun->addWidget(btnIncluirFuncionario);
    linhaFun->addWidget(edtFunNome, 1);
    g->addWidget(rotuloDe(this, QStringLiteral("Funcionário"), edtFunCodigo), 0, 0);
    g->addLayout(linhaFun, 0, 1, 1, 3);
    g->addWidget(rotuloDe(this, QStringLiteral("Empresa"), edtEmpRazaoSocial), 1, 0);
    g->addWidget(edtEmpRazaoSocial, 1, 1, 1, 3);
    g->addWidget(rotuloDe(this, QStringLiteral("Função"), edtFcoNome), 2, 0);
    g->addWidget(edtFcoNome, 2, 1, 1, 3);
    lay->addLayout(g);

    rgTipoAtendimento = new TDBRadioGroup(QStringLiteral("Tipo de Atendimento "), this);
    rgTipoAtendimento->setObjectName(QStringLiteral("rgTipoAtendimento"));
    rgTipoAtendimento->SetItems(tiposAtendimento());
    // Values pair with the captions by position, so the fourth caption, at ItemIndex 3, stores "4"
    // in the row.
    rgTipoAtendimento->SetValues(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    rgTipoAtendimento->SetColumns(3);
    rgTipoAtendimento->SetDataSource(dsAtendimento);
    rgTipoAtendimento->SetDataField(nc::cdsAtendimento::Campo::ATETIPOEXAME);
    lay->addWidget(rgTipoAtendimento);

    auto* g2 = new QGridLayout;
    edtAteData = new TDBDateEdit(this);
    edtAteData->setObjectName(QStringLiteral("edtAteData"));
    edtAteData->SetDataSource(dsAtendimento);
    edtAteData->SetDataField(nc::cdsAtendimento::Campo::ATEDATA);
    edtAteHora = campoDe(this, "edtAteHora", dsAtendimento, nc::cdsAtendimento::Campo::ATEHORA);
    edtAteHora->SetEditMask(QStringLiteral("99:99;1; "));
    edtAteSenha = campoDe(this, "edtAteSenha", dsAtendimento, nc::cdsAtendimento::Campo::ATESENHA);
    chkReferencia = new TDBCheckBox(QStringLiteral("Atendimento de Referência"), this);
    chkReferencia->setObjectName(QStringLiteral("chkReferencia"));
    // Stored as 1 or 0 because the exam query receives this field as an integer parameter.
    chkReferencia->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    chkReferencia->SetDataSource(dsAtendimento);
    chkReferencia->SetDataField(nc::cdsAtendimento::Campo::ATEREFERENCIA);
    LigaBotao(chkReferencia, this, &TfrmAtendimentoCadastro::chkReferenciaClick);
    g2->addWidget(rotuloDe(this, QStringLiteral("Data"), edtAteData), 0, 0);
    g2->addWidget(edtAteData, 0, 1);
    g2->addWidget(rotuloDe(this, QStringLiteral("Hora"), edtAteHora), 0, 2);
    g2->addWidget(edtAteHora, 0, 3);
    g2->addWidget(rotuloDe(this, QStringLiteral("Senha"), edtAteSenha), 0, 4);
    g2->addWidget(edtAteSenha, 0, 5);
    g2->addWidget(chkReferencia, 0, 6);
    mmObservacao = new TDBMemo(this);
    mmObservacao->setObjectName(QStringLiteral("mmObservacao"));
    mmObservacao->SetDataSource(dsAtendimento);
    mmObservacao->SetDataField(nc::cdsAtendimento::Campo::ATEOBSERVACAO);
    mmObservacao->setMaximumHeight(70);
    g2->addWidget(rotuloDe(this, QStringLiteral("Observação"), mmObservacao), 1, 0);
    g2->addWidget(mmObservacao, 1, 1, 1, 6);
    lay->addLayout(g2);

    dbgExameNecessario = new TDBGrid(this);
    dbgExameNecessario->setObjectName(QStringLiteral("dbgExameNecessario"));
    dbgExameNecessario->SetDataSource(dsExameNecessario);
    dbgExameNecessario->AddColumn(nc::cdsExameNecessario::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 260);
    dbgExameNecessario->AddColumn(nc::cdsExameNecessario::Campo::EXAPERIODICIDADE, QStringLiteral("Periodicidade"), 90);
    // Each key is both the field name and the source of the column title: "ADM" keeps its first
    // letter and lowers the rest, giving "Adm".
    for (const char* k : {"ADM", "PER", "DEM", "MUD", "RET"}) {
        const QString f = QString::fromLatin1(k);
        dbgExameNecessario->AddCheckColumn(f, f.left(1) + f.mid(1).toLower());
    }
    // Paints a needed exam in the legend's colours when its row carries no company code, be it
    // null or 0. The column argument is ignored, so every cell of such a row is coloured alike.
    dbgExameNecessario->OnCustomDrawCell = [](TDBGrid* grid, int row, int, QColor& fundo, QColor& texto) {
        const QVariant empresa = grid->Valor(row, nc::cdsExameNecessario::Campo::EMPCODIGO);
        if (empresa.isNull() || empresa.toInt() == 0) {
            fundo = qv::medicine::CorWindows(qv::medicine::corExameNaoCadastrado);
            texto = qv::medicine::CorWindows(qv::medicine::clWhite);
        }
    };
    auto* linhaExames = new QHBoxLayout;
    linhaExames->addWidget(dbgExameNecessario, 1);
    lblLegenda = new QLabel(QStringLiteral("Exame não cadastrado na empresa"), this);
    lblLegenda->setObjectName(QStringLiteral("lblLegenda"));
    lblLegenda->setWordWrap(true);
    lblLegenda->setMaximumWidth(130);
    lblLegenda->setAlignment(Qt::AlignCenter);
    // A label does not paint its own background by default; without this the Window colour set
    // below would not show and the legend would not match the grid.
    lblLegenda->setAutoFillBackground(true);
    {
        QPalette p = lblLegenda->palette();
        p.setColor(QPalette::Window, qv::medicine::CorWindows(qv::medicine::corExameNaoCadastrado));
        p.setColor(QPalette::WindowText, qv::medicine::CorWindows(qv::medicine::clWhite));
        lblLegenda->setPalette(p);
    }
    auto* legenda = new QVBoxLayout;
    legenda->addWidget(lblLegenda);
    legenda->addStretch(1);
    linhaExames->addLayout(legenda);
    lay->addLayout(linhaExames, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmAtendimentoCadastro::btnGravarClick);
    btnGravar->setIcon(imgPadrao16(4));
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAtendimentoCadastro::btnCancelarClick);
    btnCancelar->setIcon(imgPadrao16(5));
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    lay->addLayout(botoes);
}

TfrmAtendimentoCadastro::~TfrmAtendimentoCadastro()
{
    // Only the window that the global still points at clears it. If a second one has been built
    // meanwhile, destroying the first leaves the pointer to the second intact.
    if (frmAtendimentoCadastro == this)
        frmAtendimentoCadastro = nullptr;
}

// Turns a double click on the employee's name into the register call and returns true so that the
// edit does not handle the event as well. Everything else goes on to the base class.
bool TfrmAtendimentoCadastro::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtFunNome && e->type() == QEvent::MouseButtonDblClick) {
        Protegido([this] { edtFunNomeDblClick(); });
        return true;
    }
    return TfrmPadrao::eventFilter(o, e);
}

void TfrmAtendimentoCadastro::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // The exam dataset is shared and outlives the window, so rows loaded for an earlier booking
    // are dropped before this one is shown.
    dmArqClinico->cdsExameNecessario->Close();
    // An edited scheduling shows the exams its employee needs.
    if (agendamentoAtual().FUNCODIGO()->AsInteger() > 0)
        CarregaExames();
    // The type comes first because both employee buttons refuse to work until one is chosen.
    rgTipoAtendimento->setFocus();
}

void TfrmAtendimentoCadastro::DoClose()
{
    // Closing in any way other than a saved "Gravar" drops the scheduling's changes.
    TClientDataSet* ds = dmArqClinico ? dmArqClinico->cdsAtendimento : nullptr;
    // The two steps undo different things: Cancel drops the row still being typed, CancelUpdates
    // the posted rows that have not reached the server. The open edit has to be ended before the
    // change log is reverted.
    if (ds && ds->Active()) {
        if (qv::data::Editando(ds))
            ds->Cancel();
        if (ds->ChangeCount() > 0)
            ds->CancelUpdates();
    }
    TfrmPadrao::DoClose();
}

// Gives up the whole booking, not just the last choice: it discards the row and closes the window
// with mrCancel. Besides the Cancelar button, a refused employee and an already booked date end
// here, so callers must return right after it.
void TfrmAtendimentoCadastro::cancela()
{
    TClientDataSet* ds = dmArqClinico->cdsAtendimento;
    if (qv::data::Editando(ds))
        ds->Cancel();
    if (ds->ChangeCount() > 0)
        ds->CancelUpdates();
    SetModalResult(mrCancel);
    Close();
}

bool TfrmAtendimentoCadastro::tipoEscolhido()
{
    // ItemIndex is -1 while no option is marked; index 0 is already a valid choice, hence the test
    // for 0 or more.
    if (rgTipoAtendimento->ItemIndex() >= 0)
        return true;
    MensagemErro(QStringLiteral("Informe o tipo de Atendimento!"), QStringLiteral("Atenção"));
    rgTipoAtendimento->setFocus();
    return false;
}

// Reloads the exam list from the scheduling row, taking the function from the employee query when
// that query stands on the same employee. After a new employee has been copied in, the codes match
// and the query's function counts. When an old booking is opened, a query that is closed, empty or
// on someone else is ignored and the row's own function is used.
void TfrmAtendimentoCadastro::CarregaExames()
{
    auto a = agendamentoAtual();
    const auto f = consultaFuncionario();
    // The employee just chosen; an edited scheduling that chose none keeps its own.
    const bool doConsulta = f->Active() && !f->IsEmpty() && f.FUNCODIGO()->AsInteger() == a.FUNCODIGO()->AsInteger();
    const int funcionario = doConsulta ? f.FUNCODIGO()->AsInteger() : a.FUNCODIGO()->AsInteger();
    const int funcao = doConsulta ? f.FCOCODIGO()->AsInteger() : a.FCOCODIGO()->AsInteger();
    // A type not yet filled in reads as 0 and is sent as 2 below, whereas 1, 3, 4 and 5 go through
    // unchanged.
    const int tipo = a.ATETIPOEXAME()->AsInteger();
    Reabre(dmArqClinico->cdsExameNecessario,
        {{nc::cdsExameNecessario::Param::FUNCODIGO, funcionario}, {nc::cdsExameNecessario::Param::FCOCODIGO, funcao},
            {nc::cdsExameNecessario::Param::REFERENCIA, a.ATEREFERENCIA()->AsInteger()},
            {nc::cdsExameNecessario::Param::ATECODIGO, -1},
            {nc::cdsExameNecessario::Param::TIPOEXAME, (tipo == 1 || tipo == 3 || tipo == 4 || tipo == 5) ? tipo : 2}});
}

void TfrmAtendimentoCadastro::chkReferenciaClick()
{
    // The reference mark is one of the exam query's parameters, so toggling it makes the list
    // stale. Without an employee there is no list to reload.
    if (agendamentoAtual().FUNCODIGO()->AsInteger() > 0)
        CarregaExames();
}

void TfrmAtendimentoCadastro::edtFunNomeDblClick()
{
    const int codigo = agendamentoAtual().FUNCODIGO()->AsInteger();
    if (codigo > 0)
        MostraCadastroFuncionario(codigo);
}

// Puts the employee query on a single known employee, so that the checks and the copy, which read
// only that query, can run on someone who was not picked in the search window. It is closed first
// because the new parameters take effect when it opens. It may come back empty, which callers
// test.
void TfrmAtendimentoCadastro::reabreConsulta(int funcionario)
{
    auto f = consultaFuncionario();
    f->Close();
    f.Params().TIPOPARAMETRO().SetAsInteger(1);
    f.Params().DEMITIDO().SetAsInteger(3);
    f.Params().FUNCODIGO().SetAsInteger(funcionario);
    f.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    f.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    f.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    f->Open();
}

// Decides whether the employee on the query's current row may be booked. A refusal shows its
// message and cancels the booking through cancela, so on false the caller must touch nothing more.
// The query must be open and not empty.
bool TfrmAtendimentoCadastro::aceitaFuncionario(bool moduloAntes)
{
    const auto f = consultaFuncionario();
    auto modulo = [&] {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // Only the answer "N" refuses; any other text lets the company through.
        if (proxy.ValidaModulo(Sessao.NucCodigo, f.EMPCODIGO()->AsInteger(), QStringLiteral("M")) != QLatin1String("N"))
            return true;
        qv::showMessage({qv::MessageIcon::Information, QStringLiteral("Atenção"),
            QStringLiteral("Empresa sem acesso aos Serviços de Medicina !"), qv::Ok, qv::Ok});
        return false;
    };
    auto demitido = [&] {
        if (f.FUNDEMISSAO()->IsNull())
            return true;
        MensagemErro(QStringLiteral("Não é possivel Agendar funcionário demitido!"), QStringLiteral("Atenção"));
        return false;
    };
    // Short-circuiting means just the first failed check speaks. For a dismissed employee of a
    // company without the module, true reports the missing module and false reports the dismissal;
    // the outcome is the same.
    const bool ok = moduloAntes ? (modulo() && demitido()) : (demitido() && modulo());
    if (!ok) {
        cancela();
        return false;
    }
    if (f.EMPBLOQGERAL()->AsInteger() == 1) {
        MensagemErro(QStringLiteral("Empresa com Restrições no Cadastro!"), QStringLiteral("Atenção"));
        cancela();
        return false;
    }
    // Unlike the general block above, this restriction only warns, and the booking goes on.
    if (f.EMPBLOQCOMP()->AsInteger() == 1)
        MensagemErro(QStringLiteral("Empresa com Restrições nos Exames Complementares!"), QStringLiteral("Atenção"));
    return true;
}

// Copies the employee, company and function from the query into the scheduling row. From then on
// both carry the same employee code, which is what CarregaExames compares. Run it only after
// aceitaFuncionario has accepted the row.
void TfrmAtendimentoCadastro::copiaFuncionario()
{
    const auto f = consultaFuncionario();
    auto a = agendamentoAtual();
    // Field values can be set only in an insert or edit state. A row already being inserted or
    // edited is left in that state, and a merely browsed one is put into edit.
    if (!qv::data::Editando(a.operator->()))
        a->Edit();
    a.FUNCODIGO()->SetValue(f.FUNCODIGO()->Value());
    a.FUNNOME()->SetValue(f.FUNNOME()->Value());
    a.EMPCODIGO()->SetValue(f.EMPCODIGO()->Value());
    a.EMPRAZAOSOCIAL()->SetValue(f.EMPRAZAOSOCIAL()->Value());
    a.FCOCODIGO()->SetValue(f.FCOCODIGO()->Value());
    a.FCONOME()->SetValue(f.FCONOME()->Value());
    a.FUNNASCIMENTO()->SetValue(f.FUNNASCIMENTO()->Value());
    a.FUNRG()->SetValue(f.FUNRG()->Value());
}

void TfrmAtendimentoCadastro::btnPesquisarFuncionarioClick(QObject*)
{
    if (!tipoEscolhido())
        return;
    {
        // The search window hands its result over through the shared employee query, not through a
        // return value. The block destroys the window before the messages and dialogs that follow.
        auto pesquisa = std::make_unique<TfrmFuncionarioConsulta>(nullptr);
        if (pesquisa->ShowModal() != mrOk)
            return;
    }
    const auto f = consultaFuncionario();
    if (!f->Active() || f->IsEmpty())
        return;
    if (!aceitaFuncionario(true))
        return;
    copiaFuncionario();
    auto a = agendamentoAtual();
    const int funcionario = f.FUNCODIGO()->AsInteger();
    if (rgTipoAtendimento->ItemIndex() == 3) {
        // A change of function: the new function first, then its exams.
        qv::showMessage({qv::MessageIcon::Information, QStringLiteral("Informação"),
            QStringLiteral("Selecione em seguida a função nova do funcionário!"), qv::Ok, qv::Ok});
        const int empresa = f.EMPCODIGO()->AsInteger();
        {
            // Locals are destroyed in reverse order. On leaving the block the dialog goes first,
            // then descarta cancels a history row still open, and this guard comes last,
            // re-reading the employee once the history has settled. Declaring it later would
            // re-read the query too early.
            const auto depois = qScopeGuard([&] {
                Protegido([&] {
                    reabreConsulta(funcionario);
                    if (!consultaFuncionario()->IsEmpty()) {
                        if (!qv::data::Editando(a.operator->()))
                            a->Edit();
                        // Only the function is copied again, since copiaFuncionario has already
                        // filled in the rest. If the dialog was given up, this is simply the
                        // function the query still reports.
                        a.FCOCODIGO()->SetValue(consultaFuncionario().FCOCODIGO()->Value());
                        a.FCONOME()->SetValue(consultaFuncionario().FCONOME()->Value());
                    }
                });
            });
            Reabre(dmArqClinico->cdsFuncionario,
                {{nc::cdsFuncionario::Param::FUNCODIGO, funcionario},
                    {nc::cdsFuncionario::Param::FEADATA, hojeSemHora()}});
            auto historico = nc::cdsFunProfissiografia(dmArqClinico->cdsFunProfissiografia);
            Reabre(historico.operator->(), {{nc::cdsFunProfissiografia::Param::FUNCODIGO, funcionario}});
            // The dialog receives no arguments, so the row it works on is appended and prefilled
            // in the shared dataset before the dialog is built.
            historico->Append();
            historico.FUNCODIGO()->SetAsInteger(funcionario);
            historico.EMPCODIGO()->SetAsInteger(empresa);
            historico.FUNDTINICIO()->SetValue(hojeSemHora());
            // The function taken is the employee's active one, as the register makes it.
            historico.FUNATIVO()->SetAsInteger(1);
            const auto descarta = qScopeGuard([&] {
                if (qv::data::Editando(historico.operator->()))
                    historico->Cancel();
            });
            auto dlg = std::make_unique<TfrmManutProfissiografia>(nullptr);
            dlg->ShowModal();
        }
    }
    // This must stay after the block above: for a change of function the query has been reopened
    // by then, and the exams are asked for the new function instead of the old one.
    const auto g = consultaFuncionario();
    // ItemIndex counts from 0 and the stored types from 1, so the third option, index 2, is type
    // 3.
    const int tipo = rgTipoAtendimento->ItemIndex() + 1;
    Reabre(dmArqClinico->cdsExameNecessario,
        {{nc::cdsExameNecessario::Param::FUNCODIGO, g.FUNCODIGO()->AsInteger()},
            {nc::cdsExameNecessario::Param::FCOCODIGO, g.FCOCODIGO()->AsInteger()},
            {nc::cdsExameNecessario::Param::ATECODIGO, -1},
            {nc::cdsExameNecessario::Param::REFERENCIA, a.ATEREFERENCIA()->AsInteger()},
            {nc::cdsExameNecessario::Param::TIPOEXAME, (tipo == 1 || tipo == 3) ? tipo : 2}});
    edtAteData->setFocus();
}

void TfrmAtendimentoCadastro::btnIncluirFuncionarioClick(QObject*)
{
    if (!tipoEscolhido())
        return;
    auto fun = nc::cdsFuncionario(dmArqClinico->cdsFuncionario);
    Reabre(fun.operator->(),
        {{nc::cdsFuncionario::Param::FUNCODIGO, 0}, {nc::cdsFuncionario::Param::FEADATA, hojeSemHora()}});
    // The row starts with code 0 to mark an employee not saved yet. Further down, a code that is
    // still 0 ends the method without touching the scheduling.
    fun->Append();
    fun.FUNCODIGO()->SetAsInteger(0);
    fun.FUNSEXO()->SetAsInteger(1);
    fun.FUNTPDEF()->SetAsInteger(1);
    fun.FUNSTATUS()->SetAsInteger(1);
    fun.FUNDTINICIAL()->SetValue(hojeSemHora());
    // The núcleo and customer that register him, as the employee register does.
    fun.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    fun.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
    // A new employee given up leaves nothing pending.
    const auto descarta = qScopeGuard([&] {
        if (qv::data::Editando(fun.operator->()))
            fun->Cancel();
        if (fun->Active() && fun->ChangeCount() > 0)
            fun->CancelUpdates();
    });
    bool recuperado = false;
    bool gravado = false;
    {
        auto dlg = std::make_unique<TfrmFuncionarioManut>(nullptr);
        // The flag is read straight after construction, before anything is shown. When set, the
        // full register window is shown in place of this dialog; otherwise the dialog runs only if
        // its creation ended with mrOk.
        recuperado = dlg->bRecuperaCadastro;
        if (recuperado) {
            auto cadastro = std::make_unique<TfrmFuncionarioCadastro>(nullptr);
            cadastro->ShowModal();
        } else if (dlg->ResultadoCriacao() != mrOk) {
            return;
        } else if (dlg->ShowModal() == mrOk) {
            gravado = true;
            // Read only after the dialog returned mrOk, because the row was appended with code 0
            // and the history has to point at the saved employee.
            const int codigo = fun.FUNCODIGO()->AsInteger();
            auto historico = nc::cdsFunProfissiografia(dmArqClinico->cdsFunProfissiografia);
            Reabre(historico.operator->(), {{nc::cdsFunProfissiografia::Param::FUNCODIGO, codigo}});
            historico->Append();
            historico.FUNCODIGO()->SetAsInteger(codigo);
            historico.EMPCODIGO()->SetValue(fun.EMPCODIGO()->Value());
            historico.FUNDTINICIO()->SetValue(hojeSemHora());
            // The function taken is the employee's active one, as the register makes it.
            historico.FUNATIVO()->SetAsInteger(1);
            const auto semHistorico = qScopeGuard([&] {
                if (qv::data::Editando(historico.operator->()))
                    historico->Cancel();
            });
            auto hist = std::make_unique<TfrmManutProfissiografia>(nullptr);
            hist->ShowModal();
        }
    }
    if (!(recuperado || gravado) || !fun->Active() || fun->IsEmpty())
        return;
    // Whichever window was used, the employee is taken from the row on which the shared dataset
    // now stands.
    const int codigo = fun.FUNCODIGO()->AsInteger();
    if (codigo <= 0)
        return;
    // The checks and the copy read the employee query, which knows nothing of the new employee
    // until it is reopened with this code.
    reabreConsulta(codigo);
    if (consultaFuncionario()->IsEmpty())
        return;
    if (!aceitaFuncionario(false))
        return;
    copiaFuncionario();
    edtAteData->setFocus();
    // Comes after the copy, so the query and the scheduling agree on the employee and the function
    // just registered is used for the list.
    CarregaExames();
}

// Checks the row, asks the server about date and duplicates, then posts and applies it. Failed
// field checks leave the window open with the row still in edit; only an already booked date
// cancels everything.
void TfrmAtendimentoCadastro::btnGravarClick(QObject*)
{
    auto a = agendamentoAtual();
    // With no open edit and no pending change there is nothing to save, and the click is ignored.
    if (!qv::data::Editando(a.operator->())) {
        // A refused save left the row posted: back into its edit.
        if (a->ChangeCount() == 0)
            return;
        a->Edit();
    }
    if (a.FUNCODIGO()->AsInteger() == 0 || a.FUNNOME()->AsString().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Dados do Funcionário inválido!"));
        edtFunCodigo->setFocus();
        return;
    }
    const QDateTime data = a.ATEDATA()->AsDateTime();
    QDateTime agora;
    {
        // The reference time comes through the server connection, so a wrong clock on the
        // workstation does not affect the check. The block releases the proxy before any message
        // is shown.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        agora = proxy.AcertaDataHora();
    }
    // One day of slack is needed because a date without a time means midnight. At 15:00 on 10
    // March the limit is 15:00 on 9 March: 10 March 00:00 passes, although it is earlier than now,
    // and 9 March 00:00 is refused.
    if (a.ATEDATA()->IsNull() || !data.isValid() || data < agora.addDays(-1)) {
        MsgInformacao(QStringLiteral("Data de Agendamento não pode ser vazia ou inferior que a data atual!"));
        edtAteData->setFocus();
        return;
    }
    // The state alone is not enough: a new row whose first save was refused comes back in edit
    // state, but still with code 0, and must be checked for duplicates again.
    const bool novo = a->State() == DataSetState::Insert || a.ATECODIGO()->AsInteger() == 0;
    if (novo) {
        QString resposta;
        {
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            resposta = proxy.ValidaAgendamento(a.FUNCODIGO()->AsInteger(), QDateTime(data.date(), QTime(0, 0)));
        }
        if (resposta == QLatin1String("N")) {
            MsgInformacao(QStringLiteral("Funcionário já está agendado para esta data!"));
            cancela();
            return;
        }
    }
    a.ATETIPOEXAMEDESC()->SetAsString(rgTipoAtendimento->SelectedCaption());
    a.SETCODIGO()->SetAsInteger(0);
    a->Post();
    // With 0 no error is tolerated, and the result is the number of errors. Anything but 0 means
    // the booking was not accepted, so mrOk must not be set.
    if (a->ApplyUpdates(0) != 0) {
        // The data module showed the server's reason; the scheduling stays as
        // typed so that it can be corrected or given up.
        a->Edit();
        return;
    }
    SetModalResult(mrOk);
    Close();
}

void TfrmAtendimentoCadastro::btnCancelarClick(QObject*)
{
    cancela();
}

// ------------------------------------------------------------------ locator

TfrmAtendimentoValidacao::TfrmAtendimentoValidacao(int pProCodigo, int pAteCodigo, QWidget* parent)
    : TfrmPadrao(parent), proCodigo_(pProCodigo), ateCodigo_(pAteCodigo)
{
    setObjectName(QStringLiteral("frmAtendimentoValidacao"));
    SetCaption(QStringLiteral("Atendimento - Validação"));
    resize(360, 130);
    auto* lay = new QVBoxLayout(this);
    auto* caixa = new QGroupBox(QStringLiteral("Código Localizador"), this);
    auto* cl = new QHBoxLayout(caixa);
    edtLocalizador = new TEdit(caixa);
    edtLocalizador->setObjectName(QStringLiteral("edtLocalizador"));
    edtLocalizador->setMaxLength(20);
    edtLocalizador->SetCharCase(TEditCharCase::ecUpperCase);
    edtLocalizador->setToolTip(QStringLiteral("Digite o Localizador"));
    edtLocalizador->setPlaceholderText(QStringLiteral("Digite o Localizador"));
    cl->addWidget(edtLocalizador);
    lay->addWidget(caixa);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    btnValidar = Botao(this, "btnValidar", QStringLiteral("Validar"), 1, &TfrmAtendimentoValidacao::btnValidarClick);
    btnValidar->setIcon(imgPadrao16(7));
    b->addWidget(btnValidar);
    lay->addLayout(b);
}

// The server decides and also writes the text for a refusal into retorno. A wrong code only shows
// that text and returns to the field, so the user can try again until closing the window.
void TfrmAtendimentoValidacao::btnValidarClick(QObject*)
{
    QString retorno;
    bool valido = false;
    {
        TsmClinicoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        valido = proxy.ValidarAtendimento(proCodigo_, ateCodigo_, edtLocalizador->Text().trimmed(), retorno);
    }
    if (valido) {
        SetModalResult(mrOk);
        return;
    }
    MsgInformacao(retorno);
    edtLocalizador->setFocus();
}

// True only when the server accepted the code; closing the window in any other way gives false.
// The call blocks until then.
bool TfrmAtendimentoValidacao::Localizador(int pProCodigo, int pAteCodigo)
{
    auto dlg = std::make_unique<TfrmAtendimentoValidacao>(pProCodigo, pAteCodigo, nullptr);
    return dlg->ShowModal() == mrOk;
}

// ------------------------------------------------------------------ external session

TfrmAtendimentoExterno::TfrmAtendimentoExterno(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAtendimentoExterno"));
    SetCaption(QStringLiteral("Atendimento Externo"));
    resize(380, 150);
    auto* lay = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    edtDataRealizacao = new TDateEdit(this);
    edtDataRealizacao->setObjectName(QStringLiteral("edtDataRealizacao"));
    edtDataValidade = new TDateEdit(this);
    edtDataValidade->setObjectName(QStringLiteral("edtDataValidade"));
    g->addWidget(rotuloDe(this, QStringLiteral("Data de Realização"), edtDataRealizacao), 0, 0);
    g->addWidget(edtDataRealizacao, 0, 1);
    g->addWidget(rotuloDe(this, QStringLiteral("Data de Validade"), edtDataValidade), 1, 0);
    g->addWidget(edtDataValidade, 1, 1);
    lay->addLayout(g);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmAtendimentoExterno::btnGravarClick);
    btnGravar->setIcon(imgPadrao16(4));
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAtendimentoExterno::btnCancelarClick);
    btnCancelar->setIcon(imgPadrao16(5));
    b->addWidget(btnGravar);
    b->addWidget(btnCancelar);
    lay->addLayout(b);
}

TfrmAtendimentoExterno::~TfrmAtendimentoExterno() = default;

// These date edits are not bound to a dataset. The dates shown are copies, and reach the row only
// when the save handler writes them.
void TfrmAtendimentoExterno::SetDatas(const QDate& realizacao, const QDate& validade)
{
    edtDataRealizacao->SetDate(realizacao);
    edtDataValidade->SetDate(validade);
}

void TfrmAtendimentoExterno::btnGravarClick(QObject*)
{
    const QDate realizacao = edtDataRealizacao->Date();
    const QDate validade = edtDataValidade->Date();
    if (!realizacao.isValid()) {
        MensagemErro(QStringLiteral("Informe a data de realização do exame."), QStringLiteral("Atenção"));
        edtDataRealizacao->setFocus();
        return;
    }
    if (!validade.isValid()) {
        MensagemErro(QStringLiteral("Informe a data de vencimento."), QStringLiteral("Atenção"));
        edtDataValidade->setFocus();
        return;
    }
    // Equal dates are accepted: a session held on 5 May may also expire on 5 May.
    if (realizacao > validade) {
        MensagemErro(QStringLiteral("Data de vencimento não pode ser menor que a data de realização do exame."),
            QStringLiteral("Atenção"));
        return;
    }
    const auto ds = nq::cdsAtendimentoExterno::De(dmArqConsulta);
    // An already open dataset is used as it stands, which is why the duplicate search below also
    // compares the company of each row.
    if (!ds->Active())
        Reabre(ds.operator->(), {{nq::cdsAtendimentoExterno::Param::EMPCODIGO, EmpCodigo}});
    // Three cases meet here. With nothing pending a new session is appended; with a row already in
    // edit, as AtendimentoExterno leaves it, both branches are skipped and the fields are written
    // straight into it; with a posted but unapplied row, that row is reopened. Only the first case
    // asks about duplicates.
    if (!qv::data::Editando(ds.operator->()) && ds->ChangeCount() == 0) {
        bool existe = false;
        // The search moves the dataset's cursor, so the position is kept and restored before the
        // question is asked. Answering no then leaves the user on the same row as before. An empty
        // dataset has no position to return to.
        const auto marca = ds->GetBookmark();
        for (ds->First(); !ds->Eof() && !existe; ds->Next())
            existe = ds.EMPCODIGO()->AsInteger() == EmpCodigo && ds.EXTDATAREALIZACAO()->AsDate() == realizacao;
        if (!ds->IsEmpty())
            ds->GotoBookmark(marca);
        if (existe
            && !MsgConfirma(
                QStringLiteral("Já existe atendimento externo a ser realizado nesta data, deseja incluir?")))
            return;
        ds->Append();
        ds.EXTCODIGO()->SetAsInteger(0);
        ds.STATUS()->SetAsString(QStringLiteral("Aberto"));
    } else if (!qv::data::Editando(ds.operator->())) {
        // A refused save left the row posted: back into its edit.
        ds->Edit();
    }
    // Both dates are stored at midnight, so they carry no time of day.
    ds.EXTDATAREALIZACAO()->SetValue(QDateTime(realizacao, QTime(0, 0)));
    ds.EXTDATAVALIDADE()->SetValue(QDateTime(validade, QTime(0, 0)));
    ds.EMPCODIGO()->SetAsInteger(EmpCodigo);
    ds->Post();
    // The query module shows no refusal of its own: the server's reason is told here.
    QStringList recusas;
    const auto anterior = ds->OnReconcileError;
    // A handler that was already installed keeps its job and the list stays empty, so the refusal
    // is not reported twice. Only without one are the reasons gathered here.
    ds->OnReconcileError = [&recusas, anterior](TClientDataSet* d, qv::data::EReconcileError& e, qv::data::UpdateKind k,
                               qv::data::ReconcileAction& a) {
        if (anterior)
            anterior(d, e, k, a);
        else
            recusas << e.Message();
    };
    // The temporary handler holds a reference to the local list. Left installed after the method
    // returns, it would write to a destroyed object at the next refusal, so the earlier handler is
    // put back on every way out.
    const auto restaura = qScopeGuard([&] { ds->OnReconcileError = anterior; });
    if (ds->ApplyUpdates(0) != 0) {
        if (!recusas.isEmpty())
            qv::showMessage({qv::MessageIcon::Information, QStringLiteral("Exceção do Servidor"),
                recusas.join(QLatin1Char('\n')), qv::Ok, qv::Ok});
        // The session stays as typed, to be corrected or given up.
        ds->Edit();
        return;
    }
    // Refresh reads the rows back from the server and belongs after a successful apply, when no
    // change is pending any more.
    ds->Refresh();
    MsgInformacao(QStringLiteral("Atendimento externo incluído com sucesso"));
    SetModalResult(mrOk);
    Close();
}

void TfrmAtendimentoExterno::btnCancelarClick(QObject*)
{
    // Nothing is undone here, because DoClose cancels the edit and the pending changes.
    SetModalResult(mrCancel);
    Close();
}

void TfrmAtendimentoExterno::DoClose()
{
    // Whatever was not saved is not kept.
    const auto ds = nq::cdsAtendimentoExterno::De(dmArqConsulta);
    if (ds->Active()) {
        if (qv::data::Editando(ds.operator->()))
            ds->Cancel();
        if (ds->ChangeCount() > 0)
            ds->CancelUpdates();
    }
    TfrmPadrao::DoClose();
}

// Shows the external session window and returns true only after a successful save. With edicao the
// dataset must already stand on the session to change, as no code is passed in.
bool AtendimentoExterno(int empresa, const QDate& realizacao, const QDate& validade, bool edicao)
{
    const auto ds = nq::cdsAtendimentoExterno::De(dmArqConsulta);
    // The edit state is what tells the save handler to change this row instead of appending one.
    // If the dataset is closed or empty, the step is skipped and, with nothing pending, saving
    // adds a new session.
    if (edicao && !qv::data::Editando(ds.operator->()) && ds->Active() && !ds->IsEmpty())
        ds->Edit();
    auto dlg = std::make_unique<TfrmAtendimentoExterno>(nullptr);
    // Must be set before the window is shown, since the save handler uses it to open the dataset,
    // find duplicates and fill in the row.
    dlg->EmpCodigo = empresa;
    dlg->SetDatas(realizacao, validade);
    return dlg->ShowModal() == mrOk;
}
