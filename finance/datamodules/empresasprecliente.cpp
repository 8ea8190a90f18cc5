// The companies of a pre-client per núcleo (RetornaEmpresasPorNucleo), until the
// quote filing brings its own.
#include "finance/catalog/ArqComercial.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "registry/nucleo/nucleo.h"

#include <QStringList>

#include <exception>

namespace ncm = catalogo::ArqComercial;

// Reads the pre-client's CNPJ once, then asks cdsPesqEmpresa for that CNPJ in each núcleo of the
// comma-separated list. The result is true even when no company matched. On an exception it is
// false with the message in pRetorno, and the núcleos added before it stay in pListaNucleos.
bool TdmArqComercial::RetornaEmpresasPorNucleo(
    int pCepCodigo, const QString& pNucleos, TListaNucleo& pListaNucleos, QString& pRetorno)
{
    try {
        const ncm::cdsPesqPreCliente p(cdsPesqPreCliente);
        p->Close();
        p.Params().CEPCODIGO().SetAsInteger(pCepCodigo);
        p->Open();
        const QString cnpj = p.CEPCNPJ()->AsString();
        const ncm::cdsPesqEmpresa e(cdsPesqEmpresa);
        for (const QString& n : pNucleos.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            e->Close();
            // Trimmed, so "1, 2" gives 1 and 2; text that is not a number becomes 0.
            e.Params().NUCCODIGO().SetAsInteger(n.trimmed().toInt());
            e.Params().EMPCNPJ().SetAsString(cnpj);
            e->Open();
            // A núcleo without a company of this CNPJ gets no entry.
            if (e->IsEmpty())
                continue;
            auto* nucleo = new TNucleo;
            nucleo->SetNucCodigo(n.trimmed().toInt());
            nucleo->SetCliCodigo(e.EMPCODIGO()->AsInteger());
            pListaNucleos.Add(nucleo);
        }
        return true;
    } catch (const std::exception& ex) {
        pRetorno = QString::fromUtf8(ex.what());
        return false;
    }
}
