#pragma once
// The employee register "Cadastro de Funcionários": one employee of a client
// company at a time (dmArqClinico.cdsFuncionario), read-only, with his job
// history ("Locação"), his clinical and complementary exams, work-accident
// reports, absences, sick notes, attendances and attached files. The employee
// is changed in TfrmFuncionarioManut, the job history in
// TfrmManutProfissiografia; the exams and occurrences through the forms of
// occupational medicine, called by name.
#include "core/forms/padrao.h"
#include "medicine/catalog/ArqClinico.h"
#include "registry/funcionario/contexto.h"

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class QMenu;
class QAction;
class TFuncionarioExames;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBGrid;
class TDBImage;
class TPageControl;
class TTabSheet;
class TcxTabSheet;
} // namespace qv::ui

class TfrmFuncionarioCadastro : public TfrmPadrao, public TContextoFuncionario {
    Q_OBJECT
public:
    explicit TfrmFuncionarioCadastro(QWidget* parent = nullptr);
    ~TfrmFuncionarioCadastro() override;

    // ValidaModulo's answers for the employee's company ("M", "A", "S").
    QString sEmpModulo, sEmpModuloAdm, sEmpModuloSeg;

    QLabel* lblEmpresa = nullptr;
    QLabel* lblContato = nullptr;
    QLabel* lblStatus = nullptr;
    QWidget* pnlFundo = nullptr;
    qv::ui::TDBImage* imgFoto = nullptr;
    qv::ui::TPageControl* pcFuncionario = nullptr; // "Funcionário", "Locação"
    qv::ui::TTabSheet *tsFuncionario = nullptr, *tsLocacao = nullptr;
    qv::ui::TPageControl* pcExames = nullptr; // the lower tabs
    TFuncionarioExames* abaExames = nullptr; // their buttons and handlers (funcionarioexames.h)

    qv::ui::TcxButton *btnIncFuncionario = nullptr, *btnAltFuncionario = nullptr, *btnExcFuncionario = nullptr,
                      *btnVisAssinaturaFun = nullptr, *btnConsultaFuncionario = nullptr;
    qv::ui::TcxButton *btnIncLocacao = nullptr, *btnAltLocacao = nullptr, *btnExcLocacao = nullptr,
                      *btnVisAssinaturaLocacao = nullptr;
    QMenu *pmNovoFuncionario = nullptr, *pmNovoLocacao = nullptr;
    QAction *actImportarFuncionario = nullptr, *actImportarLocacao = nullptr;

    qv::ui::TDBGrid* grdLocacao = nullptr;

    void FormShow(QObject* sender) override;

    // The employee.
    void btnConsultaFuncionarioClick(QObject* sender);
    void btnIncFuncionarioClick(QObject* sender);
    void btnAltFuncionarioClick(QObject* sender);
    void btnExcFuncionarioClick(QObject* sender);
    void btnVisAssinaturaFunClick(QObject* sender);
    // The job history.
    void tsLocacaoShow();
    void btnIncLocacaoClick(QObject* sender);
    void btnAltLocacaoClick(QObject* sender);
    void btnExcLocacaoClick(QObject* sender);
    void btnVisAssinaturaLocacaoClick(QObject* sender);
    // Reopens the employee (FEADATA today); 0 opens an empty employee.
    void AbreFuncionario(int codigo);
    // The status label and the panel colour; `aposEdicao` the colours after a
    // new or edited employee (only the panel changes then).
    void MostraStatus(bool aposEdicao);
    static QString TextoStatus(const QVariant& status, const QVariant& demissao);
    static QColor CorStatus(const QVariant& status, const QVariant& demissao, bool aposEdicao);

    // What the lower tabs ask of the form (contexto.h).
    int Codigo() const override;
    bool Gravado() override;
    bool Ativo(bool) override { return true; }
    void Edita() override;
    QWidget* Dono() override { return this; }
    QString Faturamento(const QVariant& data) override;
    QString ValidaModulo(const QString& modulo) override;
    void AtualizaFuncionario() override { refreshFuncionario(); }
    void AplicaFuncionario() override;

    qv::data::TClientDataSet* cdsFuncionario = nullptr;
    // The employee row by its typed names.
    catalogo::ArqClinico::cdsFuncionario Funcionario() const
    {
        return catalogo::ArqClinico::cdsFuncionario(cdsFuncionario);
    }
    qv::data::TClientDataSet* cdsFunProfissiografia = nullptr;

private:
    void mostraCabecalho();
    void montaFuncionario();
    void montaLocacao();
    bool faturado(const QVariant& data); // Faturamento answered other than "S"
    int empresa() const;
    bool integracao() const; // registered by another núcleo
    void refreshFuncionario();
    // The spreadsheet import of the contract C (core/contratos/cadastro.h), then the list again.
    template <typename C> void importa();
};

extern TfrmFuncionarioCadastro* frmFuncionarioCadastro;

// Opens the register on one employee (the scheduling of occupational medicine);
// "Funcionário não encontrado. Verifique !" when there is none.
void MostraCadastroFuncionario(int codigo);
