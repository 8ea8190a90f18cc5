#pragma once
// The tabs of the PCMSO editor built the first time they come to the front, one
// class a tab: the professionals with the coordinating physician, the
// programmes, and the recommendations (the analysis's schedule, shown for
// "Medicina").
#include <QObject>

class QAction;
class QEvent;
class QRadioButton;
class TContextoPCMSO;

namespace qv::data {
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TTabSheet;
} // namespace qv::ui

// "Profissionais": the analysis's professionals of the PCMSO, its evaluators,
// and the coordinating physician (saved with the editor's "Gravar").
class TPCMSOProfissionais : public QObject {
public:
    TPCMSOProfissionais(TContextoPCMSO* form, qv::ui::TTabSheet* tsProfissional);

    qv::ui::TcxButton *btnIncProfissional, *btnAltProfissional, *btnExcProfissional;
    QAction *actNovoProfissional, *actNovoAvaliador;
    QRadioButton *rbProfTodos, *rbProfSeguranca, *rbProfMedicina;
    qv::ui::TDBGrid* grdProfissional;
    qv::ui::TDBEdit *edtMedCoordenadorCodigo, *edtMedCoordenadorNome;
    qv::ui::TcxButton* btnPesqMedCoordenador;

    void NovoProfissionalClick();
    void NovoAvaliadorClick();
    void btnAltProfissionalClick();
    void btnExcProfissionalClick();
    void btnPesqMedCoordenadorClick();
    void edtMedCoordenadorCodigoEnter();
    // Each showing: the "Medicina" filter again.
    void tsProfissionalShow();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TContextoPCMSO* form_;
};

// "Programas" of the PCMSO.
class TPCMSOProgramas : public QObject {
public:
    TPCMSOProgramas(TContextoPCMSO* form, qv::ui::TTabSheet* tsPrograma);

    qv::ui::TcxButton *btnIncPrograma, *btnAltPrograma, *btnExcPrograma;
    qv::ui::TDBGrid* grdPrograma;

    void btnIncProgramaClick();
    void btnAltProgramaClick();
    void btnExcProgramaClick();

private:
    TContextoPCMSO* form_;
};

// "Recomendações": the analysis's schedule; an item of the safety programme too
// only leaves the PCMSO.
class TPCMSORecomendacoes : public QObject {
public:
    TPCMSORecomendacoes(TContextoPCMSO* form, qv::ui::TTabSheet* tsRecomendacao);

    qv::ui::TcxButton *btnIncCronograma, *btnAltCronograma, *btnExcCronograma;
    QRadioButton *rbCroTodos, *rbCroSeguranca, *rbCroMedicina;
    qv::ui::TDBGrid* grdCronograma;
    qv::ui::TDBMemo *mmoCroRecomendacao, *mmoCroEstrategia;

    void btnIncCronogramaClick();
    void btnAltCronogramaClick();
    void btnExcCronogramaClick();
    // Each showing: the "Medicina" filter again.
    void tsRecomendacaoShow();

private:
    TContextoPCMSO* form_;
};
