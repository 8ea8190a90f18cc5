#pragma once
// "Financeiro - Exportar Arquivo de Remessa": the boletos of one account in a
// period, sent or not yet sent, ticked and written as the bank's remittance
// file into a folder the user chooses. Once the file is written the server
// marks the titles as sent, advances the account's remittance number and logs
// each title, in one step; a file that could not be written changes nothing.
#include "core/forms/padrao.h"

class QComboBox;

namespace qv::ui {
class TCheckBox;
class TDateEdit;
class TDBGrid;
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

class TfrmFinArquivoRemessa : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFinArquivoRemessa(QWidget* parent = nullptr);
    ~TfrmFinArquivoRemessa() override;

    QComboBox* lcbContaCorrente = nullptr;
    qv::ui::TDateEdit* dtpInicial = nullptr;
    qv::ui::TDateEdit* dtpFinal = nullptr;
    qv::ui::TRadioGroup* rgStatus = nullptr; // 0 "Não Enviado", 1 "Enviado"
    qv::ui::TCheckBox* chkSelecionarTodos = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBGrid* grdRemessa = nullptr;
    qv::ui::TcxButton* btnGerarRemessa = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    void chkSelecionarTodosClick();
    void btnGerarRemessaClick();
    void btnSairClick() { close(); }
    // The file written by the last good "Gerar Remessa".
    QString ArquivoGerado;
};
