#pragma once
// "Relatório - Exames Realizados": the occupational exams performed for one
// company, sector, work post or employee, of the exam types ticked, in a period
// or all, grouped by employee or by exam, optionally with the delivery of the
// result. The billing screens drive it without showing it (ExaRealizado).
#include "documents/relatorios/dlgrelatorio.h"

class QRadioButton;
class QWidget;

namespace qv::contratos::documentos {
struct ExaRealizado;
}
namespace qv::ui {
class TCheckBox;
class TRadioGroup;
} // namespace qv::ui

class TfrmRelExameRealizado : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelExameRealizado(QWidget* parent = nullptr);

    // The scope, with the panel of its choice.
    QRadioButton* rgbEmpresa = nullptr;
    QRadioButton* rgbSetor = nullptr;
    QRadioButton* rgbPostoTrabalho = nullptr;
    QRadioButton* rgbFuncionario = nullptr;
    TEscolhaEmpresa* empresa = nullptr; // edtEmpresa
    QWidget* pnlSetor = nullptr;
    qv::ui::TEdit* edtEmpSetor = nullptr;
    qv::ui::TcxButton* btnPesqSetor = nullptr;
    QWidget* pnlPostoTrabalho = nullptr;
    qv::ui::TEdit* edtPostoTrabalho = nullptr;
    qv::ui::TcxButton* btnPesqPostoTrabalho = nullptr;
    QWidget* pnlFuncionario = nullptr;
    qv::ui::TEdit* edtFuncionario = nullptr;
    qv::ui::TcxButton* btnPesqFuncionario = nullptr;

    QRadioButton* rgbPeriodoExame = nullptr; // "Período"
    QRadioButton* rgbTodosExames = nullptr; // "Todos"
    qv::ui::TCheckBox* ckAdmissional = nullptr;
    qv::ui::TCheckBox* ckPeriodico = nullptr;
    qv::ui::TCheckBox* ckDemissional = nullptr;
    qv::ui::TCheckBox* ckMudancaFuncao = nullptr;
    qv::ui::TCheckBox* cKRetornoTrabalho = nullptr;
    qv::ui::TCheckBox* ckTodos = nullptr;
    qv::ui::TRadioGroup* rgAgrupar = nullptr;
    enum Agrupamento { PorFuncionario = 0, PorExames = 1 };
    qv::ui::TCheckBox* chkExibirResultadoEntrega = nullptr;
    // Billing mode, set only by the billing preview.
    bool bFaturamento = false;

    // "Imprimir": the preview, or "Não existem exames realizados a serem
    // impressos." for an empty result.
    void Imprimir() override;
    // The same report for callers: with pGerarPDF the PDF nomeArquivo in the
    // folder caminhoArquivo (replaced when it exists), else the preview; an
    // empty result outputs and shows nothing. Whether a report came out.
    bool ExaRealizado(bool pGerarPDF, const QString& caminhoArquivo, const QString& nomeArquivo);

    // The billing screens' way in: the form created, shown and hidden at once, the
    // company and the billed period set, grouped by exam with every type, then
    // ExaRealizado (or "Imprimir"), the form closed and freed.
    static bool ExaRealizadoContrato(qv::contratos::documentos::ExaRealizado& c);

    // The panel of the checked scope shown, the others hidden.
    void ExibeDados();
    // "Todos" gives the five type boxes its own state.
    void ckTodosClick();
    // The codes of the ticked types, 1 to 5, joined by ", ".
    QString TiposExame() const;

    void btnPesqSetorClick();
    void btnPesqPostoTrabalhoClick();
    void btnPesqFuncionarioClick();
    void FormShow(QObject* sender) override;

private:
    // The print steps of both entries; pdf empty: the preview. Whether a report
    // came out.
    bool imprime(const QString& pdf, bool avisaVazio);
    int escopo() const;
};
