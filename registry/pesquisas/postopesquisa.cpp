/*
 * Lists the work posts of one company by name and lets the user add one. The search and the
 * creation share one dataset of the data module: each closes it, sets its parameters again and
 * opens it, with different TP values. pEmpCodigo has to be set before either button is clicked,
 * since both pass it on as the company.
 */
#include "registry/pesquisas/postopesquisa.h"
#include "core/catalog/ArqConsulta.h"

#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"

using qv::data::TClientDataSet;
namespace consultaPostoPesq = catalogo::ArqConsulta;

TfrmPostoPesquisa* frmPostoPesquisa = nullptr;

namespace {

TClientDataSet* postos()
{
    return dmArqConsulta->DataSet(QStringLiteral("cdsPostoPesquisa"));
}

} // namespace

TfrmPostoPesquisa::TfrmPostoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaPostoPesq::cdsPostoPesquisa::Campo;
    setObjectName(QStringLiteral("frmPostoPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Postos de Trabalho"));
    cbxPesquisa->addItem(QStringLiteral("Posto de Trabalho"));
    cbxPesquisa->setCurrentIndex(0);
    dsDados->SetDataSet(postos());
    grdDados->AddColumn(C::POSNOME, QStringLiteral("Posto"));
    qv::ui::SetTag(btnIncluir, 3001005);
    btnIncluir->show();
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmPostoPesquisa::btnPesquisarClick);
    TfrmPadrao::LigaBotao(btnIncluir, this, &TfrmPostoPesquisa::btnIncluirClick);
}

void TfrmPostoPesquisa::btnPesquisarClick(QObject*)
{
    qv::ui::TBusyCursor espera;
    const consultaPostoPesq::cdsPostoPesquisa ds(postos());
    // Each parameter is set on every search because the dataset is shared: btnIncluirClick leaves
    // TP at 1 and POSNOME empty in it.
    ds->Close();
    ds.Params().EMPCODIGO().SetValue(pEmpCodigo);
    ds.Params().TP().SetValue(3);
    ds.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    ds.Params().CNPJ().SetValue(QString());
    ds.Params().POSNOME().SetValue(edtPesquisa->text());
    ds->Open();
}

void TfrmPostoPesquisa::btnIncluirClick(QObject*)
{
    using C = consultaPostoPesq::cdsPostoPesquisa::Campo;
    // The work-post editor of the client registry: EMPCODIGO in, POSCODIGO out.
    qv::contratos::cadastro::CriarPostoTrabalho posto;
    posto.EMPCODIGO = pEmpCodigo;
    // Nothing has been closed yet, so when the editor gives no post the list and its current row
    // stay as they were.
    if (!qv::contratos::Chama(posto))
        return;
    const int novo = posto.POSCODIGO;
    const consultaPostoPesq::cdsPostoPesquisa ds(postos());
    ds->Close();
    ds.Params().TP().SetValue(1);
    ds.Params().EMPCODIGO().SetValue(pEmpCodigo);
    ds.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    ds.Params().CNPJ().SetValue(QString());
    ds.Params().POSNOME().SetValue(QString());
    ds->Open();
    // The list was reopened with an empty name, not the typed text; Locate then makes the new post
    // the current row for the caller.
    ds->Locate(C::POSCODIGO, novo);
}

#include "moc_postopesquisa.cpp"
