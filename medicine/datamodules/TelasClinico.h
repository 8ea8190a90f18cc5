#pragma once
// The forms of this subsystem that the clinical module's operations ask about:
// each form sets its pointer to itself while it lives (QPointer clears itself
// when the form goes), and the module reads whether it is open.
#include <QPointer>
#include <QWidget>

namespace qv::data {
class TClientDataSet;
}

// The referral guide and the extra referral guide.
extern QPointer<QWidget> frmDlgRelGuia;
extern QPointer<QWidget> frmDlgRelGuiaExtra;
// The professional's queue.
extern QPointer<QWidget> frmAtendimentoFuncionario;

namespace qv::medicine {

// The referral guide's own list of exams (its child dataset named
// "cdsExameComplementar"), while the guide is open; null otherwise.
qv::data::TClientDataSet* ListaExamesGuia();

} // namespace qv::medicine
