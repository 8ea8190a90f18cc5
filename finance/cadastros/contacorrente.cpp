/*
 * Edits the current account register, where one record may be a bank account, a card or an
 * internal cash box, and the kind decides which page is shown and which checks a save makes.
 * AtualizaTela follows the kind, turns the page and then has chkEmiteBoletoClick set the fields
 * that depend on issuing boletos. Starting an insert or an edit sets the reference numbers that
 * btnGravarClick later compares, so a lowered boleto or remittance number is confirmed first. The
 * dataset is shared through dmArqFinanceiro, so its AfterOpen handler is extended while the form
 * lives and put back by the destructor.
 */
#include "finance/cadastros/contacorrente.h"

#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QGroupBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace nf = catalogo::ArqFinanceiro;
using Cco = nf::cdsContaCorrente::Campo;
using qv::data::TClientDataSet;

namespace {

constexpr int kTelaContaCorrente = 7001006;

// A number kept as text ("000123"): its value, -1 when it is none.
qint64 numero(const QString& texto)
{
    // "000123" gives 123; an empty text, "12A" or a value beyond 64 bits leaves ok false and gives
    // -1, which the callers take as "nothing to compare".
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    return ok ? v : -1;
}

} // namespace

TfrmCadContaCorrente::TfrmCadContaCorrente(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmCadContaCorrente"));
    SetCaption(QStringLiteral("Cadastro - Conta Corrente"));
    SetTag(kTelaContaCorrente);
    qv::finance::MarcaBotoesCadastro(this, kTelaContaCorrente);
    resize(860, 640);
    cdsContaCorrente = dmArqFinanceiro->cdsContaCorrente;
    dsDados->SetDataSet(cdsContaCorrente);
    cbxTipoPesquisa->SetItems({QStringLiteral("Descrição")});
    cbxTipoPesquisa->SetItemIndex(0);
    cxGridDados->AddColumns({{Cco::CCODESCRICAO, QStringLiteral("Descrição"), 320},
        {Cco::CCOAGENCIA, QStringLiteral("Agência"), 90}, {Cco::CCONUMERO, QStringLiteral("Conta Corrente"), 120},
        {Cco::CCOSALDOINICIAL, QStringLiteral("Saldo Inicial"), 120}});
    // The opening balance reads as an amount in the list (the fields are
    // made anew with each opening).
    antesAbrir_ = cdsContaCorrente->AfterOpen;
    // The earlier handler is captured by value and runs first, so what the dataset already did on
    // opening still happens. The lambda does not capture the form.
    cdsContaCorrente->AfterOpen = [antes = antesAbrir_](qv::data::TClientDataSet* ds) {
        if (antes)
            antes(ds);
        if (qv::data::TField* saldo = ds->FindField(Cco::CCOSALDOINICIAL))
            saldo->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    };

    // What every kind has, then the kind's page.
    auto& campos = CamposManutencao(4);
    // The order of the items, the stored values 0 to 2 and the paginas array in AtualizaTela must
    // agree, because ItemIndex is used there directly as the kind. A new kind has to be added in
    // all three.
    rgTipoConta = campos.Opcoes("rgTipoConta", QStringLiteral("Tipo Conta"),
        {QStringLiteral("Conta Bancária"), QStringLiteral("Cartão"), QStringLiteral("Caixa Interno")},
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}, Cco::CCOTIPO.data());
    rgTipoConta->SetColumns(3);
    lcbNucleo = campos.Liga<qv::ui::TDBLookupComboBox>("lcbNucleo", Cco::NUCCODIGO.data());
    lcbNucleo->SetListSource(dmArqFinanceiro->dsConsNucleo);
    lcbNucleo->SetKeyField(nf::cdsConsNucleo::Campo::NUCCODIGO);
    lcbNucleo->SetListField(
        QStringLiteral("%1;%2").arg(nf::cdsConsNucleo::Campo::NUCCODIGO, nf::cdsConsNucleo::Campo::NUCFANTASIA));
    // Counted from zero, so 1 picks the second field of the pair above, the name and not the code.
    lcbNucleo->SetListFieldIndex(1);

    pcTipoConta = new qv::ui::TPageControl(pnlManutencao);
    pcTipoConta->setObjectName(QStringLiteral("pcTipoConta"));
    tsContaBancaria = new qv::ui::TTabSheet(pcTipoConta, QStringLiteral("Conta Bancária"));
    tsContaBancaria->setObjectName(QStringLiteral("tsContaBancaria"));
    tsCartao = new qv::ui::TTabSheet(pcTipoConta, QStringLiteral("Cartão"));
    tsCartao->setObjectName(QStringLiteral("tsCartao"));
    tsCaixaInterno = new qv::ui::TTabSheet(pcTipoConta, QStringLiteral("Caixa Interno"));
    tsCaixaInterno->setObjectName(QStringLiteral("tsCaixaInterno"));
    // The page follows the account's kind. With the tabs visible, the user could open a page that
    // disagrees with the record.
    pcTipoConta->TabBar()->hide();

    campos.Widget(QString(), rgTipoConta, 4)
        .Quebra()
        .Campo({Cco::CCODESCRICAO, QStringLiteral("Descrição"), 50}, 2)
        .Campo({Cco::CCOSALDOINICIAL, QStringLiteral("Saldo Inicial"), 14, {}, TipoCampo::Valor})
        .Campo({Cco::CCOLIMITE, QStringLiteral("Limite"), 14, {}, TipoCampo::Valor})
        .Quebra()
        .Widget(QStringLiteral("Unidade Responsável"), lcbNucleo, 2)
        .Quebra()
        .Widget(QString(), pcTipoConta, 4)
        .Quebra()
        .Campo({Cco::CCOOBSERVACAO, QStringLiteral("Observação"), 0, {}, TipoCampo::Memo}, 4);

    // The bank account's page.
    camposBanco_ = new TPainelCampos(tsContaBancaria, dsDados, 4);
    lcbBanco = camposBanco_->Liga<qv::ui::TDBLookupComboBox>("lcbBanco", Cco::BANCODIGO.data());
    lcbBanco->SetListSource(dmArqFinanceiro->dsListaBanco);
    lcbBanco->SetKeyField(nf::cdsListaBanco::Campo::BANCODIGO);
    lcbBanco->SetListField(
        QStringLiteral("%1;%2").arg(nf::cdsListaBanco::Campo::BANCODFEBRABAN, nf::cdsListaBanco::Campo::BANNOME));
    lcbBanco->SetListFieldIndex(1);
    chkEmiteBoleto = camposBanco_->Marca(
        "chkCCOEMITEBOLETO", QStringLiteral("Conta Corrente Emite Boleto"), Cco::CCOEMITEBOLETO.data());
    auto* chkHomologado = camposBanco_->Marca(
        "chkCCOHOMOLOGADO", QStringLiteral("Boleto Homologado pelo Banco"), Cco::CCOHOMOLOGADO.data());
    auto* chkAtiva = camposBanco_->Marca("chkCCOATIVO", QStringLiteral("Conta Ativa"), Cco::CCOATIVO.data());
    chkBoletoRegistrado = camposBanco_->Marca(
        "chkCCOBOLETOREGISTRADO", QStringLiteral("Utilizar Boleto Registrado"), Cco::CCOBOLETOREGISTRADO.data());
    auto* gbInstrucao = new QGroupBox(QStringLiteral("Cód. Instrução"), tsContaBancaria);
    gbInstrucao->setObjectName(QStringLiteral("gbInstrucao"));
    // This panel is not kept in a member, so controle() does not search it for the two instruction
    // codes.
    auto* instrucoes = new TPainelCampos(gbInstrucao, dsDados, 2);
    instrucoes->Campo({Cco::CCOINSTRUCAO1, QStringLiteral("Instrução 01"), 2})
        .Campo({Cco::CCOINSTRUCAO2, QStringLiteral("Instrução 02"), 2});
    instrucoes->Monta();
    camposBanco_->Widget(QStringLiteral("Banco"), lcbBanco, 2)
        .Campo({Cco::CCOAGENCIA, QStringLiteral("Agência"), 10})
        .Campo({Cco::CCODIGAGENCIA, QStringLiteral("Digito"), 1})
        .Quebra()
        .Campo({Cco::CCONUMERO, QStringLiteral("Conta Corrente"), 10})
        .Campo({Cco::CCODIGCONTA, QStringLiteral("Digito"), 1})
        .Widget(QString(), chkAtiva, 2)
        .Quebra()
        .Widget(QString(), chkEmiteBoleto, 2)
        .Widget(QString(), chkHomologado, 2)
        .Quebra()
        .Campo({Cco::CCOCARTEIRA, QStringLiteral("Carteira"), 3})
        .Campo({Cco::CCOCODBENEFECIARIO, QStringLiteral("Cód. Beneficiário"), 10})
        .Widget(QString(), chkBoletoRegistrado, 2)
        .Quebra()
        .Campo({Cco::CCONUMBOLETO, QStringLiteral("Número do Boleto"), 10})
        .Campo({Cco::CCONUMREMESSA, QStringLiteral("Número da Remessa"), 8})
        .Campo({Cco::CCOPERJUROS, QStringLiteral("Juros"), 8, {}, TipoCampo::Valor})
        .Quebra()
        .Widget(QString(), gbInstrucao, 2)
        .Campo({Cco::CCOINSTRUCAO, QStringLiteral("Instruções de Pagamento"), 0, {}, TipoCampo::Memo}, 2);
    camposBanco_->Monta();

    // The card's page.
    camposCartao_ = new TPainelCampos(tsCartao, dsDados, 3);
    camposCartao_->Campo({Cco::CCOBANDEIRA, QStringLiteral("Bandeira"), 30})
        .Campo({Cco::CCOVENCIMENTO, QStringLiteral("Vencimento"), 0, {}, TipoCampo::Data})
        .Campo({Cco::CCOMELHORDIA, QStringLiteral("Melhor Dia Pagamento"), 4});
    camposCartao_->Monta();
    // The internal cash has no fields of its own, so its page holds nothing but a stretch.
    auto* lc = new QVBoxLayout(tsCaixaInterno);
    lc->addStretch(1);

    campos.Monta();

    // Connected after the panels and pages exist, since the handlers use them without null checks.
    // Both boxes share a handler that reads chkEmiteBoleto alone, so clicking the registered
    // boleto box just applies the same state again.
    TfrmPadrao::LigaBotao(chkEmiteBoleto, this, &TfrmCadContaCorrente::chkEmiteBoletoClick);
    TfrmPadrao::LigaBotao(chkBoletoRegistrado, this, &TfrmCadContaCorrente::chkEmiteBoletoClick);
    connect(rgTipoConta, &qv::ui::TRadioGroup::OnClick, this, [this] { AtualizaTela(); });
    // A change that names no field is treated as a possible change of kind. A change to another
    // field is ignored, so typing a description does not rearrange the screen.
    connect(dsDados, &qv::data::TDataSource::dataChanged, this, [this](qv::data::TField* f) {
        if (!f || f->FieldName().compare(Cco::CCOTIPO, Qt::CaseInsensitive) == 0)
            AtualizaTela();
    });
    connect(pcDadosGerais, &qv::ui::TPageControl::OnChange, this, [this] {
        if (pcDadosGerais->ActivePage() == tsManutencao)
            AtualizaTela();
    });
}

TfrmCadContaCorrente::~TfrmCadContaCorrente()
{
    // Without this the dataset would keep the form's lambda, and each new form would wrap one more
    // layer around it. As each form puts back the handler it found, two open at once must be
    // destroyed in reverse order of creation.
    cdsContaCorrente->AfterOpen = antesAbrir_;
}

// Finds a field's control whichever panel holds it: the bank page, then the card page, then the
// shared panel, with the first match winning. The result can be null when the field is in none of
// them.
QWidget* TfrmCadContaCorrente::controle(const QString& campo) const
{
    for (TPainelCampos* p : {camposBanco_, camposCartao_})
        if (QWidget* w = p->Controle(campo))
            return w;
    return const_cast<TfrmCadContaCorrente*>(this)->CamposManutencao().Controle(campo);
}

void TfrmCadContaCorrente::AtualizaTela()
{
    // The radio group comes first because it shows the user's choice even before the dataset has
    // it. With no item selected the index is negative and the dataset's value decides; an empty
    // value converts to 0, the bank account.
    int tipo = rgTipoConta->ItemIndex();
    if (tipo < 0)
        tipo = qv::data::ValorAtual(cdsContaCorrente, Cco::CCOTIPO).toInt();
    qv::ui::TTabSheet* paginas[] = {tsContaBancaria, tsCartao, tsCaixaInterno};
    // A kind outside 0 to 2 falls back to the first page: 3 would otherwise index past the end of
    // the array.
    pcTipoConta->SetActivePage(paginas[tipo >= 0 && tipo <= 2 ? tipo : 0]);
    // The internal cash has no limit.
    if (QWidget* limite = CamposManutencao().Controle(Cco::CCOLIMITE)) {
        // This hides the box and its label but leaves the field's value in the dataset as it was.
        limite->setVisible(tipo != CaixaInterno);
        if (QWidget* r = CamposManutencao().Rotulo(Cco::CCOLIMITE))
            r->setVisible(tipo != CaixaInterno);
    }
    // Moving to another record can change the checkbox without a click, so the dependent fields
    // are set again here.
    chkEmiteBoletoClick();
}

void TfrmCadContaCorrente::chkEmiteBoletoClick()
{
    // Taken from the checkbox and not from the field, so the screen reacts at the click. Disabling
    // the controls does not clear their values, which are kept if the box is ticked again.
    const bool emite = chkEmiteBoleto->isChecked();
    for (const QLatin1String campo :
        {Cco::CCOCARTEIRA, Cco::CCOCODBENEFECIARIO, Cco::CCOHOMOLOGADO, Cco::CCOINSTRUCAO}) {
        if (QWidget* w = controle(campo))
            w->setEnabled(emite);
    }
}

void TfrmCadContaCorrente::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    // The two lookup lists are opened before the search, so the combos have their rows when the
    // accounts arrive. The bank list takes no parameter; the units are limited to the session's
    // client.
    qv::data::Reabre(dmArqFinanceiro->cdsListaBanco, {});
    qv::data::Reabre(dmArqFinanceiro->cdsConsNucleo, {{nf::cdsConsNucleo::Param::CLICODIGO, Sessao.CliCodigo}});
    btnPesquisarClick(btnPesquisar);
}

void TfrmCadContaCorrente::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    using P = nf::cdsContaCorrente::Param;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    // "Ban" goes out as "Ban%", so the text is matched at the beginning of the description.
    // Reopening also fires AfterOpen, which formats the opening balance again.
    qv::data::Reabre(cdsContaCorrente,
        {{P::CLICODIGO, Sessao.CliCodigo}, {P::CCODESCRICAO, edtPesquisa->text() + QLatin1Char('%')}});
}

void TfrmCadContaCorrente::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    // A new account has no earlier numbers, and -1 makes confirmaNumeroMenor accept whatever is
    // typed.
    numBoleto_ = numRemessa_ = -1;
    AtualizaTela();
}

void TfrmCadContaCorrente::btnAlterarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnAlterarClick(sender);
    // The base may not have entered edit mode, and then there is no edit to take reference numbers
    // for.
    if (!qv::data::Editando(cdsContaCorrente))
        return;
    const nf::cdsContaCorrente conta(cdsContaCorrente);
    // Both numbers are taken before the user can type, as the reference for the save. The boleto
    // number is text and goes through numero; the remittance number is numeric, with null turned
    // into -1.
    numBoleto_ = numero(conta.CCONUMBOLETO()->AsString());
    numRemessa_ = conta.CCONUMREMESSA()->IsNull() ? -1 : conta.CCONUMREMESSA()->AsLargeInt();
    AtualizaTela();
}

bool TfrmCadContaCorrente::confirmaNumeroMenor(const QString& campo, qint64 antes, const QString& rotulo)
{
    const qv::data::TField* f = cdsContaCorrente->FieldByName(campo);
    // Read as text for both fields, so one conversion serves the text boleto number and the
    // numeric remittance number.
    const qint64 agora = numero(f->AsString());
    // With 500 before, 500 or 510 passes silently and 480 asks. A missing number on either side
    // also passes, so clearing the field raises no question.
    if (antes < 0 || agora < 0 || agora >= antes)
        return true;
    if (MsgConfirmaNao(QStringLiteral("O %1 foi alterado de %2 para %3, menor que o atual: os números entre eles já "
                                      "podem ter sido usados e o servidor não os emite novamente.\rConfirma a "
                                      "alteração?")
                           .arg(rotulo)
                           .arg(antes)
                           .arg(agora)))
        return true;
    // On refusal the typed number stays in the field, the focus goes back to it, and false makes
    // the caller drop the save.
    qv::finance::Foca(controle(campo));
    return false;
}

void TfrmCadContaCorrente::btnGravarClick(QObject* sender)
{
    if (qv::data::Editando(cdsContaCorrente)) {
        NormalizaEdits();
        // Writes what is still in the controls to the dataset; otherwise the checks below could
        // judge the values from before the last edit.
        dsDados->updateData();
        const nf::cdsContaCorrente conta(cdsContaCorrente);
        if (conta.CCODESCRICAO()->AsString().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Descrição da Conta Corrente inválida. Verifique!"));
            qv::finance::Foca(controle(Cco::CCODESCRICAO));
            return;
        }
        // A card or an internal cash box needs just the description. The branch, account number
        // and account digit, and the questions about lowered numbers, apply to bank accounts.
        if (conta.CCOTIPO()->AsInteger() == ContaBancaria) {
            const struct {
                QLatin1String campo;
                const char* mensagem;
            } exigidos[] = {{Cco::CCOAGENCIA, "Código da Agência inválida. Verifique!"},
                {Cco::CCONUMERO, "Conta Corrente inválida. Verifique!"},
                {Cco::CCODIGCONTA, "Digito da Conta Corrente inválida. Verifique!"}};
            // Stops at the first blank field in the array's order, so the user gets one message at
            // a time with the focus on its field. Spaces alone count as blank.
            for (const auto& e : exigidos) {
                if (cdsContaCorrente->FieldByName(e.campo)->AsString().trimmed().isEmpty()) {
                    MsgInformacao(QString::fromUtf8(e.mensagem));
                    qv::finance::Foca(controle(e.campo));
                    return;
                }
            }
            // The || stops at the first refusal: if the boleto number is turned down, the
            // remittance number is not asked about.
            if (!confirmaNumeroMenor(Cco::CCONUMBOLETO, numBoleto_, QStringLiteral("Número do Boleto"))
                || !confirmaNumeroMenor(Cco::CCONUMREMESSA, numRemessa_, QStringLiteral("Número da Remessa")))
                return;
        }
    }
    // Also reached when the dataset is not being edited; the base form then decides what the click
    // does.
    TfrmPadraoCadastro::btnGravarClick(sender);
}

#include "moc_contacorrente.cpp"
