#pragma once
// What stored files need without the server or a window: GUIDs, file names that
// came from outside, the storage's base addresses, the server's download answer
// and the opening of a fetched document (core/arquivos/armazenamento.h has the
// transfers).
//
// Installation settings (no built-in values): the storage base addresses come
// from QUILVANE_ARMAZENAMENTO_PRINCIPAL and QUILVANE_ARMAZENAMENTO_EMPRESAS (plain
// http:// addresses ending in "/"); tests set them with DefineEnderecosArmazenamento.
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <memory>

class QBuffer;

// The server's download answer ([bytes as "n,n,...", count, name]) as a stream
// the caller owns; false with the error's text in `nomeArquivo`.
bool JsonParaArquivo(const QJsonValue& json, std::unique_ptr<QBuffer>& stream, QString& nomeArquivo);
// A new GUID in the braced text form.
QString NovoGuid();
// True for a braced GUID text.
bool GuidValido(const QString& guid);
// The file name of a name that came from outside (a server row): no folder part,
// no control characters, not "." or ".."; empty when nothing usable remains.
QString NomeArquivoSeguro(const QString& nome);
// Opens a fetched document with the desktop's default program; only documents
// (PDF, images, office and text files): anything else is refused with a message
// naming its type. False when refused or the desktop could not open it.
bool AbreDocumentoArmazenado(const QString& caminho);

struct EnderecosArmazenamento {
    QUrl principal;
    QUrl empresas;
};
EnderecosArmazenamento EnderecosArmazenamentoConfigurados();
void DefineEnderecosArmazenamento(const EnderecosArmazenamento& e); // empty addresses restore the settings
