/*
 * Fills combos from datasets and reads or sets the code chosen in them, item 0 being the blank
 * choice that reads back as 0. It also asks for file paths and formats amount fields, keeping no
 * state between calls.
 */
#include "finance/cnab/listas.h"

#include "platform/data/dataset.h"

#include <QComboBox>
#include <QFileDialog>
#include <QScopeGuard>

namespace qv::finance {

void PreencheLista(QComboBox* combo, qv::data::TClientDataSet* lista, QLatin1String chave, QLatin1String texto)
{
    combo->clear();
    // Added before the early return, so a null or closed list still leaves the blank item.
    combo->addItem(QString(), QVariant());
    if (!lista || !lista->Active())
        return;
    const int atual = lista->RecNo();
    lista->DisableControls();
    // Runs on every exit: the row is restored before controls are enabled again, so bound controls
    // don't follow the walk.
    const auto volta = qScopeGuard([&] {
        if (atual > 0)
            lista->SetRecNo(atual);
        lista->EnableControls();
    });
    for (lista->First(); !lista->Eof(); lista->Next())
        combo->addItem(lista->FieldByName(texto)->AsString(), lista->FieldByName(chave)->Value());
}

int CodigoEscolhido(const QComboBox* combo)
{
    return combo->currentData().toInt();
}

void EscolheCodigo(QComboBox* combo, int codigo)
{
    // A code absent from the list gives -1 and, like zero or a negative code, selects blank item
    // 0.
    const int i = codigo > 0 ? combo->findData(codigo) : -1;
    combo->setCurrentIndex(i > 0 ? i : 0);
}

QString PerguntaSalvar(QWidget* dono, const QString& titulo, const QString& proposto, const QString& filtro)
{
    QFileDialog dlg(dono, titulo);
    dlg.setObjectName(QStringLiteral("dlgSave"));
    // Qt's own dialog has child widgets, such as fileNameEdit, that the walks type into; a native
    // one would not.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(filtro);
    dlg.selectFile(proposto);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

QString PerguntaAbrir(QWidget* dono, const QString& titulo, const QString& filtro)
{
    QFileDialog dlg(dono, titulo);
    dlg.setObjectName(QStringLiteral("dlgAbrir"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(filtro);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

void FormatoValor(qv::data::TClientDataSet* lista, std::initializer_list<QLatin1String> campos)
{
    // Names the dataset lacks are skipped.
    for (const QLatin1String campo : campos)
        if (qv::data::TField* f = lista->FindField(QString(campo)))
            f->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
}

} // namespace qv::finance
