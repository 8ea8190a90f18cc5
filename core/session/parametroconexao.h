#pragma once
// TParametroConexao: a customer's server connection parameters as the
// management API answers them and CFG.CONFIG keeps them. JSON form: one object
// with, in this order, "serHost", "cliCodigo", "serPorta", "msgErro", "status",
// "cNPJ", "serProtocolo", "serPortaHTTP".
#include <QByteArray>
#include <QString>
#include <memory>

class TParametroConexao {
public:
    const QString& SerHost() const { return FSerHost; }
    void SetSerHost(const QString& v) { FSerHost = v; }
    int CliCodigo() const { return FCliCodigo; }
    void SetCliCodigo(int v) { FCliCodigo = v; }
    int SerPorta() const { return FSerPorta; }
    void SetSerPorta(int v) { FSerPorta = v; }
    const QString& MsgErro() const { return FMsgErro; }
    void SetMsgErro(const QString& v) { FMsgErro = v; }
    bool Status() const { return FStatus; }
    void SetStatus(bool v) { FStatus = v; }
    const QString& CNPJ() const { return FCNPJ; }
    void SetCNPJ(const QString& v) { FCNPJ = v; }
    const QString& SerProtocolo() const { return FSerProtocolo; }
    void SetSerProtocolo(const QString& v) { FSerProtocolo = v; }
    int SerPortaHTTP() const { return FSerPortaHTTP; }
    void SetSerPortaHTTP(int v) { FSerPortaHTTP = v; }

    // The JSON text, keys in the order above (compact, UTF-8).
    QByteArray ToJson() const;
    // Parses a JSON object; fields it lacks keep their zero values. Raises
    // std::runtime_error when the text is not a JSON object.
    static std::unique_ptr<TParametroConexao> FromJson(const QByteArray& json);

    // Reads the whole file and parses it; raises on a missing or invalid file.
    static std::unique_ptr<TParametroConexao> LoadFromFile(const QString& pArquivo);
    // Writes the JSON text as the only line of the file (followed by a line
    // break), replacing it; raises when it cannot be written.
    void SaveToFile(const QString& pArquivo) const;

private:
    QString FSerHost;
    int FCliCodigo = 0;
    int FSerPorta = 0;
    QString FMsgErro;
    bool FStatus = false;
    QString FCNPJ;
    QString FSerProtocolo;
    int FSerPortaHTTP = 0;
};
