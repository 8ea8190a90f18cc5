#pragma once
// "Relatório de Títulos Financeiro": the núcleo's receivable or payable titles of
// a period by issue, settlement or due date, optionally of one company or
// professional, one category and one bank account, open, settled or all. The
// rows are the finance module's cdsRelTitulo, a named query of the server whose
// conditions are chosen by parameters (no command text travels).
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TComboBox;
class TRadioGroup;
} // namespace qv::ui

class TfrmRelTituloFinanceiro : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelTituloFinanceiro(QWidget* parent = nullptr);

    // The positions of the choices.
    enum TipoTitulo { ContasReceber = 0, ContasPagar = 1 };
    enum TipoData { Emissao = 0, Liquidacao = 1, Vencimento = 2 };
    enum Status { Todos = 0, EmAberto = 1, Liquidado = 2 };

    qv::ui::TRadioGroup* rgTipoTitulo = nullptr;
    qv::ui::TRadioGroup* rgTipoData = nullptr;
    qv::ui::TEdit* edtPesqEmpresaRazaoSocial = nullptr; // the choice; its tag is the code
    qv::ui::TcxButton* btnPesqEmpresa = nullptr;
    qv::ui::TComboBox* comboCategoria = nullptr; // item data: CATCODIGO (0: none)
    qv::ui::TComboBox* comboContaCorrente = nullptr; // item data: CCOCODIGO (0: none)
    qv::ui::TRadioGroup* rgStatus = nullptr;
    // The chosen person's origin: 2 a company, 1 a professional, -1 none.
    int iOrigemCadastro = -1;

    void FormShow(QObject* sender) override;
    void btnPesqEmpresaClick();
    void Imprimir() override;
    // The code of a combo's chosen item (0 for none).
    static int Codigo(const qv::ui::TComboBox* combo);
};
