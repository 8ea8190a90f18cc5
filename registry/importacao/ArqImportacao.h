#pragma once
// The employee datasets the spreadsheet imports write through: the employee row
// with its clinical and complementary exams, and the employee's job history
// (catalog registry/catalog/ArqImportacao.json). The analyses, sectors, GHE and
// functions they create are the risk-analysis module's (moduloanalise.h). One
// process-wide instance, dmArqImportacao, created with the registry's modules.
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
        cdsFuncionario = DataSet(QStringLiteral("cdsFuncionario"));
        cdsExaClinico = DataSet(QStringLiteral("cdsExaClinico"));
        cdsExaComplementar = DataSet(QStringLiteral("cdsExaComplementar"));
        cdsFunProfissiografia = DataSet(QStringLiteral("cdsFunProfissiografia"));
    }
    qv::data::TClientDataSet *cdsFuncionario, *cdsExaClinico, *cdsExaComplementar, *cdsFunProfissiografia;
};

extern TdmArqImportacao* dmArqImportacao;
