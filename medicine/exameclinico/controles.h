#pragma once
// The bound controls the clinical exam's screens are made of (the exam form's
// tabs, its administrative data dialog, the anamnesis and the triage), each
// named, bound to a field of `fonte` and sized as the screens lay them out.
#include "medicine/catalog/ArqClinico.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

class QGroupBox;
class QLabel;
class QWidget;
namespace qv::data {
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBMemo;
class TDBRadioGroup;
} // namespace qv::ui

namespace qv::medicine::ficha {

// An edit of `campo`, at most `largura` wide when given.
qv::ui::TDBEdit* Edit(
    QWidget* pai, qv::data::TDataSource* fonte, const char* nome, QLatin1String campo, int largura = 0);
// A memo of `campo`, writing in capitals when asked.
qv::ui::TDBMemo* Memo(
    QWidget* pai, qv::data::TDataSource* fonte, const char* nome, QLatin1String campo, bool maiusculas);
// A tick of `campo`: "1" ticked, "0" not.
qv::ui::TDBCheckBox* Marca(
    QWidget* pai, qv::data::TDataSource* fonte, const char* nome, const QString& caption, QLatin1String campo);
// Radio buttons of `campo` in one row, one value an item.
qv::ui::TDBRadioGroup* Radios(QWidget* pai, qv::data::TDataSource* fonte, const char* nome, const QString& caption,
    QLatin1String campo, const QStringList& itens, const QStringList& valores);
// "Sim" (1) and "Não" (0).
qv::ui::TDBRadioGroup* RadioSimNao(
    QWidget* pai, qv::data::TDataSource* fonte, const char* nome, const QString& caption, QLatin1String campo);
// A list of `campo`'s proposed texts (only those when soEscolha).
qv::ui::TDBComboBox* Lista(QWidget* pai, qv::data::TDataSource* fonte, const char* nome, QLatin1String campo,
    const QStringList& itens, bool soEscolha = false);
// A label, in bold when asked (the values beside their captions).
QLabel* Rotulo(QWidget* pai, const QString& texto, const char* nome = nullptr, bool negrito = false);
QGroupBox* Grupo(QWidget* pai, const QString& titulo, const char* nome = nullptr);

// The exam (dmArqClinico.cdsExaClinico) and its employee (cdsFuncionario).
catalogo::ArqClinico::cdsExaClinico Exame();
catalogo::ArqClinico::cdsFuncionario Funcionario();
// The dataset into edit mode unless it is being edited already.
void Edita(qv::data::TClientDataSet* ds);

} // namespace qv::medicine::ficha
