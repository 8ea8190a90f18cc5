#pragma once
// TfrmAcoesAgendadas ("Agenda dos Vendedores"): the pending sales actions of the
// núcleo's open quotes, of one seller, scheduled up to a date (the whole day),
// over the commercial module's cdsAcoesAgendadas. From a row: "Lançar Nova
// Ação" (EncerrarAcaoAgendada: the pending action realised and the next one
// scheduled through the include/close dialog; a close with success files the
// quote and attaches its seller), "Editar" (the pending action's date and
// observations, 03001001) and "Ver Histórico" (the quote's actions, realised
// in green and pending in orange).
#include "core/forms/padrao.h"

#include <QColor>

namespace qv::ui {
class TcxButton;
class TComboBox;
class TDateEdit;
class TDBGrid;
class TDBMemo;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmAcoesAgendadas : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAcoesAgendadas(QWidget* parent = nullptr);
    ~TfrmAcoesAgendadas() override;

    // The colours of a history row: realised, pending.
    static QColor CorRealizada() { return QColor(0x02, 0xB7, 0x1E); }
    static QColor CorPendente() { return QColor(0xFF, 0x88, 0x11); }

    // The seller chosen (0: none).
    int VendedorEscolhido() const;

    qv::ui::TComboBox* cbxVendedor = nullptr;
    qv::ui::TDateEdit* dteAteData = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TPageControl* pcAgenda = nullptr;
    qv::ui::TTabSheet* tsAcoes = nullptr;
    qv::ui::TTabSheet* tsHistorico = nullptr;
    qv::ui::TDBGrid* grdAcoes = nullptr;
    qv::ui::TcxButton* btnLancarAcao = nullptr;
    qv::ui::TcxButton* btnAltAcao = nullptr;
    qv::ui::TcxButton* btnVerHistorico = nullptr;
    qv::ui::TDBGrid* grdHistorico = nullptr;
    qv::ui::TDBMemo* mmoObservacoes = nullptr;
    qv::ui::TcxButton* btnLancarAcaoHist = nullptr;
    qv::ui::TcxButton* btnVoltar = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    void btnLancarAcaoClick();
    void btnAltAcaoClick();
    void btnVerHistoricoClick();
    void btnLancarAcaoHistClick();
    void btnVoltarClick();
    // A new action for the agenda's current row.
    void EncerrarAcaoAgendada();

private:
    void pesquisa();
    void carregaHistorico();
    QList<int> vendedores_;
};
