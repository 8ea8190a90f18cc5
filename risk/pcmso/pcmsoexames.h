#pragma once
// The PCMSO editor's exam dialogs, over the datasets of dmArqPCMSO that the
// editor positions before opening them; each sends its own changes:
// - TfrmAnaliseRiscoPCMSOGHEExaCadastro ("Cadastro de Exames no GHE"): one exam of
//   the GHE (cdsGHEExame), or several at once for a new one;
// - TfrmAnaliseRiscoExameCadastro ("Cadastro - Exames da Analise de Risco"): the
//   exams of the current risk (cdsGHERisExame) with the suggested ones;
// - TfrmAnaliseRiscoPCMSOExaCadastro ("Cadastro de Exames - PCMSO"): new exams of
//   the risk, several at once;
// - TfrmAnaliseRiscoPCMSOTempExame ("Exames Copiados"): the copy list pasted into
//   the current GHE;
// - TfrmAnaliseRiscoPCMSOGHECadastro ("Manutenção - Periodicidade"): the clinical
//   exam's periodicities of the current GHE.
// Each is a row dialog (TfrmPadraoFilho); the several-exam ones write their rows
// themselves before the apply (AntesDeAplicar). A refused send keeps the dialog
// open with what was typed.
#include "core/contratos/medicina.h"
#include "core/forms/padraofilho.h"

#include <QList>
#include <QString>

class QLineEdit;
class QLabel;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDBRadioGroup;
class TEdit;
} // namespace qv::ui

namespace qv::risk {

// One exam of the catalogue chosen for a dialog: code, trade name, attendance
// kind (the entry the medicine screens hand over too).
using TExame = qv::contratos::medicina::TExame;

// The exams of a comma-separated list of codes found in the catalogue of the
// session's customer and núcleo (the query module's cdsExame), in the list's
// order; items that are no number, not above 0 or unknown are left out.
QList<TExame> ExamesPorCodigo(const QString& texto);
// The several-exam search of the medicine screens (by name): true with the
// chosen exams in `lista`; not available until that search is in the program.
bool PesquisaExames(QList<TExame>& lista);
// The codes of the list joined by ", " and the names likewise.
QString CodigosExames(const QList<TExame>& lista);
QString NomesExames(const QList<TExame>& lista);

// The values of "Exames necessários para: " in the order of the radio group, and
// its items.
const QStringList& ValoresExaRealiza();
const QStringList& ItensExaRealiza();

} // namespace qv::risk

class TfrmAnaliseRiscoPCMSOGHEExaCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoPCMSOGHEExaCadastro(QWidget* parent = nullptr);

    QList<qv::risk::TExame> objLista;
    qv::ui::TEdit* edtExaCodigo = nullptr;
    qv::ui::TcxButton* btnPesqExame = nullptr;
    qv::ui::TDBEdit *edtExaNome = nullptr, *edtPeriodicidade = nullptr, *edtPerAdmissional = nullptr,
                    *edtMotivo = nullptr;
    qv::ui::TDBCheckBox *chkAdm = nullptr, *chkPer = nullptr, *chkDem = nullptr, *chkRet = nullptr, *chkMud = nullptr;
    qv::ui::TDBRadioGroup* rgExaRealiza = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void edtExaCodigoEnter();
    void btnPesqExameClick();
    void edtPeriodicidadeExit();
    bool Valida() override;
    // A new row: one row for each exam of the list, each sent at once.
    bool AntesDeAplicar() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostraLista();
};

class TfrmAnaliseRiscoExameCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoExameCadastro(QWidget* parent = nullptr);

    qv::data::TDataSource* dsSugestao = nullptr;
    QLineEdit *edtRisco = nullptr, *edtAgente = nullptr, *edtTipoExposicao = nullptr, *edtTolerancia = nullptr,
              *edtEncontrado = nullptr;
    qv::ui::TDBGrid *grdExames = nullptr, *grdSugestao = nullptr;
    qv::ui::TDBEdit *edtPeriodicidade = nullptr, *edtPerAdmissional = nullptr;
    qv::ui::TDBCheckBox *chkAdm = nullptr, *chkPer = nullptr, *chkDem = nullptr, *chkRet = nullptr, *chkMud = nullptr;
    qv::ui::TDBMemo* mmoMotivo = nullptr;
    qv::ui::TcxButton *btnNovo = nullptr, *btnExcluir = nullptr;

    // The "Encontrado" line of a risk: the value alone for unit 1, else the
    // value, a blank and the unit.
    static QString TextoEncontrado(int uniCodigo, const QString& valor, const QString& unidade);

    void grdSugestaoDblClick();
    void btnNovoClick();
    void btnExcluirClick();

private:
    void ajustaAdmissional();
};

class TfrmAnaliseRiscoPCMSOExaCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoPCMSOExaCadastro(QWidget* parent = nullptr);

    QList<qv::risk::TExame> objLista;
    qv::ui::TEdit* edtExaCodigo = nullptr;
    qv::ui::TcxButton* btnPesqExame = nullptr;
    qv::ui::TDBEdit *edtExaNome = nullptr, *edtPeriodicidade = nullptr, *edtPerAdmissional = nullptr;
    qv::ui::TDBCheckBox *chkAdm = nullptr, *chkPer = nullptr, *chkDem = nullptr, *chkRet = nullptr, *chkMud = nullptr;

    void edtExaCodigoEnter();
    void btnPesqExameClick();
    bool Valida() override;
    // The list's exams written into the risk's and sent with what the
    // calling dialog added.
    bool AntesDeAplicar() override;
    // Only the row's edit: what the calling dialog added stays pending there.
    void Descarta() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostraLista();
    void ajustaAdmissional();
};

class TfrmAnaliseRiscoPCMSOTempExame : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoPCMSOTempExame(QWidget* parent = nullptr);

    qv::data::TDataSource* dsTempExame = nullptr;
    qv::ui::TDBGrid* grdTempExame = nullptr;

    // "Colar": the selected copied exams into the current GHE, one row each,
    // a refused one left out.
    bool AntesDeAplicar() override;
    void DepoisDeAplicar(bool novo) override;
};

class TfrmAnaliseRiscoPCMSOGHECadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoPCMSOGHECadastro(QWidget* parent = nullptr);
};
