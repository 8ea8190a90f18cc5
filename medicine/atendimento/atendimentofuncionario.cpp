/*
 * Runs the queue of the logged professional: it lists who is waiting or was attended, opens the
 * exam screen that fits the chosen row and sends the employee on to the next exam or to release.
 * FormShow must find the user's professional before anything is queried, since a null proCodigo_
 * blocks the queries and the attending. Attending copies the row into a Linha, then goes through
 * atendeExame, a confirmation and encaminha; rows of the attended list go to reabreExame instead.
 * The work passes through the shared datasets of dmArqClinico, so their cursor position and edit
 * state carry over from one step to the next.
 */
#include "medicine/atendimento/atendimentofuncionario.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/padraocadastro.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/cores.h"
#include "medicine/atendimento/fila.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exameclinico/exameclinico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace qv::ui;
using qv::data::DataSetState;
using qv::data::Reabre;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::data::TField;

namespace nc = catalogo::ArqClinico;
namespace medicina = qv::contratos::medicina;

// Points to the latest screen built; the constructor sets it and the destructor clears it.
QPointer<TfrmAtendimentoFuncionario> frmAtendimentoFuncionario;

namespace {

// The attendance kinds of the exams (EXAATETIPO).
enum TipoAtendimentoFila {
    ateAcuidade = 1,
    ateAudiometria = 2,
    ateClinico = 3,
    atePadrao = 4,
    ateAvaliacaoClinica = 5,
    ateAvaliacaoPsicologica = 6,
    ateDinamometrico = 7,
};
// The exam code of a triage row.
constexpr int kExameTriagemFila = -1;
// The refresh interval of the waiting list.
constexpr int kIntervaloFila = 120000;

// Compares the day alone, so the time stored in the field does not matter. A null field matches no
// day, which keeps exams without a date out of the searches below.
bool mesmoDiaFila(const TField* f, const QDate& dia)
{
    return !f->IsNull() && f->AsDateTime().date() == dia;
}

// Today at midnight by the application's clock, used wherever a query or a field wants a day
// without a time.
QDateTime hojeFila()
{
    return QDateTime(qv::sys::Clock::today(), QTime(0, 0));
}

TDBEdit* caixaFila(QWidget* pai, TDataSource* fonte, const char* nome, QLatin1String campo)
{
    auto* e = new TDBEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    e->setReadOnly(true);
    return e;
}

} // namespace

// Builds the whole screen by code and leaves the timer stopped, because no query may run until
// FormShow knows the professional.
TfrmAtendimentoFuncionario::TfrmAtendimentoFuncionario(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAtendimentoFuncionario"));
    SetCaption(QStringLiteral("Atendimento ao Funcionário"));
    resize(1000, 620);
    frmAtendimentoFuncionario = this;

    dsAteFuncionario = new TDataSource(this);
    dsAteFuncionario->setObjectName(QStringLiteral("dsAteFuncionario"));
    dsAteFuncionario->SetDataSet(dmArqClinico->cdsAteFuncionario);

    auto* lay = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* filtro = new QGroupBox(this);
    filtro->setObjectName(QStringLiteral("gbFiltro"));
    auto* lf = new QHBoxLayout(filtro);
    rbFila = new QRadioButton(QStringLiteral("Fila de Atendimento"), filtro);
    rbFila->setObjectName(QStringLiteral("rbFila"));
    rbAtendidos = new QRadioButton(QStringLiteral("Atendidos Hoje"), filtro);
    rbAtendidos->setObjectName(QStringLiteral("rbAtendidos"));
    rbFila->setChecked(true);
    lf->addWidget(rbFila);
    lf->addWidget(rbAtendidos);
    LigaBotao(rbFila, this, &TfrmAtendimentoFuncionario::rbFilaClick);
    LigaBotao(rbAtendidos, this, &TfrmAtendimentoFuncionario::rbAtendidosClick);
    topo->addWidget(filtro);
    topo->addStretch(1);
    lay->addLayout(topo);

    dbgFilaAtendimento = new TDBGrid(this);
    dbgFilaAtendimento->setObjectName(QStringLiteral("dbgFilaAtendimento"));
    dbgFilaAtendimento->SetDataSource(dsAteFuncionario);
    dbgFilaAtendimento->AddColumn(nc::cdsAteFuncionario::Campo::ATESENHA, QStringLiteral("Senha"), 60);
    dbgFilaAtendimento->AddColumn(nc::cdsAteFuncionario::Campo::FUNNOME, QStringLiteral("Funcionário"), 240);
    dbgFilaAtendimento->AddColumn(nc::cdsAteFuncionario::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 200);
    dbgFilaAtendimento->AddColumn(nc::cdsAteFuncionario::Campo::FEATPEXDESC, QStringLiteral("Tipo Exame"), 120);
    dbgFilaAtendimento->AddColumn(nc::cdsAteFuncionario::Campo::FILDATAHORA, QStringLiteral("Entrada"), 140);
    dbgFilaAtendimento->AddColumn(nc::cdsAteFuncionario::Campo::FILHORAATENDIMENTO, QStringLiteral("Atendimento"), 140);
    // Counter clients (Balcão) are written in green.
    dbgFilaAtendimento->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor&, QColor& texto) {
        const QVariant tipo = g->Valor(row, nc::cdsAteFuncionario::Campo::TPEEMPRESA);
        if (!tipo.isNull() && tipo.toInt() == 3)
            texto = qv::medicine::CorWindows(qv::medicine::clGreen);
    };
    connect(dbgFilaAtendimento, &TDBGrid::OnDblClick, this, [this] { Protegido([this] { btnAtenderClick(); }); });
    lay->addWidget(dbgFilaAtendimento, 1);

    auto* dados = new QGroupBox(this);
    dados->setObjectName(QStringLiteral("gbDados"));
    auto* g = new QGridLayout(dados);
    // Each entry holds the address of the member pointer that receives the new edit, so adding a
    // field to the panel takes just one more entry here.
    struct {
        const char* rotulo;
        TDBEdit** edit;
        const char* nome;
        QLatin1String campo;
    } caixas[] = {{"Empresa", &edtEmpresa, "edtEmpresa", nc::cdsAteFuncionario::Campo::EMPRAZAOSOCIAL},
        {"Setor", &edtSetor, "edtSetor", nc::cdsAteFuncionario::Campo::SETNOME},
        {"Função", &edtFuncao, "edtFuncao", nc::cdsAteFuncionario::Campo::FCONOME},
        {"Data/Hora entrada", &edtDataHora, "edtDataHora", nc::cdsAteFuncionario::Campo::FILDATAHORA},
        {"Tipo Exame", &edtTipoExame, "edtTipoExame", nc::cdsAteFuncionario::Campo::FEATPEXDESC},
        {"Exame", &edtExame, "edtExame", nc::cdsAteFuncionario::Campo::EXANOMECOMERCIAL}};
    // Two label and edit pairs fit on each grid row: i / 2 is the row and (i % 2) * 2 the label's
    // column, with the edit just right of it. For i = 3 (Data/Hora entrada) that gives row 1,
    // label in column 2 and edit in column 3.
    int i = 0;
    for (const auto& c : caixas) {
        g->addWidget(new QLabel(QString::fromUtf8(c.rotulo), dados), i / 2, (i % 2) * 2);
        *c.edit = caixaFila(dados, dsAteFuncionario, c.nome, c.campo);
        g->addWidget(*c.edit, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    lay->addWidget(dados);

    auto* botoes = new QHBoxLayout;
    btnAtender = Botao(this, "btnAtender", QStringLiteral("Atender Paciente"), 1,
        &TfrmAtendimentoFuncionario::btnAtenderClick, CorBotaoGravar());
    btnCancelar = Botao(
        this, "btnCancelar", QStringLiteral("Cancelar Atendimento"), 1, &TfrmAtendimentoFuncionario::btnCancelarClick);
    btnFechar = Botao(this, "btnFechar", QStringLiteral("Fechar"), 1, &TfrmAtendimentoFuncionario::btnFecharClick);
    botoes->addWidget(btnAtender);
    botoes->addWidget(btnCancelar);
    botoes->addStretch(1);
    botoes->addWidget(btnFechar);
    lay->addLayout(botoes);

    tmrAtualiza = new QTimer(this);
    tmrAtualiza->setObjectName(QStringLiteral("tmrAtualiza"));
    // The interval is in milliseconds: 120000 is two minutes. FormShow starts the timer once the
    // user is known to have a professional.
    tmrAtualiza->setInterval(kIntervaloFila);
    connect(tmrAtualiza, &QTimer::timeout, this, [this] { Protegido([this] { tmrAtualizaTimer(); }); });
}

TfrmAtendimentoFuncionario::~TfrmAtendimentoFuncionario()
{
    tmrAtualiza->stop();
    // A second screen may have taken the global pointer in the meantime; it is cleared only when
    // it still points to this one.
    if (frmAtendimentoFuncionario == this)
        frmAtendimentoFuncionario = nullptr;
}

void TfrmAtendimentoFuncionario::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // The logged user's row, kept open while the screen lives: its professional
    // is the one whose queue this is.
    namespace ng = catalogo::ArqCadastroGeral;
    using U = ng::cdsUsuario;
    Reabre(dmArqCadastroGeral->cdsUsuario,
        {{U::Param::TIPOPARAMETRO, ng::dspUsuario::TIPOPARAMETRO::USUCODIGO}, {U::Param::NUCCODIGO, Sessao.NucCodigo},
            {U::Param::TIPOPARAMETRO2, ng::dspUsuario::TIPOPARAMETRO2::NUCCODIGO},
            {U::Param::USUCODIGO, Sessao.UsuCodigo}});
    // Decides whether the screen may work at all: the code found here becomes the PROCODIGO of the
    // list queries and the professional of most exams generated below.
    proCodigo_ = qv::data::ValorAtual(dmArqCadastroGeral->cdsUsuario, U::Campo::PROCODIGO);
    if (!proCodigo_.isValid() || proCodigo_.isNull()) {
        // Brings an invalid value and a null one to the same state, so the other methods need to
        // test isNull() alone.
        proCodigo_ = QVariant();
        MsgInformacao(QStringLiteral("Usuário logado no sistema não é autorizado a realizar atendimento!"));
        // Closed once the show is over (a dialog cannot end inside its own show).
        fechando_ = true;
        // The guarded pointer covers the screen being destroyed before the event loop gets to this
        // call. Until then fechando_ makes Ativa false, so an activation event starts no query on
        // a screen about to close.
        QTimer::singleShot(0, this, [self = QPointer<TfrmAtendimentoFuncionario>(this)] {
            if (self)
                self->Close();
        });
        return;
    }
    rbFila->setChecked(true);
    tmrAtualiza->start();
    Atualiza();
}

// Tells whether the list may be reopened now. The timer keeps firing while a modal exam screen or
// message runs its own event loop, and without the modal test it would reopen cdsAteFuncionario
// underneath that work.
bool TfrmAtendimentoFuncionario::Ativa() const
{
    if (!isVisible() || fechando_)
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == this;
}

void TfrmAtendimentoFuncionario::changeEvent(QEvent* e)
{
    TfrmPadrao::changeEvent(e);
    // Coming back to the window, for instance after a dialog closes, refreshes the list without
    // waiting for the timer. Activation may arrive before FormShow has run; Atualiza then returns
    // because proCodigo_ is still null.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Protegido([this] { Atualiza(); });
}

// Reopens the list for one professional within the session's NUCCODIGO and PATCODIGO.
// TipoAtendimento goes into FILATENDIDO: 0 brings the waiting rows and 1 the attended ones.
void TfrmAtendimentoFuncionario::ConsultaAtendimento(int ProCodigo, int TipoAtendimento, const QDateTime&)
{
    Reabre(dmArqClinico->cdsAteFuncionario,
        {{nc::cdsAteFuncionario::Param::FILATENDIDO, TipoAtendimento},
            {nc::cdsAteFuncionario::Param::PROCODIGO, ProCodigo},
            {nc::cdsAteFuncionario::Param::NUCCODIGO, Sessao.NucCodigo},
            {nc::cdsAteFuncionario::Param::PATCODIGO, Sessao.PatCodigo}});
}

void TfrmAtendimentoFuncionario::Atualiza()
{
    // The periodic refresh serves the waiting list alone. With Atendidos Hoje chosen it returns at
    // once, so the timer and window activation do not replace that list with the queue.
    if (!rbFila->isChecked() || !Ativa() || proCodigo_.isNull())
        return;
    ConsultaAtendimento(proCodigo_.toInt(), 0, hojeFila());
}

void TfrmAtendimentoFuncionario::tmrAtualizaTimer()
{
    Atualiza();
}

void TfrmAtendimentoFuncionario::rbFilaClick()
{
    Atualiza();
}

void TfrmAtendimentoFuncionario::rbAtendidosClick()
{
    if (proCodigo_.isNull())
        return;
    // Queries directly instead of through Atualiza, which does nothing unless rbFila is checked.
    ConsultaAtendimento(proCodigo_.toInt(), 1, hojeFila());
}

void TfrmAtendimentoFuncionario::btnFecharClick()
{
    Close();
}

void TfrmAtendimentoFuncionario::btnCancelarClick()
{
    qv::medicine::CancelaAtendimento(dmArqClinico->cdsAteFuncionario, qv::MessageIcon::Error);
}

// Copies the current row by value. The list can be refreshed between the exam and its
// confirmation, which may move the cursor, and the later steps must still speak of the employee
// who was attended. The caller checks first that there is a row.
TfrmAtendimentoFuncionario::Linha TfrmAtendimentoFuncionario::linhaAtual() const
{
    const nc::cdsAteFuncionario a(dmArqClinico->cdsAteFuncionario);
    Linha l;
    l.ATECODIGO = a.ATECODIGO()->AsInteger();
    l.ATETIPOEXAME = a.ATETIPOEXAME()->AsInteger();
    l.NUCCODIGO = a.NUCCODIGO()->AsInteger();
    l.PROCODIGO = a.PROCODIGO()->AsInteger();
    l.EXACODIGO = a.EXACODIGO()->AsInteger();
    l.FUNCODIGO = a.FUNCODIGO()->AsInteger();
    // A null kind becomes 0, which matches no value of TipoAtendimentoFila, so such a row is then
    // judged by its EXACODIGO.
    l.EXAATETIPO = a.EXAATETIPO()->IsNull() ? 0 : a.EXAATETIPO()->AsInteger();
    l.ATEREFERENCIA = a.ATEREFERENCIA()->AsInteger();
    l.FUNNOME = a.FUNNOME()->AsString();
    l.FEATPEXDESC = a.FEATPEXDESC()->AsString();
    l.FILDATAHORA = a.FILDATAHORA()->AsDateTime();
    return l;
}

// Loads the employee for a given day, passed at midnight. The exam searches in atendeExame and
// reabreExame run after this call and go by the rows then present.
void TfrmAtendimentoFuncionario::reabreFuncionario(int funCodigo, const QDateTime& dia)
{
    Reabre(dmArqClinico->cdsFuncionario,
        {{nc::cdsFuncionario::Param::FUNCODIGO, funCodigo}, {nc::cdsFuncionario::Param::FEADATA, dia}});
}

// Loads the needed exams for exactly this attendance, with its own kind of exam and reference
// flag; it is called before the exam screen opens.
void TfrmAtendimentoFuncionario::reabreExameNecessario(const Linha& l)
{
    Reabre(dmArqClinico->cdsExameNecessario,
        {{nc::cdsExameNecessario::Param::FUNCODIGO, l.FUNCODIGO},
            {nc::cdsExameNecessario::Param::ATECODIGO, l.ATECODIGO},
            {nc::cdsExameNecessario::Param::TIPOEXAME, l.ATETIPOEXAME}, {nc::cdsExameNecessario::Param::FCOCODIGO, 0},
            {nc::cdsExameNecessario::Param::REFERENCIA, l.ATEREFERENCIA}});
}

// Asked before an exam is generated or put in edit, so that a screen that is not registered leaves
// no half-made record behind. The user is told here and the caller just returns.
bool TfrmAtendimentoFuncionario::telaDisponivel(const QString& classe)
{
    if (qv::core::TelaRegistrada(classe))
        return true;
    MsgInformacao(qv::core::RecursoIndisponivel(classe));
    return false;
}

// Creates the screen by its class name, lets prepara fill it before it is shown, and destroys it
// when it closes. The result is the modal result, or mrNone when the screen could not be created,
// so callers compare it with mrOk.
int TfrmAtendimentoFuncionario::mostraTela(const QString& classe, const std::function<void(QDialog*)>& prepara)
{
    std::unique_ptr<QDialog> dlg = qv::core::CriaTela(classe, nullptr);
    if (!dlg) {
        MsgInformacao(qv::core::RecursoIndisponivel(classe));
        return mrNone;
    }
    if (prepara)
        prepara(dlg.get());
    if (auto* form = qobject_cast<TForm*>(dlg.get()))
        return form->ShowModal();
    // A dialog that is not a TForm has no modal result of its own; acceptance is mapped to mrOk
    // and any other ending to mrCancel.
    return dlg->exec() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
}

namespace {

// Runs an evaluation's "Editar" and offers its printing; the refusal's text is
// shown. True when the evaluation was saved.
template <typename Editar, typename Imprimir>
bool editaAvaliacao(int funCodigo, int feaCodigo, int proCodigo, int exaCodigo, const QString& perguntaImpressao)
{
    // Tested before the call so that a routine that is not available is told apart from an
    // evaluation that was refused or abandoned.
    if (!qv::contratos::Disponivel<Editar>()) {
        MsgInformacao(qv::core::RecursoIndisponivel(Editar::Rotina()));
        return false;
    }
    Editar editar;
    editar.FUNCODIGO = funCodigo;
    editar.FEACODIGO = feaCodigo;
    editar.PROCODIGO = proCodigo;
    editar.EXACODIGO = exaCodigo;
    if (!qv::contratos::Chama(editar)) {
        // A false answer may come without a text, as when there is nothing to tell the user; then
        // no box appears and the attendance simply does not go on.
        if (editar.TEXTO && !editar.TEXTO->isEmpty())
            MensagemErro(*editar.TEXTO, QStringLiteral("Atenção"));
        return false;
    }
    // Printing comes after the evaluation was saved, so refusing or failing to print shows its
    // text but still returns true. Otherwise the attendance could not be confirmed because of a
    // printer.
    if (MsgConfirma(perguntaImpressao)) {
        Imprimir imprimir;
        imprimir.FUNCODIGO = funCodigo;
        imprimir.FEACODIGO = feaCodigo;
        imprimir.VISUALIZAR = false;
        if (!qv::contratos::Chama(imprimir) && imprimir.TEXTO && !imprimir.TEXTO->isEmpty())
            MensagemErro(*imprimir.TEXTO, QStringLiteral("Atenção"));
    }
    return true;
}

} // namespace

// Generates the evaluation record first and hands its code to the editor as FEACODIGO; the two
// kinds differ in the generator, the contracts called and the printing question. Both use the
// row's own PROCODIGO and the day the employee entered the queue, not today.
bool TfrmAtendimentoFuncionario::avaliacao(const Linha& l, bool clinica)
{
    const QDateTime dia(l.FILDATAHORA.date(), QTime(0, 0));
    if (clinica) {
        const int codigo = dmArqClinico->GerarAvaliacaoClinica(l.PROCODIGO, l.EXACODIGO, l.ATECODIGO, 0, dia);
        return editaAvaliacao<medicina::AvaliacaoClinica, medicina::ImprimirAvaliacaoClinica>(
            l.FUNCODIGO, codigo, l.PROCODIGO, l.EXACODIGO, QStringLiteral("Deseja imprimir a Avaliação Clínica?"));
    }
    const int codigo = dmArqClinico->GerarAvaliacaoPsicologica(l.PROCODIGO, l.EXACODIGO, l.ATECODIGO, 0, dia);
    return editaAvaliacao<medicina::AvaliacaoPsicologica, medicina::ImprimirAvaliacaoPsicologica>(
        l.FUNCODIGO, codigo, l.PROCODIGO, l.EXACODIGO, QStringLiteral("Deseja imprimir o Exame?"));
}

// Also reached by a double click on the grid. The attended list reopens the finished exam with no
// confirmation or routing; the waiting list attends, asks and then routes.
void TfrmAtendimentoFuncionario::btnAtenderClick()
{
    if (!qv::data::TemLinhas(dmArqClinico->cdsAteFuncionario) || proCodigo_.isNull())
        return;
    const Linha l = linhaAtual();
    if (rbAtendidos->isChecked()) {
        reabreExame(l);
        Atualiza();
        return;
    }
    const bool ok = atendeExame(l);
    if (ok) {
        // Saving the exam does not end the attendance by itself. No is the default button, and on
        // No nothing is sent to the server here, so the row is not confirmed and the employee is
        // not routed.
        const auto r = qv::showMessage({qv::MessageIcon::Question, QStringLiteral("Atenção"),
            QStringLiteral("Confirmar o Atendimento realizado com sucesso?"), qv::Yes | qv::No, qv::No});
        if (r == qv::Yes)
            encaminha(l);
    }
    Atualiza();
}

// Returns true only when the exam's screen or routine reports success; false covers a cancelled
// screen as well as a missing record, and the caller then skips the confirmation.
bool TfrmAtendimentoFuncionario::atendeExame(const Linha& l)
{
    TClientDataSet* complementares = dmArqClinico->cdsExaComplementar;
    reabreFuncionario(l.FUNCODIGO, hojeFila());
    // The complementary exam the guide sent the employee to today.
    int feaComplementar = 0;
    // True for every kind of the enum but ateClinico. The clinical exam generates its own record
    // and a triage row has no complementary exam to look for.
    const bool complementar = l.EXAATETIPO == ateAcuidade || l.EXAATETIPO == ateAudiometria || l.EXAATETIPO == atePadrao
        || l.EXAATETIPO == ateAvaliacaoClinica || l.EXAATETIPO == ateAvaliacaoPsicologica
        || l.EXAATETIPO == ateDinamometrico;
    if (complementar) {
        const nc::cdsExaComplementar c(complementares);
        bool achou = false;
        // Looks for the same exam code sent on today's date; an exam sent on another day is not
        // accepted. Breaking out leaves the cursor on the row found, and its FEACODIGO later links
        // the dynamometer record.
        if (complementares->Active())
            for (complementares->First(); !complementares->Eof(); complementares->Next())
                if (!c.EXACODIGO()->IsNull() && c.EXACODIGO()->AsInteger() == l.EXACODIGO
                    && mesmoDiaFila(c.FEADTENCAMINHADO(), qv::sys::Clock::today())) {
                    achou = true;
                    feaComplementar = c.FEACODIGO()->AsInteger();
                    break;
                }
        if (!achou) {
            MensagemErro(QStringLiteral("Problema para localizar o exame complementar. Verifique no cadastro de "
                                        "funcionário se o Exames está cadastrado com a data correta!"),
                QStringLiteral("Atenção"));
            return false;
        }
    }
    if (!qv::data::TemLinhas(dmArqClinico->cdsFuncionario)) {
        qv::showMessage({qv::MessageIcon::Error, QStringLiteral("Atenção"),
            QStringLiteral("Problemas no Cadastro do Funcionário!"), qv::Ok, qv::Ok});
        return false;
    }
    const int pro = proCodigo_.toInt();
    switch (l.EXAATETIPO) {
    case ateClinico: {
        // A negative result means that no clinical exam was generated, so the screen is not
        // opened.
        if (dmArqClinico->GerarExameClinico(pro, l.ATETIPOEXAME, false, l.ATECODIGO, l.ATEREFERENCIA) < 0)
            return false;
        TfrmFunExaClinico tela(nullptr);
        return tela.ShowModal() == mrOk;
    }
    case ateAudiometria:
    case ateAcuidade: {
        const bool audiometria = l.EXAATETIPO == ateAudiometria;
        const QString classe
            = audiometria ? QStringLiteral("TfrmFunExaAudiometria") : QStringLiteral("TfrmFunExaAcuidade");
        // The order matters: availability first, then the needed exams, then the generated exam,
        // and the screen last, when the data it shows is in place.
        if (!telaDisponivel(classe))
            return false;
        reabreExameNecessario(l);
        if (audiometria)
            dmArqClinico->GerarExameAudiometrico(false, pro, l.EXACODIGO, 0, l.ATETIPOEXAME);
        else
            dmArqClinico->GerarExameAcuidade(false, pro, l.EXACODIGO, 0, l.ATETIPOEXAME);
        return mostraTela(classe) == mrOk;
    }
    case atePadrao: {
        const QString classe = QStringLiteral("TfrmAteEletro");
        if (!telaDisponivel(classe))
            return false;
        // Weight and height of the clinical exam done on the day the employee queued.
        QVariant peso, altura;
        TClientDataSet* clinicos = dmArqClinico->cdsExaClinico;
        if (clinicos->Active()) {
            const nc::cdsExaClinico e(clinicos);
            // The first clinical exam of that day is taken. Both numbers become text with two
            // decimals and a point, so a weight of 72.5 is passed as 72.50.
            for (clinicos->First(); !clinicos->Eof(); clinicos->Next())
                if (mesmoDiaFila(e.FEADATAREALIZADO(), l.FILDATAHORA.date())) {
                    peso = QString::number(e.FEAPESO()->AsFloat(), 'f', 2);
                    altura = QString::number(e.FEAALTURA()->AsFloat(), 'f', 2);
                    break;
                }
        }
        const QString tipo = l.FEATPEXDESC.trimmed();
        return mostraTela(classe, [&](QDialog* d) {
            // Weight and height are filled together, so testing one is enough. When no clinical
            // exam of that day exists, the properties are left unset rather than passed as zero.
            if (peso.isValid()) {
                d->setProperty("Peso", peso);
                d->setProperty("Altura", altura);
            }
            d->setProperty("TipoExame", tipo);
        }) == mrOk;
    }
    case ateAvaliacaoClinica:
    case ateAvaliacaoPsicologica:
        return avaliacao(l, l.EXAATETIPO == ateAvaliacaoClinica);
    case ateDinamometrico: {
        if (!qv::contratos::Disponivel<medicina::ExameDinamometrico>()) {
            MsgInformacao(qv::core::RecursoIndisponivel(medicina::ExameDinamometrico::Rotina()));
            return false;
        }
        reabreExameNecessario(l);
        const nc::cdsFunDinamometrico d(dmArqClinico->cdsFunDinamometrico);
        Reabre(d,
            {{nc::cdsFunDinamometrico::Param::FUNCODIGO, l.FUNCODIGO},
                {nc::cdsFunDinamometrico::Param::FEACODIGO, feaComplementar}});
        // One record per employee and exam: an existing one is edited, and the keys are written
        // only on a new one. Date and professional are then set in both cases.
        if (qv::data::TemLinhas(d)) {
            d->Edit();
        } else {
            d->Insert();
            d.FUNCODIGO()->SetAsInteger(l.FUNCODIGO);
            d.FEACODIGO()->SetAsInteger(feaComplementar);
        }
        d.FEADATA()->SetValue(hojeFila());
        d.PROCODIGO()->SetAsInteger(pro);
        // The record is still in edit or insert state when the routine is called; nothing in this
        // method posts it.
        medicina::ExameDinamometrico exame;
        exame.FUNCODIGO = l.FUNCODIGO;
        exame.FEACODIGO = feaComplementar;
        exame.PROCODIGO = pro;
        exame.FEADATA = hojeFila();
        return qv::contratos::Chama(exame);
    }
    default:
        break;
    }
    // Reached by the kinds the switch does not know, including 0 for a null kind. Code -1 opens
    // the triage; any other code returns false and nothing is confirmed.
    if (l.EXACODIGO == kExameTriagemFila) {
        dmArqClinico->GerarTriagem();
        TfrmAteTriagem tela(nullptr);
        tela.lblFuncionario->setText(l.FUNNOME);
        return tela.ShowModal() == mrOk;
    }
    return false;
}

// Confirms the attendance on the server and then finds where the employee goes next. The
// confirmation comes first and is not undone here, which is why the failure messages below begin
// by saying that the attendance was confirmed.
void TfrmAtendimentoFuncionario::encaminha(const Linha& l)
{
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.ConfAtendimento(l.ATECODIGO, l.NUCCODIGO, l.PROCODIGO, l.EXACODIGO);
    }
    if (dmArqClinico->cdsAteFuncionario->Active())
        dmArqClinico->cdsAteFuncionario->Refresh();

    TClientDataSet* ordem = dmArqClinico->cdsOrdemFila;
    Reabre(ordem, {{nc::cdsOrdemFila::Param::ATECODIGO, l.ATECODIGO}});
    // Puts pending rows (0) before attended ones (1), each group by ORDNUMERO. With exam 1
    // attended and exams 2 and 3 pending, the first row is exam 2, the next to be done.
    ordem->SetIndexFieldNames(QStringLiteral("FILATENDIDO;ORDNUMERO"));
    ordem->First();
    // The set is shared, so its usual order is put back on every way out of the method, including
    // the early returns and exceptions.
    const auto restauraOrdem = qScopeGuard([ordem] {
        if (ordem->Active())
            ordem->SetIndexFieldNames(nc::cdsOrdemFila::Campo::ORDNUMERO);
    });
    const nc::cdsOrdemFila o(ordem);
    // Because of the index, a first row already attended means that all of them are; an empty
    // order counts as finished too.
    const bool nadaPendente = ordem->IsEmpty() || o.FILATENDIDO()->AsInteger() == 1;
    // A clinical exam with result 4 goes to release even when other exams are still pending. Other
    // kinds are not tested, as cdsExaClinico would not be their own result.
    const bool expectante = l.EXAATETIPO == ateClinico && qv::data::TemLinhas(dmArqClinico->cdsExaClinico)
        && nc::cdsExaClinico(dmArqClinico->cdsExaClinico).FEARESULTADO()->AsInteger() == 4;

    auto reabreFila = [&] {
        Reabre(dmArqClinico->cdsFilaAtendimento,
            {{nc::cdsFilaAtendimento::Param::NUCCODIGO, Sessao.NucCodigo},
                {nc::cdsFilaAtendimento::Param::PATCODIGO, Sessao.PatCodigo},
                {nc::cdsFilaAtendimento::Param::PROCODIGO, l.PROCODIGO},
                {nc::cdsFilaAtendimento::Param::EXACODIGO, l.EXACODIGO},
                {nc::cdsFilaAtendimento::Param::FILDATAHORA, hojeFila()}});
    };

    if (nadaPendente || expectante) {
        reabreFila();
        QString retorno;
        if (!dmArqClinico->GerarFilaLiberacao(l.ATECODIGO, l.FUNCODIGO, l.FUNNOME, retorno)) {
            // The attendance is confirmed but the employee waits in no queue:
            // the reception must know.
            MensagemErro(QStringLiteral("O atendimento foi confirmado, mas o funcionário não foi colocado na fila de "
                                        "liberação: ")
                    + retorno,
                QStringLiteral("Atenção"));
            return;
        }
        qv::showMessage({qv::MessageIcon::Information, QStringLiteral("INFORMAÇÃO PARA O FUNCIONÁRIO"),
            QStringLiteral("Procure o Setor de Liberação"), qv::Ok, qv::Ok});
        return;
    }

    // The next exam: the first pending row of the order.
    const int proximoPro = o.PROCODIGO()->AsInteger();
    const int proximoExa = o.EXACODIGO()->AsInteger();
    const QString exame = o.EXANOMECOMERCIAL()->AsString();
    const QString profissional = o.PRONOME()->AsString();
    TClientDataSet* fila = dmArqClinico->cdsFilaAtendimento;
    // A refusal of the server is shown by the queue's own box; its text is
    // kept to tell what it means for the employee.
    QString recusa;
    // The shared queue's handler is wrapped for this one insertion and still called, so its box
    // appears as before. The wrapper holds references to local variables, so it must be removed
    // before the method ends; the guard below does that even after an exception.
    auto caixaFila = fila->OnReconcileError;
    fila->OnReconcileError = [&](TClientDataSet* ds, qv::data::EReconcileError& erro, qv::data::UpdateKind tipo,
                                 qv::data::ReconcileAction& acao) {
        // Keeps the first refusal, should the handler be called more than once.
        if (recusa.isEmpty())
            recusa = erro.Message();
        if (caixaFila)
            caixaFila(ds, erro, tipo, acao);
    };
    const auto restauraCaixa = qScopeGuard([&] { fila->OnReconcileError = caixaFila; });
    QString falha;
    try {
        reabreFila();
        fila->Insert();
        qv::medicine::PreencheFila(fila, l.ATECODIGO, proximoPro, proximoExa, l.FUNCODIGO, l.FUNNOME);
        fila->Post();
        // Any error count other than zero means that the row was not accepted. The change is
        // discarded so that it does not stay in the shared set and get sent again with a later
        // update.
        if (fila->ApplyUpdates(0) != 0) {
            fila->CancelUpdates();
            falha = recusa.isEmpty() ? QStringLiteral("O servidor recusou a fila de atendimento.") : recusa;
        }
    } catch (const std::exception& e) {
        if (fila->Active()) {
            // An open insertion is cancelled first; a row already posted locally is then dropped
            // from the change log. Either one left behind would disturb the next use of the queue.
            if (fila->State() == DataSetState::Insert || fila->State() == DataSetState::Edit)
                fila->Cancel();
            if (fila->ChangeCount() > 0)
                fila->CancelUpdates();
        }
        // The platform's own error already carries its text as a QString; other exceptions are
        // read as UTF-8.
        const auto* erro = dynamic_cast<const qv::sys::Error*>(&e);
        falha = erro ? erro->message() : QString::fromUtf8(e.what());
    }
    if (!falha.isEmpty()) {
        MensagemErro(QStringLiteral("O atendimento foi confirmado, mas o funcionário não foi colocado na fila de ")
                + exame + QStringLiteral(" com ") + profissional + QStringLiteral(": ") + falha,
            QStringLiteral("Atenção"));
        return;
    }
    qv::showMessage({qv::MessageIcon::Information, QStringLiteral("INFORME AO FUNCIONÁRIO"),
        QStringLiteral("Realizar ") + exame + QStringLiteral(" com ") + profissional, qv::Ok, qv::Ok});
}

// Opens again what was already filled in, for the clinical exam, the audiometry, the psychological
// evaluation and the triage. It neither confirms nor routes, since the attendance was concluded
// before.
void TfrmAtendimentoFuncionario::reabreExame(const Linha& l)
{
    const int pro = proCodigo_.toInt();
    if (l.EXAATETIPO == ateClinico) {
        // The clinical exam is looked for on the day the employee entered the queue, while the
        // audiometry below is looked for today.
        const QDate dia = l.FILDATAHORA.date();
        reabreFuncionario(l.FUNCODIGO, QDateTime(dia, QTime(0, 0)));
        TClientDataSet* clinicos = dmArqClinico->cdsExaClinico;
        const nc::cdsExaClinico e(clinicos);
        bool achou = false;
        if (clinicos->Active())
            for (clinicos->First(); !clinicos->Eof(); clinicos->Next())
                if (mesmoDiaFila(e.FEADATAREALIZADO(), dia)) {
                    achou = true;
                    break;
                }
        if (!achou)
            return;
        qv::showMessage({qv::MessageIcon::Warning, QStringLiteral("Atenção"),
            QStringLiteral("Será reaberto a Ficha Clínica já preenchida!"), qv::Ok, qv::Ok});
        // The search stopped on the exam of that day, so this edits that very row; moving the
        // cursor in between would open another exam.
        clinicos->Edit();
        reabreExameNecessario(l);
        TfrmFunExaClinico tela(nullptr);
        tela.ShowModal();
        return;
    }
    if (l.EXAATETIPO == ateAudiometria) {
        const QString classe = QStringLiteral("TfrmFunExaAudiometria");
        if (!telaDisponivel(classe))
            return;
        const QDate dia = qv::sys::Clock::today();
        reabreFuncionario(l.FUNCODIGO, hojeFila());
        TClientDataSet* complementares = dmArqClinico->cdsExaComplementar;
        const nc::cdsExaComplementar c(complementares);
        bool achou = false;
        if (complementares->Active())
            for (complementares->First(); !complementares->Eof(); complementares->Next())
                if (c.EXACODIGO()->AsInteger() == l.EXACODIGO && c.PROCODIGO()->AsInteger() == pro
                    && mesmoDiaFila(c.FEADTREALIZADO(), dia)) {
                    achou = true;
                    break;
                }
        if (!achou)
            return;
        TClientDataSet* aud = dmArqClinico->cdsExaAudiometrico;
        const nc::cdsExaAudiometrico a(aud);
        // The flag is used again for the second search: the audiometry itself must also exist for
        // this professional today, or nothing is opened.
        achou = false;
        if (aud->Active())
            for (aud->First(); !aud->Eof(); aud->Next())
                if (a.PROCODIGO()->AsInteger() == pro && mesmoDiaFila(a.FEADATA(), dia)) {
                    achou = true;
                    break;
                }
        if (!achou)
            return;
        qv::showMessage({qv::MessageIcon::Warning, QStringLiteral("Atenção"),
            QStringLiteral("Será reaberto a Audiometria já preenchida!"), qv::Ok, qv::Ok});
        // Both rows go into edit together, the complementary exam and its audiometry, each on the
        // cursor left by its search.
        complementares->Edit();
        aud->Edit();
        mostraTela(classe);
        return;
    }
    if (l.EXAATETIPO == ateAvaliacaoPsicologica) {
        reabreFuncionario(l.FUNCODIGO, hojeFila());
        avaliacao(l, false);
        return;
    }
    if (l.EXACODIGO == kExameTriagemFila) {
        const nc::cdsTriagem t(dmArqClinico->cdsTriagem);
        // Looks for the triage of this attendance. An existing one is edited and a missing one is
        // started, and the keys are written in both cases so that the row belongs to this
        // attendance and employee.
        Reabre(t, {{nc::cdsTriagem::Param::ATECODIGO, l.ATECODIGO}});
        if (qv::data::TemLinhas(t))
            t->Edit();
        else
            t->Insert();
        t.ATECODIGO()->SetAsInteger(l.ATECODIGO);
        t.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
        t.FUNCODIGO()->SetAsInteger(l.FUNCODIGO);
        TfrmAteTriagem tela(nullptr);
        tela.lblFuncionario->setText(l.FUNNOME);
        tela.ShowModal();
        return;
    }
    // The remaining kinds, such as acuity or the dynamometer, have no reopening here and end in
    // this message.
    MensagemErro(QStringLiteral("Problemas para abrir a ficha medica!"), QStringLiteral("Atenção"));
}
