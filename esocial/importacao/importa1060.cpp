/*
 * Runs a three-page wizard that reads S-1060 events from the XML files of a folder and sends the
 * ticked environments to the server as sectors. CarregarArquivos parses the files into FeSocial,
 * and ListarAmbientes copies them into cdsAmbiente, which both grids share from then on. Leaving
 * the second page filters that dataset to the ticked rows and proposes a destination for each in
 * ACAO; Finalizar then sends them one by one. ACAO holds a sector code, or -1 when no sector
 * matched. The company code has to be set before the second page is left.
 */
#include "esocial/importacao/importa1060.h"

#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/remote/proxies/TsmAnaliseRiscoClient.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "esocial/catalog/ESocialImporta1060.h"
#include "esocial/componente/acbresocial.h"
#include "esocial/componente/eventos.h"
#include "esocial/componente/s1060.h"
#include "esocial/componente/tabelas.h"
#include "platform/data/dataset.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <exception>
#include <vector>

using qv::data::TClientDataSet;
using qv::ui::TbBotao;
namespace nim = catalogo::frmESocialImporta1060;

namespace {

// The wizard's own datasets, from its catalog entry.
class TdmESocialImporta1060 : public TModuloDados {
public:
    // The catalog call comes first because the two data sources below are built on datasets looked
    // up by name.
    TdmESocialImporta1060()
        : TModuloDados(QStringLiteral("TfrmESocialImporta1060"), QStringLiteral("frmESocialImporta1060"))
    {
        CriaDoCatalogo(GanchosModulo::Consulta());
        dsAmbiente = CriaDataSource(QStringLiteral("dsAmbiente"), DataSet(nim::cdsAmbiente::Nome));
        dsSetorAtivo = CriaDataSource(QStringLiteral("dsSetorAtivo"), DataSet(nim::cdsSetorAtivo::Nome));
    }
    qv::data::TDataSource *dsAmbiente = nullptr, *dsSetorAtivo = nullptr;
};

// The hourglass for the length of a step, however it ends.
struct AmpulhetaImportacao {
    // Copying is disabled because a copy's destructor would set the arrow before the step has
    // ended.
    AmpulhetaImportacao() { CursorTela(Qt::WaitCursor); }
    ~AmpulhetaImportacao() { CursorTela(Qt::ArrowCursor); }
    Q_DISABLE_COPY(AmpulhetaImportacao)
};

QLabel* tituloImportacao(QWidget* pai, const QString& texto)
{
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    return l;
}

// What one environment sends to the server.
struct EnvioAmbiente {
    // Copy of ACAO: 0 means no destination was chosen, -1 makes Finalizar obtain a risk analysis
    // first, and another value is the code of an existing sector.
    int acao = 0;
    QString nome, codigo, descricao, status, nrInsc, localAmb, codLotacao;
};

} // namespace

// Returns a reference to one static function object, so assigning to it replaces the folder dialog
// for every instance of the wizard from then on, for example to run without a dialog.
TfrmESocialImporta1060::EscolhaPasta& TfrmESocialImporta1060::EscolhePasta()
{
    static EscolhaPasta escolha = [](QWidget* dono, const QString& tituloDialogo, const QString& inicio) {
        return QFileDialog::getExistingDirectory(dono, tituloDialogo, inicio);
    };
    return escolha;
}

TfrmESocialImporta1060::TfrmESocialImporta1060(QWidget* parent)
    : TfrmPadrao(parent), modulo_(std::make_unique<TdmESocialImporta1060>())
{
    using A = nim::cdsAmbiente::Campo;
    using S = nim::cdsSetorAtivo::Campo;
    setObjectName(QStringLiteral("frmESocialImporta1060"));
    SetCaption(QStringLiteral("Importação de Registros S-1060 - Tabela de Ambientes de Trabalho"));
    resize(720, 480);

    cdsAmbiente = modulo_->DataSet(nim::cdsAmbiente::Nome);
    cdsSetorAtivo = modulo_->DataSet(nim::cdsSetorAtivo::Nome);
    dsAmbiente = static_cast<TdmESocialImporta1060*>(modulo_.get())->dsAmbiente;
    dsSetorAtivo = static_cast<TdmESocialImporta1060*>(modulo_.get())->dsSetorAtivo;
    // Builds the text shown in the destination list: post "Matriz" and sector "Pintura" give
    // "Matriz\Pintura".
    cdsSetorAtivo->OnCalcFields = [](TClientDataSet* d) {
        const nim::cdsSetorAtivo s(d);
        s.POSTO_SETOR()->SetAsString(s.POSNOME()->AsString() + QLatin1Char('\\') + s.SETNOME()->AsString());
    };
    // Turns the code in ACAO into the text of the Destino column through postoSetor_, which
    // tsAmbienteClickBotao fills. A code not in the map, such as -1 for an environment without a
    // matching sector, shows as blank.
    cdsAmbiente->OnCalcFields = [this](TClientDataSet* d) {
        const nim::cdsAmbiente a(d);
        a.DESTINO()->SetAsString(a.ACAO()->IsNull() ? QString() : postoSetor_.value(a.ACAO()->AsInteger()));
    };

    pcImporta1060 = new qv::ui::TActivePageControl(this);
    pcImporta1060->setObjectName(QStringLiteral("pcImporta1060"));
    pcImporta1060->ValidaComponentes = true;
    pcImporta1060->MensagemSaida = false;
    auto pagina = [this](const char* nome) {
        auto* p = new qv::ui::TActiveTabSheet(pcImporta1060);
        p->setObjectName(QLatin1String(nome));
        p->SetExibeGuia(false);
        return p;
    };
    tsSelecionaArquivo = pagina("tsSelecionaArquivo");
    tsAmbiente = pagina("tsAmbiente");
    tsImportacao = pagina("tsImportacao");
    // The buttons left visible fix the route: forward from the folder page, both ways from the
    // environments, and back or finish from the destinations.
    tsAmbiente->SetBotaoAnterior(true);
    tsImportacao->SetBotaoAnterior(true);
    tsSelecionaArquivo->btnAnterior()->hide();
    tsSelecionaArquivo->btnFinalizar()->hide();
    tsAmbiente->btnFinalizar()->hide();
    tsAmbiente->btnFechar()->hide();
    tsImportacao->btnProximo()->hide();
    tsImportacao->btnFechar()->hide();
    tsSelecionaArquivo->ClickBotao
        = [this](QObject* s, TbBotao b) { Protegido([&] { tsSelecionaArquivoClickBotao(s, b); }); };
    tsAmbiente->ClickBotao = [this](QObject* s, TbBotao b) { Protegido([&] { tsAmbienteClickBotao(s, b); }); };
    tsImportacao->ClickBotao = [this](QObject* s, TbBotao b) { Protegido([&] { tsImportacaoClickBotao(s, b); }); };
    // Page changes go through paginaMostrada, which sets or clears the row filter, because the two
    // grids look at the same dataset and only the last page hides unticked rows.
    connect(pcImporta1060, &qv::ui::TPageControl::OnChange, this, [this] { Protegido([this] { paginaMostrada(); }); });

    // The folder.
    {
        auto* l = new QVBoxLayout(tsSelecionaArquivo);
        l->setContentsMargins(16, 12, 16, 8);
        l->addWidget(tituloImportacao(tsSelecionaArquivo, QStringLiteral("Arquivos do eSocial")));
        l->addSpacing(12);
        auto* rotulo = new QLabel(QStringLiteral("Caminho"), tsSelecionaArquivo);
        l->addWidget(rotulo);
        auto* linha = new QHBoxLayout;
        edtCaminho = new qv::ui::TEdit(tsSelecionaArquivo);
        edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
        // The path can only come from the folder button, so the field shows it but takes no
        // typing.
        edtCaminho->setReadOnly(true);
        rotulo->setBuddy(edtCaminho);
        linha->addWidget(edtCaminho, 1);
        btnSelecionaCaminho = Botao(tsSelecionaArquivo, "btnSelecionaCaminho", QStringLiteral("..."), 1,
            &TfrmESocialImporta1060::btnSelecionaCaminhoClick);
        btnSelecionaCaminho->setFixedWidth(32);
        linha->addWidget(btnSelecionaCaminho);
        l->addLayout(linha);
        auto* nota
            = new QLabel(QStringLiteral("Selecione o Caminho que estão os arquivos do eSocial"), tsSelecionaArquivo);
        nota->setObjectName(QStringLiteral("lblNota"));
        l->addWidget(nota);
        l->addStretch(1);
    }
    // The environments found.
    {
        auto* l = new QVBoxLayout(tsAmbiente);
        l->setContentsMargins(16, 12, 16, 8);
        l->addWidget(tituloImportacao(tsAmbiente, QStringLiteral("Ambientes Localizados")));
        grdAmbiente = new qv::ui::TDBGrid(tsAmbiente);
        grdAmbiente->setObjectName(QStringLiteral("grdAmbiente"));
        grdAmbiente->SetDataSource(dsAmbiente);
        grdAmbiente->setColumnWidth(grdAmbiente->AddCheckColumn(A::SELECIONADO, QStringLiteral(" ")), 30);
        grdAmbiente->AddColumn(A::dadosAmbiente_nmAmb, QStringLiteral("Nome do Ambiente"), 420);
        grdAmbiente->AddColumn(A::dadosAmbiente_nrInsc, QStringLiteral("CNPJ Posto"), 160);
        l->addWidget(grdAmbiente, 1);
    }
    // The destinations.
    {
        auto* l = new QVBoxLayout(tsImportacao);
        l->setContentsMargins(16, 12, 16, 8);
        l->addWidget(tituloImportacao(tsImportacao, QStringLiteral("Importação dos Ambientes")));
        grdImportacao = new qv::ui::TDBGrid(tsImportacao);
        grdImportacao->setObjectName(QStringLiteral("grdImportacao"));
        grdImportacao->SetDataSource(dsAmbiente);
        grdImportacao->AddColumn(A::dadosAmbiente_nmAmb, QStringLiteral("Nome do Ambiente"), 300);
        grdImportacao->AddColumn(A::DESTINO, QStringLiteral("Destino"), 320);
        l->addWidget(grdImportacao, 1);
        auto* linha = new QHBoxLayout;
        auto* rotulo = new QLabel(QStringLiteral("Destino"), tsImportacao);
        cbxDestino = new qv::ui::TDBLookupComboBox(tsImportacao);
        cbxDestino->setObjectName(QStringLiteral("cbxDestino"));
        // The combo edits the row that is current in the grid above, since both use dsAmbiente:
        // picking a sector writes its SETCODIGO into that row's ACAO, while the list shows
        // POSTO_SETOR.
        cbxDestino->SetDataSource(dsAmbiente);
        cbxDestino->SetDataField(A::ACAO);
        cbxDestino->SetKeyField(S::SETCODIGO);
        cbxDestino->SetListField(S::POSTO_SETOR);
        cbxDestino->SetListSource(dsSetorAtivo);
        rotulo->setBuddy(cbxDestino);
        linha->addWidget(rotulo);
        linha->addWidget(cbxDestino, 1);
        l->addLayout(linha);
    }

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(pcImporta1060);
    // Called last because it activates the first page, which has to exist by then.
    FormCreate();
}

// The module is a member and goes as soon as this body ends, while the child controls live on
// until the Qt base class deletes them. Without the detach they would hold pointers to freed
// datasets in between.
TfrmESocialImporta1060::~TfrmESocialImporta1060()
{
    // The controls let go of the datasets before the module frees them.
    grdAmbiente->SetDataSource(nullptr);
    grdImportacao->SetDataSource(nullptr);
    cbxDestino->SetListSource(nullptr);
    cbxDestino->SetDataSource(nullptr);
}

// Takes ownership; a component held before is freed by the move.
void TfrmESocialImporta1060::SeteSocial(std::unique_ptr<qv::esocial::TACBreSocial> componente)
{
    FeSocial = std::move(componente);
}

void TfrmESocialImporta1060::FormCreate()
{
    pcImporta1060->SetActivePage(tsSelecionaArquivo);
}

void TfrmESocialImporta1060::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
}

// Returning to the folder page here makes a later showing of the same form start from the first
// step.
void TfrmESocialImporta1060::FormClose(QObject* sender)
{
    TfrmPadrao::FormClose(sender);
    pcImporta1060->SetActivePage(tsSelecionaArquivo);
}

void TfrmESocialImporta1060::paginaMostrada()
{
    if (pcImporta1060->ActivePage() == tsAmbiente)
        tsAmbienteShow();
    else if (pcImporta1060->ActivePage() == tsImportacao)
        tsImportacaoShow();
}

// An empty result means the dialog was cancelled, and the earlier path is kept. The path is shown
// with the platform's separators and turned back into Qt's form in CarregarArquivos.
void TfrmESocialImporta1060::btnSelecionaCaminhoClick()
{
    const QString pasta = EscolhePasta()(this, QStringLiteral("Seleciona a pasta"), QDir::homePath());
    if (!pasta.isEmpty())
        edtCaminho->setText(QDir::toNativeSeparators(pasta));
}

void TfrmESocialImporta1060::tsSelecionaArquivoClickBotao(QObject*, TbBotao botao)
{
    if (botao == TbBotao::bProximo)
        CarregarArquivos();
}

// Next has already moved the wizard on when this runs, so a bad path sets the folder page active
// again before the message. Past those checks, failures are raised as exceptions and the guard
// below restores the page.
void TfrmESocialImporta1060::CarregarArquivos()
{
    const QString caminho = edtCaminho->text().trimmed();
    if (caminho.isEmpty()) {
        pcImporta1060->SetActivePage(tsSelecionaArquivo);
        MensagemErro(QStringLiteral("Caminho inválido!"), QStringLiteral("Atenção"));
        return;
    }
    const QDir pasta(QDir::fromNativeSeparators(caminho));
    if (!pasta.exists()) {
        pcImporta1060->SetActivePage(tsSelecionaArquivo);
        MensagemErro(QStringLiteral("Caminho não existe!"), QStringLiteral("Atenção"));
        return;
    }
    // A failure on the way leaves the folder page shown and nothing listed.
    bool lido = false;
    // The guard frees the component on success as well, because ListarAmbientes has copied what
    // the later pages need. `lido` turns true only after the last step, so an exception at any
    // earlier point also empties rows left from a previous folder.
    const auto fim = qScopeGuard([&] {
        FeSocial.reset();
        if (!lido) {
            if (cdsAmbiente->Active())
                cdsAmbiente->EmptyDataSet();
            pcImporta1060->SetActivePage(tsSelecionaArquivo);
        }
    });
    // The files come from outside: they are read as they are, so the núcleo's
    // certificate is not needed and nothing is signed, checked or written.
    auto componente = std::make_unique<qv::esocial::TACBreSocial>();
    auto& conf = componente->Configuracoes;
    conf.Geral.SSLCryptLib = qv::esocial::cryOpenSSL;
    conf.Geral.SSLXmlSignLib = qv::esocial::xsLibXml2;
    conf.Geral.VersaoDF = qv::esocial::ve02_05_00;
    conf.Geral.Salvar = false;
    conf.Arquivos.Salvar = false;
    SeteSocial(std::move(componente));

    // Only the folder itself is read, not its subfolders. QDir matches name filters without regard
    // to case, so "A.XML" is found too, and sorting by name makes the row order independent of the
    // file system.
    const QStringList arquivos = pasta.entryList({QStringLiteral("*.xml")},
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // The limit is checked before a file is opened; a folder with exactly kMaxArquivos files still
    // passes.
    if (arquivos.size() > kMaxArquivos)
        throw qv::sys::Error(
            QStringLiteral("A pasta tem mais de %1 arquivos XML: separe-os em pastas menores.").arg(kMaxArquivos));
    qv::esocial::TEventos& eventos = FeSocial->Eventos();
    eventos.Clear();
    for (const QString& nome : arquivos) {
        // One unreadable file stops the whole import instead of being skipped, and the error is
        // raised again with the file's name in front. The two-argument form of arg fills both
        // places in one pass, so a "%2" inside a file name is left as it is.
        try {
            eventos.LoadFromFile(pasta.filePath(nome), true, qv::esocial::mcSomenteLeitura);
        } catch (const qv::sys::Error& e) {
            // This handler stands before the general one so that the error keeps its category when
            // it is wrapped.
            throw qv::sys::Error(
                QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(nome, e.message()), e.category());
        } catch (const std::exception& e) {
            throw qv::sys::Error(
                QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(nome, QString::fromUtf8(e.what())));
        }
    }
    ListarAmbientes();
    lido = true;
}

// Rebuilds cdsAmbiente from the parsed events, one row per S-1060. The dataset is recreated before
// the null check, so without a component the result is an open, empty list rather than the old
// rows.
void TfrmESocialImporta1060::ListarAmbientes()
{
    using qv::esocial::CodigoDe;
    const nim::cdsAmbiente a(cdsAmbiente);
    cdsAmbiente->Close();
    cdsAmbiente->CreateDataSet();
    cdsAmbiente->EmptyDataSet();
    if (!FeSocial)
        return;
    cdsAmbiente->DisableControls();
    // Runs on exceptions too, so the grids are not left disconnected, and it puts the cursor on
    // the first row before they redraw.
    const auto reativa = qScopeGuard([this] {
        cdsAmbiente->First();
        cdsAmbiente->EnableControls();
    });
    auto& lista = FeSocial->Eventos().Tabelas.S1060;
    for (int i = 0; i < lista.Count(); ++i) {
        qv::esocial::TEvtTabAmbiente& e = lista.Items(i).EvtTabAmbiente;
        qv::esocial::TInfoAmbiente& info = e.infoAmbiente;
        cdsAmbiente->Append();
        // Environments start out ticked, and "S" is the value that the filter in tsImportacaoShow
        // looks for.
        a.SELECIONADO()->SetAsString(QStringLiteral("S"));
        a.ideEmpregador_tpInsc()->SetAsString(CodigoDe(e.ideEmpregador.TpInsc));
        a.ideEmpregador_nrInsc()->SetAsString(e.ideEmpregador.NrInsc);
        a.infoAmbiente_codAmb()->SetAsString(info.ideAmbiente.codAmb);
        a.infoAmbiente_iniValid()->SetAsString(info.ideAmbiente.iniValid);
        a.infoAmbiente_fimValid()->SetAsString(info.ideAmbiente.fimValid);
        // The data block is optional in the event. Without it the name, description, place and
        // registration fields stay null in the row.
        if (info.dadosAmbienteInst()) {
            const qv::esocial::TDadosAmbiente& d = info.dadosAmbiente();
            a.dadosAmbiente_nmAmb()->SetAsString(d.nmAmb);
            a.dadosAmbiente_dscAmb()->SetAsString(d.dscAmb);
            a.dadosAmbiente_localAmb()->SetAsString(CodigoDe(d.localAmb));
            // This field is an integer, unlike the employer's registration type above, so the code
            // text is converted; text that is not a number becomes 0.
            a.dadosAmbiente_tpInsc()->SetAsInteger(CodigoDe(d.tpInsc).toInt());
            a.dadosAmbiente_nrInsc()->SetAsString(d.nrInsc);
            a.dadosAmbiente_codLotacao()->SetAsString(d.codLotacao);
        }
        a.Status()->SetAsString(CodigoDe(e.ModoLancamento));
        // Starts with no matching sector; tsAmbienteClickBotao replaces the value for the ticked
        // rows once the company's sectors are known.
        a.ACAO()->SetAsInteger(-1);
        cdsAmbiente->Post();
    }
}

void TfrmESocialImporta1060::tsAmbienteShow()
{
    // Every environment may be ticked again.
    cdsAmbiente->SetFiltered(false);
    cdsAmbiente->SetFilter(QString());
}

// Prepares the destination page in a fixed order: post the pending tick, filter to the ticked
// rows, load the company's sectors, then match them by eSocial code. The match is redone at each
// press of Next, so going back and forward again replaces destinations picked by hand.
void TfrmESocialImporta1060::tsAmbienteClickBotao(QObject*, TbBotao botao)
{
    if (botao != TbBotao::bProximo)
        return;
    using S = nim::cdsSetorAtivo;
    const nim::cdsAmbiente a(cdsAmbiente);
    AmpulhetaImportacao ampulheta;
    // Leaves edit mode first, so a tick just made in the grid is in the row before the filter is
    // applied.
    if (cdsAmbiente->Active())
        cdsAmbiente->CheckBrowseMode();
    // With the filter on, IsEmpty below answers whether any row is ticked, not whether any file
    // was read.
    tsImportacaoShow();
    if (!cdsAmbiente->Active() || cdsAmbiente->IsEmpty()) {
        pcImporta1060->SetActivePage(tsAmbiente);
        MensagemErro(
            QStringLiteral("Não existe Ambiente selecionado para realizar importação"), QStringLiteral("Atenção"));
        return;
    }
    const S setores(cdsSetorAtivo);
    cdsSetorAtivo->Close();
    setores.Params().EMPCODIGO().SetValue(FEmpCodigo);
    cdsSetorAtivo->Open();
    // The first sector of each eSocial code, ignoring case, in the list's order.
    QHash<QString, int> porCodigo;
    // Filled anew before the ACAO values are written, because the calculated DESTINO field reads
    // this map.
    postoSetor_.clear();
    cdsSetorAtivo->DisableControls();
    for (cdsSetorAtivo->First(); !cdsSetorAtivo->Eof(); cdsSetorAtivo->Next()) {
        const int setor = setores.SETCODIGO()->AsInteger();
        postoSetor_.insert(setor, setores.POSTO_SETOR()->AsString());
        // Codes are trimmed and case-folded on both sides of the match. If sector 12 has "AMB1"
        // and sector 15 has "amb1 ", the key "amb1" keeps 12, the first in the list. Blank codes
        // are left out, so an environment without a code cannot match a sector without one.
        const QString codigo = setores.SETCODAMBESOCIAL()->AsString().trimmed().toCaseFolded();
        if (!codigo.isEmpty() && !porCodigo.contains(codigo))
            porCodigo.insert(codigo, setor);
    }
    cdsSetorAtivo->First();
    cdsSetorAtivo->EnableControls();
    // The combo's list is rebuilt here because the sector dataset was closed and opened with
    // another query.
    cbxDestino->RefreshList();

    cdsAmbiente->DisableControls();
    const auto reativa = qScopeGuard([this] {
        cdsAmbiente->First();
        cdsAmbiente->EnableControls();
    });
    // The loop sees only ticked rows. It changes ACAO, which the filter does not test, so a posted
    // row stays in view and Next does not skip its neighbour.
    for (cdsAmbiente->First(); !cdsAmbiente->Eof(); cdsAmbiente->Next()) {
        const QString codigo = a.infoAmbiente_codAmb()->AsString().trimmed().toCaseFolded();
        cdsAmbiente->Edit();
        // An environment whose code no sector has gets -1, shown as an empty destination.
        a.ACAO()->SetAsInteger(porCodigo.value(codigo, -1));
        cdsAmbiente->Post();
    }
}

void TfrmESocialImporta1060::tsImportacaoShow()
{
    cdsAmbiente->SetFilter(QStringLiteral("SELECIONADO = 'S'"));
    cdsAmbiente->SetFiltered(true);
}

void TfrmESocialImporta1060::tsImportacaoClickBotao(QObject*, TbBotao botao)
{
    if (botao == TbBotao::bFinalzar)
        Finalizar();
}

// Works in two passes: it first copies the ticked rows and checks their destinations, then calls
// the server for each copy. A missing destination is thus found before anything is sent, and the
// dataset's controls are back on before a message or a server call.
void TfrmESocialImporta1060::Finalizar()
{
    const nim::cdsAmbiente a(cdsAmbiente);
    if (!cdsAmbiente->Active())
        return;
    // Posts a destination just picked in the combo, so the copy below includes it.
    cdsAmbiente->CheckBrowseMode();
    std::vector<EnvioAmbiente> envios;
    QStringList semDestino;
    {
        cdsAmbiente->DisableControls();
        const auto reativa = qScopeGuard([this] {
            cdsAmbiente->First();
            cdsAmbiente->EnableControls();
        });
        for (cdsAmbiente->First(); !cdsAmbiente->Eof(); cdsAmbiente->Next()) {
            EnvioAmbiente e;
            // A null destination counts as 0, the value that marks the row as not yet decided.
            e.acao = a.ACAO()->IsNull() ? 0 : a.ACAO()->AsInteger();
            e.nome = a.dadosAmbiente_nmAmb()->AsString();
            e.codigo = a.infoAmbiente_codAmb()->AsString();
            e.descricao = a.dadosAmbiente_dscAmb()->AsString();
            e.status = a.Status()->AsString();
            e.nrInsc = a.dadosAmbiente_nrInsc()->AsString();
            e.localAmb = a.dadosAmbiente_localAmb()->AsString();
            e.codLotacao = a.dadosAmbiente_codLotacao()->AsString();
            if (e.acao == 0)
                semDestino << e.nome;
            envios.push_back(e);
        }
    }
    // All missing destinations are reported at once, by environment name, so the user can fix them
    // in one go.
    if (!semDestino.isEmpty()) {
        MensagemErro(QStringLiteral("Setor(es) ") + semDestino.join(QStringLiteral(", "))
                + QStringLiteral(" não foi selecionado o destino"),
            QStringLiteral("Atenção"));
        return;
    }
    // One analysis is obtained at the first environment with ACAO -1 and reused for the rest. With
    // destinations 12, -1, -1, the first is sent with analysis -1, ConfEmpresa runs before the
    // second, and the second and third both carry the number it returned. If each environment has
    // a sector, ConfEmpresa is not called.
    int analise = -1;
    TsmPrincipalClient principal(dmArqMain->sqlDataSnap.DBXConnection());
    TsmAnaliseRiscoClient risco(dmArqMain->sqlDataSnap.DBXConnection());
    for (const EnvioAmbiente& e : envios) {
        if (e.acao == -1 && analise == -1) {
            bool numero = false;
            // An empty or non-numeric place code falls back to 1; the flag is needed because toInt
            // alone would give 0.
            int local = e.localAmb.toInt(&numero);
            if (!numero)
                local = 1;
            int nova = analise;
            QString retorno;
            // The registration, place and lotação passed here are those of the environment that
            // triggered the call, not of the later ones that share the analysis.
            if (!principal.ConfEmpresa(
                    FEmpCodigo, true, false, e.nrInsc, local, e.codLotacao, GeraAssinatura(QString()), nova, retorno)) {
                MensagemErro(
                    retorno + QStringLiteral("\r\n") + QStringLiteral("Não é possível gerar a Análise de Risco"),
                    QStringLiteral("Atenção"));
                return;
            }
            analise = nova;
        }
        QString retorno;
        // The first refusal ends the run with the server's text. Environments before it have
        // already been sent, the wizard stays open, and pressing Finish again starts from the
        // first one.
        if (!risco.AtualizarSetorESocial(e.nome, e.codigo, e.descricao, e.status, analise, e.acao, retorno)) {
            MensagemErro(retorno + QStringLiteral("\r\n")
                    + QStringLiteral("Não é possível gerar a Importar o Ambiente ") + e.nome,
                QStringLiteral("Atenção"));
            return;
        }
    }
    MsgInformacao(QStringLiteral("Importação finalizada com sucesso."));
    Close();
}

// The company is set before the form is shown, because the sector query and Finalizar both use it.
// The result is true however the wizard was closed, so it does not tell the caller whether
// anything was imported.
bool ImportaS1060(int pEmpCodigo)
{
    auto tela = std::make_unique<TfrmESocialImporta1060>(nullptr);
    tela->SetEmpCodigo(pEmpCodigo);
    tela->ShowModal();
    return true;
}

#include "moc_importa1060.cpp"
