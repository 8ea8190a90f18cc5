#pragma once
// The tabs of the current GHE in the sector tab of the risk-analysis editor,
// one class a tab: its functions (built with the sector tab, the one it shows
// first), EPI, schedule, characteristics, photos and risks.
#include <QObject>

class QLabel;
class TContextoAnalise;

namespace qv::ui {
class TDBGrid;
class TTabSheet;
} // namespace qv::ui

// "Funções", with the stamp of the current function.
class TGHEFuncoes : public QObject {
public:
    TGHEFuncoes(TContextoAnalise* form, qv::ui::TTabSheet* tsFuncao);
    qv::ui::TDBGrid* grdFuncao;
    void btnIncFuncaoClick();
    void btnAltFuncaoClick();
    void btnExcFuncaoClick();
    void btnVisAssinaFuncaoClick();

private:
    TContextoAnalise* form_;
};

// "EPI": its dialog offers the customer's risk types.
class TGHEEPI : public QObject {
public:
    TGHEEPI(TContextoAnalise* form, qv::ui::TTabSheet* tsEPI);
    qv::ui::TDBGrid* grdEPI;
    void btnIncEPIClick();
    void btnAltEPIClick();
    void btnExcEPIClick();

private:
    TContextoAnalise* form_;
};

// "Cronograma" of the GHE.
class TGHECronograma : public QObject {
public:
    TGHECronograma(TContextoAnalise* form, qv::ui::TTabSheet* tsCronograma);
    qv::ui::TDBGrid* grdGHECronograma;
    void btnIncGHECronogramaClick();
    void btnAltGHECronogramaClick();
    void btnExcGHECronogramaClick();

private:
    TContextoAnalise* form_;
};

// "Caracteristicas": only for a GHE marked to have exceptions.
class TGHECaracteristicas : public QObject {
public:
    TGHECaracteristicas(TContextoAnalise* form, qv::ui::TTabSheet* tsGHECaracterisca);
    qv::ui::TDBGrid* grdGHECaracteristica;
    void btnIncGHECaracteristicaClick();
    void btnAltGHECaracteristicaClick();
    void btnExcGHECaracteristicaClick();

private:
    TContextoAnalise* form_;
};

// "Fotos" of the GHE: the picture of the current photo row beside the list
// (the data module shows it as the row changes, through MostraFotoGHE).
class TGHEFotos : public QObject {
public:
    TGHEFotos(TContextoAnalise* form, qv::ui::TTabSheet* tsFotos);
    ~TGHEFotos() override;
    qv::ui::TDBGrid* grdGHEFoto;
    QLabel* imgGHEFoto;
    void btnIncGHEFotoClick();
    void btnAltGHEFotoClick();
    void btnExcGHEFotoClick();
    // The current photo row's picture.
    void MostraFotoGHE();

private:
    TContextoAnalise* form_;
};

// "Riscos": read through the risk dialog and the server, in the order the
// server gives.
class TGHERiscos : public QObject {
public:
    TGHERiscos(TContextoAnalise* form, qv::ui::TTabSheet* tsRicos);
    qv::ui::TDBGrid* grdRiscos;
    void btnIncRiscosClick();
    void btnAltRiscosClick();
    void btnExcRiscosClick();

private:
    TContextoAnalise* form_;
};
