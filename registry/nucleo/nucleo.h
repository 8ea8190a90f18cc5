#pragma once
// TNucleo: the few facts of a núcleo that the eSocial sending and the commercial
// module carry around (code, customer, certificate file, its password, CNPJ), with
// the JSON form of the server's DadosNucleo. TListaNucleo owns a list of them.
#include <QJsonObject>
#include <QList>
#include <QString>

class TNucleo {
public:
    int NucCodigo() const { return FNucCodigo; }
    void SetNucCodigo(int v) { FNucCodigo = v; }
    int CliCodigo() const { return FCliCodigo; }
    void SetCliCodigo(int v) { FCliCodigo = v; }
    QString NucCertificadoDigital() const { return FNucCertificadoDigital; }
    void SetNucCertificadoDigital(const QString& v) { FNucCertificadoDigital = v; }
    QString NucSenhaCertificado() const { return FNucSenhaCertificado; }
    void SetNucSenhaCertificado(const QString& v) { FNucSenhaCertificado = v; }
    QString NucCNPJ() const { return FNucCNPJ; }
    void SetNucCNPJ(const QString& v) { FNucCNPJ = v; }

    // Members named after the fields without their "F", first letter in lower case.
    QJsonObject ToJson() const;
    static TNucleo FromJson(const QJsonObject& o);

private:
    int FNucCodigo = 0;
    int FCliCodigo = 0;
    QString FNucCertificadoDigital;
    QString FNucSenhaCertificado;
    QString FNucCNPJ;
};

class TListaNucleo {
public:
    TListaNucleo() = default;
    ~TListaNucleo();
    TListaNucleo(const TListaNucleo&) = delete;
    TListaNucleo& operator=(const TListaNucleo&) = delete;

    // The list owns the entry from now on.
    void Add(TNucleo* nucleo);
    int Count() const { return int(FLista.size()); }
    // nullptr past the end.
    TNucleo* Nucleos(int indice) const;
    // Replaces the entry at a position inside the list (the replaced entry stays
    // its caller's, who read it before); a position outside the list is ignored.
    void SetNucleos(int indice, TNucleo* nucleo);

private:
    QList<TNucleo*> FLista;
};
