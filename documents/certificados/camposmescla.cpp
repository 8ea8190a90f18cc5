/*
 * Builds the menus that offer merge fields to the certificate models and pastes the chosen field
 * into a rich edit. One table, kCampos, drives both menus, and a chosen item only calls the
 * callback it was given, so the caller decides which edit receives the text.
 */
#include "documents/certificados/camposmescla.h"

#include "documents/richeditor.h"
#include "platform/ui/dbcontrols.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace qv::documents {

namespace {

struct CampoMescla {
    const char* menu;
    const char* campo;
    bool empresa; // offered by the company model
    bool funcionario; // offered by the employee model
};

// In the menus' order.
const CampoMescla kCampos[] = {
    {"Razão Social", "[<NUCRAZAOSOCIAL>]", true, true},
    {"Data Inicial", "[<DATAINICIAL>]", true, true},
    {"Data Final", "[<DATAFINAL>]", true, true},
    {"Certificado", "[<CERTIFICADO>]", true, true},
    {"Empresa", "[<EMPRAZAOSOCIAL>]", true, true},
    {"Funcionários", "[<NUMEROFUN>]", true, false},
    {"Funcionário", "[<FUNNOME>]", false, true},
    {"CPF do Funcionário", "[<FUNCPF>]", false, true},
    {"RG do Funcionário", "[<FUNRG>]", false, true},
    {"CNPJ da Empresa", "[<EMPCNPJ>]", false, true},
    {"Carga Horária", "[<HORAS>]", true, true},
    {"Hora Inicial", "[<HORAINICIAL>]", true, true},
    {"Hora Final", "[<HORAFINAL>]", true, true},
};

} // namespace

// Each row is tested against the flag of the requested model: of the 13 rows, Empresa gets 9 and
// Funcionario 12.
void MenuCamposMescla(QMenu* menu, ModeloCertificado modelo, std::function<void(const QString&)> insere)
{
    // The same menu is refilled for another model, so the old items must go first.
    menu->clear();
    for (const CampoMescla& c : kCampos) {
        if (modelo == ModeloCertificado::Empresa ? !c.empresa : !c.funcionario)
            continue;
        QAction* a = menu->addAction(QString::fromUtf8(c.menu));
        const QString campo = QString::fromUtf8(c.campo);
        // Captured by value, because the action fires long after this function has returned.
        QObject::connect(a, &QAction::triggered, menu, [insere, campo] { insere(campo); });
    }
}

void InsereCampoMescla(qv::ui::TRichEdit* edit, const QString& campo)
{
    // Must precede paste(), which takes its text from the clipboard.
    QApplication::clipboard()->setText(campo);
    edit->setFocus(Qt::OtherFocusReason);
    edit->paste();
}

bool EditaModelo(QString& rtf)
{
    return TRichEditor::EditarTexto(rtf);
}

} // namespace qv::documents
