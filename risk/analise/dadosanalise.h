#pragma once
// The lists of the analysis under its header, one class a tab: the sectors
// (built with the editor, the tab it opens on), the equipment used, the
// analysis's schedule and its professionals (each filtered by programme, the
// professionals in their order), and the photos of the current sector.
#include <QObject>
#include <QString>

class QBoxLayout;
class QListWidget;
class TContextoAnalise;

namespace qv::data {
class TClientDataSet;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBGrid;
class TTabSheet;
} // namespace qv::ui

namespace qv::risk::analise {

// "Todos" / "Segurança" (checked) / "Medicina" in `linha` over a list, named
// "rb" + prefixo + "Todos" ...: each sets its filter of `ds`. The editor set the
// "Segurança" filter when it was created.
void FiltroPrograma(QWidget* dono, QBoxLayout* linha, qv::data::TClientDataSet* ds, const char* prefixo,
    const QString& seguranca, const QString& medicina);
// `ds` filtered by `filtro` (none when empty).
void Filtra(qv::data::TClientDataSet* ds, const QString& filtro);
// The schedule and the professionals of the analysis filtered for "Segurança",
// as their tabs show them first (the editor sets it when it is created).
void FiltraSeguranca();

} // namespace qv::risk::analise

// "Setores ".
class TAnaliseSetores : public QObject {
public:
    TAnaliseSetores(TContextoAnalise* form, qv::ui::TTabSheet* tsDadosSetEmpresa);
    qv::ui::TDBGrid* grdSetor;
    qv::ui::TcxButton *btnIncSetor, *btnAltSetor, *btnExcSetor;
    void btnIncSetorClick();
    void btnAltSetorClick();
    void btnExcSetorClick();

private:
    TContextoAnalise* form_;
};

// "Equipamentos Utilizados".
class TAnaliseEquipamentos : public QObject {
public:
    TAnaliseEquipamentos(TContextoAnalise* form, qv::ui::TTabSheet* tsAnaEquipamento);
    qv::ui::TDBGrid* grdAnaEquipamento;
    qv::ui::TcxButton *btnIncEquipamento, *btnAltEquipamento, *btnExcEquipamento;
    void btnIncEquipamentoClick();
    void btnAltEquipamentoClick();
    void btnExcEquipamentoClick();

private:
    TContextoAnalise* form_;
};

// "Cronograma" of the analysis: a row the PCMSO also uses only leaves the PPRA.
class TAnaliseCronograma : public QObject {
public:
    TAnaliseCronograma(TContextoAnalise* form, qv::ui::TTabSheet* tsAnaCronograma);
    qv::ui::TDBGrid* grdAnaCronograma;
    qv::ui::TcxButton *btnIncAnaCronograma, *btnAltAnaCronograma, *btnExcAnaCronograma;
    void btnIncAnaCronogramaClick();
    void btnAltAnaCronogramaClick();
    void btnExcAnaCronogramaClick();

private:
    TContextoAnalise* form_;
};

// "Profissionais": the list is cdsAnaProfInf (with the PCMSO's evaluators,
// origin "A", which only the PCMSO editor changes); the rows changed are
// cdsAnaProfissional's.
class TAnaliseProfissionais : public QObject {
public:
    TAnaliseProfissionais(TContextoAnalise* form, qv::ui::TTabSheet* tsProfissional);
    qv::ui::TDBGrid* grdProfissional;
    qv::ui::TcxButton *btnIncProfissional, *btnAltProfissional, *btnExcProfissional, *btnSobeProfissional,
        *btnDesceProfissional;
    void btnIncProfissionalClick();
    void btnAltProfissionalClick();
    void btnExcProfissionalClick();
    void btnSobeProfissionalClick();
    void btnDesceProfissionalClick();
    // The professional selected in the list one order up (-1) or down (+1).
    void MoveProfissional(int passo);

private:
    // The professional of the list's current row in cdsAnaProfissional (by code
    // and role); false when the list has none or it is the PCMSO's (told).
    bool localizaProfissional(const QString& recusa);
    TContextoAnalise* form_;
};

// "Fotos" of the current sector, one row each with its picture and comment.
class TAnaliseFotosSetor : public QObject {
public:
    TAnaliseFotosSetor(TContextoAnalise* form, qv::ui::TTabSheet* tsSetFoto);
    QListWidget* lstSetFoto;
    qv::ui::TcxButton *btnIncSetFoto, *btnExcSetFoto;
    void btnIncSetFotoClick();
    void btnExcSetFotoClick();
    // The sector photos of the current sector in their list.
    void MostraFotosSetor();

private:
    TContextoAnalise* form_;
};
