#pragma once
// The period boxes the finance lists filter on: a date box under its caption,
// laid into the row of filters.
class QBoxLayout;
class QString;
class QWidget;

namespace qv::ui {
class TDateEdit;
}

namespace qv::finance {

// A date box named nome (the legacy component's name) under the caption
// titulo, put as one column at the end of linha.
qv::ui::TDateEdit* DataRotulada(QWidget* pai, QBoxLayout* linha, const char* nome, const QString& titulo);

} // namespace qv::finance
