/*
 * Searches companies in an upper grid and lists the work posts of the current one in a lower grid.
 * The search button reloads cdsEmpresa; dsEmpresa watches that set, and a change of its current
 * row makes dsEmpresaDataChange reload cdsPesqPostoTrabalho. Both sets belong to dmArqConsulta and
 * are shared with its other users. Search kinds, their parameters and the row colours are taken
 * from TfrmEmpresaPesquisa.
 */
#include "registry/pesquisas/pesqempposto.h"
#include "core/catalog/ArqConsulta.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/pesquisas/empresapesquisa.h"

#include <QVBoxLayout>

using qv::data::TClientDataSet;
namespace consultaEmpPosto = catalogo::ArqConsulta;

TfrmPesqEmpPostoTrabalho* frmPesqEmpPostoTrabalho = nullptr;

TfrmPesqEmpPostoTrabalho::TfrmPesqEmpPostoTrabalho(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaEmpPosto::cdsEmpresa::Campo;
    using P = consultaEmpPosto::cdsPesqPostoTrabalho::Campo;
    setObjectName(QStringLiteral("frmPesqEmpPostoTrabalho"));
    SetCaption(QStringLiteral("Pesquisa de Empresa/Posto de Trabalho"));
    resize(640, 520);
    // Same order as TfrmEmpresaPesquisa::Tipo, because the index goes straight to its
    // ParametroTipo.
    cbxPesquisa->addItems({QStringLiteral("Código"), QStringLiteral("Fantasia"), QStringLiteral("Razão Social")});
    cbxPesquisa->setCurrentIndex(TfrmEmpresaPesquisa::RazaoSocial);
    const auto empresas = consultaEmpPosto::cdsEmpresa::De(dmArqConsulta);
    dsDados->SetDataSet(empresas);
    grdDados->AddColumn(C::EMPCNPJ, QStringLiteral("CNPJ"), 120);
    grdDados->AddColumn(C::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"), 260);
    // Invisible, but needed by the colouring that ColoreGrade installs below.
    qv::ui::TGridColumn tipo;
    tipo.FieldName = C::TPEEMPRESA;
    tipo.Visible = false;
    grdDados->AddColumn(tipo);
    grdDados->AddColumn(C::EMPFANTASIA, QStringLiteral("Fantasia"), 180);
    TfrmEmpresaPesquisa::ColoreGrade(grdDados);

    dsPosto = new qv::data::TDataSource(this);
    dsPosto->setObjectName(QStringLiteral("dsPosto"));
    dsPosto->SetDataSet(dmArqConsulta->DataSet(QStringLiteral("cdsPesqPostoTrabalho")));
    grdPosto = new qv::ui::TDBGrid(pnlGrade);
    grdPosto->setObjectName(QStringLiteral("grdPosto"));
    grdPosto->SetDataSource(dsPosto);
    grdPosto->AddColumn(P::POSNOME, QStringLiteral("Posto de Trabalho"));
    static_cast<QVBoxLayout*>(pnlGrade->layout())->addWidget(grdPosto);
    // Double-clicking a post runs the same inherited handler as the company grid, with grdPosto as
    // the sender.
    connect(grdPosto, &qv::ui::TDBGrid::OnDblClick, this,
        [this] { Protegido([this] { grdDadosDBTableView1DblClick(grdPosto); }); });

    dsEmpresa = new qv::data::TDataSource(this);
    dsEmpresa->setObjectName(QStringLiteral("dsEmpresa"));
    // A second source on the company set carries this handler, apart from the dsDados that feeds
    // the grid. Reloading on field edits too would query the posts again for the same company.
    dsEmpresa->OnDataChange = [this](qv::data::TDataSource*, qv::data::TField* campo) {
        if (!campo) // a move to another company, not a field edit
            Protegido([this] { dsEmpresaDataChange(); });
    };
    // Attached only after the handler is in place, so no notice from the set can arrive before
    // there is something to handle it.
    dsEmpresa->SetDataSet(empresas);
    LigaBotao(btnPesquisar, this, &TfrmPesqEmpPostoTrabalho::btnPesquisarClick);
}

void TfrmPesqEmpPostoTrabalho::btnPesquisarClick(QObject*)
{
    const auto ds = consultaEmpPosto::cdsEmpresa::De(dmArqConsulta);
    const auto p = ds.Params();
    ds->Close();
    p.CLICODIGO().SetValue(Sessao.CliCodigo);
    p.NUCCODIGO().SetValue(Sessao.NucCodigo);
    // The value TfrmEmpresaPesquisa::Pesquisa also sends when no positive company type is asked
    // for.
    p.TIPOPARAMETRO2().SetValue(2);
    // Called between Close and Open, as it only fills in the kind and its value. Blank text is not
    // stopped here, unlike in the employee search.
    TfrmEmpresaPesquisa::ParametroTipo(ds, cbxPesquisa->currentIndex(), edtPesquisa->text());
    p.USUCODIGO().SetValue(Sessao.UsuCodigo);
    ds->Open();
}

void TfrmPesqEmpPostoTrabalho::dsEmpresaDataChange()
{
    const auto empresas = consultaEmpPosto::cdsEmpresa::De(dmArqConsulta);
    const auto postos = consultaEmpPosto::cdsPesqPostoTrabalho::De(dmArqConsulta);
    // Closing first means that with no current company the lower grid is left empty instead of
    // keeping the posts of the previous one.
    postos->Close();
    if (!empresas->Active() || empresas->IsEmpty())
        return;
    postos.Params().TP().SetValue(1);
    // The posts are tied to the current company's code, so this must run after the emptiness test
    // above.
    postos.Params().EMPCODIGO().SetValue(empresas.EMPCODIGO()->Value());
    postos.Params().CNPJ().SetValue(QString());
    postos.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    postos->Open();
}

#include "moc_pesqempposto.cpp"
