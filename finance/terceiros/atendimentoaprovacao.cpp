/*
 * Lists a provider's attendances for a period and sends the user's approvals or refusals to the
 * server. Both lists live in the shared query module, so the screen and its helpers work on the
 * same open datasets. A search fills the attendance list; whole approvals gather the ticked rows,
 * while a partial one takes the current row and asks a modal dialog which exams to include. Both
 * paths build the same JSON and end in one send step, which searches again on success. A further
 * path downloads an attendance's file to a temporary folder and opens it.
 */
#include "finance/terceiros/atendimentoaprovacao.h"

#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/armazenamento.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "documents/relatorios/dlgrelatorio.h"
#include "finance/catalog/AtendimentoAprovacaoExame.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "registry/profissional/pesquisas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

namespace nc = catalogo::ArqConsulta;
namespace nae = catalogo::frmAtendimentoAprovacaoExame;

using qv::data::TClientDataSet;

// The exam codes travel as text because the field holds either the value of one list row or
// several codes joined by commas, such as "12,15", when the approval is partial.
QJsonObject TAprovaAtendimento::ToJSON() const
{
    return QJsonObject{{QStringLiteral("ateCodigo"), FAteCodigo}, {QStringLiteral("proCodigo"), FProCodigo},
        {QStringLiteral("feaCodigo"), FFeaCodigo}};
}

// --- TfrmAtendimentoAprovacaoExame ---------------------------------------------------

namespace {

// The dialog's own dataset, from its catalog entry.
class TdmAtendimentoAprovacaoExame : public TModuloDados {
public:
    TdmAtendimentoAprovacaoExame()
        : TModuloDados(QStringLiteral("TfrmAtendimentoAprovacaoExame"), QStringLiteral("frmAtendimentoAprovacaoExame"))
    {
        // The datasets have to exist once the module is built: the dialog's constructor asks for
        // the exam dataset by name right after creating it.
        CriaDoCatalogo(GanchosModulo::Consulta());
    }
};

// A filter of a list while a step runs, removed however the step ends.
struct FiltroAprovacao {
    // Keeps only the pointer, so the dataset must outlive this object. From here to the end of the
    // enclosing block, loops and row checks on the dataset see just the matching rows.
    FiltroAprovacao(TClientDataSet* ds, const QString& filtro) : ds_(ds)
    {
        ds_->SetFilter(filtro);
        ds_->SetFiltered(true);
    }
    ~FiltroAprovacao()
    {
        // Clears the filter instead of putting back an earlier one, so use it on a dataset that
        // has no filter of its own, and don't nest two on the same dataset.
        ds_->SetFiltered(false);
        ds_->SetFilter(QString());
    }
    // A copy would clear the filter when it went away, while the original still counted on it.
    FiltroAprovacao(const FiltroAprovacao&) = delete;
    FiltroAprovacao& operator=(const FiltroAprovacao&) = delete;
    TClientDataSet* ds_;
};

// The dataset belongs to the shared query module, which must already exist. Callers get the live
// list behind the grid, so moving its cursor or filtering it affects what the screen shows.
TClientDataSet* atendimentos()
{
    return dmArqConsulta->DataSet(nc::cdsAtendimentoAprovacao::Nome);
}

TClientDataSet* arquivos()
{
    return dmArqConsulta->DataSet(nc::cdsArqAtendimento::Nome);
}

} // namespace

// The module is created in the initializer list because the body takes the exam dataset from it
// and binds the grid to that dataset.
TfrmAtendimentoAprovacaoExame::TfrmAtendimentoAprovacaoExame(QWidget* parent)
    : TfrmPadrao(parent), modulo_(std::make_unique<TdmAtendimentoAprovacaoExame>())
{
    setObjectName(QStringLiteral("frmAtendimentoAprovacaoExame"));
    setWindowTitle(QStringLiteral("Aprovação Parcial"));
    resize(520, 380);
    cdsExame = modulo_->DataSet(nae::cdsExame::Nome);
    dsExame_ = new qv::data::TDataSource(cdsExame, this);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    auto* titulo = new QLabel(QStringLiteral("Selecionar os exames para serem Aprovados"), this);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    raiz->addWidget(titulo);
    using C = nae::cdsExame::Campo;
    grdExame = new qv::ui::TDBGrid(this);
    grdExame->setObjectName(QStringLiteral("grdExame"));
    grdExame->AddCheckColumn(QString(C::SELECIONADO), QStringLiteral(" "));
    grdExame->AddColumn(QString(C::EXANOMECOMERCIAL), QStringLiteral("Exame"), 400);
    grdExame->SetDataSource(dsExame_);
    raiz->addWidget(grdExame, 1);
    auto* botoes = new QHBoxLayout;
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmAtendimentoAprovacaoExame::btnGravarClick,
        QColor(0x00, 0x60, 0x00));
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1,
        &TfrmAtendimentoAprovacaoExame::btnCancelarClick, QColor(0x80, 0x00, 0x00));
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
}

// Defined here, where the module's class is complete, as the unique pointer needs the full type to
// delete it.
TfrmAtendimentoAprovacaoExame::~TfrmAtendimentoAprovacaoExame() = default;

// Only checks that something is ticked and closes the dialog with OK; the codes themselves are
// collected by SelecionarExame after the dialog returns.
void TfrmAtendimentoAprovacaoExame::btnGravarClick()
{
    bool algum = false;
    {
        // The inner block ends the filter before the message appears, so the grid has all its
        // exams back while the user reads it.
        FiltroAprovacao marcados(cdsExame, QStringLiteral("SELECIONADO='S'"));
        algum = qv::data::TemLinhas(cdsExame);
    }
    if (!algum) {
        MensagemErro(QStringLiteral("Selecionar pelo menos um exame para aprovar!"), QStringLiteral("Atenção"));
        // No modal result is set, so the dialog stays open for another try.
        return;
    }
    SetModalResult(qv::ui::mrOk);
}

void TfrmAtendimentoAprovacaoExame::btnCancelarClick()
{
    SetModalResult(qv::ui::mrCancel);
}

// Runs the whole dialog: loads the attendance's exams, unticks them, shows them and turns the
// ticks into a comma-separated list. Returns false on cancel and leaves AFeaCodigo as the caller
// passed it.
bool TfrmAtendimentoAprovacaoExame::SelecionarExame(int AAteCodigo, QString& AFeaCodigo)
{
    TfrmAtendimentoAprovacaoExame frm;
    const nae::cdsExame exames(frm.cdsExame);
    qv::data::Reabre(exames, {{nae::cdsExame::Param::ATECODIGO, AAteCodigo}});
    // Each row starts with an explicit "N", so nothing is approved unless the user ticks it.
    for (exames->First(); !exames->Eof(); exames->Next()) {
        exames->Edit();
        exames.SELECIONADO()->SetAsString(QStringLiteral("N"));
        exames->Post();
    }
    // The loop above leaves the cursor past the last row; the grid should open on the first one.
    exames->First();
    if (frm.ShowModal() != qv::ui::mrOk)
        return false;
    QStringList codigos;
    for (exames->First(); !exames->Eof(); exames->Next())
        if (exames.SELECIONADO()->AsString() == QLatin1String("S"))
            codigos << QString::number(exames.FEACODIGO()->AsInteger());
    // Ticked exams with codes 12 and 15 give "12,15". The list can't be empty here, since OK is
    // only given with at least one tick.
    AFeaCodigo = codigos.join(QLatin1Char(','));
    return true;
}

// --- TfrmAtendimentoAprovacao ----------------------------------------------------------

TfrmAtendimentoAprovacao::TfrmAtendimentoAprovacao(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAtendimentoAprovacao"));
    setWindowTitle(QStringLiteral("Atendimento - Aprovação"));
    resize(1100, 640);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);

    auto* filtros = new QGridLayout;
    deInicial = new qv::ui::TDateEdit(this);
    deInicial->setObjectName(QStringLiteral("deInicial"));
    deFinal = new qv::ui::TDateEdit(this);
    deFinal->setObjectName(QStringLiteral("deFinal"));
    filtros->addWidget(new QLabel(QStringLiteral("Data Inicial"), this), 0, 0);
    filtros->addWidget(deInicial, 1, 0);
    filtros->addWidget(new QLabel(QStringLiteral("Data Final"), this), 0, 1);
    filtros->addWidget(deFinal, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Prestador"), this), 0, 2);
    auto* linhaPrestador = new QHBoxLayout;
    edtProfissional = TfrmDlgRelatorio::EditEscolha(this, "edtProfissional");
    btnSelProfissional
        = TfrmDlgRelatorio::BotaoPesquisa(this, "btnSelProfissional", QStringLiteral("Pesquisar prestador"));
    LigaBotao(ComoBotao(btnSelProfissional), this, &TfrmAtendimentoAprovacao::btnSelProfissionalClick);
    linhaPrestador->addWidget(edtProfissional, 1);
    linhaPrestador->addWidget(btnSelProfissional);
    filtros->addLayout(linhaPrestador, 1, 2);
    rgStatus = new qv::ui::TRadioGroup(this);
    rgStatus->setTitle(QStringLiteral("Status"));
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatus->SetItems({QStringLiteral("Todos"), QStringLiteral("Aprovados"), QStringLiteral("Não Aprovados")});
    rgStatus->SetColumns(3);
    rgStatus->SetItemIndex(0);
    filtros->addWidget(rgStatus, 0, 3, 2, 1);
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1,
        &TfrmAtendimentoAprovacao::btnPesquisarClick, QColor(0x00, 0x00, 0x80));
    btnPesquisar->setIcon(imgPadrao16(1));
    filtros->addWidget(btnPesquisar, 1, 4);
    filtros->setColumnStretch(2, 1);
    raiz->addLayout(filtros);

    using C = nc::cdsAtendimentoAprovacao::Campo;
    auto* divisao = new QSplitter(Qt::Vertical, this);
    grdAtendimento = new qv::ui::TDBGrid(divisao);
    grdAtendimento->setObjectName(QStringLiteral("grdAtendimento"));
    // Lets the user change the tick column in place; the approval of whole attendances reads those
    // ticks from the dataset.
    grdAtendimento->Editing = true;
    grdAtendimento->AddCheckColumn(QString(C::SELECIONADO), QStringLiteral(" "));
    grdAtendimento->AddColumns({{QString(C::ATEDATA), QStringLiteral("Agendado em"), 95},
        {QString(C::FEADATAREALIZADO), QStringLiteral("Atendido em"), 95},
        {QString(C::EMPRAZAOSOCIAL), QStringLiteral("Razão Social"), 220},
        {QString(C::FUNNOME), QStringLiteral("Nome"), 200},
        {QString(C::TIPOEXAMEDESC), QStringLiteral("Tipo de Exame"), 120},
        {QString(C::DESC_STATUS), QStringLiteral("Status"), 150}, {QString(C::EXAME), QStringLiteral("Exames"), 300}});
    // Runs for each cell and looks up the tick by row, so a ticked attendance is coloured across
    // its full width. Black text keeps it readable on that background.
    grdAtendimento->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        if (g->Valor(row, QString(C::SELECIONADO)).toString() == QLatin1String("S")) {
            fundo = CorSelecionado();
            texto = Qt::black;
        }
    };
    grdAtendimento->SetDataSource(dmArqConsulta->DataSource(QStringLiteral("dsAtendimentoAprovacao")));
    grdArquivo = new qv::ui::TDBGrid(divisao);
    grdArquivo->setObjectName(QStringLiteral("grdArquivo"));
    grdArquivo->AddColumn(QString(nc::cdsArqAtendimento::Campo::ARQDESCRICAO), QStringLiteral("Arquivos"), 600);
    grdArquivo->SetDataSource(dmArqConsulta->DataSource(QStringLiteral("dsArqAtendimento")));
    divisao->setStretchFactor(0, 4);
    divisao->setStretchFactor(1, 1);
    raiz->addWidget(divisao, 1);

    auto* botoes = new QHBoxLayout;
    cxButton1 = Botao(this, "cxButton1", QStringLiteral("Visualizar Arquivo"), 1,
        &TfrmAtendimentoAprovacao::cxButton1Click, QColor(0x00, 0x00, 0x80));
    btnAprovar = Botao(this, "btnAprovar", QStringLiteral("Aprovar Selecionados"), 1,
        &TfrmAtendimentoAprovacao::btnAprovarClick, QColor(0x00, 0x60, 0x00));
    btnReprovar = Botao(this, "btnReprovar", QStringLiteral("Reprovar Selecionados"), 1,
        &TfrmAtendimentoAprovacao::btnReprovarClick, QColor(0x80, 0x00, 0x00));
    btnAprovarParcialmente = Botao(this, "btnAprovarParcialmente", QStringLiteral("Aprovar Pacialmente"), 1,
        &TfrmAtendimentoAprovacao::btnAprovarParcialmenteClick, QColor(0x00, 0x60, 0x00));
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Sair"), 1, &TfrmAtendimentoAprovacao::btnCancelarClick,
        QColor(0x80, 0x00, 0x00));
    btnCancelar->setIcon(imgPadrao16(6));
    botoes->addWidget(cxButton1);
    botoes->addStretch();
    botoes->addWidget(btnAprovar);
    botoes->addWidget(btnReprovar);
    botoes->addWidget(btnAprovarParcialmente);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
}

void TfrmAtendimentoAprovacao::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const QDate hoje = qv::sys::Clock::today();
    // The default period covers the last 15 days: opened on the 20th, it starts on the 5th.
    deInicial->SetDate(hoje.addDays(-15));
    deFinal->SetDate(hoje);
    // The edit's tag holds the chosen provider's code, and 0 means none, which the search refuses.
    // The lists are closed too, because the shared module may still hold rows from an earlier use.
    qv::ui::SetTag(edtProfissional, 0);
    atendimentos()->Close();
    arquivos()->Close();
}

void TfrmAtendimentoAprovacao::btnSelProfissionalClick()
{
    TfrmProfPesquisa frm;
    const nc::cdsProfissionalPesq ds(frm.dsDados->DataSet());
    // A cancelled search, a closed dataset or an empty result keeps the provider chosen before.
    if (frm.LightBox() != qv::ui::mrOk || !ds->Active() || ds->IsEmpty())
        return;
    edtProfissional->setText(ds.PRONOME()->AsString());
    // The search uses this code, not the text, so the two must be set together.
    qv::ui::SetTag(edtProfissional, ds.PROCODIGO()->AsInteger());
    rgStatus->setFocus();
}

void TfrmAtendimentoAprovacao::btnPesquisarClick()
{
    if (qv::ui::Tag(edtProfissional) == 0) {
        MensagemErro(QStringLiteral("Selecione o profissional!"), QStringLiteral("Atenção"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, including an exception from the query.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    using P = nc::cdsAtendimentoAprovacao::Param;
    // The files shown belong to the previous result, so they are closed before the attendances are
    // loaded again.
    arquivos()->Close();
    qv::data::Reabre(atendimentos(),
        {{P::NUCCODIGO, Sessao.NucCodigo}, {P::DATAINICIAL, deInicial->Date()}, {P::DATAFINAL, deFinal->Date()},
            {P::PROCODIGO, qv::ui::Tag(edtProfissional)}, {P::STATUS, rgStatus->ItemIndex() + 1}});
}

// Both approval paths end here, with one entry per attendance row. On success the list is reloaded
// with the criteria on screen at that moment, so callers must have read what they need from the
// dataset before calling.
void TfrmAtendimentoAprovacao::envia(const QJsonArray& lista, bool aprovar)
{
    TsmRestBVAtendimentoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    QString retorno;
    if (proxy.AprovaAtendimento(Sessao.NucCodigo, lista, aprovar, retorno)) {
        btnPesquisarClick();
        MsgInformacao(QStringLiteral("Operação realizada com sucesso"));
        return;
    }
    // A refusal is told as one: the list stays as it was.
    MensagemErro(retorno, QStringLiteral("Atenção"));
}

// Sends the ticked rows in a single call, to approve or to refuse. Does nothing if no search has
// opened the list.
void TfrmAtendimentoAprovacao::AprovarAtendimentos(bool aprovar)
{
    const nc::cdsAtendimentoAprovacao ds(atendimentos());
    if (!ds->Active())
        return;
    QJsonArray lista;
    {
        ds->DisableControls();
        // Declared before the filter, so it is destroyed after it: the filter is gone by the time
        // the grid redraws, and the early return below is covered as well.
        const auto libera = qScopeGuard([&] { ds->EnableControls(); });
        FiltroAprovacao marcados(ds, QStringLiteral("SELECIONADO = 'S'"));
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // Status 2 means awaiting payment, and one such row stops the whole batch. With three
            // rows ticked and the second at status 2, nothing is sent, because sending waits for
            // the loop to finish.
            if (ds.ATESTATUS()->AsInteger() == 2) {
                MensagemErro(QStringLiteral("Existem atendimento selecionados aguardando pagamento, não é possível "
                                            "continuar o processo."),
                    QStringLiteral("Atenção"));
                return;
            }
            TAprovaAtendimento a;
            a.SetAteCodigo(ds.ATECODIGO()->AsInteger());
            a.SetProCodigo(ds.PROCODIGO()->AsInteger());
            a.SetFeaCodigo(ds.FEACODIGO()->AsString());
            lista.append(a.ToJSON());
        }
    }
    // Outside the block on purpose: the send step reopens this dataset, which must no longer be
    // filtered or have its controls disabled.
    envia(lista, aprovar);
}

// Works on the row under the cursor and ignores the ticks in the list. The exams come from the
// dialog, and the result goes out as a list of one, always as an approval.
void TfrmAtendimentoAprovacao::btnAprovarParcialmenteClick()
{
    const nc::cdsAtendimentoAprovacao ds(atendimentos());
    if (!qv::data::TemLinhas(ds)) {
        MensagemErro(QStringLiteral("Não existe atendimento para aprovar!"), QStringLiteral("Atenção"));
        return;
    }
    // The same rule as for whole attendances: none awaiting payment.
    if (ds.ATESTATUS()->AsInteger() == 2) {
        MensagemErro(QStringLiteral("Atendimento aguardando pagamento, não é possível continuar o processo."),
            QStringLiteral("Atenção"));
        return;
    }
    QString exames;
    if (!TfrmAtendimentoAprovacaoExame::SelecionarExame(ds.ATECODIGO()->AsInteger(), exames))
        return;
    TAprovaAtendimento a;
    a.SetAteCodigo(ds.ATECODIGO()->AsInteger());
    a.SetProCodigo(ds.PROCODIGO()->AsInteger());
    a.SetFeaCodigo(exames);
    envia(QJsonArray{a.ToJSON()}, true);
}

// Builds the local file name from the description, keeping just its last path part, and takes the
// type from the stored name. For "C:\laudos\raio.x" stored as "a1.pdf", the base is "raio.x", and
// the differing suffix makes it "raio.x.pdf".
QString TfrmAtendimentoAprovacao::NomeArquivoAtendimento(const QString& descricao, const QString& nomeArmazenado)
{
    QString nome
        = LimpaNomeArquivo(QFileInfo(QString(descricao).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName())
              .trimmed();
    // A description that leaves no usable name, or just a dot entry, falls back to the stored
    // name.
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        nome = LimpaNomeArquivo(QFileInfo(nomeArmazenado).fileName()).trimmed();
    const QString tipo = QFileInfo(nomeArmazenado).suffix();
    // The comparison ignores case, so "Laudo.PDF" stored as "a1.pdf" isn't given a second
    // extension.
    if (!tipo.isEmpty() && QFileInfo(nome).suffix().compare(tipo, Qt::CaseInsensitive) != 0)
        nome += QLatin1Char('.') + tipo;
    return NomeArquivoSeguro(nome);
}

void TfrmAtendimentoAprovacao::cxButton1Click()
{
    const nc::cdsArqAtendimento arq(arquivos());
    if (!qv::data::TemLinhas(arq))
        return;
    const QString guid = arq.ARQGUID()->AsString();
    const QString nome = NomeArquivoAtendimento(arq.ARQDESCRICAO()->AsString(), arq.ARQNOME()->AsString());
    // A folder of its own per file under the temporary folder.
    QString chave = guid;
    // The braces around the identifier are dropped, so "{A1-B2}" becomes the folder "A1-B2".
    chave.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    const QString pasta
        = QDir(QDir::tempPath()).filePath(QStringLiteral("quilvane-atendimentos/") + LimpaNomeArquivo(chave));
    // Each failure below is thrown with the text meant for the user, and the single handler at the
    // end shows it.
    try {
        if (nome.isEmpty())
            throw std::runtime_error("Ocorreu um erro ao visualizar o arquivo!");
        // Leftovers from an earlier viewing have to go first: an old file could pass the existence
        // check below or spoil the count of unpacked files.
        QDir(pasta).removeRecursively();
        if (!BaixarArquivoAWS(guid, pasta, nome, qEnvironmentVariable("QUILVANE_BUCKET_ARQUIVOS_EMPRESAS"), false))
            throw std::runtime_error("Ocorreu um erro ao visualizar o arquivo!");
        QString destino = QDir(pasta).filePath(nome);
        if (!QFileInfo::exists(destino)) {
            // An archived file unpacks under its stored name: it takes the
            // description's name.
            const QFileInfoList achados = QDir(pasta).entryInfoList(QDir::Files);
            // With none or several files there is no telling which one was asked for, so neither
            // case opens anything.
            if (achados.size() != 1)
                throw std::runtime_error("Ocorreu um erro ao visualizar o arquivo!");
            // If the rename fails, the file is still opened under the name it was unpacked with.
            if (!QFile::rename(achados.first().filePath(), destino))
                destino = achados.first().filePath();
        }
        // Only documents and images are opened (AbreDocumentoArmazenado tells why not).
        AbreDocumentoArmazenado(destino);
    } catch (const std::exception& e) {
        MsgInformacao(QString::fromUtf8(e.what()));
    }
}

#include "moc_atendimentoaprovacao.cpp"
