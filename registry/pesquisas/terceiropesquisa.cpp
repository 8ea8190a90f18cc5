/*
 * Searches third parties by code or by name and hands the chosen one back to a caller.
 * PesquisarTerceiro creates the dialog, runs it modally and reads the result from the current row
 * of the shared dataset, not from the dialog's controls. FormShow closes that dataset first, so a
 * row read after OK comes from a search made in this dialog.
 */
#include "registry/pesquisas/terceiropesquisa.h"
#include "core/catalog/ArqConsulta.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"

using qv::data::TClientDataSet;
namespace consultaTerceiroPesq = catalogo::ArqConsulta;

TfrmTerceiroPesquisa* frmTerceiroPesquisa = nullptr;

namespace {

TClientDataSet* terceiros()
{
    return dmArqConsulta->DataSet(QStringLiteral("cdsTerceiro"));
}

} // namespace

TfrmTerceiroPesquisa::TfrmTerceiroPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaTerceiroPesq::cdsTerceiro::Campo;
    setObjectName(QStringLiteral("frmTerceiroPesquisa"));
    SetCaption(QStringLiteral("Consulta - Terceiros"));
    cbxPesquisa->addItems({QStringLiteral("Código"), QStringLiteral("Razão Social")});
    // The items above were added in the order of the enum Tipo, which is also the combo index that
    // btnPesquisarClick compares.
    cbxPesquisa->setCurrentIndex(RazaoSocial);
    dsDados->SetDataSet(terceiros());
    grdDados->AddColumn(C::TERCNPJ, QStringLiteral("CNPJ"));
    grdDados->AddColumn(C::TERNOME, QStringLiteral("Razão Social"));
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmTerceiroPesquisa::btnPesquisarClick);
}

void TfrmTerceiroPesquisa::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    // The dataset outlives the dialog, so without this the rows of an earlier search would still
    // be listed.
    terceiros()->Close();
}

void TfrmTerceiroPesquisa::btnPesquisarClick(QObject*)
{
    qv::ui::TBusyCursor espera;
    const consultaTerceiroPesq::cdsTerceiro ds(terceiros());
    const auto p = ds.Params();
    ds->Close();
    p.NUCCODIGO().SetValue(Sessao.NucCodigo);
    p.TERATIVO().SetValue(1);
    if (cbxPesquisa->currentIndex() == Codigo) {
        bool ok = false;
        const int codigo = edtPesquisa->text().trimmed().toInt(&ok);
        p.TIPOPARAMETRO().SetValue(1);
        // Text that is not a whole number searches for code 0: " 12 " gives 12, "um" gives 0.
        p.TERCODIGO().SetValue(ok ? codigo : 0);
    } else {
        p.TIPOPARAMETRO().SetValue(2);
        p.TERNOME().SetValue(edtPesquisa->text());
    }
    ds->Open();
}

bool TfrmTerceiroPesquisa::PesquisarTerceiro(int& pTerCodigo, QString& pTerNome, int& pEmpCodigo, int& pTipoFaturamento)
{
    bool achou = false;
    frmTerceiroPesquisa = new TfrmTerceiroPesquisa(nullptr);
    auto libera = [] {
        delete frmTerceiroPesquisa;
        frmTerceiroPesquisa = nullptr;
    };
    {
        // Frees the dialog and clears the global pointer on every way out of this block,
        // exceptions included.
        const auto liberaSempre = qScopeGuard(libera);
        if (frmTerceiroPesquisa->LightBox() == qv::ui::mrOk) {
            const consultaTerceiroPesq::cdsTerceiro ds(terceiros());
            // OK can be pressed before any search, when the dataset is still closed, or on an
            // empty result; both return false.
            if (ds->Active() && !ds->IsEmpty()) {
                pTerNome = ds.TERNOME()->AsString();
                pTerCodigo = ds.TERCODIGO()->AsInteger();
                pEmpCodigo = ds.EMPCODIGO()->AsInteger();
                pTipoFaturamento = ds.TERTIPOFATURAMENTO()->AsInteger();
                achou = true;
            }
        }
    }
    return achou;
}

#include "moc_terceiropesquisa.cpp"

#include <QScopeGuard>
