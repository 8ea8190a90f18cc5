#pragma once
// "Relatório de Atendimento": the attendances of one provider in a period, with
// their times.
#include "documents/relatorios/dlgrelatorio.h"

class TfrmRelAtendimentoProfissional : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelAtendimentoProfissional(QWidget* parent = nullptr);
    TEscolhaPrestador* prestador = nullptr;
    void Imprimir() override;
};
