#pragma once
// The beneficiary's bank settings for a boleto batch: the bank (FEBRABAN code),
// agency, account, beneficiary code and the beneficiary's name, CNPJ and
// address, and the folders and names of the remittance and return files.
//
// JSON form (ToJSON/FromJSON): one member per property under its own name;
// the driver gets its own copy through it.
#include <QJsonObject>
#include <QString>

namespace qv::finance {

// The text properties, and the integer ones.
// clang-format off
#define QV_BOLETOCONFIG_TEXTOS(X) \
    X(Agencia) X(AgenciaDigito) X(Bairro) X(CEP) X(Cidade) X(CNPJCPF) X(CodigoCedente) X(CodigoTransmissao) \
    X(Complemento) X(Conta) X(ContaDigito) X(Convenio) X(Logradouro) X(Modalidade) X(Nome) X(NumeroRes) \
    X(Telefone) X(UF) X(DirArqRemessa) X(DirArqRetorno) X(NomeArqRemessa) X(NomeArqRetorno)
#define QV_BOLETOCONFIG_INTEIROS(X) X(CodBanco) X(CaracTitulo) X(TipoCarteira) X(TipoInscricao)
// clang-format on

class TBoletoConfig {
public:
#define QV_TEXTO(nome)                                                                                                 \
    const QString& nome() const                                                                                        \
    {                                                                                                                  \
        return F##nome;                                                                                                \
    }                                                                                                                  \
    void Set##nome(const QString& v)                                                                                   \
    {                                                                                                                  \
        F##nome = v;                                                                                                   \
    }
#define QV_INTEIRO(nome)                                                                                               \
    int nome() const                                                                                                   \
    {                                                                                                                  \
        return F##nome;                                                                                                \
    }                                                                                                                  \
    void Set##nome(int v)                                                                                              \
    {                                                                                                                  \
        F##nome = v;                                                                                                   \
    }
    QV_BOLETOCONFIG_TEXTOS(QV_TEXTO)
    QV_BOLETOCONFIG_INTEIROS(QV_INTEIRO)
#undef QV_TEXTO
#undef QV_INTEIRO

    QJsonObject ToJSON() const;
    static TBoletoConfig FromJSON(const QJsonObject& o);

private:
#define QV_CAMPO_TEXTO(nome) QString F##nome;
#define QV_CAMPO_INTEIRO(nome) int F##nome = 0;
    QV_BOLETOCONFIG_TEXTOS(QV_CAMPO_TEXTO)
    QV_BOLETOCONFIG_INTEIROS(QV_CAMPO_INTEIRO)
#undef QV_CAMPO_TEXTO
#undef QV_CAMPO_INTEIRO
};

} // namespace qv::finance
