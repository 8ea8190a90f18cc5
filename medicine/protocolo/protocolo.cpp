/*
 * Lists exams for delivery to companies, lets the user tick them, and prints a numbered protocol
 * for the ticked ones. Both forms work on one shared dataset of dmArqConsulta, so its filter,
 * order and current row pass from one to the other. The first form searches, ticks, checks that
 * the ticked exams belong to a single company and filters the dataset; the second registers the
 * numbers on the server and runs the report on those filtered rows. Afterwards the first form
 * removes the filter and reopens the list to show the new numbers. It can also keep the company's
 * address for a later print.
 */
#include "medicine/protocolo/protocolo.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqRelatorioFast.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/cores.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using namespace qv::ui;
using qv::data::Reabre;
using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace nq = catalogo::ArqConsulta;
namespace ncg = catalogo::ArqCadastroGeral;

// Set by the constructor. The destructor clears it just when it still points to the form being
// destroyed, so a newer instance is not lost.
TfrmExaProtocolo* frmExaProtocolo = nullptr;
TfrmExaProtocoloEmite* frmExaProtocoloEmite = nullptr;

namespace {

constexpr int kTelaProtocolo = 5001003;
// The exam code that stands for the ASO.
constexpr int kExameASOProtocolo = 1;
// Name of the counter that NucValor is asked for when a protocol needs a new number.
const char* const kContadorProtocolo = "PROTOCOLOENT";
// Matches the "S" that marcaTodos writes, so the dataset is cut down to the ticked rows.
const QString kFiltroMarcadosProtocolo = QStringLiteral("SELECIONADO = 'S'");

// Wraps the shared dataset with typed fields and parameters. Each call gives access to the same
// dataset, so moving, filtering or sorting through one wrapper is seen by both forms and their
// grids. It needs dmArqConsulta to exist.
nq::cdsExaProtocolo examesProtocolo()
{
    return nq::cdsExaProtocolo::De(dmArqConsulta);
}

// The grid of the exams: odd rows light yellow, rows with a protocol number in green.
void coresProtocolo(TDBGrid* g)
{
    // The colour is in Windows order, blue-green-red: 0x00DDFFFF is blue DD, green FF and red FF,
    // a pale yellow. CorWindows turns it into a Qt colour. The second test looks for a null
    // number, so a row turns green as soon as any number is there.
    g->OnCustomDrawCell = [](TDBGrid* grid, int row, int, QColor& fundo, QColor& texto) {
        if (row % 2 == 1)
            fundo = qv::medicine::CorWindows(0x00DDFFFFu);
        if (!grid->Valor(row, nq::cdsExaProtocolo::Campo::FEAPROTOCOLO).isNull())
            texto = qv::medicine::CorWindows(qv::medicine::clGreen);
    };
}

// Shared by both grids, so the list to print shows the same columns as the search. The tick column
// is added by the first form alone, before this call.
void colunasProtocolo(TDBGrid* g)
{
    g->AddColumn(nq::cdsExaProtocolo::Campo::FUNNOME, QStringLiteral("Funcionário"), 220);
    g->AddColumn(nq::cdsExaProtocolo::Campo::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 220);
    g->AddColumn(nq::cdsExaProtocolo::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 180);
    g->AddColumn(nq::cdsExaProtocolo::Campo::FEAPROTOCOLO, QStringLiteral("Protocolo"), 80);
}

} // namespace

// --- TfrmExaProtocolo ---------------------------------------------------------------

TfrmExaProtocolo::TfrmExaProtocolo(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmExaProtocolo"));
    SetCaption(QStringLiteral("Protocolo de Entrega"));
    SetTag(kTelaProtocolo);
    resize(1100, 620);
    frmExaProtocolo = this;
    dsExaProtocolo = new TDataSource(this);
    dsExaProtocolo->setObjectName(QStringLiteral("dsExaProtocolo"));
    dsExaProtocolo->SetDataSet(examesProtocolo().operator->());

    auto* lay = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    // Puts a label above its control and appends the pair to the bar, so the order of the calls is
    // the order on the screen.
    auto rotulado = [&](const QString& rotulo, QWidget* w) {
        auto* col = new QVBoxLayout;
        auto* l = new QLabel(rotulo, this);
        l->setBuddy(w);
        col->addWidget(l);
        col->addWidget(w);
        barra->addLayout(col);
    };
    edtPesquisa = new TEdit(this);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    edtPesquisa->setMinimumWidth(220);
    rotulado(QStringLiteral("Pesquisar"), edtPesquisa);
    deInicio = new TDateEdit(this);
    deInicio->setObjectName(QStringLiteral("deInicio"));
    deInicio->setMinimumWidth(120);
    rotulado(QStringLiteral("Inicio"), deInicio);
    deFim = new TDateEdit(this);
    deFim->setObjectName(QStringLiteral("deFim"));
    deFim->setMinimumWidth(120);
    rotulado(QStringLiteral("Fim"), deFim);
    rgEmitidos = new TRadioGroup(QString(), this);
    rgEmitidos->setObjectName(QStringLiteral("rgEmitidos"));
    rgEmitidos->SetItems({QStringLiteral("Todos"), QStringLiteral("Não Emitidos")});
    rgEmitidos->SetColumns(2);
    // Starts on "Não Emitidos", so the first search asks for the exams still without a protocol.
    rgEmitidos->SetItemIndex(1);
    barra->addWidget(rgEmitidos);
    cbxTipoPesquisa = new TComboBox(this);
    cbxTipoPesquisa->setObjectName(QStringLiteral("cbxTipoPesquisa"));
    cbxTipoPesquisa->SetItems({QStringLiteral("Funcionário"), QStringLiteral("Empresa")});
    cbxTipoPesquisa->SetItemIndex(0);
    // The empty label takes up the height of a line, which keeps this box level with the labelled
    // ones beside it.
    rotulado(QString(), cbxTipoPesquisa);
    btnPesquisar = Botao(
        this, "btnPesquisar", QStringLiteral("Pesquisar"), kTelaProtocolo, &TfrmExaProtocolo::btnPesquisarClick);
    btnTodos = Botao(this, "btnTodos", QStringLiteral("Todos"), kTelaProtocolo, &TfrmExaProtocolo::btnTodosClick);
    btnNenhum = Botao(this, "btnNenhum", QStringLiteral("Nenhum"), kTelaProtocolo, &TfrmExaProtocolo::btnNenhumClick);
    btnEmitir = Botao(this, "btnEmitir", QStringLiteral("Emitir Protocolo"), kTelaProtocolo,
        &TfrmExaProtocolo::btnEmitirClick, qv::medicine::CorWindows(qv::medicine::clGreen));
    // Aligned to the bottom because the labelled columns are taller; the buttons then stand level
    // with the edit boxes and not with their labels.
    for (QWidget* b : {static_cast<QWidget*>(btnPesquisar), static_cast<QWidget*>(btnTodos),
             static_cast<QWidget*>(btnNenhum), static_cast<QWidget*>(btnEmitir)})
        barra->addWidget(b, 0, Qt::AlignBottom);
    btnEmitir->setMinimumWidth(btnEmitir->fontMetrics().horizontalAdvance(btnEmitir->Caption()) + 36);
    barra->addStretch(1);
    lay->addLayout(barra);

    dbgProtocolo = new TDBGrid(this);
    dbgProtocolo->setObjectName(QStringLiteral("dbgProtocolo"));
    dbgProtocolo->SetDataSource(dsExaProtocolo);
    // The tick column's title in words, whole (the field's name cut to "SEl" before).
    dbgProtocolo->AddCheckColumn(nq::cdsExaProtocolo::Campo::SELECIONADO, QStringLiteral("Selecionado"));
    colunasProtocolo(dbgProtocolo);
    coresProtocolo(dbgProtocolo);
    lay->addWidget(dbgProtocolo, 1);

    auto* gbForma = new QGroupBox(QStringLiteral("Forma de Entrega do ASO"), this);
    gbForma->setObjectName(QStringLiteral("pnlFormaEntrega"));
    auto* lf = new QVBoxLayout(gbForma);
    mmFormaEntrega = new TMemo(gbForma);
    mmFormaEntrega->setObjectName(QStringLiteral("mmFormaEntrega"));
    mmFormaEntrega->setReadOnly(true);
    // Keeps the memo on the delivery text of the company in the current row. An empty or closed
    // list has no row to read, so the memo is blanked instead.
    dsExaProtocolo->OnDataChange = [this](TDataSource*, qv::data::TField*) {
        auto ds = examesProtocolo();
        mmFormaEntrega->setPlainText(
            qv::data::TemLinhas(ds.operator->()) ? ds.EMPFORMAENTREGAASO()->AsString() : QString());
    };
    mmFormaEntrega->setMaximumHeight(90);
    lf->addWidget(mmFormaEntrega);
    lay->addWidget(gbForma);
}

// The handler is removed first because closing the dataset below can still notify the source. The
// dataset outlives the form, so it is left closed, with no filter and no order for its next user.
// If the data module has already gone at shutdown, there is nothing to restore.
TfrmExaProtocolo::~TfrmExaProtocolo()
{
    dsExaProtocolo->OnDataChange = nullptr;
    if (dmArqConsulta) {
        auto ds = examesProtocolo();
        ds->SetFiltered(false);
        ds->SetFilter(QString());
        ds->SetIndexFieldNames(QString());
        ds->Close();
    }
    if (frmExaProtocolo == this)
        frmExaProtocolo = nullptr;
}

// Both dates go back to today each time the form is shown, so a period chosen earlier does not
// carry over.
void TfrmExaProtocolo::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    deInicio->SetDate(qv::sys::Clock::today());
    deFim->SetDate(qv::sys::Clock::today());
}

void TfrmExaProtocolo::FormKeyPress(QObject* sender, QChar& key)
{
    // Enter in the search text or in the search type runs the search. The key is blanked and the
    // base handler skipped, so the same key press has no second effect; elsewhere the base form
    // handles it.
    if (key == QChar(13) && (sender == edtPesquisa || sender == cbxTipoPesquisa)) {
        btnPesquisar->Click();
        key = QChar();
        return;
    }
    TfrmPadrao::FormKeyPress(sender, key);
}

void TfrmExaProtocolo::btnPesquisarClick()
{
    auto ds = examesProtocolo();
    // Closed first, so that Open runs the query again with the new parameters. The ticks of the
    // previous list are lost with its rows.
    ds->Close();
    ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    ds.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    ds.Params().DATAINICIAL().SetAsDateTime(QDateTime(deInicio->Date(), QTime()));
    ds.Params().DATAFINAL().SetAsDateTime(QDateTime(deFim->Date(), QTime()));
    ds.Params().TIPOPARAMETRO1().SetAsInteger(rgEmitidos->ItemIndex() == 0 ? 1 : 2);
    ds.Params().TIPOPARAMETRO2().SetAsInteger(cbxTipoPesquisa->ItemIndex() == 1 ? 2 : 1);
    ds.Params().FUNNOME().SetAsString(edtPesquisa->Text());
    ds.Params().EMPRAZAOSOCIAL().SetAsString(edtPesquisa->Text());
    ds->Open();
}

// Writes valor in the tick of each row, working on the local rows. It counts on the SELECIONADO
// filter being off: with it on, a row set to "N" would drop out of the list while the loop is
// walking it.
void TfrmExaProtocolo::marcaTodos(const QString& valor)
{
    auto ds = examesProtocolo();
    if (!ds->Active())
        return;
    ds->DisableControls();
    // Runs even when a row fails to post, so the grid is not left frozen. First comes after the
    // controls are enabled again, and the grid ends on the top row.
    const auto fim = qScopeGuard([&] {
        ds->EnableControls();
        ds->First();
    });
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ds->Edit();
        ds.SELECIONADO()->SetAsString(valor);
        ds->Post();
    }
}

void TfrmExaProtocolo::btnTodosClick()
{
    marcaTodos(QStringLiteral("S"));
}

void TfrmExaProtocolo::btnNenhumClick()
{
    marcaTodos(QStringLiteral("N"));
}

// Leads from the ticks to the printed protocol. The order matters: access is checked first, then
// the filter is put on, the ticked rows are tested, and the printing form opens while that filter
// is still active.
void TfrmExaProtocolo::btnEmitirClick()
{
    auto ds = examesProtocolo();
    if (!qv::data::TemLinhas(ds.operator->()))
        return;
    {
        // The proxy lives just in this block, so it is gone before a modal form opens. The answer
        // "N" is the one that stops the protocol.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        if (proxy.ValidaModulo(Sessao.NucCodigo, ds.EMPCODIGO()->AsInteger(), QStringLiteral("M"))
            == QLatin1String("N")) {
            qv::showMessage({qv::MessageIcon::Information, QStringLiteral("Atenção"),
                QStringLiteral("Empresa sem acesso aos Serviços de Medicina !")});
            return;
        }
    }
    // The list goes back to every row, in its order, however this ends.
    const auto fim = qScopeGuard([&] {
        ds->SetFiltered(false);
        ds->SetFilter(QString());
        ds->SetIndexFieldNames(QString());
    });
    ds->SetFilter(kFiltroMarcadosProtocolo);
    ds->SetFiltered(true);
    // With the filter on, an empty dataset means that nothing is ticked, even if the list itself
    // has rows.
    if (ds->IsEmpty()) {
        MensagemErro(QStringLiteral("Selecione os exames para emitir o protocolo!"), QStringLiteral("Atenção"));
        return;
    }
    ds->First();
    // One protocol goes to one company, so the first ticked row sets the company and the others
    // are compared with it. With companies 3, 3, 8 the loop stops at the third row, before any
    // number is drawn.
    const int empresa = ds.EMPCODIGO()->AsInteger();
    for (; !ds->Eof(); ds->Next())
        if (ds.EMPCODIGO()->AsInteger() != empresa) {
            MensagemErro(
                QStringLiteral("Não é possivel emitir protocolo de empresas diferentes!"), QStringLiteral("Atenção"));
            return;
        }
    // The check has left the dataset at its end, so it goes back to a real row for the printing
    // form.
    ds->First();
    {
        // The form gets no rows passed to it: it reads the shared dataset, which is still
        // filtered. DataInicial has to be set before ShowModal, because the report prints it as
        // the protocol's date.
        std::unique_ptr<TfrmExaProtocoloEmite> emite(new TfrmExaProtocoloEmite(nullptr));
        emite->DataInicial = deInicio->Date();
        emite->ShowModal();
    }
    // Asked while the filter is still on, because guardaEndereco takes the company from the
    // current row. After the check above, any ticked row gives the same one.
    if (MsgConfirma(QStringLiteral("Deseja armazenar os dados da empresa para imprimir o endereço posteriormente?"),
            QStringLiteral("Atenção")))
        guardaEndereco();
    // The guard would do this too, but just on leaving the method, and the list has to be reopened
    // without filter or order. Doing it twice does no harm.
    ds->SetFiltered(false);
    ds->SetFilter(QString());
    ds->SetIndexFieldNames(QString());
    // The numbers registered come back from the server; the ticks go with the old rows.
    ds->Close();
    // The parameters of the last search are still set, so the same search runs again.
    ds->Open();
}

// Copies the company's correspondence address into a local table. The company is read again by its
// code, and if it is not found nothing is added.
void TfrmExaProtocolo::guardaEndereco()
{
    auto emp = nq::cdsConsEmpresa::De(dmArqConsulta);
    Reabre(emp.operator->(), {{nq::cdsConsEmpresa::Param::EMPCODIGO, examesProtocolo().EMPCODIGO()->AsInteger()}});
    if (emp->IsEmpty())
        return;
    auto temp = ncg::cdsTempEmpresa::De(dmArqCadastroGeral);
    // Created just when it is not yet active, so the addresses kept earlier in the session stay
    // and this one is added after them.
    if (!temp->Active())
        temp->CreateDataSet();
    // Joins the parts that are not blank, each trimmed, so a missing part leaves no stray
    // separator. "Rua" and "das Flores" give "Rua das Flores"; number "10" with no complement
    // gives "10"; joined they read "Rua das Flores, 10". Without a number there is no comma at the
    // end.
    const auto junta = [](std::initializer_list<QString> partes, const QString& sep) {
        QStringList p;
        for (const QString& s : partes)
            if (!s.trimmed().isEmpty())
                p << s.trimmed();
        return p.join(sep);
    };
    const QString rua = junta({emp.EMPENDTIPOCOR()->AsString(), emp.EMPENDCOR()->AsString()}, QStringLiteral(" "));
    const QString numero
        = junta({emp.EMPENDNUMEROCOR()->AsString(), emp.EMPENDCOMPCOR()->AsString()}, QStringLiteral(" "));
    temp->Append();
    temp.EMPCODIGO()->SetAsInteger(emp.EMPCODIGO()->AsInteger());
    temp.EMPRAZAOSOCIAL()->SetAsString(emp.EMPRAZAOSOCIAL()->AsString());
    // The joined address is cut to 110 characters, so with a very long street the number at the
    // end is the part that goes.
    temp.EMPENDERECO()->SetAsString(junta({rua, numero}, QStringLiteral(", ")).left(110));
    temp.EMPBAIRRO()->SetAsString(emp.EMPENDBAIRROCOR()->AsString());
    temp.EMPCEP()->SetAsString(emp.EMPENDCEPCOR()->AsString());
    temp.EMPCIDADE()->SetAsString(emp.EMPENDCIDADECOR()->AsString());
    temp.EMPUF()->SetAsString(emp.EMPENDESTADOCO()->AsString());
    temp->Post();
}

// --- TfrmExaProtocoloEmite ----------------------------------------------------------

TfrmExaProtocoloEmite::TfrmExaProtocoloEmite(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmExaProtocoloEmite"));
    SetCaption(QStringLiteral("Emissão de Protocolo"));
    resize(760, 460);
    frmExaProtocoloEmite = this;
    dsExames = new TDataSource(this);
    dsExames->setObjectName(QStringLiteral("dsExames"));
    // The same dataset as in the search form, so this grid shows just the ticked rows as long as
    // the caller's filter is on.
    dsExames->SetDataSet(examesProtocolo().operator->());

    auto* lay = new QVBoxLayout(this);
    dbgExames = new TDBGrid(this);
    dbgExames->setObjectName(QStringLiteral("dbgExames"));
    dbgExames->SetDataSource(dsExames);
    colunasProtocolo(dbgExames);
    coresProtocolo(dbgExames);
    lay->addWidget(dbgExames, 1);

    auto* rodape = new QHBoxLayout;
    auto* gbOrdem = new QGroupBox(QStringLiteral("Ordenar Relatório por:"), this);
    gbOrdem->setObjectName(QStringLiteral("gbOrdem"));
    auto* lo = new QHBoxLayout(gbOrdem);
    rbFuncionario = new QRadioButton(QStringLiteral("Funcionário"), gbOrdem);
    rbFuncionario->setObjectName(QStringLiteral("rbFuncionario"));
    // The two buttons share a parent, so Qt keeps exactly one of them checked. That is why
    // btnImprimirClick needs to test just this one.
    rbFuncionario->setChecked(true);
    rbExame = new QRadioButton(QStringLiteral("Exame"), gbOrdem);
    rbExame->setObjectName(QStringLiteral("rbExame"));
    lo->addWidget(rbFuncionario);
    lo->addWidget(rbExame);
    rodape->addWidget(gbOrdem);
    rodape->addStretch(1);
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir"), 1, &TfrmExaProtocoloEmite::btnImprimirClick,
        qv::medicine::CorWindows(qv::medicine::clGreen));
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmExaProtocoloEmite::btnCancelarClick);
    rodape->addWidget(btnImprimir);
    rodape->addWidget(btnCancelar);
    lay->addLayout(rodape);
}

void TfrmExaProtocoloEmite::btnCancelarClick()
{
    // The result is set before closing, so ShowModal ends with a cancel and not with a default
    // value.
    SetModalResult(qv::ui::mrCancel);
    Close();
}

// Numbers the ticked exams, counts them by exam and runs the report. The report file is found
// before the counter is touched, so a missing file costs no number.
void TfrmExaProtocoloEmite::btnImprimirClick()
{
    auto ds = examesProtocolo();
    if (!qv::data::TemLinhas(ds.operator->()))
        return;
    auto modulo = std::make_unique<TdmArqRelatorioFast>();
    dmArqRelatorioFast = modulo.get();
    // The report module lives for one print. The guard empties the global pointer before it
    // destroys the module, so the pointer does not refer to a freed object, and this also holds
    // when an error leaves the method early.
    const auto libera = qScopeGuard([&] {
        dmArqRelatorioFast = nullptr;
        modulo.reset();
    });
    QString caminho;
    CarregaRelatorio(QStringLiteral("Protocolo.fr3"), Sessao.NucCodigo, caminho);
    // CarregaRelatorio hands the path back through caminho. Empty means that there is no report to
    // run.
    if (caminho.isEmpty())
        return;
    qv::report::Report* rep = modulo->frxReport;
    rep->loadFromFile(caminho);
    rep->setVariable(QStringLiteral("Usuario"), qv::report::Report::quoted(Sessao.UsuNome));

    // One number for the whole protocol: drawn from the núcleo's counter as soon
    // as a ticked exam has none (not only when the first one has none), and
    // registered on every ticked exam without a number. A reprint of exams that
    // all have their number draws nothing and prints the first one's.
    int numero = 0;
    modulo->cdsTotalExameProtocolo->EmptyDataSet();
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const int exame = ds.EXACODIGO()->AsInteger();
        // If the ticked exams have no number, 57 and no number, and the counter gives 80, then 80
        // is registered on the first and the third. The second keeps 57 on the server, and the
        // protocol prints 80.
        if (ds.FEAPROTOCOLO()->IsNull()) {
            if (numero == 0) {
                bool ok = false;
                numero = proxy.NucValor(Sessao.NucCodigo, QString::fromLatin1(kContadorProtocolo)).trimmed().toInt(&ok);
                // Text that is not a number, zero or a negative value stops the print here, before
                // the first exam is registered, since ExaProtocolo is called after this check.
                if (!ok || numero <= 0)
                    throw qv::sys::Error(QStringLiteral("Número de protocolo inválido recebido do servidor."));
            }
            // The number is written on the server and not in the local row, which is why
            // btnEmitirClick reopens the list afterwards.
            proxy.ExaProtocolo(Sessao.NucCodigo, exame, ds.FEACODIGO()->AsInteger(), numero);
        }
        // The report module's totals per exam.
        const catalogo::ArqRelatorioFast::cdsTotalExameProtocolo tot(modulo->cdsTotalExameProtocolo);
        // One row per exam code: the first exam of a code adds a row with total 1, and the
        // following ones raise it. Codes 1, 1 and 7 end as two rows, with totals 2 and 1.
        if (tot->Locate(catalogo::ArqRelatorioFast::cdsTotalExameProtocolo::Campo::EXACODIGO, exame)) {
            tot->Edit();
            tot.TOTAL()->SetAsInteger(tot.TOTAL()->AsInteger() + 1);
            tot->Post();
        } else {
            // The values go in by position: code, caption, total. The ASO gets a fixed plural
            // caption in place of its catalogue name.
            tot->AppendRecord({exame,
                exame == kExameASOProtocolo ? QStringLiteral("ASOs ( Atestado de Saúde Ocupacional)")
                                            : ds.EXANOMECOMERCIAL()->AsString(),
                1});
        }
    }
    ds->First();
    // Still 0 means that no exam was without a number, so this is a reprint and the first row
    // supplies the number. The move to the first row above is needed because the loop ended past
    // the last one.
    if (numero == 0)
        numero = ds.FEAPROTOCOLO()->AsInteger();
    rep->setVariable(QStringLiteral("NumeroProtocolo"), qv::report::Report::quoted(QString::number(numero)));

    const ncg::cdsConsNucleo nuc(dmArqCadastroGeral->cdsConsNucleo);
    // The núcleo's row is fetched again just when none is loaded or when the loaded one belongs to
    // another núcleo, which saves a trip to the server.
    if (!qv::data::TemLinhas(nuc) || nuc.NUCCODIGO()->AsInteger() != Sessao.NucCodigo)
        Reabre(nuc,
            {{ncg::cdsConsNucleo::Param::CLICODIGO, Sessao.CliCodigo},
                {ncg::cdsConsNucleo::Param::NUCCODIGO, Sessao.NucCodigo},
                {ncg::cdsConsNucleo::Param::TIPOPARAMETRO, 1}});
    rep->setVariable(QStringLiteral("RazaoSocial"), qv::report::Report::quoted(nuc.NUCRAZAOSOCIAL()->AsString()));
    // The date comes from the start of the search period, passed on by the caller, and not from
    // the clock.
    rep->setVariable(QStringLiteral("DataProtocolo"),
        qv::report::Report::quoted(QStringLiteral("Data: ") + DataInicial.toString(QStringLiteral("dd/MM/yyyy"))));
    // The report follows the dataset's order, so the sort is what orders it. By employee the rows
    // sort by name and then exam, and TipoAgrupamento is set to 1; by exam they sort by code and
    // then name, and the variable is left as the report defines it. The caller removes the order
    // afterwards.
    if (rbFuncionario->isChecked()) {
        ds->SetIndexFieldNames(QStringLiteral("FUNNOME;EXANOMECOMERCIAL"));
        rep->setVariable(QStringLiteral("TipoAgrupamento"), qv::report::Report::quoted(QStringLiteral("1")));
    } else {
        ds->SetIndexFieldNames(QStringLiteral("EXACODIGO;FUNNOME"));
    }
    ds->First();
    // Runs before the guard frees the module, so the report still has its totals table and its
    // variables while it is being shown.
    modulo->ExecutaRelatorio(QStringLiteral("V"));
}

#include "moc_protocolo.cpp"
