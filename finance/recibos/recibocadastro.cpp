/*
 * Issues a numbered receipt for a set of exams, posts the matching finance entry and prints the
 * receipt. The form gathers the payment type, the reference text and the cheque details; the exams
 * and the company come from Exames and iEmpresa, which must be filled before Imprimir is pressed.
 * The order is fixed: the server creates the receipt and returns its number, and the finance entry
 * and the printout are then built on that number. The printing functions at the end need no form,
 * only a receipt number and the session. Datasets belong to the data modules and are shared, so
 * they are closed before new parameters are set.
 */
#include "finance/recibos/recibocadastro.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmCadastroClient.h"
#include "core/session/sessao.h"
#include "core/util/extenso.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "documents/relatorios/dlgrelatorio.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/formatting.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "registry/nucleo/parametronucleo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using qv::data::Decimal;

namespace nc = catalogo::ArqConsulta;
namespace ncg = catalogo::ArqCadastroGeral;
namespace ncl = catalogo::ArqClinico;

// The constructor points this at the newest form; being a QPointer, it turns null by itself when
// that form is destroyed.
QPointer<TfrmReciboCadastro> frmReciboCadastro;

namespace {

const QString kRelatorio = QStringLiteral("Recibos.fr3");
const QString kPaginaRecibo = QStringLiteral("Recibo");
const QString kPaginaEmitidos = QStringLiteral("RelRecibosEmitidos");

// A walk-in default of the núcleo: the code it keeps, truncated; 0 when unset.
int padraoBalcao(const char* nome)
{
    return ParametroNucleo::Codigo(QLatin1String(nome));
}

// The parent widget owns the returned edit. A maximo of 0 leaves the widget's own length limit in
// place.
qv::ui::TEdit* caixa(QWidget* pai, const char* nome, int maximo = 0)
{
    auto* e = new qv::ui::TEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}

} // namespace

// The order matters: index 1 enables the cheque group, and index + 1 is the payment type sent to
// the server, so Dinheiro goes as 1, Cheque as 2, Débito as 3 and Crédito as 4. Inserting or
// moving an item changes both.
QStringList TfrmReciboCadastro::TiposPagamento()
{
    return {QStringLiteral("Dinheiro"), QStringLiteral("Cheque"), QStringLiteral("Débito"), QStringLiteral("Crédito")};
}

TfrmReciboCadastro::TfrmReciboCadastro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmReciboCadastro"));
    SetCaption(QStringLiteral("Cadastro de Recibo"));
    resize(560, 420);
    frmReciboCadastro = this;

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    auto* dados = new QGridLayout;
    auto rotulo = [this](const QString& t) { return new QLabel(t, this); };
    edtEmpresa = caixa(this, "edtEmpresa");
    // Company and value are display only and stay out of the tab order. The amount issued is not
    // read back from edtValor; it is added up from Exames when the receipt is generated.
    edtEmpresa->setReadOnly(true);
    edtEmpresa->SetColor(qv::ui::ButtonFaceColor());
    edtEmpresa->setFocusPolicy(Qt::NoFocus);
    edtValor = caixa(this, "edtValor");
    edtValor->setReadOnly(true);
    edtValor->SetColor(qv::ui::ButtonFaceColor());
    edtValor->setFocusPolicy(Qt::NoFocus);
    edtValor->setFixedWidth(150);
    edtReferente = caixa(this, "edtReferente", 200);
    dados->addWidget(rotulo(QStringLiteral("Empresa")), 0, 0, 1, 2);
    dados->addWidget(edtEmpresa, 1, 0, 1, 2);
    dados->addWidget(rotulo(QStringLiteral("Valor")), 2, 0);
    dados->addWidget(rotulo(QStringLiteral("Referente")), 2, 1);
    dados->addWidget(edtValor, 3, 0);
    dados->addWidget(edtReferente, 3, 1);
    dados->setColumnStretch(1, 1);
    raiz->addLayout(dados);

    rgTipoPagamento = new qv::ui::TRadioGroup(QStringLiteral("Tipo de Pagamento"), this);
    rgTipoPagamento->setObjectName(QStringLiteral("rgTipoPagamento"));
    rgTipoPagamento->SetItems(TiposPagamento());
    rgTipoPagamento->SetColumns(4);
    rgTipoPagamento->SetItemIndex(0);
    connect(rgTipoPagamento, &qv::ui::TRadioGroup::OnClick, this,
        [this] { Protegido([this] { rgTipoPagamentoClick(); }); });
    raiz->addWidget(rgTipoPagamento);

    gbCheque = new QGroupBox(QStringLiteral(" Cheque "), this);
    gbCheque->setObjectName(QStringLiteral("gbCheque"));
    auto* cheque = new QGridLayout(gbCheque);
    auto rotuloCheque = [this](const QString& t) { return new QLabel(t, gbCheque); };
    edtNumCheque = caixa(gbCheque, "edtNumCheque", 10);
    edtBanco = caixa(gbCheque, "edtBanco", 5);
    edtRG = caixa(gbCheque, "edtRG", 10);
    edtEndereco = caixa(gbCheque, "edtEndereco", 60);
    edtTelefone = caixa(gbCheque, "edtTelefone", 10);
    cheque->addWidget(rotuloCheque(QStringLiteral("Nº Cheque")), 0, 0);
    cheque->addWidget(rotuloCheque(QStringLiteral("Banco")), 0, 1);
    cheque->addWidget(rotuloCheque(QStringLiteral("RG")), 0, 2);
    cheque->addWidget(edtNumCheque, 1, 0);
    cheque->addWidget(edtBanco, 1, 1);
    cheque->addWidget(edtRG, 1, 2);
    cheque->addWidget(rotuloCheque(QStringLiteral("Endereço")), 2, 0, 1, 2);
    cheque->addWidget(rotuloCheque(QStringLiteral("Telefone")), 2, 2);
    cheque->addWidget(edtEndereco, 3, 0, 1, 2);
    cheque->addWidget(edtTelefone, 3, 2);
    cheque->setColumnStretch(0, 1);
    cheque->setColumnStretch(1, 1);
    cheque->setColumnStretch(2, 1);
    raiz->addWidget(gbCheque);
    raiz->addStretch();

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir"), 1, &TfrmReciboCadastro::btnImprimirClick,
        QColor(0x00, 0x60, 0x00));
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmReciboCadastro::btnCancelarClick,
        QColor(0x80, 0x00, 0x00));
    btnCancelar->setIcon(imgPadrao16(5));
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
    // Called by hand because index 0 was selected before the click handler was connected. It
    // leaves the cheque group disabled at the start, and must come after gbCheque is created
    // because the handler uses it.
    rgTipoPagamentoClick();
}

TfrmReciboCadastro::~TfrmReciboCadastro() = default;

void TfrmReciboCadastro::rgTipoPagamentoClick()
{
    // The cheque's details only for a cheque.
    gbCheque->setEnabled(rgTipoPagamento->ItemIndex() == 1);
}

void TfrmReciboCadastro::btnCancelarClick()
{
    // The receipt dataset is shared through the data module, so pending changes are dropped here
    // instead of staying in it after the form closes. CancelUpdates is called only on an open
    // dataset.
    qv::data::TClientDataSet* recibo = dmArqCadastroGeral->DataSet(ncg::cdsRecibo::Nome);
    if (recibo->Active())
        recibo->CancelUpdates();
    SetModalResult(qv::ui::mrCancel);
    Close();
}

void TfrmReciboCadastro::btnImprimirClick()
{
    // The text is trimmed before the test, so a reference made only of spaces is refused too.
    if (edtReferente->text().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Digite a referência do pagamento!"), QStringLiteral("Atenção"));
        edtReferente->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!MsgConfirmaNao(QStringLiteral("Confirma a emissão do Recibo?")))
        return;

    // The walk-in defaults of the núcleo (codes of the finance registers).
    const int categoria = padraoBalcao(ParametroNucleo::CATPADRAOBALCAO);
    const int centroCusto = padraoBalcao(ParametroNucleo::CCUPADRAOBALCAO);
    const int conta = padraoBalcao(ParametroNucleo::CCOPADRAOBALCAO);
    const int condicao = padraoBalcao(ParametroNucleo::CPAPADRAOBALCAO);

    // The selected exams not yet receipted, and their value.
    QStringList exames, codigos;
    Decimal valor(0, 2);
    // Exams that already carry a receipt number are skipped, and the two code lists grow together
    // so that equal positions describe the same exam. With values 50.00, 30.00 and 20.00, where
    // the second already has receipt 12, two exams remain and valor is 70.00.
    for (const ExameRecibo& e : std::as_const(Exames)) {
        if (e.recibo != 0)
            continue;
        exames << QString::number(e.feaCodigo);
        codigos << QString::number(e.exaCodigo);
        valor += e.valor;
    }
    // Brought to two decimals before the zero test, so the amount tested is the same one that goes
    // to the server and into the finance entry.
    valor = valor.rescaled(2);
    if (exames.isEmpty() || valor.isZero()) {
        MensagemErro(QStringLiteral("Não existe valor suficiente para emitir o recibo!"), QStringLiteral("Atenção"));
        return;
    }

    QString retorno;
    bool gerado = false;
    {
        // The proxy lives only inside this block, so it is gone before any message is shown or any
        // dataset reopened.
        TsmCadastroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The meaning of retorno depends on the result: the error text when the call returns
        // false, the receipt number as text when it returns true.
        gerado = proxy.GerarRecibo(Sessao.NucCodigo, iEmpresa, rgTipoPagamento->ItemIndex() + 1, valor.toDouble(),
            edtReferente->text().trimmed(), exames.join(QLatin1Char(',')), codigos.join(QLatin1Char(',')),
            edtEndereco->text().trimmed(), edtTelefone->text().trimmed(), edtBanco->text().trimmed(),
            edtNumCheque->text().trimmed(), edtRG->text().trimmed(), retorno);
    }
    if (!gerado) {
        // The form stays open with what was typed, so the user can correct it and try again.
        MensagemErro(retorno, QStringLiteral("Atenção"));
        return;
    }

    // The list shows the exams receipted now.
    qv::data::TClientDataSet* lista = dmArqConsulta->DataSet(nc::cdsEmissaoRecibo::Nome);
    // Closing and opening runs the query again; a list that is not open is left alone.
    if (lista->Active()) {
        lista->Close();
        lista->Open();
    }
    bool numerico = false;
    // Surrounding spaces are tolerated: " 123 " gives 123. Empty or non-numeric text clears
    // numerico, while "0" converts but is refused by the second test.
    const int numero = retorno.trimmed().toInt(&numerico);
    if (!numerico || numero <= 0) {
        // Nothing can be billed or printed under a number that is not one.
        MensagemErro(QStringLiteral("O servidor não informou o número do recibo emitido (\"%1\"): o lançamento "
                                    "financeiro e a impressão não foram feitos.")
                         .arg(retorno.left(40)),
            QStringLiteral("Atenção"));
        // The server has already reported success, so the form closes; leaving it open would let a
        // second press call GerarRecibo again.
        SetModalResult(qv::ui::mrCancel);
        Close();
        return;
    }
    // Stored before the finance entry is attempted, so the number is kept even if that entry
    // fails.
    iRecibo = numero;

    // An unset default arrives as 0 and is written as null, not as code 0.
    auto padrao = [](int codigo) { return codigo > 0 ? QVariant(codigo) : QVariant(); };
    const ncl::cdsFatFinanceiro fat(dmArqClinico->cdsFatFinanceiro);
    fat->Close();
    fat.Params().EMPCODIGO().SetValue(0);
    fat.Params().FATTIPO().SetValue(0);
    fat->Open();
    fat->Append();
    fat.FATCODIGO()->SetAsInteger(0);
    fat.EMPCODIGO()->SetAsInteger(iEmpresa);
    // A null QTime paired with a valid date gives midnight, so the entry carries the date alone.
    fat.FATDATA()->SetValue(QDateTime(qv::sys::Clock::today(), QTime()));
    fat.FATFATURADO()->SetAsInteger(0);
    fat.FATBRUTO()->SetAsDecimal(valor);
    fat.FATLIQUIDO()->SetAsDecimal(valor);
    fat.FATTIPO()->SetAsInteger(1);
    // Ties the entry to its receipt: number 123 gives "REC:123". The failure message below quotes
    // the same form for a manual entry, so the two must change together.
    fat.FATDOCUMENTO()->SetAsString(QStringLiteral("REC:") + QString::number(numero));
    fat.ASSINA()->SetAsString(QString());
    fat.FATORIGEM()->SetAsString(QStringLiteral("E"));
    fat.CATCODIGO()->SetValue(padrao(categoria));
    fat.CCOCODIGO()->SetValue(padrao(conta));
    fat.CCUCODIGO()->SetValue(padrao(centroCusto));
    fat.CP_CODIGO()->SetValue(padrao(condicao));
    fat->Post();
    // ApplyUpdates returns the number of errors. On failure the row is withdrawn so that it
    // doesn't stay pending in the shared dataset; the receipt itself stands, and printing goes
    // ahead.
    if (fat->ApplyUpdates(0) > 0) {
        fat->CancelUpdates();
        MensagemErro(QStringLiteral("O recibo %1 foi emitido, mas o lançamento financeiro de balcão não foi gravado. "
                                    "Lance-o no faturamento com o documento REC:%1.")
                         .arg(numero),
            QStringLiteral("Atenção"));
    }

    // The result is not checked: the receipt exists by now, so the form ends with mrOk even when
    // nothing was printed.
    ImprimirRecibo(numero, false);
    SetModalResult(qv::ui::mrOk);
    Close();
}

// The amount is reduced to cents before being spelled out, and the words are put in lower case
// before NomeProprio sets the capitals.
QString ValorExtensoRecibo(const Decimal& valor)
{
    const Decimal centavos = valor.rescaled(2);
    return NomeProprio(ExtensoReais(centavos.toDouble(), true).toLower());
}

QString DataExtensoRecibo(const QDate& data)
{
    // The quotes keep "de" literal; without them its d would be read as a day code.
    return qv::data::FormatDateTime(QStringLiteral("dd \"de\" mmmm \"de\" yyyy "), data);
}

// Reopens the núcleo's data only when no row is loaded or the loaded one belongs to another
// núcleo, so repeated prints reuse it. The row test comes first because the field is read only
// when a row exists.
void AbreNucleoRecibo()
{
    const ncg::cdsConsNucleo nuc(dmArqCadastroGeral->cdsConsNucleo);
    if (!qv::data::TemLinhas(nuc.get()) || nuc.NUCCODIGO()->AsInteger() != Sessao.NucCodigo)
        qv::data::Reabre(nuc.get(),
            {{ncg::cdsConsNucleo::Param::CLICODIGO, Sessao.CliCodigo},
                {ncg::cdsConsNucleo::Param::NUCCODIGO, Sessao.NucCodigo},
                {ncg::cdsConsNucleo::Param::TIPOPARAMETRO, 1}});
}

// Loads the núcleo, the receipt and its items, then hands the report its variables. Returns false
// with a message when the number finds no receipt in the session's núcleo; otherwise the result is
// that of Visualiza, which also receives pdf.
bool ImprimirRecibo(int numero, bool comUsuario, const QString& pdf)
{
    AbreNucleoRecibo();
    const ncg::cdsRecibo recibo(dmArqCadastroGeral->DataSet(ncg::cdsRecibo::Nome));
    recibo->Close();
    recibo.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    recibo.Params().TIPOPARAMETRO().SetValue(2);
    recibo.Params().RECNUMERO().SetValue(numero);
    recibo->Open();
    const nc::cdsImpRecibo itens(dmArqConsulta->DataSet(nc::cdsImpRecibo::Nome));
    itens->Close();
    itens->SetIndexFieldNames(QString());
    itens.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    itens.Params().TIPOPARAMETRO().SetValue(1);
    itens.Params().FEARECIBO().SetValue(numero);
    itens->Open();
    if (recibo->IsEmpty()) {
        MensagemErro(QStringLiteral("Recibo %1 não encontrado.").arg(numero), QStringLiteral("Atenção"));
        return false;
    }
    // Built only after the empty test, since both variables are read from the receipt's current
    // row.
    TfrmDlgRelatorio::Modelo modelo{kRelatorio,
        {{QStringLiteral("DataExtenso"), DataExtensoRecibo(recibo.RECDATA()->AsDateTime().date())},
            {QStringLiteral("ValorExtenso"), ValorExtensoRecibo(Decimal::fromDouble(recibo.RECVALOR()->AsFloat()))}},
        {kPaginaEmitidos}};
    // The Usuario variable exists in the model only when asked for; the receipt form prints
    // without it.
    if (comUsuario)
        modelo.variaveis.append({QStringLiteral("Usuario"), Sessao.UsuNome});
    return TfrmDlgRelatorio::Visualiza(modelo, {}, pdf);
}

#include "moc_recibocadastro.cpp"
