#pragma once
// Files, environment, INI values, the last login, zip and the desktop helpers
// of the Util unit.
#include <QString>

class QWidget;

// The value of an environment variable (name ignoring case); "" when unset.
QString VariavelAmbiente(const QString& nome);
// The user's temporary folder with a trailing separator.
QString PastaTemporaria();
// "%d.%d.%d.%d": the version compiled into the program, for the running
// executable (no argument, or its own file name); "" for any other file.
QString VersaoExecutavel();
QString VersaoExecutavel(const QString& arquivo);
// "-1" when the file does not exist; "0" when the section or key is missing.
QString LeINI(const QString& arquivo, const QString& secao, const QString& chave);
// Creates the file, section and key as needed; raises qv::io::IoError.
void GravaINI(const QString& arquivo, const QString& secao, const QString& chave, const QString& valor);
// "Quilvane.INI" in the temporary folder, section LOGIN, key USUARIO.
QString ArquivoUltimoLogin();
void GravaUltimoLogin(const QString& login);
// "" when the file does not exist; otherwise LeINI ("0" without the key).
QString LeUltimoLogin();
// Replaces `arquivoZip` by an archive holding the one file under its own name.
void CompactaArquivo(const QString& arquivo, const QString& arquivoZip);
// Extracts every entry into the folder part of `caminhoDestino` (up to its
// last separator). "Arquivo não localizado" for a missing archive; an entry
// that would leave the folder refuses the archive.
void DescompactaArquivo(const QString& arquivoZip, const QString& caminhoDestino);
// The size in whole kibibytes; raises when the file is missing or unreadable.
qint64 TamanhoArquivo(const QString& arquivo);
// The folder chosen, trimmed, with a trailing separator; "" when cancelled.
QString SelecionaPasta(const QString& titulo, QWidget* parent = nullptr);
// True when a default printer exists.
bool ExisteImpressoraPadrao();
