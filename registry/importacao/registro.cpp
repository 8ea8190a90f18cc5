#include "registry/importacao/registro.h"

#include "core/main/telas.h"
#include "registry/importacao/importacaocliente.h"
#include "registry/importacao/importacaoprestador.h"
#include "registry/importacao/progresso.h"

#include <QVariantMap>

namespace qv::registry {

void RegistraImportacoes()
{
    // In: NUCCODIGO, USUCODIGO, ARQUIVO. Out: RETORNO.
    qv::core::RegistraRotinaValores(QStringLiteral("TImportacaoCliente.ImportarPlanilha"), [](QVariantMap& v) {
        QString retorno;
        const bool ok = ExecutaComProgresso(QStringLiteral("Aguarde - Realizando importação de clientes"),
                                            [&](const importacao::Acompanhamento& a) {
                                                return TImportacaoCliente::ImportarPlanilha(
                                                    v.value(QStringLiteral("NUCCODIGO")).toInt(),
                                                    v.value(QStringLiteral("USUCODIGO")).toInt(),
                                                    v.value(QStringLiteral("ARQUIVO")).toString(), retorno, a);
                                            });
        v.insert(QStringLiteral("RETORNO"), retorno);
        return ok;
    });
    // In: CLICODIGO, NUCCODIGO, ARQUIVO. Out: RETORNO.
    qv::core::RegistraRotinaValores(QStringLiteral("TImportacaoPrestador.ImportarPlanilha"), [](QVariantMap& v) {
        QString retorno;
        const bool ok = ExecutaComProgresso(QStringLiteral("Aguarde - Realizando importação de prestadores"),
                                            [&](const importacao::Acompanhamento& a) {
                                                return TImportacaoPrestador::ImportarPlanilha(
                                                    v.value(QStringLiteral("CLICODIGO")).toInt(),
                                                    v.value(QStringLiteral("NUCCODIGO")).toInt(),
                                                    v.value(QStringLiteral("ARQUIVO")).toString(), retorno, a);
                                            });
        v.insert(QStringLiteral("RETORNO"), retorno);
        return ok;
    });
}

} // namespace qv::registry
