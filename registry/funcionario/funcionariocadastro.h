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

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class QMenu;
class QAction;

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

class TfrmFuncionarioCadastro : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFuncionarioCadastro(QWidget* parent = nullptr);
    ~TfrmFuncionarioCadastro() override;

    // ValidaModulo's answers for the employee's company ("M", "A", "S").
    QString sEmpModulo, sEmpModuloAdm, sEmpModuloSeg;
    // Whether the access rule left the two exam "Excluir" buttons enabled.
    bool bAcessoExclusaoCli = false;
    bool bAcessoExclusaoComp = false;

    QLabel* lblEmpresa = nullptr;
    QLabel* lblContato = nullptr;
    QLabel* lblStatus = nullptr;
    QWidget* pnlFundo = nullptr;
    qv::ui::TDBImage* imgFoto = nullptr;
    qv::ui::TPageControl* pcFuncionario = nullptr; // "Funcionário", "Locação"
    qv::ui::TTabSheet *tsFuncionario = nullptr, *tsLocacao = nullptr;
    qv::ui::TPageControl* pcExames = nullptr; // the lower tabs
    qv::ui::TTabSheet *tsExaClinico = nullptr, *tsExaComplementar = nullptr, *tsCat = nullptr, *tsAfastamento = nullptr,
                      *tsAtendimentos = nullptr, *tsArquivos = nullptr;
    qv::ui::TcxTabSheet* tsAtestado = nullptr; // shown only with the view permission of 05001009

    qv::ui::TcxButton *btnIncFuncionario = nullptr, *btnAltFuncionario = nullptr, *btnExcFuncionario = nullptr,
                      *btnVisAssinaturaFun = nullptr, *btnConsultaFuncionario = nullptr;
    qv::ui::TcxButton *btnIncLocacao = nullptr, *btnAltLocacao = nullptr, *btnExcLocacao = nullptr,
                      *btnVisAssinaturaLocacao = nullptr;
    qv::ui::TcxButton *btnIncExaClinico = nullptr, *btnAltExaClinico = nullptr, *btnExcExaClinico = nullptr,
                      *btnImpExaClinico = nullptr;
    qv::ui::TcxButton *btnIncExaComplementar = nullptr, *btnExcExameComplementar = nullptr, *btnOpeVisuExame = nullptr,
                      *btnImpGuia = nullptr, *btnVisAssinaturaComp = nullptr;
    qv::ui::TcxButton *btnIncCat = nullptr, *btnAltCat = nullptr, *btnExcCat = nullptr, *btnVisAssinaturaCAT = nullptr;
    qv::ui::TcxButton *btnIncAfastamento = nullptr, *btnAltAfastamento = nullptr, *btnExcAfastamento = nullptr,
                      *btnVisAfastamento = nullptr;
    qv::ui::TcxButton *btnIncAtestado = nullptr, *btnAltAtestado = nullptr, *btnExcAtestado = nullptr,
                      *btnOpeAtestado = nullptr;
    QMenu *pmNovoFuncionario = nullptr, *pmNovoLocacao = nullptr, *pmNovoExaClinico = nullptr, *pmOpcoes = nullptr;
    QAction *actImportarFuncionario = nullptr, *actImportarLocacao = nullptr, *actASORapido = nullptr;

    qv::ui::TDBGrid *grdLocacao = nullptr, *grdExaClinico = nullptr, *grdExaComplementar = nullptr, *grdCat = nullptr,
                    *grdAfastamento = nullptr, *grdAtestado = nullptr, *grdAtendimentos = nullptr,
                    *grdArquivos = nullptr;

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
    void pcExamesChange();
    void grdArquivosDblClick();

    // Clinical exams.
    void btnIncExaClinicoClick(QObject* sender);
    void actASORapidoClick();
    void btnAltExaClinicoClick(QObject* sender);
    void btnExcExaClinicoClick(QObject* sender);
    void OpcaoClinico(const QString& opcao);
    // Complementary exams.
    void btnIncExaComplementarClick(QObject* sender);
    void grdExaComplementarDblClick();
    void btnExcExameComplementarClick(QObject* sender);
    void btnOpeVisuExameClick(QObject* sender);
    void btnImpGuiaClick(QObject* sender);
    // CAT, absences, sick notes.
    void btnIncCatClick(QObject* sender);
    void btnAltCatClick(QObject* sender);
    void btnExcCatClick(QObject* sender);
    void btnIncAfastamentoClick(QObject* sender);
    void btnAltAfastamentoClick(QObject* sender);
    void btnExcAfastamentoClick(QObject* sender);
    void btnIncAtestadoClick(QObject* sender);
    void btnAltAtestadoClick(QObject* sender);
    void btnExcAtestadoClick(QObject* sender);

    // Who may delete the current exam of a grid: the delete permission, or the
    // user who created the record, never changed since, validated.
    void RegraExclusao(bool clinico);
    static bool PodeExcluirPelaAssinatura(const QString& assina, const QVariant& validacao, int usuario);

    // Reopens the employee (FEADATA today); 0 opens an empty employee.
    void AbreFuncionario(int codigo);
    // The status label and the panel colour; `aposEdicao` the colours after a
    // new or edited employee (only the panel changes then).
    void MostraStatus(bool aposEdicao);
    static QString TextoStatus(const QVariant& status, const QVariant& demissao);
    static QColor CorStatus(const QVariant& status, const QVariant& demissao, bool aposEdicao);

    // The "Gerar KIT" file name chosen in the save dialog, with a single ".zip".
    static QString NomeKit(const QString& escolhido);
    // The save dialog of the kit (tests replace it): the chosen name, empty when cancelled.
    std::function<QString(const QString& sugerido)> EscolheArquivoKit;

    qv::data::TClientDataSet* cdsFuncionario = nullptr;
    // The employee row by its typed names.
    catalogo::ArqClinico::cdsFuncionario Funcionario() const
    {
        return catalogo::ArqClinico::cdsFuncionario(cdsFuncionario);
    }
    qv::data::TClientDataSet* cdsFunProfissiografia = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostraCabecalho();
    void montaFuncionario();
    void montaLocacao();
    void montaExames();
    void montaOpcoes();
    void gerarKit();
    QString faturamento(const QVariant& data); // the server's Faturamento answer for the date
    bool faturado(const QVariant& data); // Faturamento answered other than "S"
    int empresa() const;
    bool integracao() const; // registered by another núcleo
    QString validaModulo(const QString& modulo);
    void refreshFuncionario();
    void aplicaFuncionario();
    // The spreadsheet import of the contract C (core/contratos/cadastro.h), then the list again.
    template <typename C> void importa();
};

extern TfrmFuncionarioCadastro* frmFuncionarioCadastro;

// Opens the register on one employee (the scheduling of occupational medicine);
// "Funcionário não encontrado. Verifique !" when there is none.
void MostraCadastroFuncionario(int codigo);
