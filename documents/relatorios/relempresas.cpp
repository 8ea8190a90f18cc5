/*
 * Narrows one dataset of companies on the client and previews what is left as Empresas.fr3.
 * Imprimir opens the rows for the session's NucCodigo and user, then builds a filter from the two
 * radio groups and, for third-party companies, from the code held in the tag of edtTerceiro. That
 * tag is filled by the third-party search, whose button follows the company type. The filter sits
 * on the dataset itself, so it has to be in place before Visualiza and is removed afterwards.
 */
#include "documents/relatorios/relempresas.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/vcl.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QScopeGuard>

namespace nc = catalogo::ArqConsulta;
namespace ne = catalogo::ArqAdmCadEmpresa;

TfrmRelEmpresas::TfrmRelEmpresas(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelEmpresas", QStringLiteral("Relatório de Empresas"), 3001001)
{
    rdgSelecao = new qv::ui::TRadioGroup(QStringLiteral("Tipo de Seleção"), this);
    rdgSelecao->setObjectName(QStringLiteral("rdgSelecao"));
    rdgSelecao->SetItems({QStringLiteral("Ativas"), QStringLiteral("Inativas")});
    rdgSelecao->SetColumns(2);
    rdgSelecao->SetItemIndex(0);
    Linha(QString(), rdgSelecao);
    rdgTipoEmpresa = new qv::ui::TRadioGroup(QStringLiteral("Tipo de Empresa"), this);
    rdgTipoEmpresa->setObjectName(QStringLiteral("rdgTipoEmpresa"));
    rdgTipoEmpresa->SetItems({QStringLiteral("Todas"), QStringLiteral("Administradas"), QStringLiteral("Avulsas"),
        QStringLiteral("Balcão"), QStringLiteral("Terceirizadas")});
    rdgTipoEmpresa->SetColumns(3);
    rdgTipoEmpresa->SetItemIndex(Todas);
    Linha(QString(), rdgTipoEmpresa);
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    btnSelecionarTerceiro = Botao(this, "btnSelecionarTerceiro", QStringLiteral("Selecionar Terceiro"), 1,
        &TfrmRelEmpresas::btnSelecionarTerceiroClick);
    l->addWidget(btnSelecionarTerceiro);
    edtTerceiro = new qv::ui::TEdit(this);
    edtTerceiro->setObjectName(QStringLiteral("edtTerceiro"));
    edtTerceiro->setReadOnly(true);
    edtTerceiro->setFocusPolicy(Qt::NoFocus);
    l->addWidget(edtTerceiro, 1);
    Linha(QString(), l);
    // Connected after the starting index is set, so the handler has not run yet and FormShow calls
    // it to give the button its first state.
    connect(rdgTipoEmpresa, &qv::ui::TRadioGroup::OnClick, this, [this] { rdgTipoEmpresaClick(); });
    Monta();
}

void TfrmRelEmpresas::rdgTipoEmpresaClick()
{
    // Changing the type does not erase a third party already chosen; Imprimir just ignores it
    // unless the type is Terceirizadas.
    btnSelecionarTerceiro->setEnabled(rdgTipoEmpresa->ItemIndex() == Terceirizadas);
}

void TfrmRelEmpresas::FormShow(QObject* sender)
{
    TfrmDlgRelatorio::FormShow(sender);
    rdgTipoEmpresaClick();
}

void TfrmRelEmpresas::btnSelecionarTerceiroClick()
{
    std::unique_ptr<QDialog> dlg = qv::core::CriaTela(QStringLiteral("TfrmTerceiroPesquisa"), this);
    // A null screen means it could not be created by that name; the user is told and the present
    // choice stays.
    if (!dlg) {
        MsgInformacao(qv::core::RecursoIndisponivel(QStringLiteral("TfrmTerceiroPesquisa")));
        return;
    }
    // A screen derived from TfrmPadrao is run through LightBox, any other dialog through plain
    // exec; both must end in Accepted for the choice to count.
    auto* f = qobject_cast<TfrmPadrao*>(dlg.get());
    if ((f ? f->LightBox() : dlg->exec()) != QDialog::Accepted)
        return;
    // The dialog returns no value: the choice is read from the current row of the third-party
    // dataset in dmArqConsulta, so a closed or empty one leaves the edit as it was.
    qv::data::TClientDataSet* ds = dmArqConsulta->AchaDataSet(nc::cdsTerceiro::Nome);
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const nc::cdsTerceiro ter(ds);
    edtTerceiro->setText(ter.TERNOME()->AsString());
    qv::ui::SetTag(edtTerceiro, ter.TERCODIGO()->AsInteger());
}

void TfrmRelEmpresas::Imprimir()
{
    using C = ne::cdsEmpresa::Campo;
    const ne::cdsEmpresa ds(DataSetRelatorio(QStringLiteral("dmArqAdmCadEmpresa"), ne::cdsEmpresa::Nome));
    Abre(ds, [&] {
        ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        ds.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
        ds.Params().TIPOPARAMETRO().SetAsInteger(1);
        ds.Params().EMPRAZAOSOCIAL().SetAsString(QStringLiteral("%"));
    });
    // Inativas with Avulsas, for example, gives "(EMPATIVA=0) AND (TPEEMPRESA=2)".
    QString filtro = QStringLiteral("(") + QString(C::EMPATIVA)
        + (rdgSelecao->ItemIndex() == 0 ? QStringLiteral("=1)") : QStringLiteral("=0)"));
    const int tipo = rdgTipoEmpresa->ItemIndex();
    // The position in the radio group is itself the value compared with TPEEMPRESA, so the
    // captions' order and the Tipo enum must stay in step with that field. Todas is 0 and adds no
    // condition.
    if (tipo >= Administradas)
        filtro += QStringLiteral(" AND (") + QString(C::TPEEMPRESA) + QLatin1Char('=') + QString::number(tipo)
            + QLatin1Char(')');
    if (tipo == Terceirizadas)
        filtro += QStringLiteral(" AND ") + QString(C::TERCODIGO) + QStringLiteral(" =")
            + QString::number(qv::ui::Tag(edtTerceiro));
    // Declared before the filter is set, so the dataset is left unfiltered however the function
    // ends, by an exception too.
    const auto tiraFiltro = qScopeGuard([&] {
        ds->SetFiltered(false);
        ds->SetFilter(QString());
    });
    ds->SetFilter(filtro);
    ds->SetFiltered(true);
    Visualiza({QStringLiteral("Empresas.fr3"), {{QStringLiteral("Usuario"), Sessao.UsuNome}}, {}});
}
