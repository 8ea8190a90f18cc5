#pragma once
// The company data module: the client companies and their child records
// (contacts, exam prices, active analyses, work posts, job titles,
// professionals, third parties, billing items, documents, portal users, release
// rules, attendance posts, services, sellers) and the company datasets of the
// reports. Its datasets come from the catalog (registry/catalog/ArqAdmCadEmpresa.json);
// the module adds the defaults of new rows and the seller's commission text.
// One process-wide instance, dmArqAdmCadEmpresa, created under "Criando Modulo
// de Empresa".
#include "core/datamodules/modulodados.h"

#include <QString>
#include <QVariant>

namespace qv::catalog {
class Catalog;
}

class TdmArqAdmCadEmpresa : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqAdmCadEmpresa(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);

    qv::data::TClientDataSet *cdsEmpresa, *cdsEmpContato, *cdsEmpExame, *cdsEmpAnaliseAtiva, *cdsPostoTrabalho,
        *cdsCargo, *cdsProfissional, *cdsTerceiro, *cdsEmpFaturamento, *cdsEmpFaturamentoFixo, *cdsEmpArquivo,
        *cdsEmpUsuario, *cdsEmpContFaturamento, *cdsLibValidacao, *cdsEmpRel, *cdsEmpExameRel, *cdsEmpFaturamentoRel,
        *cdsEmpContFaturamentoRel, *cdsEmpPAtendimento, *cdsEmpServicos, *cdsNucleoEmpresa, *cdsEmpProExame,
        *cdsGrupoFaturamento, *cdsVendedorCliente, *cdsClone, *cdsEmpFatFixoDet;
    qv::data::TDataSource *dsEmpresa, *dsEmpContato, *dsEmpExame, *dsEmpAnaliseAtiva, *dsPostoTrabalho, *dsCargo,
        *dsProfissional, *dsTerceiro, *dsEmpFaturamento, *dsEmpFaturamentoFixo, *dsEmpArquivo, *dsEmpUsuario,
        *dsEmpContFaturamento, *dsLibValidacao, *dsEmpRel, *dsEmpExameRel, *dsEmpFaturamentoRel,
        *dsEmpContFaturamentoRel, *dsEmpPAtendimento, *dsEmpServicos, *dsNucleoEmpresa, *dsEmpProExame,
        *dsGrupoFaturamento, *dsVendedorCliente, *dsClone, *dsEmpFatFixoDet;

    // The seller's commission as shown: "#0.00%" with the decimal comma; a null
    // commission shows 0,00%.
    static QString PercentualComissao(const QVariant& comissao);

    // Copies the rows (and fields) of a dataset of this module into cdsClone.
    void CopiaParaClone(qv::data::TClientDataSet* origem);

    void cdsEmpExameAfterInsert(qv::data::TClientDataSet* dataSet);
    void cdsEmpProExameAfterInsert(qv::data::TClientDataSet* dataSet);
    void cdsPostoTrabalhoAfterInsert(qv::data::TClientDataSet* dataSet);
    void cdsTerceiroAfterInsert(qv::data::TClientDataSet* dataSet);
    void cdsVendedorClienteCalcFields(qv::data::TClientDataSet* dataSet);
};

extern TdmArqAdmCadEmpresa* dmArqAdmCadEmpresa;
