#pragma once
// The small edit dialogs of the records below a provider: registrations,
// services, billing additionals, attendance posts, accredited providers and the
// weekly availability, and the pick of a núcleo of the logged-in user. Each edits
// the current row of its child dataset in the registry data module, which its
// caller has appended or put into edit mode.
#include "core/forms/padraomanut.h"
#include "core/forms/padraopesquisa.h"

#include <initializer_list>

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBEdit;
class TDBComboBox;
class TDBRadioGroup;
class TDBDateEdit;
class TcxButton;
} // namespace qv::ui

// The dialogs' common part: the child dataset behind Campos(), the tree the
// dialog applies (the provider row, or the availability set), the checks of
// "Gravar" and the read-only edits with a pick button beside them.
class TfrmFilhoPrestador : public TfrmPadraoManut {
    Q_OBJECT
public:
    // How a dialog reports a failed check: an error box captioned "Atenção" or an
    // information box.
    enum class Aviso { Erro, Informacao };
    // filho: the child dataset edited; aplica: the dataset applied on "Gravar";
    // nome, titulo, largura and altura: the dialog's object name, caption and size.
    TfrmFilhoPrestador(QWidget* parent, const char* filho, const char* aplica, const char* nome, const QString& titulo,
        int largura, int altura, Aviso aviso);
    qv::data::TDataSource* dsFilho = nullptr;
    qv::data::TClientDataSet* Filho() const;
    qv::data::TClientDataSet* Aplica() const { return aplica_; }
    void btnCancelarClick(QObject* sender) override;

protected:
    // One check of "Gravar": when `falha` holds, `texto` is shown and `foco` takes the focus.
    struct Regra {
        bool falha;
        QString texto;
        QWidget* foco;
    };
    // The checks in order: the first failing one is reported and ends the walk
    // (false, the dialog stays open); true when all pass.
    bool Confere(std::initializer_list<Regra> regras);
    // Posts the child row, applies the tree and closes with OK.
    void gravaEFecha();
    // A read-only edit of a field of the child with its pick button beside it.
    QWidget* ComPesquisa(
        const char* campo, qv::ui::TcxButton*& botao, const char* nomeBotao, qv::ui::TDBEdit** edit = nullptr);

private:
    void falha(const QString& texto, QWidget* foco);
    qv::data::TClientDataSet* aplica_;
    Aviso aviso_;
};

class TfrmProfissionalRegCadastro : public TfrmFilhoPrestador {
    Q_OBJECT
public:
    explicit TfrmProfissionalRegCadastro(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtTppCodigo = nullptr;
    qv::ui::TcxButton* btnPesqTipo = nullptr;
    void btnPesqTipoClick();
    void btnGravarClick(QObject* sender) override;
};

class TfrmProfissionalServicoCadastro : public TfrmFilhoPrestador {
    Q_OBJECT
public:
    explicit TfrmProfissionalServicoCadastro(QWidget* parent = nullptr);
    qv::ui::TDBRadioGroup* rgSerTipo = nullptr;
    qv::ui::TDBEdit *edtSerServico = nullptr, *edtSerValor = nullptr;
    qv::ui::TcxButton* btnPesqServico = nullptr;
    void rgSerTipoChange();
    void btnPesqServicoClick();
    void btnGravarClick(QObject* sender) override;
};

class TfrmProfAdicionalManut : public TfrmFilhoPrestador {
    Q_OBJECT
public:
    explicit TfrmProfAdicionalManut(QWidget* parent = nullptr);
    qv::ui::TDBDateEdit* edtFatData = nullptr;
    qv::ui::TDBEdit *edtFatDescricao = nullptr, *edtFatQuantidade = nullptr, *edtFatValor = nullptr;
    void btnGravarClick(QObject* sender) override;
};

class TfrmProfissionalPostoAtendimentoManut : public TfrmFilhoPrestador {
    Q_OBJECT
public:
    explicit TfrmProfissionalPostoAtendimentoManut(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtPatNome = nullptr;
    void btnGravarClick(QObject* sender) override;
};

class TfrmProfissionalCredenciadoManut : public TfrmFilhoPrestador {
    Q_OBJECT
public:
    explicit TfrmProfissionalCredenciadoManut(QWidget* parent = nullptr);
    qv::ui::TcxButton* btnPesqCredenciado = nullptr;
    void btnPesqCredenciadoClick();
    void btnGravarClick(QObject* sender) override;
};

class TfrmProfissionalDisponibilidadeManut : public TfrmFilhoPrestador {
    Q_OBJECT
public:
    explicit TfrmProfissionalDisponibilidadeManut(QWidget* parent = nullptr);
    qv::ui::TDBEdit *edtHoraInicial = nullptr, *edtHoraFinal = nullptr, *edtIntervalo = nullptr,
                    *edtCapacidade = nullptr;
    void btnGravarClick(QObject* sender) override;
};

// "Pesquisa - Núcleo de Serviços": the logged-in user's núcleos; the choice is the
// current row of the main data module's cdsUsuNucleo.
class TfrmNucleoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmNucleoPesquisa(QWidget* parent = nullptr);
};
