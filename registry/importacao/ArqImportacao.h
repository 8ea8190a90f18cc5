#pragma once
// The datasets the spreadsheet imports write through: risk analyses, sectors,
// exposure groups and their functions, the employee row with its clinical and
// complementary exams, and the employee's job history (catalog
// registry/catalog/ArqImportacao.json). One process-wide instance,
// dmArqImportacao, created with the registry's modules.
#include "core/datamodules/modulodados.h"

namespace qv::catalog {
class Catalog;
}

class TdmArqImportacao : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqImportacao(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr)
        : TModuloDados(QStringLiteral("TdmArqImportacao"), QStringLiteral("dmArqImportacao"), owner, catalogo)
    {
        CriaDoCatalogo(GanchosModulo::Cadastro());
        cdsAnaliseRisco = DataSet(QStringLiteral("cdsAnaliseRisco"));
        cdsSetor = DataSet(QStringLiteral("cdsSetor"));
        cdsGHE = DataSet(QStringLiteral("cdsGHE"));
        cdsGHEFuncao = DataSet(QStringLiteral("cdsGHEFuncao"));
        cdsFuncionario = DataSet(QStringLiteral("cdsFuncionario"));
        cdsExaClinico = DataSet(QStringLiteral("cdsExaClinico"));
        cdsExaComplementar = DataSet(QStringLiteral("cdsExaComplementar"));
        cdsFunProfissiografia = DataSet(QStringLiteral("cdsFunProfissiografia"));
    }
    qv::data::TClientDataSet *cdsAnaliseRisco, *cdsSetor, *cdsGHE, *cdsGHEFuncao, *cdsFuncionario, *cdsExaClinico,
        *cdsExaComplementar, *cdsFunProfissiografia;
};

extern TdmArqImportacao* dmArqImportacao;
