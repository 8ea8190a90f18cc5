#pragma once
// "Relatório de Documentos  Vencidos": the companies of one type whose risk
// analysis documents (PPRA, PCMSO, laudos) lose their validity in a period.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TRadioGroup;
} // namespace qv::ui

class TfrmDlgRelDocumento : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmDlgRelDocumento(QWidget* parent = nullptr);
    qv::ui::TRadioGroup* rgTipoEmpresa = nullptr; // " Tipo de Empresa ": sent as TPEEMPRESA 1 to 4
    void Imprimir() override;
};
