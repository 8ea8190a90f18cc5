#pragma once
// The updater's command line and the names and address derived from it.
//
//   Atualizador <main executable's file name> <version> <extra folders>
//
// The third argument is a comma list in which "@@" stands for a double quote, so
// that an item with blanks or commas can be quoted inside a quoted argument.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qv::updater {

// Longest texts and most folders taken from the command line.
constexpr int kMaxNomeExecutavel = 255;
constexpr int kMaxVersao = 64;
constexpr int kMaxRepositorios = 64;
constexpr int kMaxTextoRepositorios = 32 * 1024;

// The download's fixed name on the installer server and the name of the copies
// in the extra folders.
inline constexpr char kArquivoServidor[] = "Quilvane.ex_";
inline constexpr char kExecutavelRepositorio[] = "Quilvane.exe";

// Splits a comma text: items are separated by commas and, outside quotes, by
// blanks (characters up to the space); a quoted item loses its quotes and a
// doubled quote inside it stands for one. A comma at the very end adds an empty
// item.
QStringList separaTextoVirgulas(const QString& texto);

// The extra folders of the third argument: "@@" replaced by a double quote, then
// split as a comma text; empty items are dropped (an empty folder text would
// name the working folder). Raises qv::sys::Error when there are too many.
QStringList leRepositorios(const QString& argumento);

// The file name with its extension (from the last dot of the name) replaced by
// `extensao`, or with `extensao` appended when it has none.
QString trocaExtensao(const QString& nome, const QString& extensao);

// A bare file name: not empty, no folder part, not "." or "..".
bool nomeExecutavelValido(const QString& nome);
// A version as servers report it: letters, digits, ".", "_" and "-" only.
bool versaoValida(const QString& versao);

// The download address: the base address (a trailing "/" added when missing),
// the version with every "." replaced by "_", "/" and "Quilvane.ex_".
QUrl enderecoDownload(const QUrl& base, const QString& versao);

struct Argumentos {
    QString sExeCliente;
    QString sVersao;
    QStringList sRepositorio;
};

// Reads the three positional arguments (missing ones are empty).
Argumentos leArgumentos(const QStringList& argumentos);

} // namespace qv::updater
