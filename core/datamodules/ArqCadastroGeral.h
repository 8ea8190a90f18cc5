#pragma once
// The general registry data module: users and access levels, núcleos and their
// attendance posts, professionals, the exam catalogue, risks, EPI/EPC, equipment,
// occupations and CNAE, document models, training certificates and services.
// Its datasets come from the catalog (core/catalog/ArqCadastroGeral.json); the
// module adds the after-insert defaults, the calculated fields and the reloading
// of dependent datasets. One process-wide instance, dmArqCadastroGeral.
#include "core/datamodules/modulodados.h"

#include <QString>

namespace qv::catalog {
class Catalog;
}

class TdmArqCadastroGeral : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqCadastroGeral(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);

    qv::data::TClientDataSet *cdsUsuario, *cdsExame, *cdsPAtendimento, *cdsProDisponibilidade, *cdsModeloPPRA,
        *cdsModeloLaudo, *cdsEmpCerFuncionario, *cdsEmpCertificado, *cdsEmpresa, *cdsLaudoAudiometrico, *cdsModeloPCMSO,
        *cdsModeloAnexo, *cdsRisco, *cdsAgenteRisco, *cdsUnidadeRisco, *cdsExameRisco, *cdsUnidadeRiscoLT, *cdsOcupacao,
        *cdsPerfilOcupacional, *cdsGrupoAcesso, *cdsModulo, *cdsRotina, *cdsNivelAcesso, *cdsConsNucleo, *cdsAteServico,
        *cdsAteServicoDetalhe;
    qv::data::TDataSource *dsRisco, *dsAgenteRisco, *dsUnidadeRisco, *dsOcupacao, *dsGrupoAcesso, *dsModulo, *dsRotina;

    // Whether the access-levels screen exists now (the group, module and routine
    // data changes reopen cdsNivelAcesso only then); set by that screen.
    static bool TelaNivelAcessoAberta;

    // The calculated texts of a núcleo row (also used by tests with plain values).
    struct Endereco {
        QString tipo, endereco, numero, complemento, bairro, cep, cidade, estado, ddd, telefone;
    };
    static QString EnderecoCompleto(const Endereco& e);
    static QString EnderecoCompleto2(const Endereco& e);
    static QString DescDiaSemana(int dia);

private:
    void cdsNivelAcessoBeforeClose();
};

extern TdmArqCadastroGeral* dmArqCadastroGeral;
