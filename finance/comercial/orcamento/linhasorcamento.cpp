/*
 * Holds the modal dialogs that edit a quote's exam lines, service lines and instalments, and the
 * one that gives the exam lines a common discount. For the row dialogs the caller first puts the
 * data set in insert or edit state; the static Modal method then fills the keys of a new row and
 * shows the form through executa, which runs the save step only after OK and turns an exception
 * into false plus a text. While a form is open, leaving a box runs a check that may clear the
 * field and send the focus back, and Valida checks the row as a whole. The state lives in the
 * shared sets of dmArqComercial, including the copies in which repeated rows are looked for.
 */
#include "finance/comercial/orcamento/linhasorcamento.h"

#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/padraocadastro.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <type_traits>

namespace ncm = catalogo::ArqComercial;
namespace nm = catalogo::ArqMain;
using qv::data::DataSetState;
using qv::data::Decimal;
using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

TClientDataSet* exames()
{
    return dmArqComercial->cdsOrcamentoExame;
}
TClientDataSet* servicos()
{
    return dmArqComercial->cdsOrcamentoServico;
}
TClientDataSet* parcelas()
{
    return dmArqComercial->cdsParcelaOrcamentoServico;
}

// A row begun with Append is in this state too, but only until it is posted. Code that needs the
// answer after Post must keep it beforehand, as GravaParcela does.
bool inserindo(TClientDataSet* ds)
{
    return ds->State() == DataSetState::Insert;
}

// Writes what a bound control holds into its field now (its exit runs before
// the control's own write).
void gravaControle(QObject* controle)
{
    // A control without a data link is passed over, which is what lets gravaControles try it on
    // any widget of a window.
    if (qv::ui::TFieldDataLink* l = qv::ui::DataLinkOf(controle))
        l->UpdateRecord();
}

// Run at the start of Valida, because the box that still has the focus may hold a value its field
// has not received yet.
void gravaControles(QWidget* janela)
{
    for (QWidget* w : janela->findChildren<QWidget*>())
        gravaControle(w);
}

// A null field counts as Decimal(), the same value the price checks compare against. An empty
// price therefore fails those checks just as a price of zero does.
Decimal decimal(const qv::data::TField* f)
{
    return f->IsNull() ? Decimal() : f->AsDecimal();
}

// Sets a line's keys when it is being inserted.
template <typename Linha> void chaves(const Linha& l, int numero, int ano, int revisao, int nucleo)
{
    // A row being edited keeps the keys it was stored with.
    if (!inserindo(l.get()))
        return;
    l.CDONUMERO()->SetAsInteger(numero);
    // The year goes into the row as text made by AnoOrcamento. The query parameters in this
    // program use the same conversion, so stored and searched years agree.
    l.CDOANO()->SetAsString(TdmArqComercial::AnoOrcamento(ano));
    l.CDOREVISAO()->SetAsInteger(revisao);
    l.NUCCODIGO()->SetAsInteger(nucleo);
}

// The session user's núcleos of the destination choice.
void abreNucleosUsuario()
{
    // Closed before the parameters change, as a set already open would keep the rows of the old
    // values.
    const nm::cdsUsuNucleo un(dmArqMain->cdsUsuNucleo);
    un->Close();
    un.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    un.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    un->Open();
}

// campo is the field of fonte that receives the choice, while chave and texto belong to lista: the
// value stored and the text shown. The exam box, for example, stores EXACODIGO and shows
// EXANOMECOMERCIAL.
qv::ui::TDBLookupComboBox* escolha(QWidget* pai, const char* nome, TDataSource* fonte, const QString& campo,
    TDataSource* lista, const QString& chave, const QString& texto)
{
    auto* c = new qv::ui::TDBLookupComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->SetDataSource(fonte);
    c->SetDataField(campo);
    c->SetListSource(lista);
    c->SetKeyField(chave);
    c->SetListField(texto);
    return c;
}

// Fits a control that can be built from its parent alone and has SetDataSource and SetDataField.
// Boxes that also need a list of rows are made by escolha.
template <typename Controle> Controle* ligado(QWidget* pai, const char* nome, TDataSource* fonte, const QString& campo)
{
    auto* c = new Controle(pai);
    c->setObjectName(QLatin1String(nome));
    c->SetDataSource(fonte);
    c->SetDataField(campo);
    return c;
}

QHBoxLayout* botoes(QWidget* a, QWidget* b)
{
    auto* l = new QHBoxLayout;
    // The stretch comes first and takes the free width, which pushes both buttons to the end of
    // the row.
    l->addStretch(1);
    l->addWidget(a);
    l->addWidget(b);
    return l;
}

// The row dialog's "Gravar" as the line dialogs name it.
qv::ui::TcxButton* confirmar(TfrmPadraoFilho* f)
{
    // No second button is made: the form's btnConfirmar and the base's btnGravar point to the same
    // one, so what the base form does with its save button still applies.
    f->btnGravar->setObjectName(QStringLiteral("btnConfirmar"));
    f->btnGravar->SetCaption(QStringLiteral("Confirmar"));
    return f->btnGravar;
}

// Shows the form modally (a row dialog discards its row unless it closed with
// OK); runs `grava` after "Confirmar"; false with the reason when it raised.
template <typename Form> bool executa(Form& f, const std::function<void()>& grava, QString& pRetorno)
{
    int resultado = 0;
    // The choice is made at compile time, so a form needs just the method of its own branch.
    // TfrmDescontoGeral is not a TfrmPadraoFilho and goes through LightBox.
    if constexpr (std::is_base_of_v<TfrmPadraoFilho, Form>)
        resultado = f.Executa(true);
    else
        resultado = f.LightBox();
    // Closing without OK counts as success: nothing is saved, pRetorno is not touched, and the
    // caller cannot tell it from a save by the result alone.
    if (resultado != qv::ui::mrOk)
        return true;
    try {
        // The form has closed by now but still exists as the caller's local object, so the save
        // step may read its members, as the instalment and discount dialogs do.
        grava();
        return true;
    } catch (const std::exception& e) {
        pRetorno = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace

// --- the shared part --------------------------------------------------------------

void TLinhaOrcamento::voltaFoco(QWidget* campo)
{
    // Once the exit is over, so that leaving the field again is an exit of its
    // own; the field the focus passed to meanwhile has no exit of its own.
    FDevolvendo = true;
    // The box is the timer's context object, so Qt drops the call if the box is destroyed first.
    // Until the call runs FDevolvendo stays true, and the exit handlers that test it return at
    // once, so one mistake doesn't set off a second message from the box that got the focus in
    // between.
    QTimer::singleShot(0, campo, [this, campo] {
        campo->setFocus(Qt::OtherFocusReason);
        FDevolvendo = false;
    });
}

// Must run when the form is shown, before a discount is checked, because LimiteDesconto and
// MensagemLimite only read the row opened here.
void TLinhaOrcamento::AbreLimite()
{
    const ncm::cdsConsultaUsuario u(dmArqComercial->cdsConsultaUsuario);
    u->Close();
    u.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    u->Open();
}

double TLinhaOrcamento::LimiteDesconto() const
{
    const ncm::cdsConsultaUsuario u(dmArqComercial->cdsConsultaUsuario);
    // A closed or empty set gives 0, the strict side: a discount of 0 still passes and one of 0.5
    // is refused.
    return u->Active() && !u->IsEmpty() ? u.USUVENDLIMITEDESCONTO()->AsFloat() : 0.0;
}

QString TLinhaOrcamento::MensagemLimite() const
{
    const ncm::cdsConsultaUsuario u(dmArqComercial->cdsConsultaUsuario);
    // Falls back to 0 in the same cases as LimiteDesconto, so the limit told to the user is the
    // one applied.
    const QString limite = u->Active() && !u->IsEmpty() ? u.USUVENDLIMITEDESCONTO()->AsString() : QStringLiteral("0");
    return QStringLiteral("O limite de Desconto para esse Usuário é de: ") + limite + QLatin1Char('%');
}

// Exit step shared by the exam and service lines. item is the field of the chosen exam or service,
// and oQue is its name in the message, such as "um Exame". A quantity above zero updates the
// total; zero, a negative or an empty one is cleared and the focus returns to the box.
void TLinhaOrcamento::SaiQuantidade(
    QWidget* caixa, qv::data::TField* item, qv::data::TField* quantidade, const QString& oQue)
{
    if (FDevolvendo)
        return;
    // The tests below read fields and not the box, so what was typed has to be written first.
    gravaControle(caixa);
    // The focus is not sent back in this case, since the user has to be able to reach the box
    // where the item is chosen.
    if (item->IsNull()) {
        MsgInformacao(QStringLiteral("É necessário informar %1 antes de colocar a Quantidade!").arg(oQue));
        return;
    }
    if (quantidade->AsInteger() > 0) {
        Recalcula();
        return;
    }
    MsgInformacao(QStringLiteral("É necessário informar uma Quantidade Válida!"));
    quantidade->Clear();
    voltaFoco(caixa);
}

// Refuses no amount by itself: once an item is chosen the total is just worked out again. A price
// of zero or less is stopped later by Valida.
void TLinhaOrcamento::SaiValor(QWidget* caixa, qv::data::TField* item, const QString& oQue)
{
    if (FDevolvendo)
        return;
    gravaControle(caixa);
    if (item->IsNull()) {
        MsgInformacao(QStringLiteral("É necessário informar %1 antes de colocar o Valor!").arg(oQue));
        return;
    }
    Recalcula();
}

void TLinhaOrcamento::SaiDesconto(
    QWidget* caixa, qv::data::TField* item, qv::data::TField* desconto, const QString& oQue)
{
    if (FDevolvendo)
        return;
    gravaControle(caixa);
    if (item->IsNull()) {
        MsgInformacao(QStringLiteral("É necessário informar %1 antes de colocar o Desconto!").arg(oQue));
        return;
    }
    // The limit itself is allowed: with a limit of 10, a discount of 10 passes and 10.5 is cleared
    // with a message. An empty box reads as 0, passes, and is stored as a real 0 instead of null.
    if (desconto->AsFloat() <= LimiteDesconto()) {
        if (desconto->IsNull())
            desconto->SetAsFloat(0);
        Recalcula();
        return;
    }
    MsgInformacao(MensagemLimite());
    desconto->Clear();
    voltaFoco(caixa);
}

// Reads a typed number with either decimal mark: "12,5" and "12.5" both give 12.5. Thousands marks
// are not understood: "1.234,5" turns into "1.234.5", which is no number. Unreadable or empty text
// gives 0 and sets ok to false, so a caller that must tell it from a typed 0 has to pass ok.
double TLinhaOrcamento::Numero(const QString& texto, bool* ok)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool lido = false;
    const double v = t.toDouble(&lido);
    if (ok)
        *ok = lido;
    return lido ? v : 0.0;
}

// --- the exam line -----------------------------------------------------------------

TfrmExameOrcamento::TfrmExameOrcamento(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqComercial->dsOrcamentoExame, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmExameOrcamento"));
    SetCaption(QStringLiteral("Cadastro de Exame no Orçamento"));
    resize(560, 420);
    // The row is posted and applied by the save step in ModalExameOrcamento, once this form has
    // closed.
    SemAplicar();
    SemNormalizar();
    using C = ncm::cdsOrcamentoExame::Campo;
    auto* fonte = dsLinha;
    QWidget* const painel = Panel2;
    auto* lay = new QVBoxLayout(painel);
    auto* form = new QFormLayout;
    cbExame = escolha(painel, "cbExame", fonte, C::EXACODIGO, dmArqComercial->dsExames,
        ncm::cdsExames::Campo::EXACODIGO, ncm::cdsExames::Campo::EXANOMECOMERCIAL);
    form->addRow(QStringLiteral("Exame"), cbExame);
    edtValor = ligado<qv::ui::TDBEdit>(painel, "edtValor", fonte, C::COEVALOR);
    form->addRow(QStringLiteral("Valor"), edtValor);
    edtQuantidade = ligado<qv::ui::TDBEdit>(painel, "edtQuantidade", fonte, C::COEQUANTIDADE);
    form->addRow(QStringLiteral("Quantidade"), edtQuantidade);
    edtDesconto = ligado<qv::ui::TDBEdit>(painel, "edtDesconto", fonte, C::COEDESCONTO);
    form->addRow(QStringLiteral("% de Desconto"), edtDesconto);
    // Bound to no field: Recalcula fills it. It takes no focus, so the user passes from the
    // discount straight to the next box.
    edtTotal = new qv::ui::TEdit(painel);
    edtTotal->setObjectName(QStringLiteral("edtTotal"));
    edtTotal->setReadOnly(true);
    edtTotal->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Total"), edtTotal);
    cbTipoCobranca = ligado<qv::ui::TDBComboBox>(painel, "cbTipoCobranca", fonte, C::COETIPOCOBRANCA);
    cbTipoCobranca->SetItems({QStringLiteral("Per Capta Mês"), QStringLiteral("Mensal"), QStringLiteral("Unidade")});
    form->addRow(QStringLiteral("Tipo de Cobrança"), cbTipoCobranca);
    edtDescCobranca = ligado<qv::ui::TDBEdit>(painel, "edtDescCobranca", fonte, C::COEDESCCOBRANCA);
    form->addRow(QStringLiteral("Descrição Tipo de Cobrança"), edtDescCobranca);
    cbNucleo = escolha(painel, "cbNucleo", fonte, C::NUCCODIGODESTINO, dmArqMain->dsUsuNucleo,
        nm::cdsUsuNucleo::Campo::NUCCODIGO, nm::cdsUsuNucleo::Campo::NUCRAZAOSOCIAL);
    form->addRow(QStringLiteral("Núcleo"), cbNucleo);
    mmDetalhe = ligado<qv::ui::TDBMemo>(painel, "mmDetalhe", fonte, C::COEDETALHE);
    form->addRow(QStringLiteral("Detalhe"), mmDetalhe);
    lay->addLayout(form);
    btnConfirmar = confirmar(this);
    connect(cbExame, &qv::ui::TDBLookupComboBox::OnExit, this, [this] { Protegido([this] { cbExameExit(); }); });
    connect(edtQuantidade, &qv::ui::TEdit::OnExit, this, [this] { Protegido([this] { edtQuantidadeExit(); }); });
    connect(edtValor, &qv::ui::TEdit::OnExit, this, [this] { Protegido([this] { edtValorExit(); }); });
    connect(edtDesconto, &qv::ui::TEdit::OnExit, this, [this] { Protegido([this] { edtDescontoExit(); }); });
}

void TfrmExameOrcamento::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    const ncm::cdsExames e(dmArqComercial->cdsExames);
    // The exam list is opened again each time the form is shown, for the session's client.
    e->Close();
    e.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    e->Open();
    AbreLimite();
    abreNucleosUsuario();
    // The boxes are refreshed after their sets were opened, so that they list the rows just read.
    // Recalcula comes last and gives a line opened for editing its total at once.
    cbExame->RefreshList();
    cbNucleo->RefreshList();
    Recalcula();
}

// Works the total out from the fields and not from the boxes, so a typed value must already be
// written when this is called. The result is only shown, in Brazilian form with two decimals:
// 1234.5 appears as "1.234,50".
void TfrmExameOrcamento::Recalcula()
{
    const ncm::cdsOrcamentoExame l(exames());
    edtTotal->setText(QLocale(QLocale::Portuguese, QLocale::Brazil)
                          .toString(TdmArqComercial::TotalLinha(l.COEQUANTIDADE()->AsInteger(), decimal(l.COEVALOR()),
                                        l.COEDESCONTO()->AsFloat())
                                        .toDouble(),
                              'f', 2));
}

void TfrmExameOrcamento::cbExameExit()
{
    if (FDevolvendo)
        return;
    const ncm::cdsOrcamentoExame l(exames());
    // The choice is taken from the box itself, because at its exit the bound field may not have it
    // yet.
    const QVariant escolhido = cbExame->KeyValue();
    if (!escolhido.isValid() || escolhido.isNull())
        return;
    // Only a new line is checked for repetition, since a stored line could find itself in the
    // copy. If cdsClone is closed, the check is passed over.
    if (inserindo(l.get())) {
        TClientDataSet* copia = dmArqComercial->cdsClone;
        if (copia->Active() && copia->Locate(ncm::cdsOrcamentoExame::Campo::EXACODIGO, escolhido)) {
            MsgInformacao(QStringLiteral("Esse exame já existe no orçamento!"));
            // With the code cleared, the exits of quantity, price and discount treat the line as
            // having no exam again.
            l.EXACODIGO()->Clear();
            l.COEVALOR()->Clear();
            voltaFoco(cbExame);
            return;
        }
    }
    // The exam's table price, to the cent.
    const QVariant preco = dmArqComercial->cdsExames->Lookup(
        ncm::cdsExames::Campo::EXACODIGO, escolhido, ncm::cdsExames::Campo::EXAVALOR);
    // The table price is rounded by way of text: 12.5 becomes "12.50" and then a decimal, so no
    // binary remainder gets into the field. A missing price becomes 0.00, which Valida refuses.
    l.COEVALOR()->SetAsDecimal(Decimal::fromString(QString::number(preco.toDouble(), 'f', 2)));
    Recalcula();
}

void TfrmExameOrcamento::edtQuantidadeExit()
{
    const ncm::cdsOrcamentoExame l(exames());
    SaiQuantidade(edtQuantidade, l.EXACODIGO(), l.COEQUANTIDADE(), QStringLiteral("um Exame"));
}

void TfrmExameOrcamento::edtValorExit()
{
    SaiValor(edtValor, ncm::cdsOrcamentoExame(exames()).EXACODIGO(), QStringLiteral("um Exame"));
}

void TfrmExameOrcamento::edtDescontoExit()
{
    const ncm::cdsOrcamentoExame l(exames());
    SaiDesconto(edtDesconto, l.EXACODIGO(), l.COEDESCONTO(), QStringLiteral("um Exame"));
}

// The checks stop at the first failure, so the user gets one message at a time, and Falha is given
// the box it concerns. Empty number fields read as 0 and fail the "above zero" tests, so they need
// no null test of their own.
bool TfrmExameOrcamento::Valida()
{
    gravaControles(this);
    const ncm::cdsOrcamentoExame l(exames());
    if (l.EXACODIGO()->IsNull())
        return Falha(QStringLiteral("É necessário informar um Exame!"), cbExame);
    if (l.COEQUANTIDADE()->AsInteger() <= 0)
        return Falha(QStringLiteral("É necessário informar uma Quantidade Válida!"), edtQuantidade);
    if (decimal(l.COEVALOR()).compare(Decimal()) <= 0)
        return Falha(QStringLiteral("É necessário informar um Valor Válido!"), edtValor);
    if (l.COETIPOCOBRANCA()->AsString().trimmed().isEmpty())
        return Falha(QStringLiteral("É necessário informar um Tipo de Cobrança!"), cbTipoCobranca);
    if (l.NUCCODIGODESTINO()->AsInteger() <= 0)
        return Falha(QStringLiteral("É necessário informar um Núcleo Destino!"), cbNucleo);
    return true;
}

void TfrmExameOrcamento::btnCancelarClick(QObject* sender)
{
    // Answering no leaves the form open and the row as it was, still being inserted or edited.
    if (!MsgConfirma(QStringLiteral("Deseja cancelar a Inclusão/Edição do Exame?")))
        return;
    TfrmPadraoFilho::btnCancelarClick(sender);
}

bool TfrmExameOrcamento::ModalExameOrcamento(
    int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo, QString& pRetorno, QWidget* parent)
{
    // The keys are written before the form exists, and only if the caller has already put the set
    // in insert state. Called on a row that is merely being browsed, this writes nothing.
    chaves(ncm::cdsOrcamentoExame(exames()), pNumeroOrcamento, pAno, pRevisao, pNucCodigo);
    TfrmExameOrcamento f(parent);
    return executa(
        f,
        [] {
            TClientDataSet* l = exames();
            // The row may have been posted already, and Post is valid only while a row is being
            // inserted or edited.
            if (l->State() != DataSetState::Browse)
                l->Post();
            // ApplyUpdates returns the number of rows refused. Raising here is how the failure
            // reaches the caller: executa catches it, puts the text in pRetorno and returns false.
            if (l->ApplyUpdates(0) > 0)
                throw qv::data::EDatabaseError(QStringLiteral("O Exame não foi gravado."));
            // Comes after the changes are applied, because it replaces the local rows with those
            // of the server.
            l->Refresh();
            MsgInformacao(QStringLiteral("O Exame foi gravado com sucesso!"));
        },
        pRetorno);
}

// --- the service line --------------------------------------------------------------

TfrmOrcamentoServico::TfrmOrcamentoServico(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqComercial->dsOrcamentoServico, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmOrcamentoServico"));
    SetCaption(QStringLiteral("Cadastro de Serviço no Orçamento"));
    resize(600, 520);
    SemAplicar();
    SemNormalizar();
    using C = ncm::cdsOrcamentoServico::Campo;
    auto* fonte = dsLinha;
    QWidget* const painel = Panel2;
    auto* lay = new QVBoxLayout(painel);
    auto* form = new QFormLayout;
    // Group and service are linked boxes: the rows offered in cbServico are those of the group
    // chosen here, reloaded by cbGrupoChange.
    cbGrupo = escolha(painel, "cbGrupo", fonte, C::GRSCODIGO, dmArqComercial->dsGrupoServico,
        ncm::cdsGrupoServico::Campo::GRSCODIGO, ncm::cdsGrupoServico::Campo::GRSDESCRICAO);
    form->addRow(QStringLiteral("Grupo do Serviço"), cbGrupo);
    cbServico = escolha(painel, "cbServico", fonte, C::SERCODIGO, dmArqComercial->dsServico,
        ncm::cdsServico::Campo::SERCODIGO, ncm::cdsServico::Campo::SERNOMEINTERNO);
    form->addRow(QStringLiteral("Serviço"), cbServico);
    edtQuantidade = ligado<qv::ui::TDBEdit>(painel, "edtQuantidade", fonte, C::COSQUANTIDADE);
    form->addRow(QStringLiteral("Quantidade"), edtQuantidade);
    edtValor = ligado<qv::ui::TDBEdit>(painel, "edtValor", fonte, C::COSVALOR);
    form->addRow(QStringLiteral("Valor"), edtValor);
    edtDesconto = ligado<qv::ui::TDBEdit>(painel, "edtDesconto", fonte, C::COSDESCONTO);
    form->addRow(QStringLiteral("% de Desconto"), edtDesconto);
    edtTotal = new qv::ui::TEdit(painel);
    edtTotal->setObjectName(QStringLiteral("edtTotal"));
    edtTotal->setReadOnly(true);
    edtTotal->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Total"), edtTotal);
    rgTipoCobranca = ligado<qv::ui::TDBRadioGroup>(painel, "rgTipoCobranca", fonte, C::COSFATTIPO);
    rgTipoCobranca->SetItems({QStringLiteral("Mensal per capta"), QStringLiteral("Mensal"), QStringLiteral("Única")});
    // The stored values are one above the positions in the group: "Única" is at index 2 and stored
    // as 3. rgTipoCobrancaChange uses both numberings, so a new or moved option must be followed
    // there.
    rgTipoCobranca->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    form->addRow(QStringLiteral("Tipo de Cobrança"), rgTipoCobranca);
    cbDescCobranca = ligado<qv::ui::TDBComboBox>(painel, "cbDescCobranca", fonte, C::COSDESCCOBRANCA);
    cbDescCobranca->SetItems({QStringLiteral("Per Capta Mês"), QStringLiteral("Mensal"), QStringLiteral("Unidade")});
    form->addRow(QStringLiteral("Descrição Tipo de Cobrança"), cbDescCobranca);
    cbNucleo = escolha(painel, "cbNucleo", fonte, C::NUCCODIGODESTINO, dmArqMain->dsUsuNucleo,
        nm::cdsUsuNucleo::Campo::NUCCODIGO, nm::cdsUsuNucleo::Campo::NUCRAZAOSOCIAL);
    form->addRow(QStringLiteral("Núcleo"), cbNucleo);
    auto* detalhe = new QHBoxLayout;
    mmDetalhe = ligado<qv::ui::TDBMemo>(painel, "mmDetalhe", fonte, C::COSDETALHE);
    detalhe->addWidget(mmDetalhe, 1);
    // The button copies the chosen service's own detail text into the memo beside it.
    btnDetalhe = Botao(painel, "btnDetalhe", QString(), 3001001, &TfrmOrcamentoServico::btnDetalheClick);
    btnDetalhe->setIcon(imgPadrao16(1));
    btnDetalhe->setToolTip(QStringLiteral("Clique para copiar os detalhes do serviço selecionado"));
    detalhe->addWidget(btnDetalhe, 0, Qt::AlignTop);
    form->addRow(QStringLiteral("Detalhe"), detalhe);
    lay->addLayout(form);
    btnConfirmar = confirmar(this);
    // The group reacts to the change itself and not to the exit, so that the service list is
    // already right when the user moves on to it.
    connect(cbGrupo, &qv::ui::TDBLookupComboBox::OnChange, this, [this] { Protegido([this] { cbGrupoChange(); }); });
    connect(cbServico, &qv::ui::TDBLookupComboBox::OnExit, this, [this] { Protegido([this] { cbServicoExit(); }); });
    connect(edtQuantidade, &qv::ui::TEdit::OnExit, this, [this] { Protegido([this] { edtQuantidadeExit(); }); });
    connect(edtValor, &qv::ui::TEdit::OnExit, this, [this] { Protegido([this] { edtValorExit(); }); });
    connect(edtDesconto, &qv::ui::TEdit::OnExit, this, [this] { Protegido([this] { edtDescontoExit(); }); });
    connect(
        rgTipoCobranca, &qv::ui::TRadioGroup::OnClick, this, [this] { Protegido([this] { rgTipoCobrancaChange(); }); });
}

namespace {

// Loads the services of one group for the session's núcleo. The callers pass 0 when no group is
// chosen.
void abreServicos(int grupo)
{
    const ncm::cdsServico s(dmArqComercial->cdsServico);
    s->Close();
    s.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    s.Params().GRSCODIGO().SetAsInteger(grupo);
    s->Open();
}

} // namespace

void TfrmOrcamentoServico::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    const ncm::cdsGrupoServico g(dmArqComercial->cdsGrupoServico);
    g->Close();
    g.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    g->Open();
    // The list is opened for the group already in the row, so that a line opened for editing finds
    // its service among the choices. On a new line the group is null and reads as 0.
    abreServicos(ncm::cdsOrcamentoServico(servicos()).GRSCODIGO()->AsInteger());
    AbreLimite();
    abreNucleosUsuario();
    cbGrupo->RefreshList();
    cbServico->RefreshList();
    cbNucleo->RefreshList();
    Recalcula();
}

// The memo is asked about first, so the base form's rule is not consulted for it; for the other
// controls that rule decides.
bool TfrmOrcamentoServico::EnterMoveFoco(QWidget* focused) const
{
    // Enter stays in "Detalhe".
    return focused != mmDetalhe && TfrmPadraoFilho::EnterMoveFoco(focused);
}

void TfrmOrcamentoServico::Recalcula()
{
    const ncm::cdsOrcamentoServico l(servicos());
    edtTotal->setText(QLocale(QLocale::Portuguese, QLocale::Brazil)
                          .toString(TdmArqComercial::TotalLinha(l.COSQUANTIDADE()->AsInteger(), decimal(l.COSVALOR()),
                                        l.COSDESCONTO()->AsFloat())
                                        .toDouble(),
                              'f', 2));
}

// The group is taken from the box, since the row's field may still hold the previous one. The
// service list is then loaded again, and the box refreshed to show it.
void TfrmOrcamentoServico::cbGrupoChange()
{
    const QVariant grupo = cbGrupo->KeyValue();
    abreServicos(grupo.isValid() && !grupo.isNull() ? grupo.toInt() : 0);
    cbServico->RefreshList();
}

void TfrmOrcamentoServico::cbServicoExit()
{
    if (FDevolvendo)
        return;
    const ncm::cdsOrcamentoServico l(servicos());
    const QVariant escolhido = cbServico->KeyValue();
    // On a line being edited the method stops here, so the stored price stays as it is.
    if (!escolhido.isValid() || escolhido.isNull() || !inserindo(l.get()))
        return;
    TClientDataSet* copia = dmArqComercial->cdsClone;
    // A service is identified by group and code together: Locate takes the field names joined by a
    // semicolon and the values in the same order. cdsClone also serves the exam dialog, so it must
    // hold the service lines when this form is opened.
    if (copia->Active()
        && copia->Locate(QStringLiteral("%1;%2").arg(
                             ncm::cdsOrcamentoServico::Campo::GRSCODIGO, ncm::cdsOrcamentoServico::Campo::SERCODIGO),
            QVariantList{l.GRSCODIGO()->AsInteger(), escolhido.toInt()})) {
        MsgInformacao(QStringLiteral("Esse serviço já existe no orçamento!"));
        l.SERCODIGO()->Clear();
        voltaFoco(cbServico);
        return;
    }
    const ncm::cdsServico s(dmArqComercial->cdsServico);
    // Also moves cdsServico to the chosen service, which is what makes s.SERVALOR its price below.
    if (!s->Locate(ncm::cdsServico::Campo::SERCODIGO, escolhido))
        return;
    // An empty or zero price is filled without asking. If the line already has one, say 150.00,
    // the user decides whether the service's standard price replaces it.
    if (decimal(l.COSVALOR()).compare(Decimal()) <= 0
        || MsgConfirma(QStringLiteral("Deseja trazer o valor padrão do serviço?")))
        l.COSVALOR()->SetAsDecimal(decimal(s.SERVALOR()));
    Recalcula();
}

void TfrmOrcamentoServico::btnDetalheClick()
{
    const ncm::cdsOrcamentoServico l(servicos());
    // Writes the memo to its field first, so that text just typed counts in the test below and is
    // not replaced without a question.
    gravaControle(mmDetalhe);
    if (!l.COSDETALHE()->AsString().trimmed().isEmpty()
        && !MsgConfirma(QStringLiteral("Deseja atualizar os detalhes?")))
        return;
    const ncm::cdsServico s(dmArqComercial->cdsServico);
    const QVariant escolhido = cbServico->KeyValue();
    // Locate puts cdsServico on the chosen service. With no choice, or one that is not in the
    // loaded list, the detail stays as it is.
    if (!escolhido.isValid() || escolhido.isNull() || !s->Locate(ncm::cdsServico::Campo::SERCODIGO, escolhido))
        return;
    // A field can be written only while its row is being edited or inserted, and this button can
    // be clicked when neither has begun.
    if (l->State() == DataSetState::Browse)
        l->Edit();
    l.COSDETALHE()->SetAsString(s.SERDETALHE()->AsString());
}

void TfrmOrcamentoServico::edtQuantidadeExit()
{
    const ncm::cdsOrcamentoServico l(servicos());
    SaiQuantidade(edtQuantidade, l.SERCODIGO(), l.COSQUANTIDADE(), QStringLiteral("um Serviço"));
}

void TfrmOrcamentoServico::edtValorExit()
{
    SaiValor(edtValor, ncm::cdsOrcamentoServico(servicos()).SERCODIGO(), QStringLiteral("um Serviço"));
}

void TfrmOrcamentoServico::edtDescontoExit()
{
    const ncm::cdsOrcamentoServico l(servicos());
    SaiDesconto(edtDesconto, l.SERCODIGO(), l.COSDESCONTO(), QStringLiteral("um Serviço"));
}

void TfrmOrcamentoServico::rgTipoCobrancaChange()
{
    // Putting the old choice back below can fire this same handler again; the flag stops that
    // second round.
    if (trocandoTipo_)
        return;
    const ncm::cdsOrcamentoServico l(servicos());
    TClientDataSet* p = parcelas();
    const bool temParcelas = p->Active() && !p->IsEmpty();
    // A line stored as "Única" (3) cannot become another kind while it has instalments. OldValue
    // is the kind from before this edit, so clicks made in between don't matter: stored 3, a click
    // on "Mensal" (index 1) and one instalment give the message and a return to 3. New lines are
    // not concerned.
    if (l->State() == DataSetState::Edit && l.COSFATTIPO()->OldValue().toInt() == 3 && rgTipoCobranca->ItemIndex() != 2
        && temParcelas) {
        MsgInformacao(QStringLiteral("Não é possível alterar o tipo de faturamento, existem parcelas no orçamento!"));
        trocandoTipo_ = true;
        // The guard lowers the flag even if setting the field raises; otherwise the handler would
        // stay switched off for the rest of the form's life.
        const auto fim = qScopeGuard([this] { trocandoTipo_ = false; });
        // Field and radio group are both set back, with 3 as the stored value and 2 as the
        // position of the same option.
        l.COSFATTIPO()->SetAsInteger(3);
        rgTipoCobranca->SetItemIndex(2);
    }
}

bool TfrmOrcamentoServico::Valida()
{
    // The checks read the row's fields, so pending values of the boxes are written first.
    gravaControles(this);
    const ncm::cdsOrcamentoServico l(servicos());
    const QString semTipo = QStringLiteral("É necessário informar um Tipo de Cobrança!");
    if (l.SERCODIGO()->IsNull())
        return Falha(QStringLiteral("É necessário informar um Serviço!"), cbServico);
    if (l.COSQUANTIDADE()->AsInteger() <= 0)
        return Falha(QStringLiteral("É necessário informar uma Quantidade Válida!"), edtQuantidade);
    if (decimal(l.COSVALOR()).compare(Decimal()) <= 0)
        return Falha(QStringLiteral("É necessário informar um Valor Válido!"), edtValor);
    if (l.COSDESCCOBRANCA()->AsString().trimmed().isEmpty())
        return Falha(semTipo, cbDescCobranca);
    const int tipo = l.COSFATTIPO()->AsInteger();
    if (tipo <= 0)
        return Falha(semTipo, rgTipoCobranca);
    if (l.NUCCODIGODESTINO()->AsInteger() <= 0)
        return Falha(QStringLiteral("É necessário informar um Núcleo Destino!"), cbNucleo);
    // Kinds 1 and 2, the monthly ones, need a pre-client of type "Administrada", compared without
    // regard to case. "ADMINISTRADA" passes, an empty type does not, and kind 3 is open to any
    // type.
    if ((tipo == 1 || tipo == 2) && FTipoEmpresa.compare(QStringLiteral("Administrada"), Qt::CaseInsensitive) != 0)
        return Falha(QStringLiteral("Não é possível inserir serviços como Mensal ou Mensal Per Capta, o tipo de "
                                    "empresa do pré-cliente é diferente de administrada!"),
            rgTipoCobranca);
    return true;
}

bool TfrmOrcamentoServico::AntesDeAplicar()
{
    // The charging kind's name goes with the line.
    const ncm::cdsOrcamentoServico l(servicos());
    // Derived from COSFATTIPO here, so the name cannot drift from the number. ModalParcelaServico
    // later copies it into new instalments.
    l.COSTIPOCOBRANCA()->SetAsString(TdmArqComercial::TipoFaturamento(l.COSFATTIPO()->AsInteger()));
    return true;
}

void TfrmOrcamentoServico::btnCancelarClick(QObject* sender)
{
    if (!MsgConfirma(QStringLiteral("Deseja cancelar a Inclusão/Edição do Serviço?")))
        return;
    TfrmPadraoFilho::btnCancelarClick(sender);
}

void TfrmOrcamentoServico::Descarta()
{
    // The base form drops the row being edited first. CancelUpdates then removes changes that were
    // posted locally but never applied, which would otherwise go to the server with the next save.
    TfrmPadraoFilho::Descarta();
    if (servicos()->Active() && servicos()->ChangeCount() > 0)
        servicos()->CancelUpdates();
}

bool TfrmOrcamentoServico::ModalServicoOrcamento(int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo,
    int pQtdParcelas, const QString& pTipoEmpresa, QString& pRetorno, QWidget* parent)
{
    chaves(ncm::cdsOrcamentoServico(servicos()), pNumeroOrcamento, pAno, pRevisao, pNucCodigo);
    TfrmOrcamentoServico f(parent);
    // Set before the form is shown, because Valida compares this type when deciding whether a
    // monthly kind is allowed. Trimming keeps stray blanks from failing that comparison.
    f.FTipoEmpresa = pTipoEmpresa.trimmed();
    f.FQtdParcelas = pQtdParcelas;
    return executa(
        f,
        [] {
            TClientDataSet* l = servicos();
            // As with the exam, the save runs after the form has closed, and a refused row raises
            // so that the caller gets false with the reason.
            if (l->State() != DataSetState::Browse)
                l->Post();
            if (l->ApplyUpdates(0) > 0)
                throw qv::data::EDatabaseError(QStringLiteral("O Serviço não foi gravado."));
            MsgInformacao(QStringLiteral("O Serviço foi gravado com sucesso!"));
        },
        pRetorno);
}

// --- the instalment ------------------------------------------------------------------

TfrmParcelaOrcamentoServico::TfrmParcelaOrcamentoServico(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqComercial->dsParcelaOrcamentoServico, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmParcelaOrcamentoServico"));
    SetCaption(QStringLiteral("Parcelas dos Serviços do Orçamento"));
    resize(560, 440);
    SemAplicar();
    SemNormalizar();
    using C = ncm::cdsParcelaOrcamentoServico::Campo;
    auto* fonte = dsLinha;
    QWidget* const painel = Panel2;
    auto* lay = new QVBoxLayout(painel);
    auto* form = new QFormLayout;
    edtParcela = ligado<qv::ui::TDBEdit>(painel, "edtParcela", fonte, C::OCPPARCELA);
    form->addRow(QStringLiteral("Parcela"), edtParcela);
    edtValor = ligado<qv::ui::TDBEdit>(painel, "edtValor", fonte, C::OCPVALOR);
    form->addRow(QStringLiteral("Valor"), edtValor);
    // The payment date is kept in OCPFORMAPAGAMENTO, which the checks below read as a date.
    deDataPagamento = ligado<qv::ui::TDBDateEdit>(painel, "deDataPagamento", fonte, C::OCPFORMAPAGAMENTO);
    form->addRow(QStringLiteral("Data de Pagamento"), deDataPagamento);
    lay->addLayout(form);
    auto* rotulo = new QLabel(QStringLiteral("Descrições"), painel);
    lay->addWidget(rotulo);
    using G = ncm::cdsMontaGridDescricaoParcela::Campo;
    grdDescricoes = new qv::ui::TDBGrid(painel);
    grdDescricoes->setObjectName(QStringLiteral("grdDescricoes"));
    grdDescricoes->SetDataSource(dmArqComercial->dsMontaGridDescricaoParcela);
    grdDescricoes->AddColumns(
        {{G::NUCRAZAOSOCIAL, QStringLiteral("Núcleo "), 220}, {G::ODPDESCRICAO, QStringLiteral("Descrição"), 300}});
    lay->addWidget(grdDescricoes, 1);
    auto* descricao = new QFormLayout;
    // Bound to the same set as the grid above it, so it edits the description of whichever núcleo
    // row is current there.
    edtDescricao
        = ligado<qv::ui::TDBEdit>(painel, "edtDescricao", dmArqComercial->dsMontaGridDescricaoParcela, G::ODPDESCRICAO);
    descricao->addRow(QStringLiteral("Descrição"), edtDescricao);
    lay->addLayout(descricao);
    btnConfirmar = confirmar(this);
    connect(edtParcela, &qv::ui::TEdit::OnExit, this, [this] { Protegido([this] { edtParcelaExit(); }); });
    connect(edtValor, &qv::ui::TEdit::OnExit, this, [this] { Protegido([this] { edtValorExit(); }); });
    connect(
        deDataPagamento, &qv::ui::TDateEdit::OnExit, this, [this] { Protegido([this] { deDataPagamentoExit(); }); });
}

void TfrmParcelaOrcamentoServico::FormShow(QObject*)
{
    // This dialog skips the base form's show step.
    const ncm::cdsMontaGridDescricaoParcela g(dmArqComercial->cdsMontaGridDescricaoParcela);
    // The parameters come from the form's F members, which ModalParcelaServico must have filled
    // before showing it.
    g->Close();
    g.Params().CDONUMERO().SetAsInteger(FNumeroOrcamento);
    g.Params().CDOANO().SetAsString(TdmArqComercial::AnoOrcamento(FAno));
    g.Params().CDOREVISAO().SetAsInteger(FRevisao);
    g.Params().NUCCODIGO().SetAsInteger(FNucCodigo);
    const ncm::cdsParcelaOrcamentoServico p(parcelas());
    // A new instalment has no code yet, so 0 is passed in its place.
    g.Params().OCPCODIGO().SetAsInteger(inserindo(p.get()) ? 0 : p.OCPCODIGO()->AsInteger());
    // The descriptions are typed here (and written by their own provider).
    g->ReadOnly = false;
    g->Open();
}

namespace {

// Another instalment of the snapshot (not the one edited) matching a condition.
template <typename Cond> bool outraParcela(Cond cond)
{
    // Searches the copy and not the live set, so the row being edited stays current. A closed copy
    // gives false.
    const ncm::cdsParcelaOrcamentoServico atual(parcelas());
    TClientDataSet* c = dmArqComercial->cdsCloneParcelaServico;
    if (!c->Active())
        return false;
    const bool nova = inserindo(atual.get());
    const int codigo = atual.OCPCODIGO()->AsInteger();
    const ncm::cdsParcelaOrcamentoServico copia(c);
    // A new instalment is compared with all rows of the copy; an edited one skips the row with its
    // own code. Editing code 7, numbered 2, doesn't clash with itself, but another row numbered 2
    // does.
    for (c->First(); !c->Eof(); c->Next())
        if ((nova || copia.OCPCODIGO()->AsInteger() != codigo) && cond(copia))
            return true;
    return false;
}

} // namespace

void TfrmParcelaOrcamentoServico::edtParcelaExit()
{
    if (FDevolvendo)
        return;
    gravaControle(edtParcela);
    const ncm::cdsParcelaOrcamentoServico p(parcelas());
    // An empty number is let through here, so the user can leave the box; Valida refuses it later.
    if (p.OCPPARCELA()->IsNull())
        return;
    const int numero = p.OCPPARCELA()->AsInteger();
    if (outraParcela([numero](const auto& c) { return c.OCPPARCELA()->AsInteger() == numero; })) {
        MsgInformacao(QStringLiteral("Já exista uma parcela com esse Número!"));
        p.OCPPARCELA()->Clear();
        voltaFoco(edtParcela);
    }
}

void TfrmParcelaOrcamentoServico::edtValorExit()
{
    if (FDevolvendo)
        return;
    gravaControle(edtValor);
    const ncm::cdsParcelaOrcamentoServico p(parcelas());
    // The remainder itself is allowed: with 100.00 left, 100.00 passes and 100.01 is cleared. The
    // whole value is compared and not its difference from the old one, so for an edit the caller's
    // remainder has to include the instalment's own earlier value.
    if (decimal(p.OCPVALOR()).compare(FValorRestante) > 0) {
        MsgInformacao(QStringLiteral("O Valor informado é maior que o Valor restante!"));
        p.OCPVALOR()->Clear();
        voltaFoco(edtValor);
    }
}

void TfrmParcelaOrcamentoServico::deDataPagamentoExit()
{
    if (FDevolvendo)
        return;
    // Read from the box and not from the field, which is written only after the date has passed
    // the first check.
    const QDate data = deDataPagamento->Date();
    const ncm::cdsParcelaOrcamentoServico p(parcelas());
    // Today is accepted; an earlier day is refused, and so is an empty or unreadable date, with
    // the same message.
    if (!data.isValid() || data < qv::sys::Clock::today()) {
        MsgInformacao(QStringLiteral("A Data informada é menor que a Data Atual!"));
        p.OCPFORMAPAGAMENTO()->Clear();
        // Clearing the field alone would not be enough: the refused date is still in the box and
        // could be written from there.
        deDataPagamento->Clear();
        voltaFoco(deDataPagamento);
        return;
    }
    gravaControle(deDataPagamento);
    // Compares the day alone, so a time of day stored with the other instalment makes no
    // difference.
    if (outraParcela([data](const auto& c) { return c.OCPFORMAPAGAMENTO()->AsDateTime().date() == data; })) {
        MsgInformacao(QStringLiteral("Já existe uma parcela com a Data informada!"));
        p.OCPFORMAPAGAMENTO()->Clear();
        deDataPagamento->Clear();
        voltaFoco(deDataPagamento);
    }
}

// Checks that number, value and date are present. A value refused at the exit of its box was
// cleared there, so it is caught here as missing.
bool TfrmParcelaOrcamentoServico::Valida()
{
    gravaControles(this);
    const ncm::cdsParcelaOrcamentoServico p(parcelas());
    if (p.OCPPARCELA()->AsString().trimmed().isEmpty())
        return Falha(QStringLiteral("É necessário informar um número para a Parcela!"), edtParcela);
    if (decimal(p.OCPVALOR()).compare(Decimal()) <= 0)
        return Falha(QStringLiteral("É necessário informar um Valor para a Parcela!"), edtValor);
    if (p.OCPFORMAPAGAMENTO()->IsNull() || !p.OCPFORMAPAGAMENTO()->AsDateTime().isValid())
        return Falha(QStringLiteral("É necessário informar uma Data para Pagamento!"), deDataPagamento);
    return true;
}

void TfrmParcelaOrcamentoServico::btnCancelarClick(QObject* sender)
{
    if (!MsgConfirma(QStringLiteral("Deseja cancelar a Inclusão/Edição da Parcela?")))
        return;
    TfrmPadraoFilho::btnCancelarClick(sender);
}

// Saves the instalment first and its descriptions second, because a description row needs the
// instalment's code, which for a new one is known only after the server has stored it. A refusal
// at either step raises, and executa reports it.
void TfrmParcelaOrcamentoServico::GravaParcela()
{
    TdmArqComercial* com = dmArqComercial;
    const ncm::cdsParcelaOrcamentoServico p(parcelas());
    const ncm::cdsMontaGridDescricaoParcela g(com->cdsMontaGridDescricaoParcela);
    // Asked before Post, which ends the insert state; both the reread and the description loop
    // need to know it.
    const bool nova = inserindo(p.get());
    // Finishes the description still being typed, so that it counts as a change and the walk below
    // sees it.
    if (g->Active() && g->State() != DataSetState::Browse)
        g->Post();
    // Kept because a new instalment is looked up by this number after the set has been read again.
    const int numero = p.OCPPARCELA()->AsInteger();
    if (p->State() != DataSetState::Browse)
        p->Post();
    if (p->ApplyUpdates(0) > 0)
        throw qv::data::EDatabaseError(QStringLiteral("A parcela não foi gravada."));
    // A new instalment's code is the server's: read again and found by its number.
    if (nova) {
        com->MontaSQLParcelaOrcamentoServico(FNumeroOrcamento, FAno, FRevisao, FNucCodigo);
        p->Open();
        p->Locate(ncm::cdsParcelaOrcamentoServico::Campo::OCPPARCELA, numero);
    }
    const int codigo = p.OCPCODIGO()->AsInteger();
    com->MontaSQLDescricaoParcela(codigo);
    com->cdsDescricaoParcelaOrcamento->Open();
    const ncm::cdsDescricaoParcelaOrcamento d(com->cdsDescricaoParcelaOrcamento);
    // Descriptions nobody touched cause no writes. Once one has changed, the walk covers all rows
    // of the grid, not just the changed one.
    if (g->Active() && g->ChangeCount() > 0) {
        for (g->First(); !g->Eof(); g->Next()) {
            const int nucleo = g.NUCCODIGODESTINO()->AsInteger();
            // A new instalment can have no stored descriptions, so the search is skipped. For an
            // edited one, the pair of instalment and núcleo decides: found, its text is replaced;
            // not found, a row is added.
            const bool existe = !nova
                && d->Locate(QStringLiteral("%1;%2").arg(ncm::cdsDescricaoParcelaOrcamento::Campo::OCPCODIGO,
                                 ncm::cdsDescricaoParcelaOrcamento::Campo::NUCCODIGO),
                    QVariantList{codigo, nucleo});
            if (existe) {
                d->Edit();
            } else {
                d->Append();
                // The key is the server's (its serial): two users or a deleted row never repeat it.
                d.ODPCODIGO()->SetAsInteger(0);
                d.OCPCODIGO()->SetAsInteger(codigo);
                d.NUCCODIGO()->SetAsInteger(nucleo);
            }
            d.ODPDESCRICAO()->SetAsString(g.ODPDESCRICAO()->AsString());
            d->Post();
        }
        // ApplyUpdates is called only when something is waiting to be sent; a count above zero
        // means that at least one description was refused.
        if (d->ChangeCount() > 0 && d->ApplyUpdates(0) > 0)
            throw qv::data::EDatabaseError(QStringLiteral("As descrições da parcela não foram gravadas."));
    }
    // Reads the revision's instalments again, so the set ends up holding what the server stored.
    com->MontaSQLParcelaOrcamentoServico(FNumeroOrcamento, FAno, FRevisao, FNucCodigo);
    p->Open();
    MsgInformacao(QStringLiteral("A parcela foi gravada com sucesso!"));
}

bool TfrmParcelaOrcamentoServico::ModalParcelaServico(int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo,
    const Decimal& pValorRestante, QString& pRetorno, QWidget* parent)
{
    const ncm::cdsParcelaOrcamentoServico p(parcelas());
    // Only a new instalment receives keys and a charging kind. The kind comes from the current row
    // of the service set, so that set must stand on the service being paid in instalments.
    if (inserindo(p.get())) {
        chaves(p, pNumeroOrcamento, pAno, pRevisao, pNucCodigo);
        const ncm::cdsOrcamentoServico s(servicos());
        if (s->Active() && !s->IsEmpty())
            p.COSTIPOCOBRANCA()->SetAsString(s.COSTIPOCOBRANCA()->AsString());
    }
    TfrmParcelaOrcamentoServico f(parent);
    // These members must be set before executa: FormShow uses the keys as query parameters, and
    // edtValorExit compares with the remainder.
    f.FValorRestante = pValorRestante;
    f.FNumeroOrcamento = pNumeroOrcamento;
    f.FAno = pAno;
    f.FRevisao = pRevisao;
    f.FNucCodigo = pNucCodigo;
    // The description set is shared and outlives the form, so an edit left open by a cancelled
    // dialog is dropped here, however the function ends.
    const auto fecha = qScopeGuard([] {
        TClientDataSet* g = dmArqComercial->cdsMontaGridDescricaoParcela;
        if (g->Active() && g->State() != DataSetState::Browse)
            g->Cancel();
    });
    return executa(
        f, [&f] { f.GravaParcela(); }, pRetorno);
}

// --- the general discount ------------------------------------------------------------

TfrmDescontoGeral::TfrmDescontoGeral(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmDescontoGeral"));
    SetCaption(QStringLiteral("Lançar Desconto"));
    resize(360, 140);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // A plain box bound to no field: its text stays text until Numero reads it, and no row changes
    // before the user confirms.
    edtDesconto = new qv::ui::TEdit(this);
    edtDesconto->setObjectName(QStringLiteral("edtDesconto"));
    form->addRow(QStringLiteral("% de Desconto"), edtDesconto);
    lay->addLayout(form);
    btnConfirmar = Botao(
        this, "btnConfirmar", QStringLiteral("Confirmar"), 1, &TfrmDescontoGeral::btnConfirmarClick, CorBotaoGravar());
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmDescontoGeral::btnCancelarClick);
    lay->addLayout(botoes(btnConfirmar, btnCancelar));
    connect(edtDesconto, &qv::ui::TEdit::OnExit, this, [this] { Protegido([this] { edtDescontoExit(); }); });
}

void TfrmDescontoGeral::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // Without this the limit would come from whatever the user set happened to hold, or be 0 if it
    // were closed.
    AbreLimite();
}

void TfrmDescontoGeral::FormKeyPress(QObject* sender, QChar& key)
{
    // Printable ASCII other than digits, ",", ".", the blank, "?" and "\" is not typed.
    const ushort c = key.unicode();
    if (sender == edtDesconto && c >= 0x20 && c < 0x7F && !key.isDigit() && c != ',' && c != '.' && c != ' ' && c != '?'
        && c != '\\') {
        // A refused key is turned into the null character and the base form never sees it.
        // Letters, "-" and "%" end here, while Backspace and Enter lie below 0x20 and go on to the
        // base.
        key = QChar();
        return;
    }
    TfrmPadrao::FormKeyPress(sender, key);
}

void TfrmDescontoGeral::edtDescontoExit()
{
    if (FDevolvendo)
        return;
    // An empty box may be left, for example to reach "Cancelar"; confirming it is refused in
    // btnConfirmarClick.
    if (edtDesconto->text().isEmpty())
        return;
    if (Numero(edtDesconto->text()) > LimiteDesconto()) {
        MsgInformacao(MensagemLimite());
        voltaFoco(edtDesconto);
    }
}

void TfrmDescontoGeral::btnConfirmarClick()
{
    bool ok = false;
    const double valor = Numero(edtDesconto->text(), &ok);
    // Catches what the key filter lets through but is no number, such as "1,2,3", a lone "?" or an
    // empty box.
    if (!ok) {
        MensagemErro(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(edtDesconto->text().trimmed()),
            kAtencao);
        voltaFoco(edtDesconto);
        return;
    }
    // Checked again because the exit step sends the focus back but leaves the excessive value in
    // the box.
    if (valor > LimiteDesconto()) {
        MsgInformacao(MensagemLimite());
        voltaFoco(edtDesconto);
        return;
    }
    // Closing with mrOk is what makes executa run the save step in DescontoExames.
    SetModalResult(qv::ui::mrOk);
}

void TfrmDescontoGeral::btnCancelarClick()
{
    if (!MsgConfirma(QStringLiteral("Deseja cancelar o lançamento do Desconto?")))
        return;
    SetModalResult(qv::ui::mrCancel);
}

bool TfrmDescontoGeral::DescontoExames(
    int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo, QString& pRetorno, QWidget* parent)
{
    // The keys are not needed: the discount goes to the rows already loaded in cdsOrcamentoExame,
    // so the caller must have opened the right revision.
    Q_UNUSED(pNumeroOrcamento);
    Q_UNUSED(pAno);
    Q_UNUSED(pRevisao);
    Q_UNUSED(pNucCodigo);
    TfrmDescontoGeral f(parent);
    return executa(
        f,
        [&f] {
            // No ok flag is needed, since btnConfirmarClick has already refused text that is not a
            // number.
            const double percentual = Numero(f.edtDesconto->text());
            const ncm::cdsOrcamentoExame l(exames());
            l->DisableControls();
            // The grid must not follow the walk through the rows, and the guard gives it back its
            // updates even if a Post raises.
            const auto volta = qScopeGuard([&] { l->EnableControls(); });
            for (l->First(); !l->Eof(); l->Next()) {
                l->Edit();
                // The percentage replaces the old one and is not added to it: with 7.5 typed,
                // lines at 0, 5 and 10 all end at 7.5.
                l.COEDESCONTO()->SetAsFloat(percentual);
                l->Post();
            }
            // The rows are only posted locally inside the loop and go to the server together here.
            if (l->ApplyUpdates(0) > 0)
                throw qv::data::EDatabaseError(QStringLiteral("O desconto não foi gravado."));
            MsgInformacao(QStringLiteral("Desconto lançado com sucesso!"));
        },
        pRetorno);
}

#include "moc_linhasorcamento.cpp"
