/*
 * Queries the companies with blocked billing for a núcleo and, if there are some, previews them in
 * a report. The dataset is opened first only to learn whether it is empty; the report module is
 * then created in the global dmArqRelatorioFast, given the template and the user name, and
 * destroyed on the way out.
 */
#include "core/report/restricaofinanceira.h"

#include "core/catalog/ArqConsulta.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/report/vinculos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"

#include <QApplication>

using qv::data::FieldType;

void RelatorioEmpresasRestricaoFinanceira(int pNucleo, const QString& pUsuario)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Cursor {
        ~Cursor()
        {
            // Matters when an exception leaves the function early; on the other paths the cursor
            // is already restored.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        }
    } cursor;
    using B = catalogo::ArqConsulta::cdsEmpBloqFaturamento;
    qv::data::TClientDataSet* cds = DataSetDoModulo(QStringLiteral("dmArqConsulta"), B::Nome);
    if (!cds)
        throw qv::data::EDatabaseError(QStringLiteral("dmArqConsulta.%1 não está disponível").arg(B::Nome));
    cds->Close();
    qv::data::TParam* p = cds->Params().FindParam(B::Param::NUCCODIGO);
    (p ? *p : cds->Params().CreateParam(FieldType::Integer, B::Param::NUCCODIGO)).SetAsInteger(pNucleo);
    cds->Open();
    if (cds->IsEmpty()) {
        // Restored before the message, which would otherwise show under the wait cursor.
        QApplication::restoreOverrideCursor();
        MsgInformacao(QStringLiteral("Não existem empresas com restrições financeiras !"));
        return;
    }
    QApplication::restoreOverrideCursor();
    dmArqRelatorioFast = new TdmArqRelatorioFast();
    // Frees the module and clears the global on each exit, the missing template and exceptions
    // included.
    struct Libera {
        ~Libera()
        {
            delete dmArqRelatorioFast;
            dmArqRelatorioFast = nullptr;
        }
    } libera;
    QString caminho;
    CarregaRelatorio(QStringLiteral("RestricaoFinanceira.fr3"), pNucleo, caminho);
    if (caminho.isEmpty())
        return;
    dmArqRelatorioFast->frxReport->loadFromFile(caminho);
    dmArqRelatorioFast->frxReport->setVariable(QStringLiteral("Usuario"), qv::report::Report::quoted(pUsuario));
    dmArqRelatorioFast->frxReport->showPreview();
}
