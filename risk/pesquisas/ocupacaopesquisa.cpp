/*
 * Two modal searches, for occupations and for job titles, each listing a dataset of the shared
 * query module dmArqConsulta. The combo picks what the typed text stands for, and the button
 * handler turns that pick into a numeric search type and reopens the dataset with it. Occupations
 * are asked for by the session's customer, job titles by a company taken from the clinical
 * module's employee. The result stays in the module as the dataset's current row.
 */
#include "risk/pesquisas/ocupacaopesquisa.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "medicine/catalog/ArqClinico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "registry/funcionario/clinico.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace ncs = catalogo::ArqConsulta;
namespace ncl = catalogo::ArqClinico;

TfrmOcupacaoPesquisa::TfrmOcupacaoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmOcupacaoPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Ocupações"));
    resize(720, 480);
    cbxPesquisa->SetItems({QStringLiteral("CBO"), QStringLiteral("Título")});
    cbxPesquisa->SetItemIndex(1);
    dsDados->SetDataSet(dmArqConsulta->DataSet(ncs::cdsPerfilOcupacional::Nome));
    grdDados->AddColumn(ncs::cdsPerfilOcupacional::Campo::OCUCBO, QStringLiteral("CBO"), 90);
    grdDados->AddColumn(ncs::cdsPerfilOcupacional::Campo::OCUTITULO, QStringLiteral("Título"));
    auto* lay = static_cast<QVBoxLayout*>(pnlGrade->layout());
    lay->addWidget(new QLabel(QStringLiteral("Descrição"), pnlGrade));
    mmoDescricao = new qv::ui::TDBMemo(pnlGrade);
    mmoDescricao->setObjectName(QStringLiteral("mmoDescricao"));
    mmoDescricao->SetDataSource(dsDados);
    mmoDescricao->SetDataField(ncs::cdsPerfilOcupacional::Campo::POCDESCRICAO);
    mmoDescricao->setReadOnly(true);
    mmoDescricao->setMaximumHeight(110);
    lay->addWidget(mmoDescricao);
    LigaBotao(btnPesquisar, this, &TfrmOcupacaoPesquisa::btnPesquisarClick);
}

void TfrmOcupacaoPesquisa::btnPesquisarClick()
{
    qv::ui::TBusyCursor espera;
    const QString texto = edtPesquisa->text();
    using POcup = ncs::cdsPerfilOcupacional::Param;
    // The text goes into both parameters and TP carries the pick: title (index 1) sends 2, CBO
    // (index 0) sends 1, and so does a combo with nothing picked (index -1).
    qv::data::Reabre(dmArqConsulta->DataSet(ncs::cdsPerfilOcupacional::Nome),
        {{POcup::CLICODIGO, Sessao.CliCodigo}, {POcup::TP, cbxPesquisa->ItemIndex() == 1 ? 2 : 1}, {POcup::CBO, texto},
            {POcup::TITULO, texto}});
}

bool TfrmOcupacaoPesquisa::Escolhe(QWidget* parent)
{
    auto pesquisa = std::make_unique<TfrmOcupacaoPesquisa>(parent);
    if (pesquisa->ShowModal() != qv::ui::mrOk)
        return false;
    // OK alone does not prove there is a row; with the list closed or empty there is nothing to
    // hand over and the answer is false.
    const auto ocupacoes = ncs::cdsPerfilOcupacional::De(dmArqConsulta);
    return ocupacoes->Active() && !ocupacoes->IsEmpty();
}

TfrmCargoPesquisa::TfrmCargoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmCargoPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Cargo"));
    resize(560, 420);
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Cargo")});
    cbxPesquisa->SetItemIndex(1);
    dsDados->SetDataSet(dmArqConsulta->DataSet(ncs::cdsCargo::Nome));
    grdDados->AddColumn(ncs::cdsCargo::Campo::CGONOME, QStringLiteral("Cargo"));
    LigaBotao(btnPesquisar, this, &TfrmCargoPesquisa::btnPesquisarClick);
}

void TfrmCargoPesquisa::btnPesquisarClick()
{
    // With nothing picked (index -1) there is no search type to send, so the list stays as it is.
    const int tipo = cbxPesquisa->ItemIndex();
    if (tipo < 0)
        return;
    // The company of the employee the clinical module is on.
    QVariant empresa;
    // Clinico is called only once the module is defined. No module, no employee row or an empty
    // company field each leave the variant null, and the query then gets company 0.
    if (qv::registry::ModuloClinicoDefinido()) {
        qv::data::TClientDataSet* funcionario = qv::registry::Clinico(ncl::cdsFuncionario::Nome.data());
        if (qv::registry::TemLinha(funcionario))
            empresa = qv::registry::ValorCampo(funcionario, ncl::cdsFuncionario::Campo::EMPCODIGO.data());
    }
    if (empresa.isNull())
        empresa = 0;
    qv::ui::TBusyCursor espera;
    const QString texto = edtPesquisa->text().trimmed();
    using PCargo = ncs::cdsCargo::Param;
    // Code (index 0) sends type 1, name sends 2. toInt gives 0 for text that is not a whole
    // number: "Soldador" travels as code 0 plus the name, "12" as code 12 plus the name "12".
    qv::data::Reabre(dmArqConsulta->DataSet(ncs::cdsCargo::Nome),
        {{PCargo::TIPOPARAMETRO, tipo == 0 ? 1 : 2}, {PCargo::CGOCODIGO, texto.toInt()}, {PCargo::CGONOME, texto},
            {PCargo::EMPCODIGO, empresa}});
}

#include "moc_ocupacaopesquisa.cpp"
