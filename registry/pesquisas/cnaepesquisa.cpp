/*
 * Searches CNAE codes by code for the customer of the session and shows them in a grid, with the
 * description of the current row in a read-only memo beside it. Grid and memo share dsDados, so
 * the memo follows the grid's current row. Both buttons go through reabre, which reloads the
 * shared cdsCNAE set of dmArqConsulta.
 */
#include "registry/pesquisas/cnaepesquisa.h"
#include "core/catalog/ArqConsulta.h"

#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
namespace consultaCnaePesq = catalogo::ArqConsulta;

TfrmCNAEPesquisa* frmCNAEPesquisa = nullptr;

namespace {

TClientDataSet* cnaes()
{
    return dmArqConsulta->DataSet(QStringLiteral("cdsCNAE"));
}

// The set is closed before its parameters change and opened after, so the rows are fetched with
// the new values. Whatever the set held before is replaced.
void reabre(const QString& codigo)
{
    const consultaCnaePesq::cdsCNAE ds(cnaes());
    ds->Close();
    ds.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    ds.Params().CNACODIGO().SetValue(codigo);
    ds->Open();
}

} // namespace

TfrmCNAEPesquisa::TfrmCNAEPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaCnaePesq::cdsCNAE::Campo;
    setObjectName(QStringLiteral("frmCNAEPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - CNAE"));
    resize(720, 440);
    cbxPesquisa->hide();
    dsDados->SetDataSet(cnaes());
    grdDados->AddColumn(C::CNACODIGO, QStringLiteral("CNAE"));
    grdDados->AddColumn(C::CNAGRAURISCO, QStringLiteral("Grau de Risco"));
    // The description at the right of the list.
    auto* lay = static_cast<QVBoxLayout*>(pnlGrade->layout());
    // The grid leaves the vertical layout of pnlGrade for a row shared with the memo; stretch 1 on
    // both splits the width evenly.
    lay->removeWidget(grdDados);
    auto* lado = new QHBoxLayout;
    lado->addWidget(grdDados, 1);
    mmoDescricao = new qv::ui::TDBMemo(pnlGrade);
    mmoDescricao->setObjectName(QStringLiteral("mmoDescricao"));
    mmoDescricao->SetDataSource(dsDados);
    mmoDescricao->SetDataField(C::CNADESCRICAO);
    mmoDescricao->setReadOnly(true);
    lado->addWidget(mmoDescricao, 1);
    lay->addLayout(lado);
    qv::ui::SetTag(btnIncluir, 1001013);
    btnIncluir->show();
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmCNAEPesquisa::btnPesquisarClick);
    TfrmPadrao::LigaBotao(btnIncluir, this, &TfrmCNAEPesquisa::btnIncluirClick);
}

void TfrmCNAEPesquisa::btnPesquisarClick(QObject*)
{
    reabre(edtPesquisa->text());
}

void TfrmCNAEPesquisa::btnIncluirClick(QObject*)
{
    using C = consultaCnaePesq::cdsCNAE::Campo;
    // The CNAE register: CNACODIGO out.
    qv::contratos::cadastro::CriarCNAE cnae;
    if (!qv::contratos::Chama(cnae))
        return;
    const QString novo = cnae.CNACODIGO;
    // The list is reopened without the text of the search box, and only then is the new code
    // looked up in it. A cancelled or failed registration returns above and leaves the list as it
    // was.
    reabre(QString());
    cnaes()->Locate(C::CNACODIGO, novo);
}

#include "moc_cnaepesquisa.cpp"
