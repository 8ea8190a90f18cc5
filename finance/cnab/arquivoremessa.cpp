/*
 * Lets the user search one account's titles by period and status, tick them and export them as a
 * bank remittance file. The search fills the shared cdsFinRemessa, whose SELECIONADO column
 * carries the ticks; exporting collects the ticked codes through a temporary filter, has
 * dmArqFinanceiro write the file and then registers the remittance on the server. The order
 * matters: registration uses the path, account and number held by the data module after the file
 * is generated, and a refused registration removes the file. After a success the search runs again
 * so the grid shows the new state.
 */
#include "finance/cnab/arquivoremessa.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/cnab/listas.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace nf = catalogo::ArqFinanceiro;
using qv::data::TClientDataSet;

namespace {

const QString kAtencaoRemessa = QStringLiteral("Atenção");

// The start of the given day, the form in which both ends of the period are sent to the search.
QDateTime meiaNoiteRemessa(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

} // namespace

TfrmFinArquivoRemessa::TfrmFinArquivoRemessa(QWidget* parent) : TfrmPadrao(parent)
{
    using C = nf::cdsFinRemessa::Campo;
    setObjectName(QStringLiteral("frmFinArquivoRemessa"));
    SetCaption(QStringLiteral("Financeiro - Exportar Arquivo de Remessa"));
    SetTag(7003001);
    resize(960, 600);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);

    auto* filtros = new QGridLayout;
    lcbContaCorrente = new qv::ui::TComboBox(this);
    lcbContaCorrente->setObjectName(QStringLiteral("lcbContaCorrente"));
    // The member is a plain QComboBox pointer, so the cast is needed to reach SetStyleList; it
    // holds because the object was created as a qv::ui::TComboBox two lines up.
    static_cast<qv::ui::TComboBox*>(lcbContaCorrente)->SetStyleList(true);
    dtpInicial = new qv::ui::TDateEdit(this);
    dtpInicial->setObjectName(QStringLiteral("dtpInicial"));
    dtpFinal = new qv::ui::TDateEdit(this);
    dtpFinal->setObjectName(QStringLiteral("dtpFinal"));
    rgStatus = new qv::ui::TRadioGroup(QStringLiteral("Status"), this);
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatus->SetItems({QStringLiteral("Não Enviado"), QStringLiteral("Enviado")});
    rgStatus->SetColumns(2);
    rgStatus->SetItemIndex(0);
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1,
        &TfrmFinArquivoRemessa::btnPesquisarClick, QColor(0x00, 0x00, 0x80));
    btnPesquisar->setIcon(imgPadrao16(1));
    filtros->addWidget(new QLabel(QStringLiteral("Conta Corrente"), this), 0, 0);
    filtros->addWidget(lcbContaCorrente, 0, 1, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Periodo"), this), 1, 0);
    filtros->addWidget(dtpInicial, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("a"), this), 1, 2);
    filtros->addWidget(dtpFinal, 1, 3);
    filtros->addWidget(rgStatus, 0, 4, 2, 1);
    filtros->addWidget(btnPesquisar, 1, 5);
    filtros->setColumnStretch(3, 1);
    raiz->addLayout(filtros);

    chkSelecionarTodos = new qv::ui::TCheckBox(QStringLiteral("Selecionar Todos"), this);
    chkSelecionarTodos->setObjectName(QStringLiteral("chkSelecionarTodos"));
    LigaBotao(chkSelecionarTodos, this, &TfrmFinArquivoRemessa::chkSelecionarTodosClick);
    raiz->addWidget(chkSelecionarTodos);

    grdRemessa = new qv::ui::TDBGrid(this);
    grdRemessa->setObjectName(QStringLiteral("grdRemessa"));
    grdRemessa->AddCheckColumn(QString(C::SELECIONADO), QStringLiteral(" "));
    grdRemessa->AddColumns({{QString(C::LANDATAINCLUSAO), QStringLiteral("Data"), 90},
        {QString(C::LANNUMEROBOLETO), QStringLiteral("Nosso Número"), 110},
        {QString(C::LANNUMERO), QStringLiteral("Número"), 110}, {QString(C::SACADONOME), QStringLiteral("Sacado"), 300},
        {QString(C::SACADOCNPJ), QStringLiteral("Sacado CNPJ"), 130},
        {QString(C::LANVALOR), QStringLiteral("Valor"), 100}});
    raiz->addWidget(grdRemessa, 1);

    auto* botoes = new QHBoxLayout;
    btnGerarRemessa = Botao(this, "btnGerarRemessa", QStringLiteral("Gerar Remessa"), 1,
        &TfrmFinArquivoRemessa::btnGerarRemessaClick, QColor(0x00, 0x60, 0x00));
    btnSair = Botao(
        this, "btnSair", QStringLiteral("Sair"), 1, &TfrmFinArquivoRemessa::btnSairClick, QColor(0x80, 0x00, 0x00));
    btnSair->setIcon(imgPadrao16(6));
    botoes->addStretch();
    botoes->addWidget(btnGerarRemessa);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);
}

TfrmFinArquivoRemessa::~TfrmFinArquivoRemessa() = default;

// Prepares the screen on each showing: a period from seven days ago to today, the session
// customer's accounts in the combo, and an empty grid until the user searches.
void TfrmFinArquivoRemessa::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    const QDate hoje = qv::sys::Clock::today();
    dtpInicial->SetDate(hoje.addDays(-7));
    dtpFinal->SetDate(hoje);
    // The dataset lives in the data module and may still hold rows from an earlier showing, so it
    // is closed before the grid is attached to it below.
    dmArqFinanceiro->cdsFinRemessa->Close();
    qv::data::Reabre(
        dmArqFinanceiro->cdsListaContaCorrente, {{nf::cdsListaContaCorrente::Param::CLICODIGO, Sessao.CliCodigo}});
    qv::finance::PreencheLista(lcbContaCorrente, dmArqFinanceiro->cdsListaContaCorrente,
        nf::cdsListaContaCorrente::Campo::CCOCODIGO, nf::cdsListaContaCorrente::Campo::CCODESCRICAO);
    grdRemessa->SetDataSource(dmArqFinanceiro->dsFinRemessa);
}

// Reopens the title list for the chosen account. A code of 0 means no account is chosen and stops
// the search, leaving the rows already shown untouched. btnGerarRemessaClick also calls this to
// refresh the grid after an export.
void TfrmFinArquivoRemessa::btnPesquisarClick()
{
    const int conta = qv::finance::CodigoEscolhido(lcbContaCorrente);
    if (conta == 0) {
        MensagemErro(QStringLiteral("Selecione uma conta corrente!"), kAtencaoRemessa);
        qv::finance::Foca(lcbContaCorrente);
        return;
    }
    using P = nf::cdsFinRemessa::Param;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    // With no status chosen the item index would be negative, so std::max turns it into 0, "Não
    // Enviado".
    qv::data::Reabre(dmArqFinanceiro->cdsFinRemessa,
        {{P::NUCCODIGO, Sessao.NucCodigo}, {P::TP, 1}, {P::CCOCODIGO, conta},
            {P::DATAINICIAL, meiaNoiteRemessa(dtpInicial->Date())}, {P::DATAFINAL, meiaNoiteRemessa(dtpFinal->Date())},
            {P::STATUS, std::max(0, rgStatus->ItemIndex())}});
    qv::finance::FormatoValor(dmArqFinanceiro->cdsFinRemessa, {nf::cdsFinRemessa::Campo::LANVALOR});
    // The tick referred to the previous rows, so it is cleared for the new result.
    chkSelecionarTodos->setChecked(false);
}

// Writes "S" or "N" into SELECIONADO of every row in the dataset, one edit and post per row. Does
// nothing when there are no rows.
void TfrmFinArquivoRemessa::chkSelecionarTodosClick()
{
    TClientDataSet* ds = dmArqFinanceiro->cdsFinRemessa;
    if (!qv::data::TemLinhas(ds))
        return;
    const nf::cdsFinRemessa r(ds);
    const QString marca = chkSelecionarTodos->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    // Keeps the grid from following the cursor through the loop. The guard returns to the first
    // row and enables the controls again on every way out, an exception included.
    ds->DisableControls();
    const auto fim = qScopeGuard([ds] {
        ds->First();
        ds->EnableControls();
    });
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ds->Edit();
        r.SELECIONADO()->SetAsString(marca);
        ds->Post();
    }
}

// Exports the ticked titles in three steps: choose the folder, write the file, register it on the
// server. Each step that fails shows its message and returns, so ArquivoGerado changes only after
// all of them succeed.
void TfrmFinArquivoRemessa::btnGerarRemessaClick()
{
    const QString escolhido = qv::finance::PerguntaSalvar(this, QStringLiteral("Selecione o caminho para salvar"),
        QStringLiteral("Remessa.REM"), QStringLiteral("Arquivos de remessa (*.REM *.rem)"));
    if (escolhido.isEmpty()) {
        MensagemErro(QStringLiteral("Selecione um caminho válido para salvar o arquivo!"), kAtencaoRemessa);
        return;
    }
    // Only the folder is used: the file takes the layout's name.
    const QString pasta = QFileInfo(escolhido).absolutePath();
    if (!QDir(pasta).exists()) {
        MensagemErro(QStringLiteral("Caminho inválido!"), kAtencaoRemessa);
        return;
    }
    TClientDataSet* ds = dmArqFinanceiro->cdsFinRemessa;
    QList<int> codigos;
    {
        ds->DisableControls();
        // Undoes the filter on every way out. The dataset is shared, and a filter left on would
        // hide the unticked titles from the grid. First is called only on an open dataset, since
        // the button can be pressed before a search.
        const auto fim = qScopeGuard([ds] {
            ds->SetFiltered(false);
            ds->SetFilter(QString());
            if (ds->Active())
                ds->First();
            ds->EnableControls();
        });
        if (ds->Active()) {
            // The filter leaves just the ticked rows, so the loop needs no test of its own. With
            // titles 12, 15 and 20 listed and 15 unticked, codigos becomes 12, 20.
            ds->SetFilter(QStringLiteral("SELECIONADO = 'S'"));
            ds->SetFiltered(true);
            const nf::cdsFinRemessa r(ds);
            for (ds->First(); !ds->Eof(); ds->Next())
                codigos.append(r.LANCODIGO()->AsInteger());
        }
    }
    QString retorno;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    if (!dmArqFinanceiro->GerarCobrancaBancaria(codigos, false, true, pasta, false, retorno)) {
        MensagemErro(QStringLiteral("Problemas na geração dor arquivo\n") + retorno, kAtencaoRemessa);
        return;
    }
    // The path, and further down the account and remittance number, come from the data module
    // rather than from the screen, so they must be read after the generation succeeded.
    const QString arquivo = dmArqFinanceiro->ArquivoRemessaBoletos;
    // The server takes the codes as one text: 12 and 20 become "12,20".
    QStringList lista;
    for (int c : codigos)
        lista << QString::number(c);
    bool ok = false;
    {
        TsmFinanceiroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.RegistrarRemessa(Sessao.CliCodigo, dmArqFinanceiro->ContaRemessaBoletos,
            dmArqFinanceiro->NumeroRemessaBoletos, lista.join(QLatin1Char(',')), GeraAssinatura(QString()), retorno);
    }
    if (!ok) {
        // A file the server did not take would carry a number already used: it goes.
        QFile::remove(arquivo);
        MensagemErro(QStringLiteral("Problemas na geração dor arquivo\n") + retorno, kAtencaoRemessa);
        return;
    }
    ArquivoGerado = arquivo;
    MsgInformacao(QStringLiteral("Arquivo Gerado com sucesso"));
    // Repeats the search with the same filters: under "Não Enviado", titles the server has just
    // marked as sent leave the list.
    btnPesquisarClick();
}
