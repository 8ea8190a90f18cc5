/*
 * Runs the modal list of files attached to one record. RelacionarArquivo loads the rows into the
 * shared attachment dataset, then builds the dialog and copies the record's keys into it, and the
 * include button reads those keys back for each new file. The grid and the buttons work on that
 * same dataset through anexos(), so the row current in the grid is the one deleted or viewed.
 * Deletions and flag changes are applied to the server at once, so none waits for the dialog to
 * close.
 */
#include "core/arquivos/relacionaarquivoaws.h"

#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqMain.h"
#include "core/util/arquivos.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Wraps the dataset currently in use on each call, so a context replaced by
// DefineContextoArmazenamento is picked up by the next handler that runs.
catalogo::ArqMain::cdsNucArquivos anexos()
{
    return catalogo::ArqMain::cdsNucArquivos(ContextoArmazenamentoArquivos());
}

// Screen code of the include and delete buttons.
constexpr int kTelaArquivos = 3001001;

} // namespace

// Returns a reference to the static function, so assigning to the result replaces the file dialog
// for the whole process until it is assigned again.
std::function<QString(QWidget*)>& TfrmRelacionaArquivoAWS::EscolheArquivo()
{
    static std::function<QString(QWidget*)> escolhe = [](QWidget* dono) {
        return QFileDialog::getOpenFileName(
            dono, QString(), QString(), QStringLiteral("Arquivos de Imagem JPEG (*.jpg *.jpeg);;Arquivos PDF (*.pdf)"));
    };
    return escolhe;
}

TfrmRelacionaArquivoAWS::TfrmRelacionaArquivoAWS(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmRelacionaArquivoAWS"));
    SetCaption(QStringLiteral("Arquivos"));
    auto* root = new QVBoxLayout(this);
    // The data source is bound once, to the dataset in use at construction, while the handlers ask
    // anexos() again on each click.
    dsArquivos = new qv::data::TDataSource(anexos(), this);
    grdArquivos = new qv::ui::TDBGrid(this);
    grdArquivos->setObjectName(QStringLiteral("grdArquivos"));
    grdArquivos->SetDataSource(dsArquivos);
    using C = catalogo::ArqMain::cdsNucArquivos::Campo;
    grdArquivos->AddColumns({{C::ARQDESCRICAO, QStringLiteral("Arquivo"), 380}});
    grdArquivos->AddCheckColumn(C::ARQWEB, QStringLiteral("Exibir Web"), QStringLiteral("1"), QStringLiteral("0"));
    root->addWidget(grdArquivos);
    auto* botoes = new QHBoxLayout;
    btnIncluir
        = Botao(this, "btnIncluir", QStringLiteral("Novo"), kTelaArquivos, &TfrmRelacionaArquivoAWS::btnIncluirClick);
    btnExcluir = Botao(
        this, "btnExcluir", QStringLiteral("Excluir"), kTelaArquivos, &TfrmRelacionaArquivoAWS::btnExcluirClick);
    btnVisAnexo = Botao(
        this, "btnVisAnexo", QStringLiteral("Visualizar Arquivo"), 1, &TfrmRelacionaArquivoAWS::btnVisAnexoClick);
    btnFechar = BotaoPadrao(this, "btnFechar", QStringLiteral("Sair"), 1);
    for (QWidget* b :
        {static_cast<QWidget*>(btnIncluir), static_cast<QWidget*>(btnExcluir), static_cast<QWidget*>(btnVisAnexo)})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    root->addLayout(botoes);
    connect(btnFechar, &QPushButton::clicked, this, [this] { Close(); });
    // Column 1 is the "Exibir Web" check column, the second one added above; the description is
    // column 0. Adding or reordering columns means changing this number too.
    connect(grdArquivos, &qv::ui::TDBGrid::OnCellClick, this, [this](int, int coluna) {
        if (coluna == 1)
            Protegido([this] { ExibirWebAlterado(); });
    });
    resize(560, 360);
}

// The grid and the layouts have the dialog as their parent, so Qt deletes them with it.
TfrmRelacionaArquivoAWS::~TfrmRelacionaArquivoAWS() = default;

void TfrmRelacionaArquivoAWS::RelacionarArquivo(
    int cliCodigo, int nucCodigo, const QString& tabela, int chave1, int chave2, int tp)
{
    CursorTela(Qt::WaitCursor);
    const auto ds = anexos();
    // The wait cursor has to be undone on a failed load too, so the error is caught only to
    // restore the arrow and is then passed on to the caller.
    try {
        // Closing first drops the rows of the record shown before, so that Open loads with the
        // parameters set here.
        ds->Close();
        ds.Params().CLICODIGO().SetAsInteger(cliCodigo);
        ds.Params().NUCCODIGO().SetAsInteger(nucCodigo);
        ds.Params().ARQTABELA().SetAsString(tabela);
        ds.Params().ARQLOCALIZADOR().SetAsString(QString());
        ds.Params().CHAVE1().SetAsInteger(chave1);
        ds.Params().CHAVE2().SetAsInteger(chave2);
        ds.Params().TP().SetAsInteger(tp);
        ds->Open();
    } catch (...) {
        CursorTela(Qt::ArrowCursor);
        throw;
    }
    // Restored before ShowModal, which does not return until the dialog closes; otherwise the user
    // would work under the wait cursor.
    CursorTela(Qt::ArrowCursor);
    TfrmRelacionaArquivoAWS f;
    f.NucCodigo = nucCodigo;
    f.CliCodigo = cliCodigo;
    f.Chave1 = chave1;
    f.Chave2 = chave2;
    f.Tabela = tabela;
    f.ShowModal();
}

void TfrmRelacionaArquivoAWS::btnIncluirClick()
{
    const QString caminho = EscolheArquivo()(this);
    // An empty path means the choice was cancelled, and nothing has been changed yet.
    if (caminho.isEmpty())
        return;
    CursorTela(Qt::WaitCursor);
    // Puts the arrow back on every way out, including the IoError that Enviar raises when the
    // chosen file is gone.
    struct Restaura {
        ~Restaura() { CursorTela(Qt::ArrowCursor); }
    } restaura;
    TArquivo a;
    a.SetCliCodigo(CliCodigo);
    a.SetNucCodigo(NucCodigo);
    a.SetTabela(Tabela);
    a.SetChave1(Chave1);
    if (Chave2 != 0)
        a.SetChave2(Chave2);
    const QString nome = QFileInfo(caminho).fileName();
    a.SetArqDescricao(nome);
    a.SetArqNome(nome);
    // ArqDir receives the full path because it names the file Enviar uploads, while the
    // description and the name hold only the last part: "/docs/rg.pdf" gives "rg.pdf" for both.
    a.SetArqDir(caminho);
    a.SetArqWeb(QStringLiteral("S"));
    a.Enviar(true, true, QString());
    const auto ds = anexos();
    // Pending changes are sent before the rows are read again; a closed dataset is left closed.
    if (ds->Active()) {
        ds->ApplyUpdates(0);
        ds->Refresh();
    }
}

void TfrmRelacionaArquivoAWS::btnExcluirClick()
{
    const auto ds = anexos();
    if (!ds->Active() || ds->IsEmpty())
        return;
    if (!MsgConfirma(QStringLiteral("Deseja apagar o arquivo?")))
        return;
    ds->Delete();
    ds->ApplyUpdates(0);
}

void TfrmRelacionaArquivoAWS::btnVisAnexoClick()
{
    const auto ds = anexos();
    if (!ds->Active() || ds->IsEmpty())
        return;
    // The folder is handed over without trailing separators of either kind, so "/tmp/" becomes
    // "/tmp".
    QString pasta = PastaTemporaria();
    while (pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\')))
        pasta.chop(1);
    // The description serves as the local file name; for rows made by btnIncluirClick it is the
    // original file name with its extension.
    if (!BaixarArquivoAWS(ds.ARQGUID()->AsString(), pasta, ds.ARQDESCRICAO()->AsString(), QString(), true))
        MensagemErro(QStringLiteral("Ocorreu um erro ao visualizar o arquivo!"), QStringLiteral("Atenção"));
}

void TfrmRelacionaArquivoAWS::ExibirWebAlterado()
{
    const auto ds = anexos();
    // A click that changed nothing leaves ChangeCount at zero and causes no server call.
    if (ds->Active() && ds->ChangeCount() > 0)
        ds->ApplyUpdates(0);
}

#include "moc_relacionaarquivoaws.cpp"
