/*
 * Reads a bank's return file into an in-memory table, matches each record with a title on the
 * server and, after the user's confirmation, logs and settles the ticked ones. LerArquivoRetorno
 * fills tabela_, which the grid shows and btnConfirmarClick walks, so the table is the only link
 * between the two steps. PKReferencia holds the matched title's code and the selection column says
 * whether the row takes part; a row without a title is coloured and skipped. A mark written at the
 * start of the title's log entry lets a repeated record be recognised.
 */
#include "finance/cnab/arquivoretorno.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "finance/boleto/funcoes.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/cnab/listas.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/xmlpacket.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <array>

namespace nf = catalogo::ArqFinanceiro;
namespace R = CamposRetorno;
using qv::data::Decimal;
using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace {

const QString kAtencaoRetorno = QStringLiteral("Atenção");
// The selection column, named as the finance lists name theirs.
const QLatin1String kSelecionadoRetorno = nf::cdsFinRemessa::Campo::SELECIONADO;
// The TMVACAOMOV value FormShow filters the movement types by, so the combo offers only types with
// this action for the settlement.
constexpr int kAcaoBaixaRetorno = 2;

// Midnight of the day, or a null QDateTime when the date is not valid, so a date absent from the
// file does not turn into a made-up one.
QDateTime comoDataHoraRetorno(const QDate& d)
{
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// What marks a return record in its title's log: the occurrence and the credit
// date, so the same record is never posted twice.
QString marcaRetorno(const QString& ocorrencia, const QDate& credito)
{
    // Occurrence 06 with no valid credit date gives "Retorno 06 -: ". btnConfirmarClick looks for
    // this text at the start of the log entries and writes it there, so a change of format would
    // stop older entries from being recognised.
    return QStringLiteral("Retorno %1 %2: ")
        .arg(ocorrencia, credito.isValid() ? credito.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-"));
}

// What the return needs of a title, read from its packet (GetDadosTitulo's
// form) by the packet reader: one parse per record, no dataset built, opened
// and closed for each. The fields are found by name (case-insensitive, as a
// dataset finds them), once while the packets keep their layout.
class PacoteTitulo {
public:
    using C = nf::cdsFinBaixaLancamento::Campo;

    // Replaces the packet held. Everything the accessors return after this refers to the new
    // title.
    void Le(const QString& texto)
    {
        pacote_ = qv::data::parseXmlPacket(texto);
        // A different number of fields means another layout, and an old index could lie beyond the
        // end of the new list. With the same number, valor still compares the name at the index
        // before using it.
        if (pacote_.fields.size() != tamanho_) {
            indices_.fill(-1);
            tamanho_ = int(pacote_.fields.size());
        }
    }
    // Each accessor owns one slot of indices_, 0 to 4. A new one needs a number of its own and a
    // larger array; sharing a slot would make the two search again on every alternate read.
    int Codigo() { return valor(0, C::LANCODIGO).toInt(); }
    Decimal Valor() { return decimal(1, C::LANVALOR); }
    Decimal ValorPago() { return decimal(2, C::LANVALORPAGO); }
    QDate Vencimento() { return valor(3, C::LANDATAVENCIMENTO).toDate(); }
    // A title counts as settled as soon as it has a settlement date, whatever the date is.
    bool Liquidado() { return !valor(4, C::LANDATALIQUIDACAO).isNull(); }

private:
    // Finds a field by name and returns its value from the first row. The index found is kept in
    // the slot, so later packets with the same layout cost one name comparison. The reference
    // points into the packet, or to a static null, and must not be kept past the next Le.
    const QVariant& valor(int n, QLatin1String nome)
    {
        int& i = indices_[size_t(n)];
        // If slot 1 holds 7 and field 7 now has another name, the search starts over from field 0;
        // if the name still matches, 7 is used directly.
        if (i < 0 || pacote_.fields[i].name.compare(nome, Qt::CaseInsensitive) != 0) {
            i = -1;
            for (int k = 0; k < pacote_.fields.size() && i < 0; ++k)
                if (pacote_.fields[k].name.compare(nome, Qt::CaseInsensitive) == 0)
                    i = k;
            // A field absent from the packet is an error, unlike a null value: reading it as zero
            // could make a title look settled or without a due date.
            if (i < 0)
                throw qv::data::EDatabaseError(
                    QStringLiteral("%1: Field '%2' not found").arg(nf::cdsFinBaixaLancamento::Nome, nome));
        }
        // No row reads as nulls, as an empty dataset's fields do.
        static const QVariant nulo;
        // The size is checked too, so a row shorter than the field list reads as null instead of
        // going out of range.
        if (pacote_.rows.empty() || i >= pacote_.rows.front().values.size())
            return nulo;
        return pacote_.rows.front().values.at(i);
    }
    // As the dataset's field reads it: null is zero.
    Decimal decimal(int n, QLatin1String nome)
    {
        // valor must run first: it fills or corrects the slot that the next line uses to pick the
        // field's definition.
        const QVariant& v = valor(n, nome);
        return qv::data::decimalOfField(pacote_.fields[indices_[size_t(n)]], v);
    }

    qv::data::DataPacket pacote_;
    std::array<int, 5> indices_{-1, -1, -1, -1, -1};
    // No packet has -1 fields, so the first Le takes the reset branch.
    int tamanho_ = -1;
};

} // namespace

// Used by both the grid's cells and the legend below it, so the two cannot drift apart.
QColor TfrmFinArquivoRetorno::CorNaoProcessado()
{
    // $00BCCCFF in the platform's blue-green-red order.
    return QColor(0xFF, 0xCC, 0xBC);
}

// Builds the screen only. The grid gets its columns here, but its data source comes from
// criaTabela, which FormShow calls.
TfrmFinArquivoRetorno::TfrmFinArquivoRetorno(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFinArquivoRetorno"));
    SetCaption(QStringLiteral("Financeiro - Processar Arquivo de Retorno"));
    SetTag(7003002);
    resize(1100, 620);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);

    auto* filtros = new QGridLayout;
    auto* conta = new qv::ui::TComboBox(this);
    conta->setObjectName(QStringLiteral("lcbContaCorrente"));
    conta->SetStyleList(true);
    lcbContaCorrente = conta;
    edtCaminhoArquivo = new qv::ui::TEdit(this);
    edtCaminhoArquivo->setObjectName(QStringLiteral("edtCaminhoArquivo"));
    // The path can come only from the file dialog of btnArquivoClick.
    edtCaminhoArquivo->setReadOnly(true);
    btnArquivo = Botao(this, "btnArquivo", QStringLiteral("..."), 1, &TfrmFinArquivoRetorno::btnArquivoClick);
    btnArquivo->setFixedWidth(36);
    auto* tipo = new qv::ui::TComboBox(this);
    tipo->setObjectName(QStringLiteral("lcbTipoMovimento"));
    tipo->SetStyleList(true);
    lcbTipoMovimento = tipo;
    btnProcessar = Botao(this, "btnProcessar", QStringLiteral("Processar"), 1,
        &TfrmFinArquivoRetorno::btnProcessarClick, QColor(0x00, 0x00, 0x80));
    btnProcessar->setIcon(imgPadrao16(1));
    filtros->addWidget(new QLabel(QStringLiteral("Conta Corrente"), this), 0, 0);
    filtros->addWidget(lcbContaCorrente, 0, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Tipo de Movimento"), this), 0, 2);
    filtros->addWidget(lcbTipoMovimento, 0, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Caminho do Arquivo"), this), 1, 0);
    auto* linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(edtCaminhoArquivo, 1);
    linhaArquivo->addWidget(btnArquivo);
    filtros->addLayout(linhaArquivo, 1, 1, 1, 3);
    filtros->addWidget(btnProcessar, 1, 4);
    filtros->setColumnStretch(1, 1);
    filtros->setColumnStretch(3, 1);
    raiz->addLayout(filtros);

    grdRetorno = new qv::ui::TDBGrid(this);
    grdRetorno->setObjectName(QStringLiteral("grdRetorno"));
    grdRetorno->AddCheckColumn(QString(kSelecionadoRetorno), QStringLiteral(" "));
    grdRetorno->AddColumns({{QString(R::NossoNumero), QStringLiteral("Nosso Numero"), 100},
        {QString(R::SeuNumero), QStringLiteral("Seu Número"), 80},
        {QString(R::SacadoNome), QStringLiteral("Nome do Sacado"), 220},
        {QString(R::Vencimento), QStringLiteral("Vencimento"), 85},
        {QString(R::ValorDocumento), QStringLiteral("$ Valor"), 90},
        {QString(R::ValorPago), QStringLiteral("Valor Pago"), 90},
        {QString(R::DataCredito), QStringLiteral("Data Crédito"), 85},
        {QString(R::StatusTitulo), QStringLiteral("Situação do Título"), 200},
        {QString(R::RetornoBanco), QStringLiteral("Retorno Banco"), 260}});
    // Colours rows with no matching title. PKReferencia is filled only when a title is found, and
    // an empty one reads as 0 here. A title already settled does have its code, so its row keeps
    // the normal colours.
    grdRetorno->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        if (g->Valor(row, QString(R::PKReferencia)).toInt() <= 0) {
            fundo = CorNaoProcessado();
            texto = Qt::black;
        }
    };
    raiz->addWidget(grdRetorno, 1);

    auto* rodape = new QHBoxLayout;
    auto* legenda = new QLabel(QStringLiteral("Não será processado"), this);
    legenda->setObjectName(QStringLiteral("pnlLegenda"));
    // Without this a QLabel does not paint the palette's Window colour, and the legend would lose
    // its background.
    legenda->setAutoFillBackground(true);
    legenda->setContentsMargins(6, 2, 6, 2);
    QPalette p = legenda->palette();
    p.setColor(QPalette::Window, CorNaoProcessado());
    p.setColor(QPalette::WindowText, Qt::black);
    legenda->setPalette(p);
    btnConfirmar = Botao(this, "btnConfirmar", QStringLiteral("Confirmar"), 1,
        &TfrmFinArquivoRetorno::btnConfirmarClick, QColor(0x00, 0x60, 0x00));
    btnSair = Botao(
        this, "btnSair", QStringLiteral("Sair"), 1, &TfrmFinArquivoRetorno::btnSairClick, QColor(0x80, 0x00, 0x00));
    btnSair->setIcon(imgPadrao16(6));
    rodape->addWidget(legenda);
    rodape->addStretch();
    rodape->addWidget(btnConfirmar);
    rodape->addWidget(btnSair);
    raiz->addLayout(rodape);
}

TfrmFinArquivoRetorno::~TfrmFinArquivoRetorno() = default;

// Fills both combos for the session's customer and gives the grid an empty table. The lists come
// from datasets shared through the data module; the filter put on the movement types stays until
// FormClose.
void TfrmFinArquivoRetorno::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    TClientDataSet* tipos = dmArqFinanceiro->cdsListaTipoMov;
    qv::data::Reabre(tipos, {{nf::cdsListaTipoMov::Param::CLICODIGO, Sessao.CliCodigo}});
    // Must be in force before PreencheLista, which fills the combo from the dataset's rows;
    // otherwise types with other actions could be offered.
    tipos->SetFilter(QStringLiteral("%1=%2").arg(nf::cdsListaTipoMov::Campo::TMVACAOMOV).arg(kAcaoBaixaRetorno));
    tipos->SetFiltered(true);
    qv::finance::PreencheLista(
        lcbTipoMovimento, tipos, nf::cdsListaTipoMov::Campo::TMVCODIGO, nf::cdsListaTipoMov::Campo::TMVDESCRICAO);
    qv::data::Reabre(
        dmArqFinanceiro->cdsListaContaCorrente, {{nf::cdsListaContaCorrente::Param::CLICODIGO, Sessao.CliCodigo}});
    qv::finance::PreencheLista(lcbContaCorrente, dmArqFinanceiro->cdsListaContaCorrente,
        nf::cdsListaContaCorrente::Campo::CCOCODIGO, nf::cdsListaContaCorrente::Campo::CCODESCRICAO);
    criaTabela();
}

// Gives the shared list of movement types back without its filter, so its next user does not get
// the reduced list.
void TfrmFinArquivoRetorno::FormClose(QObject* sender)
{
    TfrmPadrao::FormClose(sender);
    TClientDataSet* tipos = dmArqFinanceiro->cdsListaTipoMov;
    tipos->SetFiltered(false);
    tipos->SetFilter(QString());
    tipos->Close();
}

// Leaves the table empty and ready for a new file. The first call defines the fields, creates the
// table and attaches the grid; later calls only empty it, or create it again from the same
// definitions if it was closed, so the grid's data source stays valid.
void TfrmFinArquivoRetorno::criaTabela()
{
    if (tabela_) {
        if (tabela_->Active())
            tabela_->EmptyDataSet();
        else
            tabela_->CreateDataSet();
        qv::finance::FormatoValor(tabela_.get(), {R::ValorDocumento, R::ValorPago});
        return;
    }
    tabela_ = std::make_unique<TClientDataSet>();
    tabela_->setObjectName(QStringLiteral("cdsRetorno"));
    using qv::data::bcdDef;
    using qv::data::fieldDef;
    auto& d = tabela_->FieldDefs();
    d.Add(fieldDef(R::PKReferencia, FieldType::Integer));
    d.Add(fieldDef(kSelecionadoRetorno, FieldType::String, 1));
    d.Add(fieldDef(R::SacadoNome, FieldType::String, 255));
    d.Add(fieldDef(R::SacadoCPFCNPJ, FieldType::String, 18));
    d.Add(fieldDef(R::NossoNumero, FieldType::String, 40));
    d.Add(fieldDef(R::Aceite, FieldType::Integer));
    d.Add(fieldDef(R::DataDocumento, FieldType::DateTime));
    d.Add(fieldDef(R::Vencimento, FieldType::DateTime));
    d.Add(fieldDef(R::DataAbatimento, FieldType::DateTime));
    d.Add(fieldDef(R::LocalPagamento, FieldType::String, 255));
    d.Add(bcdDef(R::ValorDocumento, 18, 2));
    // Kept as text, unlike the other two amounts, so LerArquivoRetorno writes it with toText and
    // FormatoValor leaves it out.
    d.Add(fieldDef(R::ValorAbatimento, FieldType::String, 255));
    d.Add(fieldDef(R::Carteira, FieldType::String, 120));
    d.Add(fieldDef(R::DataProcessamento, FieldType::DateTime));
    for (QLatin1String texto : {R::Instrucao1, R::Instrucao2, R::EspecieDoc, R::NumeroDocumento, R::SeuNumero})
        d.Add(fieldDef(texto, FieldType::String, 255));
    for (QLatin1String codigo : {R::LanCodigo, R::CcoCodigo, R::CcuCodigo, R::CatCodigo})
        d.Add(fieldDef(codigo, FieldType::Integer));
    // LerArquivoRetorno cuts the server's message to this length before storing it.
    d.Add(fieldDef(R::StatusTitulo, FieldType::String, 100));
    d.Add(fieldDef(R::RetornoBanco, FieldType::String, 255));
    d.Add(fieldDef(R::Baixar, FieldType::Boolean));
    d.Add(bcdDef(R::ValorPago, 18, 2));
    d.Add(fieldDef(R::DataCredito, FieldType::DateTime));
    d.Add(fieldDef(R::CodigoOcorrencia, FieldType::String, 2));
    d.Add(fieldDef(R::Parcial, FieldType::Boolean));
    tabela_->CreateDataSet();
    qv::finance::FormatoValor(tabela_.get(), {R::ValorDocumento, R::ValorPago});
    dsTabela_ = new qv::data::TDataSource(tabela_.get(), this);
    grdRetorno->SetDataSource(dsTabela_);
}

void TfrmFinArquivoRetorno::btnArquivoClick()
{
    const QString arquivo = qv::finance::PerguntaAbrir(
        this, QStringLiteral("Selecione o arquivo de retorno"), QStringLiteral("Planilhas (*.ret *.txt *.RET *.TXT)"));
    // A cancelled dialog returns an empty path, and the file chosen before is kept.
    if (!arquivo.isEmpty())
        edtCaminhoArquivo->setText(arquivo);
}

// Checks the file, the account and the movement type in that order, moving the focus to the first
// one absent. Reading does not use the movement type; it is asked for now because
// btnConfirmarClick needs it for the settlement. LerArquivoRetorno shows its own message on
// failure, so its result is not looked at.
void TfrmFinArquivoRetorno::btnProcessarClick()
{
    if (edtCaminhoArquivo->text().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Não foi selecionado nenhum arquivo para ser processado!"), kAtencaoRetorno);
        qv::finance::Foca(edtCaminhoArquivo);
        return;
    }
    if (qv::finance::CodigoEscolhido(lcbContaCorrente) == 0) {
        MensagemErro(QStringLiteral("Seleciona a conta corrente!"), kAtencaoRetorno);
        qv::finance::Foca(lcbContaCorrente);
        return;
    }
    if (qv::finance::CodigoEscolhido(lcbTipoMovimento) == 0) {
        MensagemErro(QStringLiteral("Seleciona o tipo de movimento!"), kAtencaoRetorno);
        qv::finance::Foca(lcbTipoMovimento);
        return;
    }
    LerArquivoRetorno();
}

// Parses the file with the chosen account's settings, then adds one table row per record and asks
// the server for its title. Returns false only when the file cannot be read. A record without a
// title is still listed, with the server's reason as its status.
bool TfrmFinArquivoRetorno::LerArquivoRetorno()
{
    // Emptied before reading, so a file that fails leaves an empty grid and not the previous
    // file's rows, which could still be confirmed.
    criaTabela();
    const int conta = qv::finance::CodigoEscolhido(lcbContaCorrente);
    // The account's bank and beneficiary: the reader reads that bank's layout.
    using CC = nf::cdsListaContaCorrente::Campo;
    TClientDataSet* contas = dmArqFinanceiro->cdsListaContaCorrente;
    const QVariantList v = contas
                               ->Lookup(CC::CCOCODIGO, conta,
                                   QStringList{CC::CCOAGENCIA, CC::CCODIGAGENCIA, CC::CCOCODBENEFECIARIO, CC::CCONUMERO,
                                       CC::CCODIGCONTA, CC::BANCODFEBRABAN}
                                       .join(QLatin1Char(';')))
                               .toList();
    qv::finance::TBoletoFuncoes funcoes;
    // A reference into funcoes: what is set here is the configuration LerRetorno works with, so it
    // must be filled before that call.
    qv::finance::TBoletoConfig& c = funcoes.Configuracoes();
    // The values come in the order of the names asked for above, and the indices below depend on
    // it. An account not found does not give six values, and its settings are then left as they
    // were.
    if (v.size() == 6) {
        c.SetAgencia(v.at(0).toString());
        c.SetAgenciaDigito(v.at(1).toString());
        c.SetCodigoCedente(v.at(2).toString());
        c.SetConta(v.at(3).toString());
        c.SetContaDigito(v.at(4).toString());
        bool numerico = false;
        // Surrounding blanks and leading zeros do not matter: " 012" gives 12. Text that is not a
        // number gives 0.
        const int banco = v.at(5).toString().trimmed().toInt(&numerico);
        c.SetCodBanco(numerico ? banco : 0);
    }
    c.SetCNPJCPF(Sessao.NucCNPJ);
    c.SetNome(Sessao.NucRazaoSocial);
    qv::finance::ListaTitulos titulos;
    QString erro;
    {
        qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
        if (!funcoes.LerRetorno(edtCaminhoArquivo->text(), titulos, erro)) {
            MensagemErro(QStringLiteral("Não foi possível ler o arquivo de retorno.\n") + erro, kAtencaoRetorno);
            return false;
        }
    }
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    TClientDataSet* t = tabela_.get();
    t->DisableControls();
    // Runs on every way out, also when PacoteTitulo throws over a field it cannot find, so the
    // grid is never left with its controls disabled.
    const auto fim = qScopeGuard([t] {
        t->First();
        t->EnableControls();
    });
    TsmFinanceiroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    const QDate hoje = qv::sys::Clock::today(); // one day for the whole file
    // Declared outside the loop so the field positions found for one title serve the next.
    PacoteTitulo titulo;
    // The table's fields, looked up once: they live as long as the table.
    QHash<QLatin1String, qv::data::TField*> campos;
    // operator[] adds a null entry for a new name, and the first use replaces it with the field.
    // The loop therefore looks each name up once, however many records the file has. This holds
    // only while the table is not created again.
    auto campo = [t, &campos](QLatin1String nome) {
        qv::data::TField*& f = campos[nome];
        if (!f)
            f = t->FieldByName(nome);
        return f;
    };
    for (const auto& r : titulos) {
        t->Append();
        campo(R::SacadoNome)->SetAsString(r->Sacado().NomeSacado());
        campo(R::SacadoCPFCNPJ)->SetAsString(r->Sacado().CNPJCPF());
        campo(R::NossoNumero)->SetAsString(r->NossoNumero());
        campo(R::Aceite)->SetAsInteger(r->Aceite());
        campo(R::DataDocumento)->SetAsDateTime(comoDataHoraRetorno(r->DataDocumento()));
        campo(R::Vencimento)->SetAsDateTime(comoDataHoraRetorno(r->Vencimento()));
        campo(R::DataAbatimento)->SetAsDateTime(comoDataHoraRetorno(r->DataAbatimento()));
        campo(R::LocalPagamento)->SetAsString(r->LocalPagamento());
        campo(R::ValorDocumento)->SetAsDecimal(r->ValorDocumento());
        campo(R::ValorAbatimento)->SetAsString(r->ValorAbatimento().toText(false));
        campo(R::Carteira)->SetAsString(r->Carteira());
        campo(R::DataProcessamento)->SetAsDateTime(r->DataProcessamento());
        campo(R::Instrucao1)->SetAsString(r->Instrucao1());
        campo(R::Instrucao2)->SetAsString(r->Instrucao2());
        campo(R::EspecieDoc)->SetAsString(r->EspecieDoc());
        campo(R::NumeroDocumento)->SetAsString(r->NumeroDocumento());
        // The same trimmed number is stored in the row and used to look for the title; padding
        // from the file could otherwise spoil the match.
        const QString seu = r->SeuNumero().trimmed();
        campo(R::SeuNumero)->SetAsString(seu);
        campo(R::Baixar)->SetAsBoolean(r->BaixarTitulo());
        campo(R::Parcial)->SetAsBoolean(r->LiquidacaoParcial());
        campo(R::RetornoBanco)->SetAsString(r->DescricaoRetorno());
        campo(R::CodigoOcorrencia)->SetAsString(r->CodigoOcorrencia());
        // For a record that does not settle a title the paid amount stays empty, not zero.
        if (r->BaixarTitulo())
            campo(R::ValorPago)->SetAsDecimal(r->ValorPago());
        // When the record has no credit date the occurrence date stands in. btnConfirmarClick uses
        // this value both as the payment date and in the log mark.
        campo(R::DataCredito)
            ->SetAsDateTime(comoDataHoraRetorno(r->DataCredito().isValid() ? r->DataCredito() : r->DataOcorrencia()));
        // Unticked until a title still open is found below.
        campo(kSelecionadoRetorno)->SetAsString(QStringLiteral("N"));
        // The title of both numbers, with what the settlement needs and the
        // title's packet, in one round trip.
        int categoria = 0, contaTitulo = 0, centro = 0;
        // Has two uses: the title's packet when one is found, otherwise the reason shown as the
        // row's status.
        QString texto;
        bool achou = proxy.FaturaExiste(Sessao.NucCodigo, seu, r->NossoNumero(), categoria, contaTitulo, centro, texto);
        // A title of another account is treated as not found. The text is replaced as well,
        // because the else branch below shows it and it still holds the packet.
        if (achou && contaTitulo != conta) {
            achou = false;
            texto = QStringLiteral("Título de outra conta corrente.");
        }
        if (achou) {
            titulo.Le(texto);
            // What remains to be paid: 150.00 less 50.00 paid leaves 100.00, and the row is
            // ticked; 150.00 less 150.00 leaves 0, and the row shows "Liquidado" unticked even
            // without a settlement date.
            const Decimal aberto = titulo.Valor() - titulo.ValorPago();
            const QString status = StatusTitulo(aberto.toDouble(), titulo.Vencimento(), hoje);
            // The code is what makes the row eligible: btnConfirmarClick skips rows where it is
            // not above 0, and the grid colours them.
            campo(R::PKReferencia)->SetAsInteger(titulo.Codigo());
            campo(R::CcoCodigo)->SetAsInteger(contaTitulo);
            campo(R::CatCodigo)->SetAsInteger(categoria);
            campo(R::CcuCodigo)->SetAsInteger(centro);
            // A title settled already is not settled again.
            const bool liquidado = titulo.Liquidado() || aberto.signum() <= 0;
            campo(R::StatusTitulo)->SetAsString(liquidado ? QStringLiteral("Liquidado") : status);
            campo(kSelecionadoRetorno)->SetAsString(liquidado ? QStringLiteral("N") : QStringLiteral("S"));
        } else {
            campo(R::StatusTitulo)->SetAsString(texto.left(100));
        }
        t->Post();
    }
    return true;
}

// Goes through the ticked rows that have a title, skips records already in the title's log, logs
// the others and sends the payment for those marked Baixar. The outcome of each goes into one
// message at the end. Does nothing before the table exists and is open.
void TfrmFinArquivoRetorno::btnConfirmarClick()
{
    TClientDataSet* t = tabela_.get();
    if (!t || !t->Active())
        return;
    auto campo = [t](QLatin1String nome) { return t->FieldByName(nome); };
    bool algum = false;
    // Stops at the first ticked row; this pass only decides whether there is work to do.
    for (t->First(); !t->Eof() && !algum; t->Next())
        algum = campo(kSelecionadoRetorno)->AsString() == QLatin1String("S");
    if (!algum) {
        MsgInformacao(QStringLiteral("Não existem registros à serem baixados"));
        return;
    }
    const int tipo = qv::finance::CodigoEscolhido(lcbTipoMovimento);
    QStringList linhas;
    t->DisableControls();
    const auto fim = qScopeGuard([t] {
        t->First();
        t->EnableControls();
    });
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    TClientDataSet* log = dmArqFinanceiro->cdsTituloLog;
    const nf::cdsTituloLog l(log);
    for (t->First(); !t->Eof(); t->Next()) {
        const int titulo = campo(R::PKReferencia)->AsInteger();
        // The tick alone is not enough: the user can tick a row with no title, and such a row has
        // no code to send.
        if (campo(kSelecionadoRetorno)->AsString() != QLatin1String("S") || titulo <= 0)
            continue;
        // Opened for both outcomes below, since the tick is cleared in either case; the Post at
        // the end of the loop closes it.
        t->Edit();
        const QString nosso = campo(R::NossoNumero)->AsString();
        const QDate credito = campo(R::DataCredito)->AsDateTime().date();
        const QString marca = marcaRetorno(campo(R::CodigoOcorrencia)->AsString(), credito);
        // The same record read before (this file twice, or "Confirmar" again).
        qv::data::Reabre(log, {{nf::cdsTituloLog::Param::LANCODIGO, titulo}});
        bool lancado = false;
        for (log->First(); !log->Eof() && !lancado; log->Next())
            lancado = l.LLGDESCRICAOLOG()->AsString().startsWith(marca);
        // The log is reopened for each title, so it is closed as soon as the answer is known.
        log->Close();
        if (lancado) {
            linhas << QStringLiteral("Boleto : ") + nosso + QStringLiteral(" | já processado em outro retorno");
        } else {
            // The entry starts with the mark the search above looks for. A record not marked
            // Baixar stops here: it is logged, moves no money and adds no line to the message.
            proxy.GerarLogTitulo(titulo, marca + campo(R::RetornoBanco)->AsString(), GeraAssinatura(QString()));
            if (campo(R::Baixar)->AsBoolean()) {
                // The credit date goes as the payment date and today as the other date. The last
                // argument is the opposite of Parcial: a partial credit of 60.00 on a title of
                // 100.00 is sent as 60.0 with false.
                QString retorno;
                // A partial liquidation pays what the bank credited and leaves the rest open.
                const bool ok = proxy.MovimentoFinanceiro(retorno, Sessao.CliCodigo, titulo, tipo,
                    campo(R::CcoCodigo)->AsInteger(), campo(R::CatCodigo)->AsInteger(), GeraAssinatura(QString()),
                    QString(), campo(R::ValorPago)->AsDecimal().toDouble(), comoDataHoraRetorno(credito),
                    comoDataHoraRetorno(qv::sys::Clock::today()), !campo(R::Parcial)->AsBoolean());
                linhas << QStringLiteral("Boleto : ") + nosso
                        + (ok ? QStringLiteral(" | baixado com sucesso") : QStringLiteral(" | ") + retorno);
                // The status changes only when the server accepted the payment; otherwise the row
                // keeps the one it had and the server's text goes into the message.
                if (ok)
                    campo(R::StatusTitulo)
                        ->SetAsString(campo(R::Parcial)->AsBoolean() ? QStringLiteral("Baixado parcialmente")
                                                                     : QStringLiteral("Liquidado"));
            }
        }
        // Clears the tick on duplicates as well as on processed rows, so pressing "Confirmar"
        // again does not take the row up unless it is ticked anew.
        campo(kSelecionadoRetorno)->SetAsString(QStringLiteral("N"));
        t->Post();
    }
    // Empty when the ticked records were only logged, or when no ticked row had a title; a general
    // message is shown then.
    if (linhas.isEmpty())
        MsgInformacao(QStringLiteral("Processo de baixa realizado"));
    else
        MsgInformacao(linhas.join(QLatin1Char('\n')));
}
