#include "registry/pesquisas/postopesquisa.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"

using qv::data::TClientDataSet;

TfrmPostoPesquisa* frmPostoPesquisa = nullptr;

namespace {

TClientDataSet* postos()
{
    return dmArqConsulta->DataSet(QStringLiteral("cdsPostoPesquisa"));
}

} // namespace

TfrmPostoPesquisa::TfrmPostoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmPostoPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Postos de Trabalho"));
    cbxPesquisa->addItem(QStringLiteral("Posto de Trabalho"));
    cbxPesquisa->setCurrentIndex(0);
    dsDados->SetDataSet(postos());
    grdDados->AddColumn(QStringLiteral("POSNOME"), QStringLiteral("Posto"));
    qv::ui::SetTag(btnIncluir, 3001005);
    btnIncluir->show();
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmPostoPesquisa::btnPesquisarClick);
    TfrmPadrao::LigaBotao(btnIncluir, this, &TfrmPostoPesquisa::btnIncluirClick);
}

void TfrmPostoPesquisa::btnPesquisarClick(QObject*)
{
    qv::ui::TBusyCursor espera;
    TClientDataSet* ds = postos();
    ds->Close();
    ds->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(pEmpCodigo);
    ds->Params().ParamByName(QStringLiteral("TP")).SetValue(3);
    ds->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetValue(Sessao.NucCodigo);
    ds->Params().ParamByName(QStringLiteral("CNPJ")).SetValue(QString());
    ds->Params().ParamByName(QStringLiteral("POSNOME")).SetValue(edtPesquisa->text());
    ds->Open();
}

void TfrmPostoPesquisa::btnIncluirClick(QObject*)
{
    // The work-post editor of the client registry: EMPCODIGO in, POSCODIGO out.
    QVariantMap valores{{QStringLiteral("EMPCODIGO"), pEmpCodigo}};
    if (!qv::core::ChamaRotina(QStringLiteral("TfrmPostoTrabalhoManut.CriarPostoTrabalho"), valores))
        return;
    const int novo = valores.value(QStringLiteral("POSCODIGO")).toInt();
    TClientDataSet* ds = postos();
    ds->Close();
    ds->Params().ParamByName(QStringLiteral("TP")).SetValue(1);
    ds->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(pEmpCodigo);
    ds->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetValue(Sessao.NucCodigo);
    ds->Params().ParamByName(QStringLiteral("CNPJ")).SetValue(QString());
    ds->Params().ParamByName(QStringLiteral("POSNOME")).SetValue(QString());
    ds->Open();
    ds->Locate(QStringLiteral("POSCODIGO"), novo);
}

#include "moc_postopesquisa.cpp"
