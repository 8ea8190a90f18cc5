#pragma once
// TfrmCadClienteCRM ("Cadastro de Pré-Clientes", 02001001): the prospective client
// companies of the núcleo over the commercial module's cdsCadCliente. A new
// pre-client starts from the federal CNPJ lookup (ConsultarCNPJ: names, telephone,
// the three addresses, site and CNAE from the lookup; a CNPJ already used is
// offered for viewing first). Its maintenance tab has three inner tabs: "Dados
// Gerais" (the CNAE searched, the main contact chosen among its contacts),
// "Endereço" (location, correspondence and billing; the location's postal code
// fills the street, the other two copy the location) and "Contatos" (through the
// registry's contact editor in its pre-client mode). "Imprimir" shows the
// pre-client sheet "DadosPreCliente.fr3"; "Promover para Cliente" makes client
// companies of it in the núcleos chosen (the server's PromoverPreCliente).
//
// A CNPJ or CPF typed must be valid to be saved (blank is allowed: a pre-client
// may be only a name), and promotion needs a valid one.
//
// External mode (IncluirPreClienteExterno, the pre-client search's "Novo"): the
// register as a dialog on a new pre-client; its list tab is never reachable, and
// "Gravar" (once saved) or "Cancelar" close it.
#include "core/forms/padraocadastro.h"

#include <QString>

class TPainelCampos;

namespace qv::ui {
class TcxButton;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBRadioGroup;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmCadClienteCRM : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmCadClienteCRM(QWidget* parent = nullptr);
    ~TfrmCadClienteCRM() override;

    // The search kinds, in the combo's order.
    enum TipoPesquisa { Codigo = 0, RazaoSocial = 1, Fantasia = 2, CNPJ = 3 };

    // A new pre-client in a register shown as a dialog; true with the razão
    // social saved when the user saved it.
    static bool IncluirPreClienteExterno(QString& pRzSocial, QWidget* parent = nullptr);
    // The pre-client sheet of one pre-client of the session's núcleo (also the
    // quote screen's "Ficha do Pré-Cliente").
    static void ImprimirFichaPreCliente(int pCepCodigo);
    // The pre-clients of the session's núcleo by a search kind and its text (a
    // code that is no number searches 0), into cdsCadCliente.
    static void PesquisaPreClientes(int tipo, const QString& texto);
    // Whether a CNPJ (14 digits) or CPF (11 digits) is valid; the text may carry
    // punctuation.
    static bool DocumentoValido(const QString& documento);

    // The start of a new pre-client: the CNPJ lookup, the CNPJ already used, the
    // new row filled from the lookup and the maintenance tab.
    void ConsultarCNPJ();

    bool bExterno = false; // shown by IncluirPreClienteExterno
    QString sRzSocial; // the razão social saved last

    qv::data::TClientDataSet* cdsCadCliente = nullptr; // the commercial module's
    qv::ui::TcxButton* btnImprimir = nullptr;
    qv::ui::TcxButton* btnPromover = nullptr;
    qv::ui::TcxButton* btnAssinatura = nullptr;
    qv::ui::TPageControl* pcCliente = nullptr;
    qv::ui::TTabSheet* tsDadosGerais = nullptr;
    qv::ui::TTabSheet* tsEndereco = nullptr;
    qv::ui::TTabSheet* tsContatos = nullptr;
    qv::ui::TDBEdit* edtCNPJ = nullptr;
    qv::ui::TDBEdit* edtRazaoSocial = nullptr;
    qv::ui::TDBEdit* edtFantasia = nullptr;
    qv::ui::TDBEdit* edtCNAE = nullptr;
    qv::ui::TcxButton* btnPesqCNAE = nullptr;
    qv::ui::TDBLookupComboBox* lcbTipoTelefone = nullptr;
    qv::ui::TDBLookupComboBox* lcbContatoPrincipal = nullptr;
    qv::ui::TDBRadioGroup* rgRamoAtividade = nullptr;
    qv::ui::TDBRadioGroup* rgTipoEmpresa = nullptr;
    qv::ui::TDBEdit* edtCEPLoc = nullptr;
    qv::ui::TcxButton* btnIncEnderecoCor = nullptr;
    qv::ui::TcxButton* btnIncEndCobranca = nullptr;
    qv::ui::TDBGrid* grdContatos = nullptr;
    qv::ui::TcxButton* btnIncContato = nullptr;
    qv::ui::TcxButton* btnAltContato = nullptr;
    qv::ui::TcxButton* btnExcContato = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnExcluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;
    void pcDadosGeraisPageChanging(QObject* sender, bool& allowChange) override;
    void btnImprimirClick();
    void btnPromoverClick();
    void btnAssinaturaClick();
    void btnPesqCNAEClick();
    void edtCEPLocExit();
    void btnIncEnderecoCorClick();
    void btnIncEndCobrancaClick();
    void btnIncContatoClick();
    void btnAltContatoClick();
    void btnExcContatoClick();

private:
    void montaDadosGerais();
    void montaEnderecos();
    void montaContatos();
    void pesquisa();
    void mostraPagina();
    void mostraAbaCliente();
    void edita();
    void procuraCNAE(const QString& codigo);
    void copiaLocalizacao(bool cobranca);
    void reabreComboContato();
    void aplicaContatos();
    void ultimoPasso(qv::ui::TTabSheet* aba, QWidget* foco, const QString& texto);
    TPainelCampos* campos_ = nullptr;
};
