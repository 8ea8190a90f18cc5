#pragma once
// Who attends a client company's employees and where: the tabs "Prestadores"
// (professionals linked to the company), "Prestador <> Exame" (a provider's
// price for an exam of this company), "Posto de Atendimento" (the núcleo's posts
// that serve it) and "Atendimentos Externos" of the client registry, with their
// dialogs. TfrmEmpProfissionalManut is registered by name: the search of a
// company's physicians opens it on a row it appended.
#include "core/forms/padraofilho.h"
#include "core/forms/padraopesquisa.h"

#include <QObject>

class TContextoCliente;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TTabSheet;
class TcxButton;
class TDBEdit;
class TDBCheckBox;
class TDBGrid;
} // namespace qv::ui

// "Manutenção - Profissional de Empresa", over the current row of the company
// module's cdsProfissional.
class TfrmEmpProfissionalManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmpProfissionalManut(QWidget* parent = nullptr);

    qv::ui::TDBEdit *edtProCodigo = nullptr, *edtProNome = nullptr;
    qv::ui::TDBCheckBox* chkExibeSite = nullptr;
    qv::ui::TcxButton* btnPesqProfissional = nullptr;

    void btnPesqProfissionalClick(QObject* sender);
    void edtProCodigoKeyPress(QObject* sender, QChar& key);
};

// "Manutenção - Exames do Prestador na Empresa", over the current row of
// cdsEmpProExame.
class TfrmEmpProExameManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmpProExameManut(QWidget* parent = nullptr);

    qv::ui::TDBEdit *edtProNome = nullptr, *edtExaNome = nullptr, *edtExaValor = nullptr,
                    *edtValorFuncionario = nullptr;
    qv::ui::TDBCheckBox* chkCoordenador = nullptr;
    qv::ui::TcxButton *btnPesqProfissional = nullptr, *btnPesqExame = nullptr;

    void btnPesqProfissionalClick(QObject* sender);
    void btnPesqExameClick(QObject* sender);
    bool Valida() override;
};

// "Pesquisa - Exames do Prestador": the exams the provider pProCodigo performs.
class TfrmProExamePesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmProExamePesquisa(QWidget* parent = nullptr);
    int pProCodigo = 0;
    void FormShow(QObject* sender) override;
};

// "Consulta - Posto de Atendimento": the núcleo's attendance posts.
class TfrmPAtendimentoConsulta : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmPAtendimentoConsulta(QWidget* parent = nullptr);
};

// The four tabs.
class TClientePrestadores : public QObject {
    Q_OBJECT
public:
    TClientePrestadores(TContextoCliente* form, qv::ui::TTabSheet* tsPrestadores, qv::ui::TTabSheet* tsPrestadorExame,
        qv::ui::TTabSheet* tsPAtendimento, qv::ui::TTabSheet* tsAtendExternos);

    qv::ui::TDBGrid *grdPrestadores = nullptr, *grdExamePrestador = nullptr, *grdPAtendimento = nullptr,
                    *grdAtendimentoExterno = nullptr;
    qv::ui::TcxButton *btnIncPrestador = nullptr, *btnAltPrestador = nullptr, *btnExcPrestador = nullptr,
                      *btnLerAssinaPrestadores = nullptr;
    qv::ui::TcxButton *btnIncProExame = nullptr, *btnAltProExame = nullptr, *btnExcProExame = nullptr;
    qv::ui::TcxButton *btnIncPAtendimento = nullptr, *btnExcPAtendimento = nullptr, *btnLerAssinaPAtendimento = nullptr;
    qv::ui::TcxButton *btnNovoAtendimento = nullptr, *btnEditarAtendimento = nullptr, *btnExcAtendimento = nullptr;

    void tsPrestadoresShow();
    void btnIncPrestadorClick(QObject* sender);
    void btnAltPrestadorClick(QObject* sender);
    void btnExcPrestadorClick(QObject* sender);
    void tsExamePrestadorShow();
    void btnIncProExameClick(QObject* sender);
    void btnAltProExameClick(QObject* sender);
    void btnExcProExameClick(QObject* sender);
    void tsPostoAtendimentoShow();
    void btnIncPAtendimentoClick(QObject* sender);
    void btnExcPAtendimentoClick(QObject* sender);
    void tsExternoShow();
    void btnNovoAtendimentoClick(QObject* sender);
    void btnEditarAtendimentoClick(QObject* sender);
    void btnExcAtendimentoClick(QObject* sender);

    // The text of an error met while linking an attendance post.
    static QString TextoErro(const std::exception& e);

private:
    void incluiPAtendimento();
    TContextoCliente* form_;
};
