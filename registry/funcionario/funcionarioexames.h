#pragma once
// The lower tabs of the employee register: clinical and complementary exams,
// work-accident reports (CAT), absences, sick notes, attendances and files.
// The tabs apply the register's rules (company restrictions, the billing check,
// who may delete an exam, which form opens for which kind of exam) and leave the
// editing to the forms and routines of occupational medicine, reached by name.
// They know their form through TContextoFuncionario (contexto.h) only.
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QMenu;
class TContextoFuncionario;

namespace qv::ui {
class TcxButton;
class TcxTabSheet;
class TDBGrid;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TFuncionarioExames : public QObject {
    Q_OBJECT
public:
    // Builds the tabs into pcExames: the clinical exams at once, each other
    // tab's widgets the first time it comes to the front.
    TFuncionarioExames(TContextoFuncionario* form, qv::ui::TPageControl* pcExames);

    qv::ui::TPageControl* pcExames = nullptr;
    qv::ui::TTabSheet *tsExaClinico = nullptr, *tsExaComplementar = nullptr, *tsCat = nullptr, *tsAfastamento = nullptr,
                      *tsAtendimentos = nullptr, *tsArquivos = nullptr;
    qv::ui::TcxTabSheet* tsAtestado = nullptr; // shown only with the view permission of 05001009

    qv::ui::TcxButton *btnIncExaClinico = nullptr, *btnAltExaClinico = nullptr, *btnExcExaClinico = nullptr,
                      *btnImpExaClinico = nullptr;
    qv::ui::TcxButton *btnIncExaComplementar = nullptr, *btnExcExameComplementar = nullptr, *btnOpeVisuExame = nullptr,
                      *btnImpGuia = nullptr, *btnVisAssinaturaComp = nullptr;
    qv::ui::TcxButton *btnIncCat = nullptr, *btnAltCat = nullptr, *btnExcCat = nullptr, *btnVisAssinaturaCAT = nullptr;
    qv::ui::TcxButton *btnIncAfastamento = nullptr, *btnAltAfastamento = nullptr, *btnExcAfastamento = nullptr,
                      *btnVisAfastamento = nullptr;
    qv::ui::TcxButton *btnIncAtestado = nullptr, *btnAltAtestado = nullptr, *btnExcAtestado = nullptr,
                      *btnOpeAtestado = nullptr;
    QMenu *pmNovoExaClinico = nullptr, *pmOpcoes = nullptr;
    QAction* actASORapido = nullptr;
    qv::ui::TDBGrid *grdExaClinico = nullptr, *grdExaComplementar = nullptr, *grdCat = nullptr,
                    *grdAfastamento = nullptr, *grdAtestado = nullptr, *grdAtendimentos = nullptr,
                    *grdArquivos = nullptr;

    // Whether the access rule leaves the two exam "Excluir" buttons enabled
    // (LeAcessoExclusao, when the form is shown).
    bool bAcessoExclusaoCli = false;
    bool bAcessoExclusaoComp = false;
    void LeAcessoExclusao();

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
    // Attendances and files: read when their tab comes to the front.
    void pcExamesChange();
    void grdArquivosDblClick();

    // Who may delete the current exam of a grid: the delete permission, or the
    // user who created the record, never changed since, validated.
    void RegraExclusao(bool clinico);
    static bool PodeExcluirPelaAssinatura(const QString& assina, const QVariant& validacao, int usuario);

    // The "Gerar KIT" file name chosen in the save dialog, with a single ".zip".
    static QString NomeKit(const QString& escolhido);
    // The save dialog of the kit (tests replace it): the chosen name, empty when cancelled.
    std::function<QString(const QString& sugerido)> EscolheArquivoKit;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montaExames();
    void montaOpcoes();
    void gerarKit();
    int empresa() const;
    bool integracao() const; // registered by another núcleo
    bool faturado(const QVariant& data); // Faturamento answered other than "S"

    TContextoFuncionario* form_;
};
