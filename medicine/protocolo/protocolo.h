#pragma once
// "Protocolo de Entrega": the performed exams and ASOs of a period that the
// provider hands over to a client company. The user ticks those to deliver, all
// of one company, and "Emissão de Protocolo" registers the núcleo's protocol
// number on every ticked exam that has none and prints "Protocolo.fr3" with a
// total per exam. Afterwards the company's mailing address may be kept for the
// address-label report (dmArqCadastroGeral.cdsTempEmpresa).
#include "core/forms/padrao.h"

#include <QDate>

class QRadioButton;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TComboBox;
class TDateEdit;
class TDBGrid;
class TMemo;
class TEdit;
class TRadioGroup;
} // namespace qv::ui

class TfrmExaProtocolo : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmExaProtocolo(QWidget* parent = nullptr);
    ~TfrmExaProtocolo() override;

    qv::ui::TEdit* edtPesquisa = nullptr;
    qv::ui::TDateEdit *deInicio = nullptr, *deFim = nullptr;
    // "Todos" (0) and "Não Emitidos" (1).
    qv::ui::TRadioGroup* rgEmitidos = nullptr;
    // "Funcionário" (0) and "Empresa" (1).
    qv::ui::TComboBox* cbxTipoPesquisa = nullptr;
    qv::ui::TcxButton *btnPesquisar = nullptr, *btnTodos = nullptr, *btnNenhum = nullptr, *btnEmitir = nullptr;
    qv::ui::TDBGrid* dbgProtocolo = nullptr;
    // The delivery instructions of the current row's company, read-only.
    qv::ui::TMemo* mmFormaEntrega = nullptr;
    qv::data::TDataSource* dsExaProtocolo = nullptr;

    void FormShow(QObject* sender) override;
    // Enter in the search text or in its kind searches (the focus stays there).
    void FormKeyPress(QObject* sender, QChar& key) override;
    void btnPesquisarClick();
    void btnTodosClick();
    void btnNenhumClick();
    void btnEmitirClick();

private:
    void marcaTodos(const QString& valor);
    // Appends the mailing address of the current row's company to cdsTempEmpresa.
    void guardaEndereco();
};

// The ticked exams of the protocol screen (cdsExaProtocolo filtered on them).
class TfrmExaProtocoloEmite : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmExaProtocoloEmite(QWidget* parent = nullptr);

    // The protocol screen's start date, printed as the protocol's date.
    QDate DataInicial;

    qv::ui::TDBGrid* dbgExames = nullptr;
    QRadioButton *rbFuncionario = nullptr, *rbExame = nullptr;
    qv::ui::TcxButton *btnImprimir = nullptr, *btnCancelar = nullptr;
    qv::data::TDataSource* dsExames = nullptr;

    void btnImprimirClick();
    void btnCancelarClick();
};

extern TfrmExaProtocolo* frmExaProtocolo;
extern TfrmExaProtocoloEmite* frmExaProtocoloEmite;
