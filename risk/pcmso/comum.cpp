/*
 * Builds the sheets, grids and filter buttons that the PCMSO tabs have in common, and sets or
 * refreshes the datasets behind them. The filter texts are defined once here, so a list's buttons
 * and the handler of its tab's showing select the same rows.
 */
#include "risk/pcmso/comum.h"

#include "core/forms/padrao.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QBoxLayout>
#include <QRadioButton>

using qv::data::TClientDataSet;

namespace qv::risk::pcmso {

const char* const kProfSeguranca = "(APRPPRA=1) OR (APRLAUDO=1)";
const char* const kProfMedicina = "APRPCMSO=1";
const char* const kCroSeguranca = "(CROPPRA=1)";
const char* const kCroMedicina = "CROPCMSO=1";

qv::ui::TTabSheet* Aba(qv::ui::TPageControl* pc, const char* nome, const QString& texto, bool comLayout)
{
    auto* t = new qv::ui::TTabSheet(pc, texto);
    t->setObjectName(QLatin1String(nome));
    if (comLayout)
        new QVBoxLayout(t);
    return t;
}

qv::ui::TDBGrid* Grade(QWidget* dono, qv::data::TDataSource* fonte, const char* nome,
    const QList<qv::ui::TGridColumn>& colunas, bool ordena)
{
    auto* g = new qv::ui::TDBGrid(dono);
    g->setObjectName(QLatin1String(nome));
    g->SetDataSource(fonte);
    g->AddColumns(colunas);
    g->TitleClickOrders = ordena;
    return g;
}

void Filtra(TClientDataSet* ds, const QString& filtro)
{
    // Filtering is off while the text changes and comes back on only for a non-empty one.
    ds->SetFiltered(false);
    ds->SetFilter(filtro);
    ds->SetFiltered(!filtro.isEmpty());
}

void Filtros(QWidget* dono, QBoxLayout* linha, TClientDataSet* ds, const char* prefixo, const QString& seguranca,
    const QString& medicina, QRadioButton*& todos, QRadioButton*& seg, QRadioButton*& med)
{
    const struct {
        const char* sufixo;
        const char* texto;
        QString filtro;
        QRadioButton** botao;
    } opcoes[] = {{"Todos", "Todos", QString(), &todos}, {"Seguranca", "Segurança", seguranca, &seg},
        {"Medicina", "Medicina", medicina, &med}};
    for (const auto& o : opcoes) {
        auto* r = new QRadioButton(QString::fromUtf8(o.texto), dono);
        r->setObjectName(QStringLiteral("rb") + QLatin1String(prefixo) + QLatin1String(o.sufixo));
        *o.botao = r;
    }
    // Checked before the signals are connected, so building the buttons does not filter the set.
    med->setChecked(true);
    for (const auto& o : opcoes) {
        const QString filtro = o.filtro;
        // A change of choice toggles two buttons; only the one that became checked sets its
        // filter. The text is captured by value because the table is local.
        QObject::connect(*o.botao, &QRadioButton::toggled, dono, [ds, filtro](bool marcado) {
            if (marcado)
                TfrmPadrao::Protegido([&] { Filtra(ds, filtro); });
        });
        linha->addWidget(*o.botao);
    }
}

void Refresca(TClientDataSet* ds)
{
    // A refresh would conflict with changes still waiting to be sent.
    if (ds->Active() && ds->ChangeCount() == 0)
        ds->Refresh();
}

} // namespace qv::risk::pcmso
