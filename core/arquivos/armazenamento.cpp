/*
 * Stores files as objects named by GUID and keeps the dataset rows that point to them. Uploads,
 * deletions and signature requests go through the remote proxy; downloads come either through that
 * proxy or over plain HTTP from the configured storage addresses. Attaching a company document
 * ties these together: the file is zipped, uploaded under a new GUID, and only then is its row
 * posted. The transfer window is a shared global, which the progress callbacks read and an open
 * filing dialog lends to the uploads it starts. Connection and datasets come from a replaceable
 * context, with the data module as fallback for the connection and the stored files.
 */
#include "core/arquivos/armazenamento.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/gerenciamentoarquivo.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/io/ioerror.h"
#include "platform/net/http.h"
#include "platform/remote/errors.h"
#include "platform/remote/proxybase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTemporaryFile>

// Null while no transfer or filing is under way; the progress callbacks test it before each use.
// Whoever sets it must also clear it before the window is freed.
TfrmGerenciamentoArquivo* frmGerenciamentoArquivo = nullptr;

namespace {

ContextoArmazenamento g_contexto;

// A connection supplied by the context takes precedence over the data module's own, and it is
// asked for anew on each call.
qv::remote::TDBXConnection* conexao()
{
    if (g_contexto.conexao)
        return g_contexto.conexao();
    return dmArqMain->sqlDataSnap.DBXConnection();
}

qv::data::TClientDataSet* cdsNucArquivos()
{
    return ContextoArmazenamentoArquivos();
}

// The cursor back to the default however the routine ends.
struct CursorEspera {
    CursorEspera() { CursorTela(Qt::WaitCursor); }
    ~CursorEspera() { CursorTela(Qt::ArrowCursor); }
};

// The transfer window for one transfer: the one already open (a filing's dialog)
// is reused and sent back to its first page; one created here is freed.
class JanelaTransferencia {
public:
    // Whether a window already exists decides ownership: one found here is only borrowed, and the
    // destructor must not delete it because its dialog is still in use.
    JanelaTransferencia()
    {
        if (frmGerenciamentoArquivo) {
            m_reusada = true;
        } else {
            frmGerenciamentoArquivo = new TfrmGerenciamentoArquivo;
        }
        frmGerenciamentoArquivo->MostraProgresso();
        frmGerenciamentoArquivo->show();
    }
    ~JanelaTransferencia()
    {
        frmGerenciamentoArquivo->ParaIndicador();
        frmGerenciamentoArquivo->hide();
        if (m_reusada) {
            // The borrowed window belongs to a dialog that may still need its choice buttons, so
            // it goes back to that page instead of staying on the progress page.
            frmGerenciamentoArquivo->pcDados->setCurrentWidget(frmGerenciamentoArquivo->tsBotao);
        } else {
            delete frmGerenciamentoArquivo;
            frmGerenciamentoArquivo = nullptr;
        }
    }
    JanelaTransferencia(const JanelaTransferencia&) = delete;
    JanelaTransferencia& operator=(const JanelaTransferencia&) = delete;

private:
    bool m_reusada = false;
};

// Backslashes become slashes before joining, so "C:\docs" and "a.pdf" give "C:/docs/a.pdf". An
// absolute name would be returned by QDir as it is, without the folder.
QString junta(const QString& pasta, const QString& nome)
{
    QString p = pasta;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(p).filePath(nome);
}

// The file opened read-only as the stream handed to the proxy (it frees it).
QFile* abreParaEnvio(const QString& caminho)
{
    auto* f = new QFile(caminho);
    if (!f->open(QIODevice::ReadOnly)) {
        // The error text is copied first because it belongs to the file object deleted on the next
        // line.
        const QString erro = f->errorString();
        delete f;
        throw qv::io::IoError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2.").arg(caminho, erro));
    }
    return f;
}

} // namespace

// Replaces the whole context at once, so a member left empty in the new one goes back to its
// fallback.
void DefineContextoArmazenamento(const ContextoArmazenamento& c)
{
    g_contexto = c;
}

qv::data::TClientDataSet* ContextoArmazenamentoArquivos()
{
    return g_contexto.arquivos ? g_contexto.arquivos : dmArqMain->cdsNucArquivos;
}

// Uploads the file and, if asked, adds a row for it. A refusal by the server is shown to the user
// and gives false, with no row written; a missing file throws IoError before the server is
// contacted.
bool TArquivo::Enviar(bool adicionaRegistro, bool compacta, const QString& bucket)
{
    const QString guid = NovoGuid();
    if (compacta) {
        const QString zip = PastaTemporaria() + guid + QStringLiteral(".zip");
        CompactaArquivo(FArqDir, zip);
        // From here on the archive takes the place of the original, so the existence check and the
        // upload below both work on the zip.
        FArqDir = zip;
        FGuid = guid;
    }
    if (!QFileInfo(FArqDir).isFile())
        throw qv::io::IoError(QStringLiteral("Arquivo não localizado: \"%1\".").arg(FArqDir));
    QString retorno;
    bool ok = false;
    {
        TsmPrincipalClient proxy(conexao());
        // The GUID, a full stop and the extension with its own full stop: "{...}..pdf".
        const QString extensao = QFileInfo(FArqNome).suffix();
        // The extension comes from the registered name, not from the file sent, so a zipped
        // "a.pdf" still ends in "..pdf". Only the last suffix counts, and a name without one ends
        // in a single full stop.
        const QString nome = guid + QLatin1Char('.') + (extensao.isEmpty() ? QString() : QLatin1Char('.') + extensao);
        ok = proxy.EnviarArquivoAWS(abreParaEnvio(FArqDir), nome, guid, bucket, retorno);
    }
    if (!ok) {
        MsgInformacao(retorno);
        return false;
    }
    if (adicionaRegistro) {
        const catalogo::ArqMain::cdsNucArquivos ds(cdsNucArquivos());
        // The parameters are set while the dataset is closed, so that Open fetches the rows of
        // this client, unit, table and key before the new one is appended.
        ds->Close();
        ds.Params().CLICODIGO().SetAsInteger(FCliCodigo);
        ds.Params().NUCCODIGO().SetAsInteger(FNucCodigo);
        ds.Params().ARQTABELA().SetAsString(FTabela);
        ds.Params().CHAVE1().SetAsInteger(FChave1);
        ds->Open();
        ds->Append();
        ds.CLICODIGO()->SetAsInteger(FCliCodigo);
        ds.NUCCODIGO()->SetAsInteger(FNucCodigo);
        ds.ARQTABELA()->SetAsString(FTabela);
        ds.ARQCHAVE1()->SetAsInteger(FChave1);
        ds.ARQCHAVE2()->SetAsInteger(FChave2);
        ds.ARQGUID()->SetAsString(guid);
        ds.ARQDESCRICAO()->SetAsString(FArqDescricao);
        ds.ARQNOME()->SetAsString(FArqNome);
        // Only the exact text "N" stores 0; anything else, an empty value included, stores 1.
        ds.ARQWEB()->SetAsInteger(FArqWeb == QLatin1String("N") ? 0 : 1);
        ds->Post();
        ds->ApplyUpdates(0);
    }
    return true;
}

// Finds the row of the file, fetches its object through the proxy and writes it into the folder
// given by the argument. Without a GUID the first row of the query is taken. Expected failures are
// shown and give false, while a failed write throws IoError.
bool VisualizarArquivo(const QString& bucket, TArquivo& arquivo, bool abrir, QString& nomeArquivo)
{
    CursorEspera cursor;
    const catalogo::ArqMain::cdsNucArquivos ds(cdsNucArquivos());
    // The dataset is shared with other code, so the filter set below must not outlive this call.
    // The destructor clears it on each return and on exceptions too.
    struct SemFiltro {
        qv::data::TClientDataSet* ds;
        ~SemFiltro()
        {
            ds->SetFiltered(false);
            ds->SetFilter(QString());
        }
    } semFiltro{ds};
    ds->Close();
    ds.Params().CLICODIGO().SetAsInteger(arquivo.CliCodigo());
    ds.Params().NUCCODIGO().SetAsInteger(arquivo.NucCodigo());
    ds.Params().ARQTABELA().SetAsString(arquivo.Tabela());
    ds.Params().CHAVE1().SetAsInteger(arquivo.Chave1());
    ds->Open();
    ds->First();
    if (!arquivo.Guid().isEmpty()) {
        // The GUID is placed between quotes in the filter expression below, so only a well-formed
        // one may get that far.
        if (!GuidValido(arquivo.Guid())) {
            MsgInformacao(
                QStringLiteral("Não foi possível visualizar o arquivo. Arquivo não encontrado no repositório!"));
            return false;
        }
        ds->SetFilter(
            QStringLiteral("%1 = '%2'").arg(catalogo::ArqMain::cdsNucArquivos::Campo::ARQGUID, arquivo.Guid()));
        ds->SetFiltered(true);
    }
    if (ds->IsEmpty()) {
        MsgInformacao(QStringLiteral("Não foi possível visualizar o arquivo. Arquivo não encontrado no repositório!"));
        return false;
    }
    QString retorno;
    bool sucesso = false;
    std::unique_ptr<QBuffer> stream;
    QString erro;
    bool convertido = false;
    {
        // The answer is converted while the proxy that delivered it still exists; the stream and
        // the error text are declared outside the block because they are needed after it.
        TsmPrincipalClient proxy(conexao());
        const QJsonValue& resposta = proxy.BaixarArquivoAWS(ds.ARQGUID()->AsString(), bucket, retorno, sucesso);
        if (sucesso)
            convertido = JsonParaArquivo(resposta, stream, erro);
    }
    if (!sucesso) {
        MsgInformacao(retorno);
        return false;
    }
    // Set before the conversion is checked, so the caller also gets the registered name when the
    // content turns out unreadable.
    nomeArquivo = ds.ARQNOME()->AsString();
    if (!convertido) {
        MsgInformacao(erro);
        return false;
    }
    // The object's own name decides the file; a name that would leave the folder is refused.
    const QString nome = NomeArquivoSeguro(arquivo.ArqNome());
    if (nome.isEmpty()) {
        MsgInformacao(QStringLiteral("Nome de arquivo inválido: \"%1\".").arg(arquivo.ArqNome()));
        return false;
    }
    const QString destino = junta(arquivo.ArqDir(), nome);
    // QSaveFile writes to a temporary file and renames it on commit, so a short or failed write
    // leaves an earlier file of that name untouched.
    QSaveFile arquivoDestino(destino);
    if (!arquivoDestino.open(QIODevice::WriteOnly) || arquivoDestino.write(stream->data()) != stream->size()
        || !arquivoDestino.commit())
        throw qv::io::IoError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(destino));
    if (abrir)
        AbreDocumentoArmazenado(destino);
    return true;
}

namespace {

// One attempt at an address: the body streamed into a temporary file in the
// folder; true with the file when a 2xx answer arrived whole.
bool tentaBaixar(
    qv::net::HttpClient& http, const QByteArray& url, const QString& pasta, std::unique_ptr<QTemporaryFile>& corpo)
{
    auto f = std::make_unique<QTemporaryFile>(QDir(pasta).filePath(QStringLiteral("quilvane-download-XXXXXX.parcial")));
    if (!f->open())
        return false;
    qv::net::HttpRequest req;
    req.url = QUrl::fromEncoded(url);
    // The encoded bytes travel beside the QUrl, so that the spelling of the braces chosen by the
    // caller is what goes out.
    req.encodedUrl = url;
    req.followRedirects = false; // only the configured addresses are read
    // 30 * 60 * 1000 ms is 1,800,000 ms, or half an hour.
    req.timeoutMs = 30 * 60 * 1000;
    req.setHeader("Content-Type", "application/x-www-form-urlencoded");
    req.setHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    req.setHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    try {
        const qv::net::HttpResponse r = http.download(req, *f, [](qint64 lidos, qint64 total) {
            // With no window open the callback answers true, so nothing on this side stops the
            // transfer.
            return frmGerenciamentoArquivo ? frmGerenciamentoArquivo->Progresso(lidos, total) : true;
        });
        if (!r.isSuccess() || !f->flush())
            return false;
    } catch (const qv::net::HttpError&) {
        return false;
    }
    // Handed over only on success. On each earlier return the local object is destroyed, and
    // QTemporaryFile deletes the partial file with it.
    corpo = std::move(f);
    return true;
}

bool enderecoAceito(const QUrl& base)
{
    return base.isValid() && base.scheme() == QLatin1String("http") && !base.host().isEmpty()
        && base.path().endsWith(QLatin1Char('/')) && !base.hasQuery() && !base.hasFragment();
}

} // namespace

// Downloads by GUID over HTTP, trying the configured addresses in turn. If none delivers, or the
// user cancels, it returns false without a message; exceptions raised on the way are caught here,
// shown and also turned into false.
bool BaixarArquivoAWS(const QString& guid, const QString& pasta, const QString& nome, const QString&, bool abrir, bool)
{
    const QString g = guid.trimmed();
    if (g.isEmpty()) {
        MsgInformacao(QStringLiteral("Não será possível realizar leitura do arquivo. GUID inválido!"));
        return true;
    }
    // The GUID goes into the address: anything else than a braced GUID is refused.
    if (!GuidValido(g)) {
        MsgInformacao(QStringLiteral("Não será possível realizar leitura do arquivo. GUID inválido!"));
        return false;
    }
    const QString nomeSeguro = NomeArquivoSeguro(nome);
    CursorEspera cursor;
    try {
        if (nomeSeguro.isEmpty())
            throw qv::io::IoError(QStringLiteral("Nome de arquivo inválido: \"%1\".").arg(nome));
        // Declared inside the try block, so the window is already hidden when the handler below
        // shows its message.
        JanelaTransferencia janela;
        const EnderecosArmazenamento e = EnderecosArmazenamentoConfigurados();
        // Two forms per storage, told apart on the wire: the GUID with its braces
        // as they are, and with them written %7B and %7D.
        const QByteArray semChaves = g.mid(1, g.size() - 2).toLatin1();
        QList<QByteArray> enderecos;
        // The main storage comes first and each accepted base adds two addresses, so at most four
        // are tried. A base that is not accepted is skipped without a message.
        for (const QUrl& base : {e.principal, e.empresas}) {
            if (!enderecoAceito(base))
                continue;
            const QByteArray b = base.toEncoded();
            enderecos << b + '{' + semChaves + '}' << b + "%7B" + semChaves + "%7D";
        }
        QString p = pasta;
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!QDir().mkpath(p))
            throw qv::io::IoError(QStringLiteral("Problema para criar o diretório"));
        qv::net::HttpClient http;
        std::unique_ptr<QTemporaryFile> corpo;
        for (const QByteArray& url : enderecos) {
            if (tentaBaixar(http, url, p, corpo))
                break;
            // A cancelled attempt looks like any other failed one, so the window is asked;
            // otherwise the next address would start the download again.
            if (frmGerenciamentoArquivo && frmGerenciamentoArquivo->Cancelado())
                break;
        }
        if (!corpo)
            return false;
        // Only a whole answer takes the place of an earlier file.
        const QString destino = QDir(p).filePath(nomeSeguro);
        // QFile::rename does not overwrite, so the earlier file has to go before the new one can
        // take its name.
        if (QFileInfo::exists(destino) && !QFile::remove(destino))
            throw qv::io::IoError(QStringLiteral("Não foi possível substituir o arquivo \"%1\".").arg(destino));
        corpo->close();
        bool extraido = false;
        try {
            // Whether the body is an archive is found out by trying: if unpacking throws, the body
            // itself is taken as the document and moved to its final name below.
            DescompactaArquivo(corpo->fileName(), QDir(p).filePath(QStringLiteral("x")));
            extraido = true;
        } catch (const std::exception&) {
            extraido = false;
        }
        if (!extraido) {
            // Automatic removal is switched off for the move and on again if the move fails, so
            // that a body that could not be placed is still deleted with its object.
            corpo->setAutoRemove(false);
            if (!QFile::rename(corpo->fileName(), destino)) {
                corpo->setAutoRemove(true);
                throw qv::io::IoError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(destino));
            }
        }
        corpo.reset();
        if (abrir)
            AbreDocumentoArmazenado(destino);
        return true;
    } catch (const std::exception& ex) {
        MsgInformacao(QStringLiteral("Ocorreu um erro inesperado ao realizar leitura do arquivo. Verifique! \r\r")
            + QString::fromUtf8(ex.what()));
        return false;
    }
}

// Uploads one file with the GUID serving as both object name and identifier. Cancelling and a
// refusal by the server are shown and give false; other exceptions, such as IoError for a file
// that cannot be opened, pass on to the caller.
bool SubirArquivoAWS(const QString& pasta, const QString& arquivo, const QString& guid)
{
    CursorEspera cursor;
    // Inside a filing this borrows the open dialog; called on its own it creates a window and
    // frees it on return.
    JanelaTransferencia janela;
    QString retorno;
    bool ok = false;
    try {
        // The file is read while it is sent; the window's bar follows it and its
        // "Cancelar" stops it (the server then keeps nothing of it).
        qv::remote::TTransferProgressScope progresso([](qint64 enviados, qint64 total) {
            return frmGerenciamentoArquivo ? frmGerenciamentoArquivo->Progresso(enviados, total) : true;
        });
        TsmPrincipalClient proxy(conexao());
        ok = proxy.EnviarArquivoAWS(abreParaEnvio(junta(pasta, arquivo)), guid, guid, QString(), retorno);
    } catch (const qv::remote::ETransferCancelled&) {
        MsgInformacao(QStringLiteral("Envio do arquivo cancelado. Nada foi gravado."));
        return false;
    }
    if (!ok)
        MsgInformacao(retorno);
    return ok;
}

// Deletes the object by its trimmed GUID and leaves the rows alone; callers must keep the dataset
// in step themselves. A blank GUID is reported without contacting the server.
bool ExcluirArquivoAWS(const QString& guid)
{
    if (guid.trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Arquivo não existe ou não encontrado. Verifique!"));
        return false;
    }
    QString retorno;
    bool ok = false;
    {
        TsmPrincipalClient proxy(conexao());
        ok = proxy.ApagarArquivoAWS(guid.trimmed(), QString(), retorno);
    }
    if (!ok)
        MsgInformacao(retorno);
    return ok;
}

namespace {

std::function<qv::data::TClientDataSet*()> g_documentosEmpresa;

// The company documents: whichever module lends the set, it is read over the
// one provider of the stored files of companies.
using DocumentosEmpresa = catalogo::ArqCadastroGeral::cdsEmpArquivo;

// The context's dataset comes first, then the registered supplier. The supplier may be unset or
// return null; both end in the exception, so callers never get an empty wrapper.
DocumentosEmpresa cdsEmpArquivo()
{
    if (g_contexto.empArquivos)
        return DocumentosEmpresa(g_contexto.empArquivos);
    if (qv::data::TClientDataSet* ds = g_documentosEmpresa ? g_documentosEmpresa() : nullptr)
        return DocumentosEmpresa(ds);
    throw qv::io::IoError(QStringLiteral("A lista de documentos da empresa não está disponível."));
}

const QString kFalhaAssinatura
    = QStringLiteral("Problemas para gerar registro para os responsáveis assinar o documento digitalmente\r\n");

// A failure is shown but neither returned nor thrown, so the document stays filed even when the
// signature records could not be made.
void geraRegistroAssinatura(int arqCodigo, int chave, int tipo)
{
    QString retorno;
    bool ok = false;
    {
        TsmPrincipalClient proxy(conexao());
        ok = proxy.GerarRegProfAssinatura(arqCodigo, chave, tipo, retorno);
    }
    if (!ok)
        MensagemErro(kFalhaAssinatura + retorno, QStringLiteral("Atenção"));
}

// Quotes a text for a filter expression by doubling the apostrophes inside it: O'Neil becomes
// 'O''Neil'. Without this an apostrophe would end the literal early.
QString aspas(const QString& t)
{
    QString r = t;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// "Manter os dois arquivos": the archive under a new GUID, a new row named after the count.
bool manterAmbos(TfrmGerenciamentoArquivo& f)
{
    const QString guid = NovoGuid();
    if (!SubirArquivoAWS(f.FileDir, f.FileName, guid))
        return true;
    const DocumentosEmpresa ds = cdsEmpArquivo();
    // With a count of 2, "Contrato" becomes "Contrato - (2)".
    const QString descricao = f.ArqDescricao + QStringLiteral(" - (") + QString::number(f.Revisao) + QLatin1Char(')');
    ds->SetFiltered(false);
    ds->Append();
    ds.ARQCODIGO()->SetAsInteger(0);
    ds.EMPCODIGO()->SetAsInteger(f.EmpCodigo);
    ds.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    ds.ARQGUID()->SetAsString(guid);
    ds.ARQDESCRICAO()->SetAsString(descricao);
    ds.ARQNOME()->SetAsString(f.ArqNome);
    ds.ARQTIPODOCUMENTO()->SetAsInteger(f.TipoDocumento);
    ds.ARQCHAVEREFERENCIA()->SetAsInteger(f.ChaveReferencia);
    ds.ARQWEB()->SetAsInteger(f.ArqWeb ? 1 : 0);
    ds->Post();
    ds->ApplyUpdates(0);
    // The row was posted with code 0. Filtering on its description and refreshing brings the
    // stored row to the front, so that its code can be read for the signature request.
    ds->SetFilter(DocumentosEmpresa::Campo::ARQDESCRICAO + QStringLiteral(" = ") + aspas(descricao));
    ds->SetFiltered(true);
    ds->Refresh();
    const int tipo = f.TipoDocumento;
    if (tipo == 1 || tipo == 3 || tipo == 4 || tipo == 5)
        geraRegistroAssinatura(ds.ARQCODIGO()->AsInteger(), f.ChaveReferencia, tipo);
    return true;
}

// "Substituir o arquivo no destino": the new version goes up first, under a
// GUID of its own; only once it is stored does the row point at it and the old
// object go, so that a refused upload loses nothing.
bool substituir(TfrmGerenciamentoArquivo& f)
{
    const DocumentosEmpresa ds = cdsEmpArquivo();
    // Code and old GUID are read from the dataset's current row, so the caller must have placed it
    // on the document to replace.
    const int arqCodigo = ds.ARQCODIGO()->AsInteger();
    if (f.ChaveReferencia > 0) {
        QString retorno;
        bool assinado = false;
        {
            TsmPrincipalClient proxy(conexao());
            assinado = proxy.DocumentoAssinado(arqCodigo, retorno);
        }
        if (assinado
            && !MsgConfirma(retorno + QStringLiteral("\r\n\r\nTem certeza que deseja substituir o documento?")))
            return false;
        if (f.TipoDocumento == 3 || f.TipoDocumento == 4 || f.TipoDocumento == 5)
            geraRegistroAssinatura(arqCodigo, f.ChaveReferencia, f.TipoDocumento);
    }
    const QString antigo = ds.ARQGUID()->AsString();
    const QString novo = NovoGuid();
    if (!SubirArquivoAWS(f.FileDir, f.FileName, novo))
        return true;
    ds->Edit();
    ds.ARQNOME()->SetAsString(f.ArqNome);
    ds.ARQGUID()->SetAsString(novo);
    ds->Post();
    // ApplyUpdates returns the number of errors, and above zero means the row change was not
    // stored.
    if (ds->ApplyUpdates(0) > 0) {
        // The row still names the old object: the new one is not kept.
        ExcluirArquivoAWS(novo);
        return true;
    }
    // A row without a GUID has no object to delete, and passing the blank on would only show the
    // user a "not found" message.
    if (!antigo.trimmed().isEmpty())
        ExcluirArquivoAWS(antigo);
    return true;
}

} // namespace

void DefineDocumentosEmpresa(std::function<qv::data::TClientDataSet*()> fornecedor)
{
    g_documentosEmpresa = std::move(fornecedor);
}

// Files a document under a company. If the description already occurs there, the user chooses
// between keeping both and replacing; otherwise a new row is added, after a question if one is
// wanted. The work archive is built in the document's folder and removed once the choice or the
// upload is over.
void AnexarArquivoEmpresa(const QString& descricao, const QString& documento, const QString& pasta,
    const QString& arquivoZip, int empCodigo, int tipoDocumento, bool web, bool pergunta, int chaveReferencia)
{
    const QString guid = NovoGuid();
    std::unique_ptr<TfrmGerenciamentoArquivo> dialogo(new TfrmGerenciamentoArquivo);
    // Publishing the dialog here makes the uploads below show their progress in it instead of
    // opening a second window.
    frmGerenciamentoArquivo = dialogo.get();
    // Declared after the dialog and so destroyed before it: the global is null by the time the
    // window is freed.
    struct Libera {
        ~Libera() { frmGerenciamentoArquivo = nullptr; }
    } libera;
    TfrmGerenciamentoArquivo& f = *dialogo;
    f.FileDir = pasta;
    f.FileName = arquivoZip;
    f.Guid = guid;
    f.EmpCodigo = empCodigo;
    f.ArqDescricao = descricao;
    f.ArqNome = documento;
    f.TipoDocumento = tipoDocumento;
    f.ChaveReferencia = chaveReferencia;
    f.ArqWeb = web;
    f.mmDetalhe->setPlainText(QStringLiteral("O destino já tem um arquivo chamado \"") + descricao + QLatin1Char('"'));

    const DocumentosEmpresa ds = cdsEmpArquivo();
    ds->Close();
    ds.Params().EMPCODIGO().SetAsInteger(empCodigo);
    ds->Open();
    QString like = descricao;
    like.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The match is on part of the description, so "Contrato" also finds "Contrato - (1)", the
    // names given when both files are kept.
    ds->SetFilter(DocumentosEmpresa::Campo::ARQDESCRICAO + QStringLiteral(" like '%") + like + QStringLiteral("%'"));
    ds->SetFiltered(true);
    const QString zip = junta(pasta, arquivoZip);
    // An archive left over from an earlier filing is removed, so that the new one starts empty.
    if (QFileInfo::exists(zip))
        QFile::remove(zip);
    const QString doc = junta(pasta, documento);

    if (!ds->IsEmpty()) {
        // The number of matches becomes the suffix of a kept copy: one existing "Contrato" gives
        // "Contrato - (1)", and with both present the next is "Contrato - (2)".
        f.Revisao = ds->RecordCount();
        // The first match becomes the current row, which is the one a replacement changes.
        ds->First();
        f.Guid = ds.ARQGUID()->AsString();
        CompactaArquivo(doc, zip);
        f.AoEscolher = [&f](TfrmGerenciamentoArquivo::Escolha e) {
            switch (e) {
            case TfrmGerenciamentoArquivo::Escolha::Manter:
                return manterAmbos(f);
            case TfrmGerenciamentoArquivo::Escolha::Substituir:
                return substituir(f);
            default:
                return true;
            }
        };
        // The context can supply its own way of making the choice; otherwise the dialog runs
        // modally. Either way the choice is over before the archive is deleted below.
        if (g_contexto.mostraEscolha)
            g_contexto.mostraEscolha(f);
        else
            f.exec();
        QFile::remove(zip);
        return;
    }
    if (pergunta && !MsgConfirma(QStringLiteral("Deseja inserir o documento na empresa?")))
        return;
    ds->SetFiltered(false);
    // The row stays in edit state during the upload and is posted only after it succeeds, so a
    // refused or cancelled upload can be undone with Cancel and no row names a missing object.
    ds->Append();
    ds.ARQCODIGO()->SetAsInteger(0);
    ds.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    ds.EMPCODIGO()->SetAsInteger(empCodigo);
    ds.ARQDESCRICAO()->SetAsString(descricao);
    ds.ARQGUID()->SetAsString(guid);
    ds.ARQTIPODOCUMENTO()->SetAsInteger(tipoDocumento);
    ds.ARQCHAVEREFERENCIA()->SetAsInteger(chaveReferencia);
    ds.ARQNOME()->SetAsString(documento);
    ds.ARQWEB()->SetAsInteger(web ? 1 : 0);
    CompactaArquivo(doc, zip);
    if (!SubirArquivoAWS(pasta, arquivoZip, guid)) {
        ds->Cancel();
        QFile::remove(zip);
        return;
    }
    QFile::remove(zip);
    AbreDocumentoArmazenado(doc);
    ds->Post();
    ds->ApplyUpdates(0);
    ds->Refresh();
    // Signature records are requested only for a document tied to a reference key and of one of
    // these types.
    if (chaveReferencia > 0 && (tipoDocumento == 3 || tipoDocumento == 4 || tipoDocumento == 5)) {
        // The new row is found again by its GUID, which is unique to this filing, because the code
        // set on append was only 0.
        ds->SetFilter(DocumentosEmpresa::Campo::ARQGUID + QStringLiteral(" = ") + aspas(guid));
        ds->SetFiltered(true);
        if (!ds->IsEmpty())
            geraRegistroAssinatura(ds.ARQCODIGO()->AsInteger(), chaveReferencia, tipoDocumento);
        ds->SetFiltered(false);
    }
}
