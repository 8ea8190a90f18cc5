#pragma once
// The XML writer of the event documents: one call per element naming its kind,
// its length limits and whether it is required; the document has no
// indentation and no line breaks. Values are never cut: a value outside its
// limits is written whole and only noted among the alerts.
#include <QDate>
#include <QString>
#include <QStringList>

namespace qv::esocial {

enum TTipoCampo { tcStr, tcInt, tcDat, tcDe4 };

class TGeradorXml {
public:
    // Appends the group's tag: "name" opens it, "/name" closes it.
    void wGrupo(const QString& tag);
    void wCampo(TTipoCampo tipo, const QString& nome, int minimo, int maximo, int ocorrencia, const QString& valor);
    void wCampo(TTipoCampo tipo, const QString& nome, int minimo, int maximo, int ocorrencia, qint64 valor);
    void wCampo(TTipoCampo tipo, const QString& nome, int minimo, int maximo, int ocorrencia, int valor)
    {
        wCampo(tipo, nome, minimo, maximo, ocorrencia, qint64(valor));
    }
    void wCampo(TTipoCampo tipo, const QString& nome, int minimo, int maximo, int ocorrencia, double valor);
    void wCampo(TTipoCampo tipo, const QString& nome, int minimo, int maximo, int ocorrencia, const QDate& valor);
    void wTexto(const QString& texto) { m_buffer += texto; }

    const QString& ArquivoFormatoXML() const { return m_buffer; }
    // Advisory notes (a required value missing, a length outside its limits).
    const QStringList& ListaDeAlertas() const { return m_alertas; }

    // The text rules of a text element: code page, base letters, blanks for
    // control characters, entities, single blanks, no line breaks, trimmed.
    static QString TrataTexto(const QString& valor);

private:
    void escreve(
        const QString& nome, int minimo, int maximo, int ocorrencia, const QString& texto, bool vazio, bool jaTratado);

    QString m_buffer;
    QStringList m_alertas;
};

} // namespace qv::esocial
