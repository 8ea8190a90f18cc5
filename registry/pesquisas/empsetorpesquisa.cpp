/*
 * Searches companies by razão social in an upper grid and shows sectors in a lower one. The upper
 * grid reads cdsEmpresa and the lower one cdsSetor, both from dmArqConsulta. The search button
 * reloads only the companies; nothing here opens cdsSetor. The global pointer is kept by the
 * constructor and the destructor, because the loading of sectors depends on it.
 */
#include "registry/pesquisas/empsetorpesquisa.h"
#include "core/catalog/ArqConsulta.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QLabel>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
namespace consultaEmpSetorPesq = catalogo::ArqConsulta;

TfrmEmpSetorPesquisa* frmEmpSetorPesquisa = nullptr;

TfrmEmpSetorPesquisa::TfrmEmpSetorPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaEmpSetorPesq::cdsEmpresa::Campo;
    setObjectName(QStringLiteral("frmEmpSetorPesquisa"));
    frmEmpSetorPesquisa = this;
    SetCaption(QStringLiteral("Pesquisa - Empresa / Setor"));
    resize(640, 520);
    cbxPesquisa->hide();
    dsDados->SetDataSet(dmArqConsulta->DataSet(QStringLiteral("cdsEmpresa")));
    grdDados->AddColumn(C::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"));
    dsSetor = new qv::data::TDataSource(this);
    dsSetor->setObjectName(QStringLiteral("dsSetor"));
    dsSetor->SetDataSet(dmArqConsulta->DataSet(QStringLiteral("cdsSetor")));

    auto* lay = static_cast<QVBoxLayout*>(pnlGrade->layout());
    lblEmpresa = new QLabel(QStringLiteral("Empresa"), pnlGrade);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    // Position 0 puts this label above the inherited grid; the sector label and grid are appended
    // below it.
    lay->insertWidget(0, lblEmpresa);
    lblSetor = new QLabel(QStringLiteral("Setor"), pnlGrade);
    lblSetor->setObjectName(QStringLiteral("lblSetor"));
    lay->addWidget(lblSetor);
    grdSetor = new qv::ui::TDBGrid(pnlGrade);
    grdSetor->setObjectName(QStringLiteral("grdSetor"));
    grdSetor->SetDataSource(dsSetor);
    grdSetor->AddColumn(consultaEmpSetorPesq::cdsSetor::Campo::SETOR, QStringLiteral("Setor"));
    lay->addWidget(grdSetor);
    // A double click on a sector goes to the same inherited handler as the company grid, with
    // grdSetor as the sender, run through Protegido.
    connect(grdSetor, &qv::ui::TDBGrid::OnDblClick, this,
        [this] { Protegido([this] { grdDadosDBTableView1DblClick(grdSetor); }); });
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmEmpSetorPesquisa::btnPesquisarClick);
}

TfrmEmpSetorPesquisa::~TfrmEmpSetorPesquisa()
{
    // The pointer is cleared only if it still refers to this form. If a second form was created
    // meanwhile, deleting the first must not unset the second.
    if (frmEmpSetorPesquisa == this)
        frmEmpSetorPesquisa = nullptr;
}

void TfrmEmpSetorPesquisa::btnPesquisarClick(QObject*)
{
    const QString texto = edtPesquisa->text();
    // Blank text keeps the current list. Trimming serves this test only; the text is sent as
    // typed.
    if (texto.trimmed().isEmpty())
        return;
    const auto ds = consultaEmpSetorPesq::cdsEmpresa::De(dmArqConsulta);
    ds->Close();
    ds.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    ds.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    // The kind is fixed at 1, razão social, since the combo is hidden and there is nothing to
    // choose.
    ds.Params().TIPOPARAMETRO().SetValue(1);
    ds.Params().EMPRAZAOSOCIAL().SetValue(texto);
    ds.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
    ds->Open();
}

#include "moc_empsetorpesquisa.cpp"
