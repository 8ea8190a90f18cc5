#pragma once
// TfrmPadraoFilho: the edit dialog of one child row. The caller appends the row
// or puts it into edit mode and shows the dialog; the dialog holds the row's
// dataset (dsLinha, the source of its fields) and the dataset its updates are
// sent through (the row's own, or the master that carries it). "Gravar" tidies
// the bound edits, checks the required fields of its table and the dialog's own
// checks, posts the row (and every master above it being edited), applies, and
// closes with OK only when the server took every change: a refusal was shown
// with the server's reason by the data module and the dialog stays open with the
// changes. "Cancelar" discards the row's edit and whatever a refused apply left
// pending; Executa() does the same when the dialog closes any other way.
// Enter in a field may run "Gravar" (EnterGrava) or a step of the dialog's
// (AoEnter: a code looked up), and the fields may be controls made by hand,
// placed on the rows of Campos() (TPainelCampos::Linha).
//
//   class TfrmEmpCargoManut : public TfrmPadraoFilho {
//   public:
//       explicit TfrmEmpCargoManut(QWidget* parent = nullptr)
//           : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->cdsCargo)
//       {
//           using C = nomesEmpresa::cdsCargo::Campo; // the catalog's typed names
//           setObjectName(QStringLiteral("frmEmpCargoManut"));
//           Campos(2).Campo({C::CGONOME, QStringLiteral("Cargo")}, 2);
//           Campos().Monta();
//           Exige({{C::CGONOME, QStringLiteral("Cargo inválido!")}});
//       }
//   };
#include "core/forms/padraomanut.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data

// Reads a set again from the server (its parameters kept) and goes back to the
// row of the same key: new rows, nested ones too, then carry the keys the server
// gave them.
void ReabreConjunto(qv::data::TClientDataSet* conjunto, const QString& chave);

// Posts a row and every master above it that is being edited, from the
// innermost out: the masters carry their details' changes.
void PostaComMestres(qv::data::TClientDataSet* conjunto);

class TfrmPadraoFilho : public TfrmPadraoManut {
    Q_OBJECT
public:
    // How a failed check is told: an error box captioned "Atenção", or an
    // information box.
    enum class Aviso { Erro, Informacao };

    // linha: the dataset of the edited row; aplica: the dataset applied (null:
    // linha itself).
    TfrmPadraoFilho(QWidget* parent, qv::data::TClientDataSet* linha, qv::data::TClientDataSet* aplica = nullptr,
        Aviso aviso = Aviso::Erro);
    // Over a data source of the caller's (a data module's), which becomes dsLinha.
    TfrmPadraoFilho(QWidget* parent, qv::data::TDataSource* fonte, qv::data::TClientDataSet* aplica = nullptr,
        Aviso aviso = Aviso::Erro);
    ~TfrmPadraoFilho() override;

    qv::data::TDataSource* dsLinha = nullptr;
    qv::data::TClientDataSet* Linha() const { return linha_; }
    qv::data::TClientDataSet* Aplica() const { return aplica_; }

    // The dialog's fields over dsLinha on Panel2 (painelcampos.h).
    TPainelCampos& Campos(int colunas = 2);

    // A field that must be filled: its message, and the control that takes the
    // focus when it is blank (null: the field's control in Campos()).
    struct Exigido {
        QString campo;
        QString mensagem;
        QWidget* foco = nullptr;
    };
    // The required fields, checked in order before the dialog's own checks.
    void Exige(std::initializer_list<Exigido> campos);

    // One check: when `falha` holds, `texto` is told and `foco` takes the focus.
    struct Regra {
        bool falha;
        QString texto;
        QWidget* foco = nullptr;
    };
    // The first failing check is told (false); true when all pass.
    bool Confere(std::initializer_list<Regra> regras);
    // Tells a failed check as the dialog's Aviso says and moves the focus; false.
    bool Falha(const QString& texto, QWidget* foco = nullptr);
    // The same, told as `aviso` says (a dialog whose checks speak both ways).
    bool Falha(const QString& texto, QWidget* foco, Aviso aviso);
    // The trimmed text of a field of the row (empty when there is no such field).
    QString Texto(const QString& campo) const;

    // The steps of "Gravar": checks after the required fields, then what comes
    // before the post (false from either keeps the dialog open), then what comes
    // after the server took the row (novo: it was inserted).
    virtual bool Valida() { return true; }
    virtual bool AntesDeAplicar() { return true; }
    // (By default, a new row's set is read again when ReabreAoInserir named its key.)
    virtual void DepoisDeAplicar(bool novo);
    // What "Cancelar" discards.
    virtual void Descarta();

    // Checks, posts and applies; true when the server took every change.
    bool Grava();
    // The show step: the focus on the first control of the fields (the
    // descendant may move it after this).
    void FormShow(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;

    // Shows the dialog modally (over the overlay when sobreposto); discards when
    // it did not close with OK. The modal result.
    int Executa(bool sobreposto = false);

    // Enter in `controle` runs "Gravar" (the edit tidied first).
    void EnterGrava(QWidget* controle);
    // Enter in `controle` runs `fn` instead of moving on (the edit tidied first).
    void AoEnter(QWidget* controle, std::function<void()> fn);

protected:
    // Closing other than with OK (Esc, the close box) discards like "Cancelar".
    void DoClose() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // The window without title-bar buttons: it closes through its own.
    void SemBotoesTitulo();
    // A button of the dialog's own (a print, a preview) at the left of the
    // button row, before "Gravar" and "Cancelar".
    void BotaoRodape(QWidget* botao);
    // After a refused apply the row goes back into edit mode (lists that apply
    // at once and whose row stays pending).
    void ReeditaNaRecusa(bool sim) { reedita_ = sim; }
    // "Gravar" takes the bound edits as typed (the dialog tidies what it must).
    void SemNormalizar() { normaliza_ = false; }
    // "Gravar" checks and closes with OK, leaving the row in its edit for the
    // caller to post, and "Cancelar" cancels only the row's edit: a row saved
    // later with its master.
    void SemAplicar() { aplicar_ = false; }
    // After a new row was taken, the applied set is read again and goes back to
    // the row of this key, so that the new row carries the key the server gave it.
    void ReabreAoInserir(const QString& chave) { chaveReabre_ = chave; }

    qv::data::TClientDataSet* linha_;
    qv::data::TClientDataSet* aplica_;

private:
    QList<Exigido> exigidos_;
    QHash<QObject*, std::function<void()>> enter_;
    int rodape_ = 0;
    Aviso aviso_;
    bool reedita_ = false;
    bool temCampos_ = false;
    bool normaliza_ = true;
    bool aplicar_ = true;
    QString chaveReabre_;
};
