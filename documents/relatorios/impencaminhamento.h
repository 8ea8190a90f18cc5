#pragma once
// "Impressão de Encaminhamentos": from the pending exams already chosen on the
// pending exams screen, one referral per employee: a request ("Solicitação")
// signed by one of the company's physicians, or a guide ("Guia") sending the
// employee to an outside provider and naming the company's coordinating
// physician. The sectors printed are ticked from those of the pending rows;
// everything goes to one preview, or one PDF per employee into a folder.
// Opened only by TfrmRelExamePendente, which hands it the company and its exam
// exclusion filter and keeps the pending rows open.
#include "documents/relatorios/dlgrelatorio.h"

#include <QSet>

class QLabel;
class QProgressBar;
class TModuloDados;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TCheckBox;
class TDBGrid;
class TRadioGroup;
} // namespace qv::ui

class TfrmImpEncaminhamento : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpEncaminhamento(QWidget* parent = nullptr);
    ~TfrmImpEncaminhamento() override;

    // Handed in by the caller before showing.
    int iEmpCodigo = 0;
    QString sEmpresa;
    QString sCNPJ; // 14 digits
    QString sFiltroExame; // the pending screen's exam exclusion filter, possibly empty

    qv::ui::TRadioGroup* rgModo = nullptr; // " Modo encaminhamento "
    enum Modo { Guia = 0, Solicitacao = 1 };
    QLabel* lblTipoPesquisa = nullptr; // "Médico" / "Prestador"
    qv::ui::TcxButton* btnPesqProfissional = nullptr;
    qv::ui::TEdit* edtMedCodigo = nullptr; // tag: the code
    qv::ui::TEdit* edtMedNome = nullptr;
    QString sProRegistro;
    qv::data::TClientDataSet* cdsProfissional = nullptr; // the chosen provider ("dsFichaEncaminhamentoPro")
    qv::data::TClientDataSet* cdsSetor = nullptr; // the sectors of the pending rows
    qv::ui::TDBGrid* grdSetor = nullptr;
    qv::ui::TCheckBox* ckTodos = nullptr;
    qv::ui::TRadioGroup* rgTipoExame = nullptr; // " Agrupar "
    enum Agrupar { PorFuncionario = 0, PorTipoExame = 1 };
    qv::ui::TRadioGroup* rgTipoImpressao = nullptr; // " Gerar "
    enum Gerar { Impressao = 0, Pdf = 1 };
    qv::ui::TEdit* edtDiretorio = nullptr;
    qv::ui::TcxButton* btnDiretorio = nullptr;
    QProgressBar* pbProgresso = nullptr;

    void Imprimir() override;
    void btnPesqProfissionalClick();
    void btnDiretorioClick();
    void rgModoClick();
    void rgTipoImpressaoClick();
    void ckTodosClick();

    // The filter of the ticked sectors (codes) in a mode, as the pending rows take it.
    static QString FiltroSetores(const QList<int>& setores, int modo, const QString& filtroExame);
    // The grouping expression the templates evaluate (their variable AGRUPADOR) for a grouping.
    static QString Agrupador(int agrupar);
    // A PDF's file name for an employee: the name cleaned of what a file name
    // may not hold and of leading dots and blanks ("Funcionário <code>" when
    // nothing is left), a repeated name of the run numbered " (2)", " (3)"...
    static QString NomePdf(const QString& funNome, int funCodigo, QSet<QString>& usados);

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;

private:
    // The outputs of one print: the template fetched and loaded once; each
    // output sets the order, the grouping and the variables, then previews or
    // writes pdf.
    // The report's order and variables for the rows the filter leaves.
    void configura(TdmArqRelatorioFast* m);
    void saida(TdmArqRelatorioFast* m, const QString& pdf);
    TModuloDados* listas_ = nullptr;
    qv::data::TDataSource* dsSetor = nullptr;
};
