/*
 * Runs the dialog that schedules a quote's next sales action and, unless it is the first, records
 * when the current one was carried out. IncluirEncerrarAcoes is the way in: it fetches the
 * server's validation data, shows the form and, once confirmed, sends a TAcaoCRM to the server.
 * FormShow fills the combo and tipos_ together, and the chosen code, percentage and finalising
 * mark are read through the combo's index. Boxes are checked as they are left, and again on
 * confirming. FormShow also filters a dataset shared with other forms, which FormClose must undo.
 */
#include "finance/comercial/acoes/encerraracoes.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmComercialClient.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comercial/acoes/acaocrm.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace ncm = catalogo::ArqComercial;
using qv::data::TClientDataSet;

namespace {

// Returns the module's whole dataset; the restriction to active types is the filter that FormShow
// sets, so before FormShow and after FormClose the inactive ones are there too.
TClientDataSet* tiposAcaoAtivos()
{
    return dmArqComercial->cdsCadAcoes;
}

// The focus back on a box that is being left: once the focus change is over (a
// box that takes the focus while it is left would not tell its next leaving).
void voltaAoCampo(QWidget* campo)
{
    // A zero timer runs on the next pass of the event loop, after the current focus change. With
    // the box as its context, the call is dropped if the box is destroyed first.
    QTimer::singleShot(0, campo, [c = QPointer<QWidget>(campo)] {
        if (c)
            c->setFocus(Qt::OtherFocusReason);
    });
}

QLabel* rotuloEncerrar(const QString& texto, QWidget* pai)
{
    return new QLabel(texto, pai);
}

} // namespace

TfrmEncerrarAcoes::TfrmEncerrarAcoes(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmEncerrarAcoes"));
    SetCaption(QStringLiteral("Incluir/Encerrar Ações"));
    resize(640, 420);
    auto* lay = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    lay->addLayout(grade);

    edtCliente = new qv::ui::TEdit(this);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->setReadOnly(true);
    cbxProximaAcao = new qv::ui::TComboBox(this);
    cbxProximaAcao->setObjectName(QStringLiteral("cbxProximaAcao"));
    cbxProximaAcao->SetStyleList(true);
    // Wide enough for the action types' descriptions; the percentage beside it is short.
    cbxProximaAcao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbxProximaAcao->setMinimumWidth(320);
    edtPcFechamento = new qv::ui::TEdit(this);
    edtPcFechamento->setObjectName(QStringLiteral("edtPcFechamento"));
    edtPcFechamento->setReadOnly(true);
    edtPcFechamento->setMaximumWidth(140);
    dteAgendamento = new qv::ui::TDateEdit(this);
    dteAgendamento->setObjectName(QStringLiteral("dteAgendamento"));
    dteRealizacao = new qv::ui::TDateEdit(this);
    dteRealizacao->setObjectName(QStringLiteral("dteRealizacao"));
    mmoObservacoes = new qv::ui::TMemo(this);
    mmoObservacoes->setObjectName(QStringLiteral("mmoObservacoes"));

    grade->addWidget(rotuloEncerrar(QStringLiteral("Cliente"), this), 0, 0, 1, 2);
    grade->addWidget(edtCliente, 1, 0, 1, 2);
    grade->addWidget(rotuloEncerrar(QStringLiteral("Data de Realização da Ação Atual"), this), 2, 0, 1, 2);
    grade->addWidget(dteRealizacao, 3, 0);
    grade->addWidget(rotuloEncerrar(QStringLiteral("Próxima Ação"), this), 4, 0);
    grade->addWidget(rotuloEncerrar(QStringLiteral("% de Fechamento"), this), 4, 1);
    grade->addWidget(cbxProximaAcao, 5, 0);
    grade->addWidget(edtPcFechamento, 5, 1);
    grade->addWidget(rotuloEncerrar(QStringLiteral("Data de Agendamento da Próxima Ação"), this), 6, 0, 1, 2);
    grade->addWidget(dteAgendamento, 7, 0);
    grade->addWidget(rotuloEncerrar(QStringLiteral("Observações da Próxima Ação"), this), 8, 0, 1, 2);
    grade->setColumnStretch(0, 3);
    grade->setColumnStretch(1, 1);
    lay->addWidget(mmoObservacoes, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnConfirmar = Botao(
        this, "btnConfirmar", QStringLiteral("Confirmar"), 1, &TfrmEncerrarAcoes::btnConfirmarClick, CorBotaoGravar());
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmEncerrarAcoes::btnCancelarClick);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    lay->addLayout(botoes);
    // The tab order starts at the realisation date and passes over the two read-only boxes, which
    // are filled by code.
    setTabOrder(dteRealizacao, cbxProximaAcao);
    setTabOrder(cbxProximaAcao, dteAgendamento);
    setTabOrder(dteAgendamento, mmoObservacoes);
    setTabOrder(mmoObservacoes, btnConfirmar);
    setTabOrder(btnConfirmar, btnCancelar);

    // The percentage follows each change of index, including those made by code. The finalising
    // checks wait until the box is left, so moving through the list raises no messages.
    connect(cbxProximaAcao, &QComboBox::currentIndexChanged, this, [this] { mostraPercentual(); });
    connect(cbxProximaAcao, &qv::ui::TComboBox::OnExit, this, [this] { Protegido([this] { cbxProximaAcaoExit(); }); });
    connect(dteAgendamento, &qv::ui::TDateEdit::OnExit, this, [this] { Protegido([this] { dteAgendamentoExit(); }); });
    connect(dteRealizacao, &qv::ui::TDateEdit::OnExit, this, [this] { Protegido([this] { dteRealizacaoExit(); }); });
}

TfrmEncerrarAcoes::~TfrmEncerrarAcoes() = default;

void TfrmEncerrarAcoes::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // Every type, the active ones listed while the dialog is open.
    TClientDataSet* t = tiposAcaoAtivos();
    // Code 0 with an empty text sets no criterion, so the query brings all the types; the filter
    // below narrows them on the client.
    dmArqComercial->MontaSQLCadAcoes(0, QString());
    t->Open();
    t->SetFilter(QStringLiteral("%1 = 1").arg(ncm::cdsCadAcoes::Campo::CEAATIVO));
    t->SetFiltered(true);
    const ncm::cdsCadAcoes a(t);
    QStringList nomes;
    // Emptied first, because showing the form again would otherwise append a second set and break
    // the match with the combo.
    tipos_.clear();
    // Names and tipos_ grow in the same pass, so item i of the combo is described by tipos_[i].
    // Sorting or skipping in just one of them would send the wrong action code.
    for (t->First(); !t->Eof(); t->Next()) {
        nomes << a.CEADESCRICAO()->AsString();
        tipos_.append(
            {a.CEACODIGO()->AsInteger(), a.CEAPCFECHAMENTO()->AsInteger(), a.CEAFINALIZA()->AsInteger() == 1});
    }
    t->First();
    cbxProximaAcao->SetItems(nomes);
    // Nothing is preselected: the user has to choose a type, or btnConfirmarClick refuses.
    limpaEscolha();
    // A first action has no current one to realise, so its date box is disabled and the focus
    // starts at the combo instead.
    dteRealizacao->setEnabled(!FPrimeiraAcao);
    qv::finance::Foca(FPrimeiraAcao ? static_cast<QWidget*>(cbxProximaAcao) : dteRealizacao);
}

// Takes the filter off the shared dataset; left on, the inactive types would stay hidden from the
// other users of cdsCadAcoes.
void TfrmEncerrarAcoes::FormClose(QObject* sender)
{
    TClientDataSet* t = tiposAcaoAtivos();
    t->SetFiltered(false);
    t->SetFilter(QString());
    TfrmPadrao::FormClose(sender);
}

// Gives 0 when nothing is chosen (index -1) or the index lies outside tipos_; callers take 0 or
// less as no choice.
int TfrmEncerrarAcoes::TipoEscolhido() const
{
    const int i = cbxProximaAcao->ItemIndex();
    return i >= 0 && i < tipos_.size() ? tipos_[i].codigo : 0;
}

// The 0 returned without a choice can also be a type's real percentage, so TipoEscolhido has to be
// asked first where the difference matters.
int TfrmEncerrarAcoes::PercentualEscolhido() const
{
    const int i = cbxProximaAcao->ItemIndex();
    return i >= 0 && i < tipos_.size() ? tipos_[i].percentual : 0;
}

bool TfrmEncerrarAcoes::FinalizaEscolhido() const
{
    const int i = cbxProximaAcao->ItemIndex();
    return i >= 0 && i < tipos_.size() && tipos_[i].finaliza;
}

void TfrmEncerrarAcoes::mostraPercentual()
{
    // Tests the code and not the percentage, so a type of 0% shows "0" while no choice shows an
    // empty box.
    edtPcFechamento->setText(TipoEscolhido() > 0 ? QString::number(PercentualEscolhido()) : QString());
}

void TfrmEncerrarAcoes::limpaEscolha()
{
    cbxProximaAcao->SetItemIndex(-1);
    // Cleared directly as well, since an index that was already -1 sends no change signal to
    // mostraPercentual.
    edtPcFechamento->clear();
}

// Called once the chosen type is known to be finalising. True lets it stand; a refusal shows its
// reason, clears the choice and brings the focus back.
bool TfrmEncerrarAcoes::confereFinalizadora()
{
    const int percentual = PercentualEscolhido();
    QString recusa;
    // The first reason that applies is the one shown. A first action is refused whatever its
    // percentage; the other tests apply at 100. The remaining value is compared with half a cent
    // because it is a double: 0.004 counts as zero, 0.01 is refused. The failed validation comes
    // before the company type, as validaNoServidor empties the type on failure and the real cause
    // would otherwise be hidden.
    if (FPrimeiraAcao)
        recusa = QStringLiteral("Para a primeira ação do orçamento não é permitido Ações Finalizadoras!");
    else if (percentual == 100 && std::abs(FValorRestante) >= 0.005)
        recusa = QStringLiteral("Não é possível lançar uma Ação Finalizadora, o valor restante não está zerado!");
    else if (percentual == 100 && !FFalhaValidacao.isEmpty())
        recusa = QStringLiteral("Não é possível lançar uma Ação Finalizadora, os dados do pré-cliente não puderam "
                                "ser validados: ")
            + FFalhaValidacao;
    else if (percentual == 100 && FTipoEmpresa == QStringLiteral("NÃO ATRIBUIDO"))
        recusa = QStringLiteral("Não é possível lançar uma Ação Finalizadora, tipo de empresa não informado no "
                                "cadastro do pré-cliente");
    else if (percentual == 100 && FMensalOuMensalPerCapta
        && FTipoEmpresa.compare(QStringLiteral("Administrada"), Qt::CaseInsensitive) != 0)
        recusa = QStringLiteral("Não é possível lançar uma Ação Finalizadora, existem serviços Mensal ou Mensal Per "
                                "Capta e o tipo de empresa não é administrada!");
    if (recusa.isEmpty())
        return true;
    MsgInformacao(recusa);
    // With the choice gone, cbxProximaAcaoExit returns early the next time, so the user can leave
    // the combo without meeting the same message again.
    limpaEscolha();
    voltaAoCampo(cbxProximaAcao);
    return false;
}

void TfrmEncerrarAcoes::cbxProximaAcaoExit()
{
    if (TipoEscolhido() <= 0)
        return;
    if (!FinalizaEscolhido()) {
        // An earlier finalising choice may have disabled the box.
        dteAgendamento->setEnabled(true);
        return;
    }
    if (!confereFinalizadora())
        return;
    // Nothing is scheduled after a finalising action.
    dteAgendamento->Clear();
    dteAgendamento->setEnabled(false);
}

void TfrmEncerrarAcoes::dteAgendamentoExit()
{
    // Disabled means a finalising type is chosen and the date was already cleared.
    if (!dteAgendamento->isEnabled())
        return;
    // A blank box is let go ("Confirmar" asks for the date): refused on leaving,
    // it would hold the focus and speak whenever the focus only passed through it.
    if (dteAgendamento->IsBlank())
        return;
    const QDate data = dteAgendamento->Date();
    // Today itself is accepted; yesterday is refused.
    if (!data.isValid() || data < qv::sys::Clock::today()) {
        MsgInformacao(QStringLiteral("Não é possível Agendar uma ação com data retroativa!"));
        dteAgendamento->Clear();
        voltaAoCampo(dteAgendamento);
    }
}

// A blank date is let through, and the record then goes without a realisation date. Today is
// accepted, tomorrow is cleared and the focus returns.
void TfrmEncerrarAcoes::dteRealizacaoExit()
{
    const QDate data = dteRealizacao->Date();
    if (data.isValid() && data > qv::sys::Clock::today()) {
        MsgInformacao(QStringLiteral("Não é possível realizar uma Ação com data futura à atual!"));
        dteRealizacao->Clear();
        voltaAoCampo(dteRealizacao);
    }
}

// Closes the dialog with mrOk only when the choice holds; each refusal leaves it open, with the
// focus on or returning to the box concerned.
void TfrmEncerrarAcoes::btnConfirmarClick()
{
    if (TipoEscolhido() <= 0) {
        MsgInformacao(QStringLiteral("É necessário informar a Ação que será agendada!"));
        qv::finance::Foca(cbxProximaAcao);
        return;
    }
    // The checks of leaving the boxes hold however the button was reached.
    if (FinalizaEscolhido()) {
        if (!confereFinalizadora())
            return;
        // A finalising type needs no agenda date, so the date checks below are not reached.
        SetModalResult(qv::ui::mrOk);
        return;
    }
    const QDate realizacao = dteRealizacao->Date();
    if (realizacao.isValid() && realizacao > qv::sys::Clock::today()) {
        // Reuses the leaving check for its message, its clearing and its return of the focus.
        dteRealizacaoExit();
        return;
    }
    const QDate agenda = dteAgendamento->Date();
    // A blank date is not valid, so it falls through to the message here, though leaving the box
    // blank was allowed.
    if (agenda.isValid() && agenda >= qv::sys::Clock::today()) {
        SetModalResult(qv::ui::mrOk);
        return;
    }
    MsgInformacao(QStringLiteral("É necessário informar uma Data Válida para a Ação que será agendada!"));
    // Enabled before the focus is set, because a disabled box cannot take it.
    dteAgendamento->setEnabled(true);
    qv::finance::Foca(dteAgendamento);
}

void TfrmEncerrarAcoes::btnCancelarClick()
{
    if (MsgConfirma(FPrimeiraAcao ? QStringLiteral("Deseja cancelar a Inclusão da Ação?")
                                  : QStringLiteral("Deseja cancelar o Encerramento da Ação?")))
        SetModalResult(qv::ui::mrCancel);
}

// Stores what confereFinalizadora needs in three fields. A failed call or an exception is kept as
// text and not raised, so the dialog still opens and an action that does not finalise can still be
// scheduled.
void TfrmEncerrarAcoes::validaNoServidor(int pCepCodigo, int pCodigoOrcamento, int pNucCodigo, int pAno)
{
    QString retorno, tipo;
    bool mensal = false;
    bool ok = false;
    try {
        TsmComercialClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.RetornaDadosValidacaoAcao(pCepCodigo, pCodigoOrcamento, pNucCodigo, pAno, retorno, tipo, mensal);
    } catch (const std::exception& e) {
        retorno = QString::fromUtf8(e.what());
    }
    if (ok) {
        FTipoEmpresa = tipo;
        FMensalOuMensalPerCapta = mensal;
        FFalhaValidacao.clear();
        return;
    }
    // Answers of an earlier call are dropped. FFalhaValidacao must not stay empty here, because
    // empty is what confereFinalizadora takes as validated, hence the default text for a blank
    // reply.
    FTipoEmpresa.clear();
    FMensalOuMensalPerCapta = false;
    FFalhaValidacao = retorno.trimmed().isEmpty() ? QStringLiteral("o servidor não respondeu.") : retorno;
}

// Returns false only when the server refuses the action, with its reason in pRetorno. Cancelling
// also returns true, so a caller that must know whether something was recorded has to pass
// pGravada.
bool TfrmEncerrarAcoes::IncluirEncerrarAcoes(int pCodigoHistorico, int pCodigoOrcamento, int pAno, int pNucCodigo,
    int pCepCodigo, bool pPrimeiraAcao, const QString& pRzSocialCliente, double pValorRestante, QString& pNucleos,
    QString& pRetorno, bool* pGravada, QWidget* parent)
{
    // Set before any return, so that cancelling and refusal both leave it false.
    if (pGravada)
        *pGravada = false;
    TfrmEncerrarAcoes f(parent);
    f.FPrimeiraAcao = pPrimeiraAcao;
    f.FValorRestante = pValorRestante;
    f.edtCliente->setText(pRzSocialCliente);
    // Done before the dialog opens, since leaving the combo may already need the answers.
    f.validaNoServidor(pCepCodigo, pCodigoOrcamento, pNucCodigo, pAno);
    if (f.LightBox() != qv::ui::mrOk)
        return true;

    // The proxy call takes the record and frees it once sent.
    auto* acao = new TAcaoCRM;
    acao->SetCodigoOrcamento(pCodigoOrcamento);
    acao->SetCodigoAcao(f.TipoEscolhido());
    acao->SetAno(pAno);
    acao->SetNucCodigo(pNucCodigo);
    // A first action closes no earlier history row, so the code passed in is ignored and 0 is
    // sent.
    acao->SetCodigoHistorico(pPrimeiraAcao ? 0 : pCodigoHistorico);
    acao->SetUsuario(Sessao.UsuCodigo);
    acao->SetObservacoes(f.mmoObservacoes->Text());
    acao->SetPercentualFechamento(f.PercentualEscolhido());
    const QDate agenda = f.dteAgendamento->Date();
    // The agenda holds a day, sent as midnight. For a finalising type or a blank box the field is
    // not set at all.
    if (!f.FinalizaEscolhido() && agenda.isValid())
        acao->SetDataAgendamento(QDateTime(agenda, QTime(0, 0)));
    const QDate realizacao = f.dteRealizacao->Date();
    // The chosen day is joined to the present time: today confirmed at 14:30 is sent as today
    // 14:30. A first action sends no realisation date.
    if (!pPrimeiraAcao && realizacao.isValid())
        acao->SetDataRealizacao(QDateTime(realizacao, qv::sys::Clock::now().time()));
    QString nucleos, retorno;
    bool ok = false;
    {
        // The inner block ends the busy cursor and the proxy before the result is handled.
        qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
        TsmComercialClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // Both calls take the same record; the first action is inserted, a later one closes the
        // current action and schedules the next.
        ok = pPrimeiraAcao ? proxy.InserirAcao(acao, nucleos, retorno) : proxy.EncerrarAcao(acao, nucleos, retorno);
    }
    // On refusal pNucleos keeps the caller's value and only pRetorno is filled.
    if (!ok) {
        pRetorno = retorno;
        return false;
    }
    pNucleos = nucleos;
    pRetorno = retorno;
    if (pGravada)
        *pGravada = true;
    return true;
}

#include "moc_encerraracoes.cpp"
