#pragma once
// The line dialogs of a quote revision, for the quote screen: the exam line
// (TfrmExameOrcamento), the service line (TfrmOrcamentoServico), the instalment
// of the one-off services with its per-núcleo descriptions
// (TfrmParcelaOrcamentoServico) and the general discount over every exam line
// (TfrmDescontoGeral). The screen has put the line into insert or edit in
// dmArqComercial (and, for an insert, copied the existing lines to cdsClone, the
// instalments to cdsCloneParcelaServico); each dialog edits that row in place,
// saves it on "Confirmar" and discards it on "Cancelar". A discount may not pass
// the session user's limit (USUVENDLIMITEDESCONTO; equal is allowed).
//
// Each class operation returns false with the failure's text in pRetorno when
// saving raised, true otherwise (also after "Cancelar").
#include "core/forms/padrao.h"
#include "core/forms/padraofilho.h"
#include "platform/data/decimal.h"

#include <QString>

namespace qv::data {
class TDataSource;
class TField;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBComboBox;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBMemo;
class TDBRadioGroup;
class TEdit;
} // namespace qv::ui

// What the dialogs share: the seller's discount limit and its message, and
// the exits of a line's quantity, value and discount.
class TLinhaOrcamento {
public:
    virtual ~TLinhaOrcamento() = default;
    // The session user's limit, read when the dialog shows.
    double LimiteDesconto() const;
    // "O limite de Desconto para esse Usuário é de: 10%" (as the field writes it).
    QString MensagemLimite() const;

protected:
    void AbreLimite();
    // The focus back on a field whose exit refused its value.
    void voltaFoco(QWidget* campo);
    bool FDevolvendo = false;
    // The exits of a line's quantity, value and discount, alike for exam and
    // service lines: `item` is the line's exam or service, `oQue` how the
    // messages name it ("um Exame", "um Serviço"). A value that holds
    // recalculates the line; a refused one is cleared and its box gets the
    // focus back.
    void SaiQuantidade(QWidget* caixa, qv::data::TField* item, qv::data::TField* quantidade, const QString& oQue);
    void SaiValor(QWidget* caixa, qv::data::TField* item, const QString& oQue);
    void SaiDesconto(QWidget* caixa, qv::data::TField* item, qv::data::TField* desconto, const QString& oQue);
    // The line's total after a change (exam and service lines).
    virtual void Recalcula() { }
    // A text as the user typed it, as a number ("10,5" and "10.5"); ok false when it is none.
    static double Numero(const QString& texto, bool* ok = nullptr);
};

// The three line dialogs edit the quote's current row in place on the row-dialog
// base, saving nothing themselves: "Confirmar" (the base's "Gravar") checks and
// closes with OK, the class operation saves; "Cancelar" asks, then discards the
// row's insert or edit, as Esc and the close box do.
class TfrmExameOrcamento : public TfrmPadraoFilho, public TLinhaOrcamento {
    Q_OBJECT
public:
    explicit TfrmExameOrcamento(QWidget* parent = nullptr);
    static bool ModalExameOrcamento(
        int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo, QString& pRetorno, QWidget* parent = nullptr);

    qv::ui::TDBLookupComboBox *cbExame = nullptr, *cbNucleo = nullptr;
    qv::ui::TDBEdit *edtValor = nullptr, *edtQuantidade = nullptr, *edtDesconto = nullptr, *edtDescCobranca = nullptr;
    qv::ui::TDBComboBox* cbTipoCobranca = nullptr;
    qv::ui::TEdit* edtTotal = nullptr;
    qv::ui::TDBMemo* mmDetalhe = nullptr;
    qv::ui::TcxButton* btnConfirmar = nullptr; // the base's "Gravar"

    void FormShow(QObject* sender) override;
    void cbExameExit();
    void edtQuantidadeExit();
    void edtValorExit();
    void edtDescontoExit();
    bool Valida() override;
    void btnCancelarClick(QObject* sender) override;
    void DescartaAoSair() override { Descarta(); }

private:
    void Recalcula() override;
};

class TfrmOrcamentoServico : public TfrmPadraoFilho, public TLinhaOrcamento {
    Q_OBJECT
public:
    explicit TfrmOrcamentoServico(QWidget* parent = nullptr);
    static bool ModalServicoOrcamento(int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo, int pQtdParcelas,
        const QString& pTipoEmpresa, QString& pRetorno, QWidget* parent = nullptr);

    qv::ui::TDBLookupComboBox *cbGrupo = nullptr, *cbServico = nullptr, *cbNucleo = nullptr;
    qv::ui::TDBEdit *edtQuantidade = nullptr, *edtValor = nullptr, *edtDesconto = nullptr;
    qv::ui::TDBComboBox* cbDescCobranca = nullptr;
    qv::ui::TDBRadioGroup* rgTipoCobranca = nullptr;
    qv::ui::TEdit* edtTotal = nullptr;
    qv::ui::TDBMemo* mmDetalhe = nullptr;
    qv::ui::TcxButton* btnDetalhe = nullptr;
    qv::ui::TcxButton* btnConfirmar = nullptr; // the base's "Gravar"
    QString FTipoEmpresa;
    int FQtdParcelas = 0;

    void FormShow(QObject* sender) override;
    void cbGrupoChange();
    void cbServicoExit();
    void btnDetalheClick();
    void edtQuantidadeExit();
    void edtValorExit();
    void edtDescontoExit();
    void rgTipoCobrancaChange();
    bool Valida() override;
    bool AntesDeAplicar() override;
    void btnCancelarClick(QObject* sender) override;
    void DescartaAoSair() override { Descarta(); }
    // Every unapplied change of the service lines, not only the row's.
    void Descarta() override;

protected:
    bool EnterMoveFoco(QWidget* focused) const override;

private:
    void Recalcula() override;
    bool trocandoTipo_ = false;
};

class TfrmParcelaOrcamentoServico : public TfrmPadraoFilho, public TLinhaOrcamento {
    Q_OBJECT
public:
    explicit TfrmParcelaOrcamentoServico(QWidget* parent = nullptr);
    static bool ModalParcelaServico(int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo,
        const qv::data::Decimal& pValorRestante, QString& pRetorno, QWidget* parent = nullptr);

    qv::ui::TDBEdit *edtParcela = nullptr, *edtValor = nullptr, *edtDescricao = nullptr;
    qv::ui::TDBDateEdit* deDataPagamento = nullptr;
    qv::ui::TDBGrid* grdDescricoes = nullptr;
    qv::ui::TcxButton* btnConfirmar = nullptr; // the base's "Gravar"
    qv::data::Decimal FValorRestante;
    int FNumeroOrcamento = 0, FAno = 0, FRevisao = 0, FNucCodigo = 0;

    void FormShow(QObject* sender) override;
    void edtParcelaExit();
    void edtValorExit();
    void deDataPagamentoExit();
    bool Valida() override;
    void btnCancelarClick(QObject* sender) override;
    void DescartaAoSair() override { Descarta(); }
    // Saves the instalment and its descriptions (after "Confirmar").
    void GravaParcela();
};

// Not a row dialog: one percentage for every exam line, written by the class operation.
class TfrmDescontoGeral : public TfrmPadrao, public TLinhaOrcamento {
    Q_OBJECT
public:
    explicit TfrmDescontoGeral(QWidget* parent = nullptr);
    static bool DescontoExames(
        int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo, QString& pRetorno, QWidget* parent = nullptr);

    qv::ui::TEdit* edtDesconto = nullptr;
    qv::ui::TcxButton *btnConfirmar = nullptr, *btnCancelar = nullptr;

    void FormShow(QObject* sender) override;
    void FormKeyPress(QObject* sender, QChar& key) override;
    void edtDescontoExit();
    void btnConfirmarClick();
    void btnCancelarClick();
};
