/*
 * Lays out the editor's list tabs and carries the steps their handlers share. Lista builds the
 * grid and text boxes over one data source; the handlers then use Existe, Confirma and
 * PermiteExcluir as gates, Poe to fill a row, and Aplica or Refresca to bring set and server
 * together again.
 */
#include "risk/analise/listas.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/forms/padraofilho.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QBoxLayout>
#include <QLabel>

using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace qv::risk::analise {

TAbaLista Lista(QObject* dono, QWidget* pagina, const char* grade, TClientDataSet* ds,
    const QList<QPair<QString, QString>>& colunas, const QStringList& memos)
{
    TAbaLista l(pagina, new TDataSource(ds, dono), grade, {.somenteLeitura = true});
    for (const auto& [campo, titulo] : colunas)
        l.grade->AddColumn(campo, titulo);
    // Read only after TAbaLista is built, since a page may arrive without a layout.
    auto* lay = static_cast<QVBoxLayout*>(pagina->layout());
    for (const QString& m : memos) {
        const QString campo = m.section(QLatin1Char('|'), 0, 0);
        // Inserting before the last item keeps the order: [grid, buttons] becomes [grid, title,
        // box, buttons].
        lay->insertWidget(lay->count() - 1, new QLabel(m.section(QLatin1Char('|'), 1), pagina));
        auto* memo = new qv::ui::TDBMemo(pagina);
        memo->setObjectName(QStringLiteral("mmo") + campo);
        // Sharing the grid's source makes the box follow the grid's row.
        memo->SetDataSource(l.grade->DataSource());
        memo->SetDataField(campo);
        memo->setReadOnly(true);
        memo->setMaximumHeight(90);
        lay->insertWidget(lay->count() - 1, memo);
    }
    return l;
}

void MarcaEscreve(qv::ui::TcxButton* botao)
{
    botao->setProperty("escreve", true);
}

bool Escreve(const QObject* botao)
{
    // An unmarked button has no such property and yields false.
    return botao->property("escreve").toBool();
}

void Poe(std::initializer_list<std::pair<qv::data::TField*, QVariant>> valores)
{
    for (const auto& [campo, v] : valores)
        campo->SetValue(v);
}

void Atencao(const QString& texto)
{
    MensagemErro(texto, QStringLiteral("Atenção"));
}

bool Existe(TClientDataSet* ds, const QString& texto)
{
    if (qv::data::TemLinhas(ds))
        return true;
    Atencao(texto);
    return false;
}

bool Confirma(const QString& texto)
{
    return MsgConfirma(texto, QStringLiteral("Atenção"));
}

void Aplica(TClientDataSet* linha, TClientDataSet* carrega)
{
    // Posting comes first, because only posted changes are sent.
    PostaComMestres(linha);
    if (qv::data::Editando(carrega))
        carrega->Post();
    // No error is tolerated; changes still in the log also count as a refusal.
    if (carrega->ApplyUpdates(0) != 0 || carrega->ChangeCount() > 0) {
        // Pending changes are dropped before the refresh; a refused delete thus reappears.
        carrega->CancelUpdates();
        carrega->Refresh();
    }
}

void Refresca(TClientDataSet* ds)
{
    if (ds->Active())
        ds->Refresh();
}

bool PermiteExcluir(int funcao, int ghe, int setor, const QString& linha)
{
    QString motivo;
    // Callers pass 0 for the levels they do not ask about.
    if (dmArqAnaliseRisco->PermitirExcluirRegistroAR(funcao, ghe, setor, 0, motivo))
        return true;
    Atencao(linha + QStringLiteral("\r\n") + motivo);
    return false;
}

QStringList CodigosTiposRisco()
{
    QStringList codigos;
    for (const char* tipo : {"Físico", "Químico", "Biológico", "Ergonômico", "Acidente"})
        codigos << QString::number(dmArqConsulta->BuscaCodigoRisco(QString::fromUtf8(tipo)));
    return codigos;
}

} // namespace qv::risk::analise
