/*
 * Prints the registered professionals in two stages. Imprimir first opens the dataset of
 * dmArqCadastroGeral with the session's client and núcleo, then narrows the rows by a filter built
 * from the state and status combos. The same choices build the sentence printed as the report's
 * heading. The dataset belongs to the data module, not to the form, so the filter is undone after
 * each print and the dataset is closed with the form.
 */
#include "documents/relatorios/relprofdados.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

#include <QScopeGuard>

namespace ncg = catalogo::ArqCadastroGeral;

namespace {

// Built on the first call and kept for the rest of the run. The texts are both what the combo
// shows and what the filter compares with, so they must match the stored values.
const QStringList& estados()
{
    static const QStringList uf = {QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"),
        QStringLiteral("AP"), QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
        QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"),
        QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"),
        QStringLiteral("RJ"), QStringLiteral("RN"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"),
        QStringLiteral("SC"), QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};
    return uf;
}

} // namespace

TfrmRelProfDados::TfrmRelProfDados(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelProfDados", QStringLiteral("Relatórios - Dados Profissionais"), 3001009)
{
    cbxEstado = new qv::ui::TComboBox(this);
    cbxEstado->setObjectName(QStringLiteral("cbxEstado"));
    cbxEstado->SetItems(QStringList{QStringLiteral("<Todos>")} + estados());
    cbxEstado->SetItemIndex(0);
    Linha(QStringLiteral("Estado"), cbxEstado);
    cbxStatus = new qv::ui::TComboBox(this);
    cbxStatus->setObjectName(QStringLiteral("cbxStatus"));
    cbxStatus->SetItems({QStringLiteral("Ativo"), QStringLiteral("Inativo"), QStringLiteral("Todos")});
    cbxStatus->SetItemIndex(Ativo);
    Linha(QStringLiteral("Status"), cbxStatus);
    Monta();
}

void TfrmRelProfDados::Imprimir()
{
    using C = ncg::cdsProfissional::Campo;
    const ncg::cdsProfissional ds = ncg::cdsProfissional::De(dmArqCadastroGeral);
    Abre(ds, [&] {
        ds.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
        ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        ds.Params().TIPOPARAMETRO().SetAsInteger(2);
        ds.Params().PRONOME().SetAsString(QString());
    });
    QStringList filtro;
    QString texto = QStringLiteral("Todos os Profissionais");
    // With "SP" and "Ativo", the filter asks for state ='SP' and active = 1, and the heading reads
    // "Somente o Estado de SP Ativos".
    if (cbxEstado->ItemIndex() > 0) {
        filtro << QString(C::PROESTADO) + QStringLiteral(" =") + QLatin1Char('\'') + cbxEstado->currentText()
                + QLatin1Char('\'');
        texto = QStringLiteral("Somente o Estado de ") + cbxEstado->currentText();
    }
    if (cbxStatus->ItemIndex() == Ativo) {
        filtro << QString(C::PROATIVO) + QStringLiteral(" = 1");
        texto += QStringLiteral(" Ativos");
    } else if (cbxStatus->ItemIndex() == Inativo) {
        filtro << QString(C::PROATIVO) + QStringLiteral(" = 0");
        texto += QStringLiteral(" Inativos");
    }
    // Runs on both ways out, the empty result and the end of the preview, so later users of the
    // shared dataset don't inherit this filter. It is set up before the filter is applied.
    const auto tiraFiltro = qScopeGuard([&] {
        ds->SetFiltered(false);
        ds->SetFilter(QString());
    });
    ds->SetFilter(filtro.join(QStringLiteral(" and ")));
    ds->SetFiltered(!filtro.isEmpty());
    if (Vazio(ds, QStringLiteral("Não há dados para o Filtro informado.Verifique !")))
        return;
    Visualiza({QStringLiteral("ProfDados.fr3"),
        {{QStringLiteral("Filtro"), texto}, {QStringLiteral("Usuario"), Sessao.UsuNome}}, {}});
}

void TfrmRelProfDados::FormClose(QObject* sender)
{
    ncg::cdsProfissional::De(dmArqCadastroGeral)->Close();
    TfrmDlgRelatorio::FormClose(sender);
}
