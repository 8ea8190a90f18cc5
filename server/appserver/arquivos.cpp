// TsmPrincipal: the stored files. The objects are kept in one folder, each named by
// its GUID (lower case, no braces), which is also what the storage stand-in serves;
// a companion "<name>.meta" holds the owning customer and the name it was sent
// under. A session reaches only the files of its user's customer. Also the link
// of a file stored for a scheduling to it (GerarRelacionamentoAnexosAtendimento).
#include "server/appserver/appserver.h"
#include "server/appserver/armazenamento.h"
#include "server/appserver/providers.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <cstdio>

namespace qv::appserver {

namespace {

// "{8-4-4-4-12}" (braces optional): the key of the object; empty when the text is no GUID.
QString objectKey(const QString& guid)
{
    static const QRegularExpression re(
        QStringLiteral("^\\{?([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})\\}?$"));
    const auto m = re.match(guid.trimmed());
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

struct Owner {
    int customer = -1;
    QString name;
};

// Who the session acts for: the logged-in user's customer, or a support login
// (every customer of the installation). Raises when nobody logged in on it.
struct Acesso {
    bool support = false;
    int customer = -1;
    bool reaches(int owner) const { return support || (owner >= 0 && owner == customer); }
};

Acesso sessionAccess(MethodCall& c)
{
    exigeSessaoAutenticada(c);
    return {c.session->support, int(c.session->customer)};
}

bool storeDir(MethodCall& c, QDir& out, QString& pRetorno)
{
    const QString dir = c.server.config().fileStoreDir;
    if (dir.isEmpty()) {
        pRetorno = QStringLiteral("O armazenamento de arquivos não está configurado no Servidor de Aplicação.");
        return false;
    }
    if (!QDir().mkpath(dir)) {
        pRetorno = QStringLiteral("Não foi possível criar a pasta de armazenamento de arquivos.");
        return false;
    }
    out = QDir(dir);
    return true;
}

Owner readOwner(const QDir& dir, const QString& key)
{
    Owner o;
    QFile f(dir.filePath(key + QStringLiteral(".meta")));
    if (f.size() > 4096 || !f.open(QIODevice::ReadOnly))
        return o;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    bool ok = false;
    o.customer = lines.value(0).toInt(&ok);
    if (!ok)
        o.customer = -1;
    o.name = lines.value(1);
    return o;
}

// The object may be reached by this session: it exists and is its customer's.
bool reachable(const QDir& dir, const QString& key, const Acesso& a)
{
    return QFile::exists(dir.filePath(key)) && a.reaches(readOwner(dir, key).customer);
}

// Puts a spooled upload in place of the object: a rename in the same file system,
// a copy across file systems. The old object stays until the new one is whole.
bool moveInto(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const QString part = to + QStringLiteral(".parcial");
    QFile::remove(part);
    if (!QFile::copy(from, part))
        return false;
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(from);
    return true;
}

bool EnviarArquivoAWS(MethodCall& c, const StreamArg& pFile, const QString& pFileName, const QString& pGuid,
    const QString&, QString& pRetorno)
{
    const Acesso acesso = sessionAccess(c);
    const QString key = objectKey(pGuid);
    if (key.isEmpty()) {
        pRetorno = QStringLiteral("GUID inválido: %1").arg(pGuid.left(60));
        return false;
    }
    if (pFile.size() > c.server.config().maxStoredFileBytes) {
        pRetorno = QStringLiteral("Arquivo maior que o limite do armazenamento (%1 MB).")
                       .arg(c.server.config().maxStoredFileBytes / (1024 * 1024));
        return false;
    }
    QDir dir;
    if (!storeDir(c, dir, pRetorno))
        return false;
    // An object of another customer is not overwritten.
    const bool exists = QFile::exists(dir.filePath(key));
    if (exists && !acesso.reaches(readOwner(dir, key).customer)) {
        pRetorno = QStringLiteral("Já existe um arquivo armazenado com este GUID.");
        return false;
    }
    // A support login replacing an object keeps its owner.
    const int customer = acesso.support ? (exists ? readOwner(dir, key).customer : 0) : acesso.customer;
    QSaveFile meta(dir.filePath(key + QStringLiteral(".meta")));
    const QString name = pFileName.left(250).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    bool ok = meta.open(QIODevice::WriteOnly)
        && meta.write((QString::number(customer) + QLatin1Char('\n') + name).toUtf8()) >= 0;
    // The bytes first, whole, then what names them: a new object without its
    // companion is taken away again, so a failed upload leaves nothing behind.
    if (ok && pFile.isFile()) {
        ok = moveInto(pFile.file, dir.filePath(key));
    } else if (ok) {
        QSaveFile data(dir.filePath(key));
        ok = data.open(QIODevice::WriteOnly) && data.write(pFile.bytes) == pFile.bytes.size() && data.commit();
    }
    if (ok && !meta.commit()) {
        ok = false;
        if (!exists)
            QFile::remove(dir.filePath(key));
    }
    if (!ok) {
        pRetorno = QStringLiteral("Não foi possível gravar o arquivo no armazenamento.");
        return false;
    }
    if (c.session)
        c.session->lastStoredGuid = QLatin1Char('{') + key + QLatin1Char('}');
    pRetorno.clear();
    return true;
}

int RetornaArqCodigo(MethodCall& c)
{
    if (!c.session || c.session->lastStoredGuid.isEmpty())
        return 0;
    const QString key = objectKey(c.session->lastStoredGuid);
    const QVariant v
        = c.server.db().scalar(QStringLiteral("SELECT MAX(ARQCODIGO) FROM NUCARQUIVO WHERE LOWER(ARQGUID) IN (?, ?)"),
            {key, QLatin1Char('{') + key + QLatin1Char('}')});
    return v.isNull() ? 0 : int(v.toLongLong());
}

QJsonValue BaixarArquivoAWS(MethodCall& c, const QString& pGuid, const QString&, QString& pRetorno, bool& bResult)
{
    bResult = false;
    const Acesso acesso = sessionAccess(c);
    const QString key = objectKey(pGuid);
    QDir dir;
    if (!storeDir(c, dir, pRetorno))
        return QJsonArray();
    if (key.isEmpty() || !reachable(dir, key, acesso)) {
        pRetorno = QStringLiteral("Arquivo não encontrado no repositório!");
        return QJsonArray();
    }
    QFile f(dir.filePath(key));
    // Each byte becomes up to four characters of the answer: a large object is
    // read from the storage directly, not through this method.
    if (f.size() > c.server.config().maxRequestBytes / 4) {
        pRetorno = QStringLiteral("Arquivo grande demais para ser lido pelo Servidor de Aplicação (%1 MB); "
                                  "use a leitura direta do armazenamento.")
                       .arg(f.size() / (1024 * 1024));
        return QJsonArray();
    }
    if (!f.open(QIODevice::ReadOnly)) {
        pRetorno = QStringLiteral("Não foi possível ler o arquivo armazenado.");
        return QJsonArray();
    }
    const QByteArray bytes = f.readAll();
    QByteArray text;
    text.reserve(bytes.size() * 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i)
            text += ',';
        text += QByteArray::number(uchar(bytes[i]));
    }
    pRetorno.clear();
    bResult = true;
    return QJsonArray{QString::fromLatin1(text), double(bytes.size()), readOwner(dir, key).name};
}

bool ApagarArquivoAWS(MethodCall& c, const QString& pGuid, const QString&, QString& pRetorno)
{
    const Acesso acesso = sessionAccess(c);
    const QString key = objectKey(pGuid);
    QDir dir;
    if (!storeDir(c, dir, pRetorno))
        return false;
    if (key.isEmpty() || !reachable(dir, key, acesso)) {
        pRetorno = QStringLiteral("Arquivo não encontrado no repositório!");
        return false;
    }
    if (!QFile::remove(dir.filePath(key))) {
        pRetorno = QStringLiteral("Não foi possível apagar o arquivo armazenado.");
        return false;
    }
    QFile::remove(dir.filePath(key + QStringLiteral(".meta")));
    pRetorno.clear();
    return true;
}

// The company of a stored company document within the session's reach (0: none):
// a document of a company of one of its customer's núcleos.
qint64 empresaDoDocumento(Database& d, const Acesso& a, int arqCodigo)
{
    if (arqCodigo <= 0)
        return 0;
    const QVariant empresa = a.support
        ? d.scalar(QStringLiteral("SELECT a.EMPCODIGO FROM EMPARQUIVO a WHERE a.ARQCODIGO = ?"), {arqCodigo})
        : d.scalar(
            QStringLiteral("SELECT a.EMPCODIGO FROM EMPARQUIVO a JOIN EMPRESA e ON e.EMPCODIGO = a.EMPCODIGO "
                           "JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO WHERE a.ARQCODIGO = ? AND n.CLICODIGO = ?"),
            {arqCodigo, a.customer});
    return empresa.isValid() ? empresa.toLongLong() : 0;
}

const QString kDocumentoNaoEncontrado = QStringLiteral("Documento não encontrado entre os documentos das empresas do "
                                                       "cliente do usuário desta sessão.");

bool DocumentoAssinado(MethodCall& c, int pArqCodigo, QString& pRetorno)
{
    const Acesso acesso = sessionAccess(c);
    Database& d = c.server.db();
    if (empresaDoDocumento(d, acesso, pArqCodigo) == 0) {
        pRetorno = kDocumentoNaoEncontrado;
        return false;
    }
    const bool assinado
        = d.scalar(QStringLiteral("SELECT COUNT(*) FROM ARQASSINATURA WHERE ARQCODIGO = ? AND ASSASSINADO = 1 AND "
                                  "TIPOARQUIVO = 'E'"),
               {pArqCodigo})
              .toLongLong()
        > 0;
    pRetorno = assinado ? QStringLiteral("O documento já foi assinado digitalmente pelos responsáveis.") : QString();
    return assinado;
}

// The programmes (3 PPRA, 4 PCMSO, 5 Laudo) come from a risk analysis of the
// document's company and are signed by the analysis's professionals marked for
// that kind (APRPPRA, APRPCMSO, APRLAUDO): one signing row each, in the
// analysis's order, each of them the session's customer's. A professional who
// already has a row of the document waiting for him gets no second one. Other
// kinds carry no reference and get no row.
bool GerarRegProfAssinatura(MethodCall& c, int pArqCodigo, int pCodigoRef, int pTipoDocumento, QString& pRetorno)
{
    const Acesso acesso = sessionAccess(c);
    if (pArqCodigo <= 0) {
        pRetorno = QStringLiteral("Documento não informado.");
        return false;
    }
    Database& d = c.server.db();
    const qint64 empresa = empresaDoDocumento(d, acesso, pArqCodigo);
    if (empresa == 0) {
        pRetorno = kDocumentoNaoEncontrado;
        return false;
    }
    pRetorno.clear();
    if (pCodigoRef <= 0 || pTipoDocumento < 3 || pTipoDocumento > 5)
        return true;
    const QString agora = dateTimeText(c.server.now());
    // One signer: the professional, linked to the document's company, who
    // signs it alone (the annual exams report names its coordinating physician).
    auto assinante = [&](const QVariant& profissional) {
        if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM ARQASSINATURA WHERE ARQCODIGO = ? AND PROCODIGO = ? AND "
                                    "ASSASSINADO = 0 AND TIPOARQUIVO = 'E'"),
                 {pArqCodigo, profissional})
                .toLongLong()
            > 0)
            return;
        d.exec(QStringLiteral("INSERT INTO ARQASSINATURA (ASSCODIGO, ARQCODIGO, PROCODIGO, ASSASSINADO, "
                              "ASSDATAINCLUSAO) VALUES (?, ?, ?, 0, ?)"),
            {nextKey(d, QStringLiteral("ARQASSINATURA"), QStringLiteral("ASSCODIGO")), pArqCodigo, profissional,
                agora});
    };
    if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO WHERE ANACODIGO = ? AND EMPCODIGO = ?"),
             {pCodigoRef, empresa})
            .toLongLong()
        == 0) {
        // A medical document (kind 4) may name the company's physician instead
        // of an analysis: a professional of the session's customer linked to
        // the company.
        if (pTipoDocumento == 4
            && d.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPPROFISSIONAL ep JOIN PROFISSIONAL p ON p.PROCODIGO = "
                                       "ep.PROCODIGO WHERE ep.EMPCODIGO = ? AND ep.PROCODIGO = ? AND (? OR "
                                       "p.CLICODIGO = ?)"),
                    {empresa, pCodigoRef, acesso.support ? 1 : 0, acesso.customer})
                    .toLongLong()
                > 0) {
            assinante(pCodigoRef);
            return true;
        }
        pRetorno = QStringLiteral("A análise de riscos %1 não é da empresa do documento.").arg(pCodigoRef);
        return false;
    }
    if (!acesso.support) {
        const QVariant alheio
            = d.scalar(QStringLiteral("SELECT MIN(ap.PROCODIGO) FROM ANAPROFISSIONAL ap WHERE ap.ANACODIGO = ? "
                                      "AND NOT EXISTS (SELECT 1 FROM PROFISSIONAL p WHERE p.PROCODIGO = "
                                      "ap.PROCODIGO AND p.CLICODIGO = ?)"),
                {pCodigoRef, acesso.customer});
        if (!alheio.isNull()) {
            pRetorno = QStringLiteral("O profissional %1 da análise de riscos não é do cliente do usuário desta "
                                      "sessão.")
                           .arg(alheio.toLongLong());
            return false;
        }
    }
    // The column of the kind: written here, never taken from the request.
    const QString marca = pTipoDocumento == 3 ? QStringLiteral("APRPPRA")
        : pTipoDocumento == 4                 ? QStringLiteral("APRPCMSO")
                                              : QStringLiteral("APRLAUDO");
    const QVector<QVariantList> assinantes = d.query(
        QStringLiteral("SELECT ap.PROCODIGO FROM ANAPROFISSIONAL ap WHERE ap.ANACODIGO = ? AND COALESCE(ap.") + marca
            + QStringLiteral(", 0) = 1 GROUP BY ap.PROCODIGO ORDER BY MIN(COALESCE(ap.APRORDEM, 0)), "
                             "ap.PROCODIGO"),
        {pCodigoRef});
    for (const QVariantList& a : assinantes)
        assinante(a.value(0));
    return true;
}

// The longest file name an attachment link keeps (the column's size).
constexpr int kMaxNomeAnexo = 255;

// Links a file stored for the scheduling (its attachment row on ADMATENDIMENTO
// with that GUID) to the scheduling; a second link of the same file is kept once.
bool GerarRelacionamentoAnexosAtendimento(MethodCall& c, int pCliCodigo, int pNucCodigo, int pAteCodigo,
    const QString& pNomeArquivo, const QString& pGuid, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    if (!c.session->support && pCliCodigo != c.session->customer) {
        pRetorno = QStringLiteral("Cliente inválido para esta sessão.");
        return false;
    }
    const QString nome = pNomeArquivo.trimmed();
    if (nome.isEmpty() || nome.size() > kMaxNomeAnexo || nome.contains(QLatin1Char('/'))
        || nome.contains(QLatin1Char('\\'))) {
        pRetorno = QStringLiteral("Nome de arquivo inválido.");
        return false;
    }
    if (!guid.match(pGuid.trimmed()).hasMatch()) {
        pRetorno = QStringLiteral("Identificador do arquivo inválido.");
        return false;
    }
    if (!agendamentoDaSessao(c, pAteCodigo)) {
        pRetorno = QStringLiteral("Agendamento %1 não encontrado.").arg(pAteCodigo);
        return false;
    }
    Database& db = c.server.db();
    const qint64 arquivos
        = db.scalar(QStringLiteral("SELECT COUNT(*) FROM NUCARQUIVO WHERE LOWER(ARQGUID) = LOWER(?) AND CLICODIGO = ? "
                                   "AND ARQTABELA = 'ADMATENDIMENTO' AND ARQCHAVE1 = ?"),
                {pGuid.trimmed(), pCliCodigo, pAteCodigo})
              .toLongLong();
    if (arquivos == 0) {
        pRetorno = QStringLiteral("Arquivo não encontrado para este agendamento.");
        return false;
    }
    const qint64 ligados = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATEANEXO WHERE ATECODIGO = ? AND "
                                                    "LOWER(ARQGUID) = LOWER(?)"),
                                 {pAteCodigo, pGuid.trimmed()})
                               .toLongLong();
    if (ligados == 0)
        db.exec(QStringLiteral("INSERT INTO ATEANEXO (ATECODIGO, NUCCODIGO, ARQGUID, ARQNOME) VALUES (?, ?, ?, ?)"),
            {pAteCodigo, pNucCodigo, pGuid.trimmed(), nome});
    pRetorno.clear();
    return true;
}

} // namespace

bool armazenamentoDisponivel(MethodCall& c, QString& pRetorno)
{
    QDir dir;
    return storeDir(c, dir, pRetorno);
}

bool armazenaArquivo(MethodCall& c, const QByteArray& bytes, const QString& nome, QString& guid, QString& pRetorno)
{
    StreamArg arquivo;
    arquivo.bytes = bytes;
    const QString novo = QUuid::createUuid().toString(QUuid::WithBraces);
    const QString anterior = c.session ? c.session->lastStoredGuid : QString();
    const bool ok = EnviarArquivoAWS(c, arquivo, nome, novo, QString(), pRetorno);
    if (c.session)
        c.session->lastStoredGuid = anterior; // RetornaArqCodigo answers for the client's own uploads
    if (ok)
        guid = novo;
    return ok;
}

void removeArquivoArmazenado(MethodCall& c, const QString& guid)
{
    const QString key = objectKey(guid);
    QDir dir;
    QString motivo;
    if (key.isEmpty() || !storeDir(c, dir, motivo))
        return;
    QFile::remove(dir.filePath(key));
    QFile::remove(dir.filePath(key + QStringLiteral(".meta")));
}

void registerArquivoMethods(MethodRegistry& r)
{
    namespace S = metodos::TsmPrincipal;
    implement<S::EnviarArquivoAWS>(r, EnviarArquivoAWS);
    implement<S::RetornaArqCodigo>(r, RetornaArqCodigo);
    implement<S::BaixarArquivoAWS>(r, BaixarArquivoAWS);
    implement<S::ApagarArquivoAWS>(r, ApagarArquivoAWS);
    implement<S::DocumentoAssinado>(r, DocumentoAssinado);
    implement<S::GerarRegProfAssinatura>(r, GerarRegProfAssinatura);
    implement<S::GerarRelacionamentoAnexosAtendimento>(r, GerarRelacionamentoAnexosAtendimento);
}

namespace {

// The signing list of a professional (dspDocDisponivelAssinatura): the server
// makes its rows; a client only marks a row of the session user's own
// professional as signed, once. Who signed is the session's user.
RowVerdict documentoAssinatura(const RowChange& c)
{
    if (c.status != QLatin1String("modified"))
        return RowVerdict::refuse(QStringLiteral("Os registros de assinatura são gerados pelo servidor."));
    for (auto it = c.values.constBegin(); it != c.values.constEnd(); ++it)
        if (it.key() != QLatin1String("ASSASSINADO") && it.key() != QLatin1String("ASSDATAASSINATURA")
            && it.key() != QLatin1String("ASSINA"))
            return RowVerdict::refuse(QStringLiteral("Somente a marca de assinatura do documento pode ser alterada."));
    if (c.original.value(QStringLiteral("ASSASSINADO")).toLongLong() != 0)
        return RowVerdict::refuse(QStringLiteral("O documento já foi assinado por este profissional."));
    if (c.value(QStringLiteral("ASSASSINADO")).toLongLong() != 1
        || c.value(QStringLiteral("ASSDATAASSINATURA")).isNull())
        return RowVerdict::refuse(QStringLiteral("A assinatura deve ser marcada com a sua data."));
    const qint64 codigo = c.original.value(QStringLiteral("ASSCODIGO")).toLongLong();
    // Read again: the row as stored, not as the client last saw it.
    const QVector<QVariantList> linha
        = c.db.query(QStringLiteral("SELECT PROCODIGO, ASSASSINADO FROM ARQASSINATURA WHERE ASSCODIGO = ?"), {codigo});
    if (linha.isEmpty())
        return RowVerdict::refuse(QStringLiteral("Registro de assinatura não encontrado."));
    if (linha.first().value(1).toLongLong() != 0)
        return RowVerdict::refuse(QStringLiteral("O documento já foi assinado por este profissional."));
    if (c.scope.restricted) {
        const QVariant proprio
            = c.db.scalar(QStringLiteral("SELECT PROCODIGO FROM USUARIO WHERE USUCODIGO = ?"), {c.scope.user});
        if (proprio.isNull() || proprio.toLongLong() != linha.first().value(0).toLongLong())
            return RowVerdict::refuse(QStringLiteral("Somente o profissional do registro pode assinar o documento."));
    }
    RowVerdict v;
    if (c.scope.user >= 0)
        v.written.insert(QStringLiteral("USUCODIGOASSINATURA"), c.scope.user);
    return v;
}

// The signers of one document (dspArqAssinatura): a row waiting for its
// signature is kept here; the signature itself is marked only by the signing.
RowVerdict assinanteDocumento(const RowChange& c)
{
    const QString assinado = QStringLiteral("O arquivo já está assinado. Não é possível %1!");
    if (c.status != QLatin1String("inserted")) {
        const QVariant atual = c.db.scalar(QStringLiteral("SELECT ASSASSINADO FROM ARQASSINATURA WHERE ASSCODIGO = ?"),
            {c.original.value(QStringLiteral("ASSCODIGO"))});
        if (atual.toLongLong() != 0)
            return RowVerdict::refuse(assinado.arg(
                c.status == QLatin1String("deleted") ? QStringLiteral("excluí-lo") : QStringLiteral("editá-lo")));
    }
    if (c.status == QLatin1String("deleted"))
        return {};
    if (c.value(QStringLiteral("ASSASSINADO")).toLongLong() != 0
        || !c.value(QStringLiteral("ASSDATAASSINATURA")).isNull()
        || (c.changes(QStringLiteral("ARQCODIGO")) && c.status == QLatin1String("modified")))
        return RowVerdict::refuse(QStringLiteral("A assinatura do documento só é marcada ao assiná-lo."));
    if (c.scope.restricted
        && c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PROCODIGO = ? AND CLICODIGO = ?"),
                   {c.value(QStringLiteral("PROCODIGO")), c.scope.customer})
                .toLongLong()
            == 0)
        return RowVerdict::refuse(QStringLiteral("Profissional não encontrado entre os do cliente desta sessão."));
    return {};
}

} // namespace

void registerArquivoGuards(ProviderEngine& engine)
{
    engine.setGuard(
        QStringLiteral("TsmTecCadastro"), QStringLiteral("dspDocDisponivelAssinatura"), documentoAssinatura);
    engine.setGuard(QStringLiteral("TsmTecCadastro"), QStringLiteral("dspArqAssinatura"), assinanteDocumento);
}

} // namespace qv::appserver
