#pragma once
// The tab "Setor" of the risk-analysis editor: the sector chosen in its
// selector, its GHE's list (with the copy and paste of a GHE and its stamp)
// above the GHE's own tabs (ghe.h), and the sector's own lists, one class a
// tab: its characteristics, EPC, schedule and comfort measures.
#include <QObject>

class TContextoAnalise;

namespace qv::risk {
struct TGHECopiado;
} // namespace qv::risk
namespace qv::ui {
class TcxButton;
class TComboBox;
class TDBGrid;
class TTabSheet;
} // namespace qv::ui

class TAnaliseSetor : public QObject {
public:
    // `copiado`: the holder of the copied GHE (null: there is none to copy to).
    TAnaliseSetor(
        TContextoAnalise* form, qv::ui::TTabSheet* tsSetor, qv::ui::TTabSheet* tsGHE, qv::risk::TGHECopiado* copiado);

    qv::ui::TComboBox* cbxSetor;
    qv::ui::TDBGrid* grdGHE;
    qv::ui::TcxButton *btnIncGHE, *btnAltGHE, *btnExcGHE, *btnCopiarGHE, *btnColarGHE, *btnAssinaGHE;

    // The sectors of the analysis in the selector, the current one chosen.
    void CarregaSetores();
    // Each showing: back to the header for a new analysis or one without a
    // sector; else the sectors read again and the GHE of the chosen one.
    void tsSetorShow();
    void cbxSetorChange();
    void btnIncGHEClick();
    void btnAltGHEClick();
    void btnExcGHEClick();
    void btnCopiarGHEClick();
    void btnColarGHEClick();
    void btnAssinaGHEClick();

private:
    void reabreGHE();
    TContextoAnalise* form_;
    qv::risk::TGHECopiado* copiado_;
    bool carregandoSetores_ = false;
};

// "Características" of the sector.
class TSetorCaracteristicas : public QObject {
public:
    TSetorCaracteristicas(TContextoAnalise* form, qv::ui::TTabSheet* tsSetCaracteristica);
    qv::ui::TDBGrid* grdSetCaracteristica;
    void btnIncSetCaracteristicaClick();
    void btnAltSetCaracteristicaClick();
    void btnExcSetCaracteristicaClick();

private:
    TContextoAnalise* form_;
};

// "EPC" of the sector.
class TSetorEPC : public QObject {
public:
    TSetorEPC(TContextoAnalise* form, qv::ui::TTabSheet* tsEPC);
    qv::ui::TDBGrid* grdSetEPC;
    void btnIncEPCClick();
    void btnAltEPCClick();
    void btnExcEPCClick();

private:
    TContextoAnalise* form_;
};

// "Cronograma" of the sector.
class TSetorCronograma : public QObject {
public:
    TSetorCronograma(TContextoAnalise* form, qv::ui::TTabSheet* tsSetCronograma);
    qv::ui::TDBGrid* grdSetCronograma;
    void btnIncSetCronogramaClick();
    void btnAltSetCronogramaClick();
    void btnExcSetCronogramaClick();

private:
    TContextoAnalise* form_;
};

// "Medidas de Conforto" of the sector.
class TSetorConforto : public QObject {
public:
    TSetorConforto(TContextoAnalise* form, qv::ui::TTabSheet* tsSetMedidaConforto);
    qv::ui::TDBGrid* grdSetCondConforto;
    void btnIncSetCondConfortoClick();
    void btnAltSetCondConfortoClick();
    void btnExcSetCondConfortoClick();

private:
    TContextoAnalise* form_;
};
