#pragma once
// The stored files, for the methods of other groups that file what a client
// sent inside a larger call (the attachments of the provisional finance
// entries): the same objects and owner records as EnviarArquivoAWS
// (arquivos.cpp).
#include "server/appserver/methods.h"

#include <QByteArray>
#include <QString>

namespace qv::appserver {

// Whether the server has a folder for stored files; false with the reason.
bool armazenamentoDisponivel(MethodCall& c, QString& pRetorno);
// Stores the bytes as a new object of the session's customer under a new GUID
// ("{...}" in `guid`); false with the reason (storage not configured, a file
// above the limit, a failed write), nothing stored.
bool armazenaArquivo(MethodCall& c, const QByteArray& bytes, const QString& nome, QString& guid, QString& pRetorno);
// Takes away an object stored by armazenaArquivo (a call that fails after it).
void removeArquivoArmazenado(MethodCall& c, const QString& guid);

} // namespace qv::appserver
