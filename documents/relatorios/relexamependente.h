#pragma once
// "Relatório - Exames Pendentes": for one company (optionally one of its work
// posts) the employees' exams due up to a date, restricted to the exams ticked
// in the company's list. From the same choice: the report grouped by exam,
// employee or sector, the quote of the pending exams ("Orçamento"), the
// referral forms and guides (TfrmImpEncaminhamento) and the outside-exam
// preparation of occupational medicine ("Preparar Externo").
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TCheckBox;
class TDBGrid;
class TRadioGroup;
} // namespace qv::ui

class TfrmRelExamePendente : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelExamePendente(QWidget* parent = nullptr);
    ~TfrmRelExamePendente() override;

    qv::ui::TCheckBox* ckPostoTrabalho = nullptr; // "Considerar posto de trabalho"
    qv::ui::TcxButton* btnPesqEmpresa = nullptr;
    qv::ui::TEdit* edtEmpresa = nullptr; // code " - " razão social [" - " post]; tag: the code
    qv::ui::TCheckBox* chkPromocaoSaude = nullptr;
    qv::ui::TDateEdit* dtpPrevisao = nullptr; // the due-by date
    qv::ui::TDBGrid* grdExames = nullptr; // the company's exams with their tick
    qv::ui::TCheckBox* ckTodos = nullptr; // "Selecionar todos"
    qv::ui::TRadioGroup* rgAgrupar = nullptr;
    enum Agrupamento { PorExame = 0, PorFuncionario = 1, PorSetor = 2 };
    qv::ui::TcxButton* btnOrcamento = nullptr;
    qv::ui::TcxButton* btnFichaEncaminhamento = nullptr;
    qv::ui::TcxButton* btnPrepararExterno = nullptr;

    int iEmpCodigo = 0;
    int iPosCodigo = 0;
    QString sEmpresa;
    QString sCNPJ;

    // "Relatório de Exames Pendentes": the preview by the grouping.
    void Imprimir() override;
    void btnOrcamentoClick();
    void btnFichaEncaminhamentoClick();
    void btnPrepararExternoClick();
    void btnPesqEmpresaClick();
    void ckTodosClick();
    void ckPostoTrabalhoClick();

    // The exam exclusion filter: "(EXACODIGO <> n) AND " for each exam not
    // ticked, its last four characters cut ("" with every exam ticked); set on
    // the pending rows (filtering on) and returned.
    QString MontaFiltro();
    // The same text for a list of unticked codes.
    static QString FiltroExclusao(const QList<int>& desmarcados);

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;

private:
    // The pending rows opened under the filter; with saida the preview.
    void relatorio(bool saida);
    // The quote's rows opened under the filter; with saida the preview.
    void orcamento(bool saida);
    void tomaEmpresa(qv::data::TClientDataSet* empresas, const QString& posto, int posCodigo);
    QList<QPair<QString, QString>> variaveis() const;
    qv::data::TDataSource* dsEmpExame = nullptr;
    int bloqGeral_ = 0;
};
