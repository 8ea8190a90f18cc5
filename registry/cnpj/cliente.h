#pragma once
// TCliente: a company's registration data as the CNPJ lookup found them, handed
// to the caller in a JSON form (ToJSon) that JsonParaCliente reads back.
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>

class TCliente {
public:
    QString NaturezaJuridica, ViewState, EmpresaTipo;
    QDateTime Abertura;
    QString RazaoSocial, Fantasia, CNAE1, CNAE2, Endereco, Numero, Complemento;
    QString CEP() const { return FCEP; }
    void SetCEP(const QString& cep); // keeps only the digits
    QString Bairro, Cidade, UF, Situacao, CNPJ;
    QDateTime DataSituacao;
    QString EndEletronico, Telefone, Telefone2, Telefone3, EFR, MotivoSituacaoCad;

    // {"type": "UCliente.TCliente", "id": 1, "fields": {"FNaturezaJuridica": ..., ...}}
    QJsonObject ToJSon() const;

private:
    QString FCEP;
    friend std::unique_ptr<TCliente> JsonParaCliente(const QJsonObject& json);
};

// A new TCliente from ToJSon's form (fields missing or of another type stay empty).
std::unique_ptr<TCliente> JsonParaCliente(const QJsonObject& json);
