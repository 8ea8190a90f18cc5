#pragma once
// The small edit dialogs of the records below a provider: registrations,
// services, billing additionals, attendance posts, accredited providers and the
// weekly availability, and the pick of a núcleo of the logged-in user. Each edits
// the current row of its child dataset in the registry data module, which its
// caller has appended or put into edit mode; "Gravar" applies the provider row
// (or the availability set) and stays open when the server refuses.
#include "core/forms/padraofilho.h"
#include "core/forms/padraopesquisa.h"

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

class TfrmProfissionalRegCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmProfissionalRegCadastro(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtTppCodigo = nullptr;
    qv::ui::TcxButton* btnPesqTipo = nullptr;
    void btnPesqTipoClick();
    bool Valida() override;
};

class TfrmProfissionalServicoCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmProfissionalServicoCadastro(QWidget* parent = nullptr);
    qv::ui::TDBRadioGroup* rgSerTipo = nullptr;
    qv::ui::TDBEdit *edtSerServico = nullptr, *edtSerValor = nullptr;
    qv::ui::TcxButton* btnPesqServico = nullptr;
    void rgSerTipoChange();
    void btnPesqServicoClick();
    bool Valida() override;
    bool AntesDeAplicar() override;
};

class TfrmProfAdicionalManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmProfAdicionalManut(QWidget* parent = nullptr);
    qv::ui::TDBDateEdit* edtFatData = nullptr;
    qv::ui::TDBEdit *edtFatDescricao = nullptr, *edtFatQuantidade = nullptr, *edtFatValor = nullptr;
    bool Valida() override;
};

class TfrmProfissionalPostoAtendimentoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmProfissionalPostoAtendimentoManut(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtPatNome = nullptr;
    bool Valida() override;
};

class TfrmProfissionalCredenciadoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmProfissionalCredenciadoManut(QWidget* parent = nullptr);
    qv::ui::TcxButton* btnPesqCredenciado = nullptr;
    void btnPesqCredenciadoClick();
    bool Valida() override;
};

class TfrmProfissionalDisponibilidadeManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmProfissionalDisponibilidadeManut(QWidget* parent = nullptr);
    qv::ui::TDBEdit *edtHoraInicial = nullptr, *edtHoraFinal = nullptr, *edtIntervalo = nullptr,
                    *edtCapacidade = nullptr;
    bool Valida() override;
};

// "Pesquisa - Núcleo de Serviços": the logged-in user's núcleos; the choice is the
// current row of the main data module's cdsUsuNucleo.
class TfrmNucleoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmNucleoPesquisa(QWidget* parent = nullptr);
};
