#pragma once
// "Relatório - Atestado Médico": the sick notes of a company, or of one of its
// work posts, in a period; and the ground its ranking stands on (the same choices).
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::data {
class TClientDataSet;
}

// The company, its work post and the period of the sick-note reports.
class TfrmDlgAtestados : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    TfrmDlgAtestados(QWidget* parent, const char* objeto, const QString& titulo);
    TEscolhaEmpresa* empresa = nullptr;
    TEscolhaPosto* posto = nullptr;

protected:
    // The sick notes of the choices into ds (the list or the ranking of the
    // query module), then the template; the empty message when asked. Failures
    // are told in the error box.
    void ImprimeAtestados(qv::data::TClientDataSet* ds, const QString& modelo, bool checaVazio);
};

class TfrmRelAtestadoMedico : public TfrmDlgAtestados {
    Q_OBJECT
public:
    explicit TfrmRelAtestadoMedico(QWidget* parent = nullptr);
    void Imprimir() override;
};
