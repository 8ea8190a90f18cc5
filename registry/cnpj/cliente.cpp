/*
 * Carries a record to a JSON object and back. ToJSon and JsonParaCliente each spell out the same
 * "F..." keys by hand, so a field added or renamed on one side has to change on the other too, or
 * its value is lost in the round trip without an error. The "type" and "id" that ToJSon writes are
 * not checked on reading.
 */
#include "registry/cnpj/cliente.h"

#include "core/util/texto.h"

namespace {

QJsonValue data(const QDateTime& d)
{
    // An invalid date is written as JSON null, which leData reads back as an invalid date, so an
    // unset date survives the round trip.
    return d.isValid() ? QJsonValue(d.toString(Qt::ISODateWithMs)) : QJsonValue();
}

QDateTime leData(const QJsonValue& v)
{
    return v.isString() ? QDateTime::fromString(v.toString(), Qt::ISODateWithMs) : QDateTime();
}

} // namespace

void TCliente::SetCEP(const QString& cep)
{
    FCEP = SomenteNumeros(cep);
}

QJsonObject TCliente::ToJSon() const
{
    const QJsonObject f{{"FNaturezaJuridica", NaturezaJuridica}, {"FViewState", ViewState},
        {"FEmpresaTipo", EmpresaTipo}, {"FAbertura", data(Abertura)}, {"FRazaoSocial", RazaoSocial},
        {"FFantasia", Fantasia}, {"FCNAE1", CNAE1}, {"FCNAE2", CNAE2}, {"FEndereco", Endereco}, {"FNumero", Numero},
        {"FComplemento", Complemento}, {"FCEP", FCEP}, {"FBairro", Bairro}, {"FCidade", Cidade}, {"FUF", UF},
        {"FSituacao", Situacao}, {"FCNPJ", CNPJ}, {"FDataSituacao", data(DataSituacao)},
        {"FEndEletronico", EndEletronico}, {"FTelefone", Telefone}, {"FTelefone2", Telefone2},
        {"FTelefone3", Telefone3}, {"FEFR", EFR}, {"FMotivoSituacaoCad", MotivoSituacaoCad}};
    return {{"type", "UCliente.TCliente"}, {"id", 1}, {"fields", f}};
}

std::unique_ptr<TCliente> JsonParaCliente(const QJsonObject& json)
{
    auto c = std::make_unique<TCliente>();
    const QJsonObject f = json.value(QLatin1String("fields")).toObject();
    auto t = [&f](const char* n) { return f.value(QLatin1String(n)).toString(); };
    c->NaturezaJuridica = t("FNaturezaJuridica");
    c->ViewState = t("FViewState");
    c->EmpresaTipo = t("FEmpresaTipo");
    c->Abertura = leData(f.value(QLatin1String("FAbertura")));
    c->RazaoSocial = t("FRazaoSocial");
    c->Fantasia = t("FFantasia");
    c->CNAE1 = t("FCNAE1");
    c->CNAE2 = t("FCNAE2");
    c->Endereco = t("FEndereco");
    c->Numero = t("FNumero");
    c->Complemento = t("FComplemento");
    // Written straight to the private field through the friend access, without SetCEP's filter, so
    // a CEP that stands in the JSON with punctuation keeps it.
    c->FCEP = t("FCEP");
    c->Bairro = t("FBairro");
    c->Cidade = t("FCidade");
    c->UF = t("FUF");
    c->Situacao = t("FSituacao");
    c->CNPJ = t("FCNPJ");
    c->DataSituacao = leData(f.value(QLatin1String("FDataSituacao")));
    c->EndEletronico = t("FEndEletronico");
    c->Telefone = t("FTelefone");
    c->Telefone2 = t("FTelefone2");
    c->Telefone3 = t("FTelefone3");
    c->EFR = t("FEFR");
    c->MotivoSituacaoCad = t("FMotivoSituacaoCad");
    return c;
}
