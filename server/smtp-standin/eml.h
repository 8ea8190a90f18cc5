#pragma once
// Reading back what the SMTP stand-in wrote: the .eml files of its folder and
// the parts of one message (headers unfolded and decoded from RFC 2047 encoded
// words, the text part decoded from quoted-printable or base64, attachments in
// base64 decoded). Meant for tests and for looking at a local run's mail; it
// reads the messages this program composes, not every MIME layout there is.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qv::standin {

struct EmlAnexo {
    QString nome; // filename of the Content-Disposition
    QByteArray tipo; // the Content-Type, without parameters
    QByteArray dados;
};

struct Eml {
    QMap<QByteArray, QString> cabecalhos; // lower-case name -> decoded value
    QString texto; // the text part, with \n line ends
    QList<EmlAnexo> anexos;
    QString arquivo; // the file it came from

    QString cabecalho(const char* nome) const { return cabecalhos.value(QByteArray(nome).toLower()); }
    // The addresses of To or Cc, bare ("nome@dominio").
    QStringList enderecos(const char* nome) const;
};

// One message; a part it cannot read is left out rather than guessed.
Eml lerEml(const QByteArray& mensagem);
// Every .eml of the folder, oldest first (the stand-in numbers them in order).
QList<Eml> lerPastaEml(const QString& pasta);

} // namespace qv::standin
