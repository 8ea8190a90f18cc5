#pragma once
// The report dialogs of the main window: a company, a provider, a work post, an
// exam, a period and a few options chosen, the rows asked of the server through a
// client dataset, the template fetched by name for the núcleo, its variables and
// the preview. TfrmDlgRelatorio holds what they share: the layout of the choices,
// the print button gated by its tag and "Sair", the choosers (the chosen code is
// the tag of the read-only edit that shows it, never its text), the module checks
// and the print steps, with the report module freed and the cursor restored on
// every path.
//
//   class TfrmRelX : public TfrmDlgRelatorio {
//       TfrmRelX(QWidget* p) : TfrmDlgRelatorio(p, "frmRelX", "Relatório X", 3001001) {
//           empresa = new TEscolhaEmpresa(this, {});
//           Periodo(0, 0);
//           Monta();
//       }
//       void Imprimir() override { ... Abre(ds, [&] { ... }); ... Visualiza({...}); }
//   };
#include "core/forms/padrao.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLayout;
class TdmArqRelatorioFast;

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TDateEdit;
class TEdit;
class TcxButton;
} // namespace qv::ui

// How a refusal of a dialog is shown.
enum class Aviso {
    Informacao, // an information box
    ErroAtencao, // an error box captioned "Atenção"
};

class TfrmDlgRelatorio : public TfrmPadrao {
    Q_OBJECT
public:
    // tagImprimir: the screen code whose print permission enables "Imprimir"
    // (1: always enabled).
    TfrmDlgRelatorio(QWidget* parent, const char* objeto, const QString& titulo, int tagImprimir);

    qv::ui::TcxButton* btnImprimir = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;
    qv::ui::TDateEdit* edtDataInicial = nullptr;
    qv::ui::TDateEdit* edtDataFinal = nullptr;

    // "Imprimir": the dialog's own checks and print steps.
    virtual void Imprimir() = 0;
    void btnImprimirClick() { Imprimir(); }
    void btnSairClick() { close(); }

    // The texts of the period: "DD/MM/YYYY".
    static QString Data(const QDate& d);
    // The two dates joined by sep (" a ", " à ").
    QString PeriodoTexto(const QString& sep = QStringLiteral(" a ")) const;

    // The choices' rows, in the order they are added.
    void Linha(const QString& rotulo, QWidget* controle);
    void Linha(const QString& rotulo, QLayout* controles);
    // The two date edits of the period, set to today - diasAntes .. today +
    // diasDepois by the show step (defaults false: left blank).
    void Periodo(int diasAntes, int diasDepois, bool defaults = true);

    // --- the print steps
    // Closes the dataset, sets its parameters (parametros) and opens it, under
    // the hourglass cursor.
    static void Abre(qv::data::TClientDataSet* ds, const std::function<void()>& parametros);
    // An empty dataset: the message, as aviso says; true when it was empty.
    static bool Vazio(qv::data::TClientDataSet* ds, const QString& mensagem, Aviso aviso = Aviso::Informacao);
    struct Modelo {
        QString nome; // the template's name on the server ("FunAtestado.fr3")
        QList<QPair<QString, QString>> variaveis; // each handed quoted, as a literal text
        QStringList paginasOcultas;
    };
    // Creates the report module, runs dados (the datasets of the module itself
    // opened there; false stops, the user told why), fetches and loads the
    // template, sets its variables, hides the pages and shows the preview; the
    // module is freed and the cursor restored on every path. False when nothing
    // was shown.
    // pdf set: written as that PDF file (replaced) instead of the preview; depois:
    // run after the output, the module still there.
    static bool Visualiza(const Modelo& modelo, const std::function<bool(TdmArqRelatorioFast*)>& dados = {},
        const QString& pdf = {}, const std::function<void(TdmArqRelatorioFast*)>& depois = {});
    // The dialogs whose failures are shown in a box: any error of passos is
    // told as its class name, " Erro: " and its message, captioned "Atenção".
    static void ComAvisoDeErro(const std::function<void()>& passos);

    // --- for the dialogs' own choosers
    // A search form of another subsystem by class name, shown modally; whether
    // the user confirmed it (one not in this version is told).
    static bool MostraPesquisa(const QString& classe, QWidget* dono, bool sobreposicao = false);
    // The query module's dataset of that name when it is open with a current row.
    static qv::data::TClientDataSet* LinhaConsulta(const QString& nome);
    // The read-only edit of a choice (its tag is the code) and its search button.
    static qv::ui::TEdit* EditEscolha(QWidget* pai, const char* nome);
    static qv::ui::TcxButton* BotaoPesquisa(QWidget* pai, const char* nome, const QString& dica);

    void FormShow(QObject* sender) override;
    // "Imprimir" enabled or not by a check of the dialog, within what the
    // user's print permission allows.
    void HabilitaImpressao(bool habilita);

protected:
    // Lays out the choices and the button row; called once at the end of the
    // dialog's constructor.
    void Monta();
    QWidget* Area() const { return area_; }
    // A button of the dialog's own in the button row, before "Imprimir" (after Monta).
    void BotaoNaLinha(QWidget* botao);

private:
    QWidget* area_ = nullptr;
    QHBoxLayout* botoes_ = nullptr;
    QGridLayout* grade_ = nullptr;
    int linhas_ = 0;
    int tagImprimir_ = 1;
    int diasAntes_ = 0, diasDepois_ = 0;
    bool periodoPadrao_ = false;
    bool imprimePermitido_ = true;
};

// How the chosen company is written into its edit.
enum class TextoEmpresa {
    Razao, // the razão social alone
    CodigoTracoEspacado, // code, " - ", razão social
    CodigoTraco, // code, "-", razão social
};

// The module check after a company is taken.
enum class ChecaModulo {
    Nenhum,
    Medicina, // "M": "Empresa sem acesso aos Serviços de Medicina !", print disabled
    Todos, // "M", "S" and "A": all "N" keeps the previous choice
    MedicinaRecusa, // "M": "N" is "Empresa sem acesso a esse tipo de Serviço!", the previous choice kept
};

// The company chooser: a search button (TfrmEmpresaPesquisa, or the registry's
// PesquisaEmpresa contract), and, when asked, the code entry (edtEmpCodigo:
// Enter looks the typed code up, Delete and Backspace clear the choice).
class TEscolhaEmpresa : public QObject {
    Q_OBJECT
public:
    struct Opcoes {
        TextoEmpresa texto = TextoEmpresa::Razao;
        ChecaModulo modulo = ChecaModulo::Nenhum;
        bool codigo = false; // the code entry beside the name
        Aviso avisoCodigo = Aviso::Informacao; // how "Código de Empresa inválida" is told
        Aviso avisoModulo = Aviso::Informacao; // how the module refusal is told
        bool sobreposicao = false; // the search over the dimmed overlay
        bool contrato = false; // the registry's PesquisaEmpresa instead of the search form
        bool textoAntesDaChecagem = false; // the text written before the module check
        bool enviaUsuario = false; // the code entry also sends the user (the user's companies only)
        bool checaSoNaPesquisa = false; // a typed code is taken without the module check
        bool limpar = false; // a button beside the name clears the choice
        QString rotulo = QStringLiteral("Empresa");
        QString filtro; // a local filter of the search's company list, removed afterwards
    };
    TEscolhaEmpresa(TfrmDlgRelatorio* form, const Opcoes& opcoes);

    qv::ui::TEdit* edtEmpresa = nullptr; // the choice (read-only; its tag is the code)
    qv::ui::TEdit* edtEmpCodigo = nullptr; // the code entry, when asked
    qv::ui::TcxButton* btnPesqEmpresa = nullptr;
    qv::ui::TcxButton* btnLimparEmpresa = nullptr; // when asked

    int Codigo() const;
    QString Razao() const { return razao_; }
    void Limpa();
    // The next control the focus goes to once a company is taken.
    QWidget* proximo = nullptr;
    // Run once a company is taken through the search, on its row of the list.
    std::function<void(qv::data::TClientDataSet*)> aoTomar;

    void btnPesqEmpresaClick();
    void CodigoDigitado();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Takes a company after its module check; false when the check refused it.
    bool Toma(int codigo, const QString& razao, bool checa = true);
    TfrmDlgRelatorio* form_;
    Opcoes op_;
    QString razao_;
};

// The provider chooser: TfrmProfPesquisa ("Pesquisa de Profissionais") over
// cdsProfissionalPesq, and the code entry edtProCodigo.
class TEscolhaPrestador : public QObject {
    Q_OBJECT
public:
    TEscolhaPrestador(TfrmDlgRelatorio* form, bool codigo);

    qv::ui::TEdit* edtPrestador = nullptr; // the name (read-only; its tag is the code)
    qv::ui::TEdit* edtProCodigo = nullptr;
    qv::ui::TcxButton* btnPesqPrestador = nullptr;

    int Codigo() const;
    QString Nome() const;
    void Limpa();
    QWidget* proximo = nullptr;

    void btnPesqPrestadorClick();
    void CodigoDigitado();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Toma(int codigo, const QString& nome);
    TfrmDlgRelatorio* form_;
};

// The work post of the chosen company (TfrmPostoPesquisa).
class TEscolhaPosto : public QObject {
    Q_OBJECT
public:
    TEscolhaPosto(TfrmDlgRelatorio* form, TEscolhaEmpresa* empresa);
    qv::ui::TEdit* edtPosto = nullptr;
    qv::ui::TcxButton* btnPesqPosto = nullptr;
    int Codigo() const;
    void Limpa();
    void btnPesqPostoClick();

private:
    TfrmDlgRelatorio* form_;
    TEscolhaEmpresa* empresa_;
};

// One exam (TfrmExamePesquisa of the risk subsystem): its code and commercial name.
class TEscolhaExame : public QObject {
    Q_OBJECT
public:
    explicit TEscolhaExame(TfrmDlgRelatorio* form);
    qv::ui::TEdit* edtExame = nullptr;
    qv::ui::TcxButton* btnPesqExame = nullptr;
    int Codigo() const;
    void btnPesqExameClick();

private:
    TfrmDlgRelatorio* form_;
};

// The dataset of a data module by name; raises naming both when it is missing.
qv::data::TClientDataSet* DataSetRelatorio(const QString& modulo, const QString& nome);
