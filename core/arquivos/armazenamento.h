#pragma once
// Stored files: documents kept in the object storage under a GUID, described by
// rows on the application server. Uploads and deletions go through the server's
// methods; downloads come through the server (VisualizarArquivo) or straight from
// the storage's two base addresses by the GUID (BaixarArquivoAWS), with the
// transfer window shown. The pieces that need neither the server nor a window
// (GUIDs, safe names, the storage addresses) are in core/util/armazenamento.h.
#include "core/util/armazenamento.h"

#include <QString>

#include <functional>
#include <memory>

class TfrmGerenciamentoArquivo;

namespace qv::data {
class TClientDataSet;
}
namespace qv::remote {
class TDBXConnection;
}

class TArquivo {
public:
    int ArqCodigo() const { return FArqCodigo; }
    void SetArqCodigo(int v) { FArqCodigo = v; }
    int CliCodigo() const { return FCliCodigo; }
    void SetCliCodigo(int v) { FCliCodigo = v; }
    int NucCodigo() const { return FNucCodigo; }
    void SetNucCodigo(int v) { FNucCodigo = v; }
    QString Tabela() const { return FTabela; }
    void SetTabela(const QString& v) { FTabela = v; }
    int Chave1() const { return FChave1; }
    void SetChave1(int v) { FChave1 = v; }
    int Chave2() const { return FChave2; }
    void SetChave2(int v) { FChave2 = v; }
    QString Guid() const { return FGuid; }
    void SetGuid(const QString& v) { FGuid = v; }
    QString ArqDescricao() const { return FArqDescricao; }
    void SetArqDescricao(const QString& v) { FArqDescricao = v; }
    QString ArqNome() const { return FArqNome; }
    void SetArqNome(const QString& v) { FArqNome = v; }
    QString ArqDir() const { return FArqDir; }
    void SetArqDir(const QString& v) { FArqDir = v; }
    QString ArqWeb() const { return FArqWeb; }
    void SetArqWeb(const QString& v) { FArqWeb = v; }
    QString Assina() const { return FAssina; }
    void SetAssina(const QString& v) { FAssina = v; }

    // Uploads ArqDir under a new GUID (zipped first with `compacta`); with
    // `adicionaRegistro` the attachment row is added and applied. A missing local
    // file raises qv::io::IoError.
    bool Enviar(bool adicionaRegistro, bool compacta, const QString& bucket);

private:
    int FArqCodigo = 0;
    int FCliCodigo = 0;
    int FNucCodigo = 0;
    QString FTabela;
    int FChave1 = 0;
    int FChave2 = 0;
    QString FGuid;
    QString FArqDescricao;
    QString FArqNome;
    QString FArqDir;
    QString FArqWeb;
    QString FAssina;
};

// Fetches a stored attachment through the server into ArqDir / ArqNome.
bool VisualizarArquivo(const QString& bucket, TArquivo& arquivo, bool abrir, QString& nomeArquivo);
// Direct download by GUID from the storage addresses into pasta / nome (a zip
// archive is unpacked into the folder). The bucket and the last flag are unused.
bool BaixarArquivoAWS(const QString& guid, const QString& pasta, const QString& nome, const QString& bucket, bool abrir,
    bool segundo = true);
// Uploads pasta / arquivo under the GUID with the transfer window shown.
bool SubirArquivoAWS(const QString& pasta, const QString& arquivo, const QString& guid);
// Deletes a stored object.
bool ExcluirArquivoAWS(const QString& guid);

// Where the routines reach the server: the connection for a proxy and the
// attachment dataset (the main data module's, unless replaced, as tests do).
struct ContextoArmazenamento {
    std::function<qv::remote::TDBXConnection*()> conexao;
    qv::data::TClientDataSet* arquivos = nullptr;
    qv::data::TClientDataSet* empArquivos = nullptr; // the company documents (cdsEmpArquivo)
    // Shows the duplicate dialog modally (tests press its buttons); empty: exec().
    std::function<void(TfrmGerenciamentoArquivo&)> mostraEscolha{};
};
void DefineContextoArmazenamento(const ContextoArmazenamento& c); // empty restores the data module's
// The company documents (cdsEmpArquivo) belong to the company data module: it
// hands over a function giving its dataset when it is created (and an empty one
// when it goes), so that AnexarArquivoEmpresa and the duplicate dialog work on
// that module's own dataset. A context's empArquivos (tests) wins over it.
void DefineDocumentosEmpresa(std::function<qv::data::TClientDataSet*()> fornecedor);
// The attachment dataset in use (cdsNucArquivos).
qv::data::TClientDataSet* ContextoArmazenamentoArquivos();

// Files a local document (pasta / documento, zipped as pasta / arquivoZip) in the
// company's document list; a namesake (a description containing this one) opens
// the duplicate dialog: store both, replace or ignore.
void AnexarArquivoEmpresa(const QString& descricao, const QString& documento, const QString& pasta,
    const QString& arquivoZip, int empCodigo, int tipoDocumento, bool web, bool pergunta, int chaveReferencia);

// The process-wide transfer window while a transfer or a filing runs.
extern TfrmGerenciamentoArquivo* frmGerenciamentoArquivo;
