#pragma once
// The data-bound controls the núcleo and third-party registers lay out by hand
// (beside their field panels): an edit, a lookup list and a radio group bound to
// a field, named after it ("edt", "lcb", "rg" and the field's name); a control
// with its pick button; and the "Gravar" / "Cancelar" pair of their dialogs.
#include <QString>
#include <QStringList>

class QBoxLayout;
class QColor;
class QWidget;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TDBEdit;
class TDBLookupComboBox;
class TDBRadioGroup;
} // namespace qv::ui

namespace qv::registry {

// The standard button of the forms (TfrmPadrao::BotaoPadrao), which a form hands
// to the helpers that lay its buttons out.
using BotaoDoForm = qv::ui::TcxButton* (*)(QWidget* dono, const char* nome, const QString& texto, int tag,
    const QColor& cor, bool negrito);

qv::ui::TDBEdit* EditDoCampo(
    QWidget* dono, qv::data::TDataSource* fonte, const QString& campo, bool somenteLeitura = false);
// A list of the values of `chave` in `listaFonte`, storing the one chosen.
qv::ui::TDBLookupComboBox* ListaDoCampo(QWidget* dono, qv::data::TDataSource* fonte, const QString& campo,
    qv::data::TDataSource* listaFonte, const QString& chave);
// One column an item; `valores` are stored for the items (empty: "0", "1", ...).
qv::ui::TDBRadioGroup* RadiosDoCampo(QWidget* dono, qv::data::TDataSource* fonte, const QString& campo,
    const QString& titulo, const QStringList& itens, const QStringList& valores = {});
// The control stretched with its narrow pick button on the right.
QWidget* ComBotao(QWidget* dono, QWidget* controle, qv::ui::TcxButton* botao);
// "Gravar" (green) and "Cancelar", right-aligned at the end of `linha`.
void BotoesGravarCancelar(
    BotaoDoForm botao, QWidget* dono, QBoxLayout* linha, qv::ui::TcxButton*& gravar, qv::ui::TcxButton*& cancelar);

} // namespace qv::registry
