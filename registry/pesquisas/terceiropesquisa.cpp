#include "registry/pesquisas/terceiropesquisa.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"

using qv::data::TClientDataSet;

TfrmTerceiroPesquisa* frmTerceiroPesquisa = nullptr;

namespace {

TClientDataSet* terceiros()
{
    return dmArqConsulta->DataSet(QStringLiteral("cdsTerceiro"));
}

} // namespace

TfrmTerceiroPesquisa::TfrmTerceiroPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmTerceiroPesquisa"));
    SetCaption(QStringLiteral("Consulta - Terceiros"));
    cbxPesquisa->addItems({QStringLiteral("Código"), QStringLiteral("Razão Social")});
    cbxPesquisa->setCurrentIndex(RazaoSocial);
    dsDados->SetDataSet(terceiros());
    grdDados->AddColumn(QStringLiteral("TERCNPJ"), QStringLiteral("CNPJ"));
    grdDados->AddColumn(QStringLiteral("TERNOME"), QStringLiteral("Razão Social"));
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmTerceiroPesquisa::btnPesquisarClick);
}

void TfrmTerceiroPesquisa::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    terceiros()->Close();
}

void TfrmTerceiroPesquisa::btnPesquisarClick(QObject*)
{
    qv::ui::TBusyCursor espera;
    TClientDataSet* ds = terceiros();
    qv::data::TParams& p = ds->Params();
    ds->Close();
    p.ParamByName(QStringLiteral("NUCCODIGO")).SetValue(Sessao.NucCodigo);
    p.ParamByName(QStringLiteral("TERATIVO")).SetValue(1);
    if (cbxPesquisa->currentIndex() == Codigo) {
        bool ok = false;
        const int codigo = edtPesquisa->text().trimmed().toInt(&ok);
        p.ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(1);
        p.ParamByName(QStringLiteral("TERCODIGO")).SetValue(ok ? codigo : 0);
    } else {
        p.ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(2);
        p.ParamByName(QStringLiteral("TERNOME")).SetValue(edtPesquisa->text());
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
    try {
        if (frmTerceiroPesquisa->LightBox() == qv::ui::mrOk) {
            TClientDataSet* ds = terceiros();
            if (ds->Active() && !ds->IsEmpty()) {
                pTerNome = ds->FieldByName(QStringLiteral("TERNOME"))->AsString();
                pTerCodigo = ds->FieldByName(QStringLiteral("TERCODIGO"))->AsInteger();
                pEmpCodigo = ds->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger();
                pTipoFaturamento = ds->FieldByName(QStringLiteral("TERTIPOFATURAMENTO"))->AsInteger();
                achou = true;
            }
        }
    } catch (...) {
        libera();
        throw;
    }
    libera();
    return achou;
}

#include "moc_terceiropesquisa.cpp"
