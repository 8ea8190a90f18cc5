#pragma once
// The client company registry "Cadastro - Clientes": the coloured list of the
// núcleo's companies with its search, and a maintenance tab holding one company
// in its inner tabs over dmArqAdmCadEmpresa.cdsEmpresa. "Novo" starts from the
// CNPJ lookup; "Gravar" checks the company before applying it; "Excluir" asks
// the server first. Status and type changes need a master user and a reason and
// are written to the movement log.
#include "core/forms/padraocadastro.h"
#include "registry/cliente/contexto.h"

#include <QColor>
#include <QString>

class QLabel;
class QGroupBox;
class TCliente;
class TClienteContatos;
class TClientePostos;
class TClientePrestadores;
class TAbaDadosMedicos;
class TAbaPortalWeb;
class TAbaDocumentos;
class TAbaAnaliseAtiva;
class TAbasFaturamentoCliente;
class TImportacaoClienteMenu;

namespace qv::ui {
class TDBEdit;
class TDBMemo;
class TDBCheckBox;
class TDBRadioGroup;
class TDBComboBox;
class TDBImage;
class TDBGrid;
class TTabSheet;
} // namespace qv::ui

class TfrmClienteCadastro : public TfrmPadraoCadastro, public TContextoCliente {
    Q_OBJECT
public:
    explicit TfrmClienteCadastro(QWidget* parent = nullptr);
    ~TfrmClienteCadastro() override;

    QString sEmpModulo, sEmpModuloSeg, sEmpModuloAdm;

    qv::ui::TPageControl* pcCliente = nullptr;
    qv::ui::TcxTabSheet *tsDadosGerais = nullptr, *tsEnderecos = nullptr, *tsContatos = nullptr,
                        *tsDadosAdmMedicos = nullptr, *tsDadosFinanceiro = nullptr, *tsPortalWeb = nullptr,
                        *tsExames = nullptr, *tsAnaliseAtiva = nullptr, *tsPostoTrabalho = nullptr,
                        *tsPrestadores = nullptr, *tsPrestadorExame = nullptr, *tsCargo = nullptr,
                        *tsAdicionais = nullptr, *tsFatFixo = nullptr, *tsServicos = nullptr, *tsDocumentos = nullptr,
                        *tsContFaturamento = nullptr, *tsPAtendimento = nullptr, *tsMovimentacao = nullptr,
                        *tsGrupoFaturamento = nullptr, *tsVendedores = nullptr, *tsAtendExternos = nullptr;
    qv::ui::TcxButton* btnLerAssinatura = nullptr;
    qv::ui::TDBEdit *edtEmpCodigo = nullptr, *edtRazaoSocial = nullptr, *edtCNPJ = nullptr, *edtInscEstadual = nullptr,
                    *edtGrauRisco = nullptr, *edtCNAECodigo = nullptr, *edtTerCodigo = nullptr;
    qv::ui::TDBMemo* mmoCNAEDescricao = nullptr;
    qv::ui::TcxButton *btnPesqCNAE = nullptr, *btnPesqTerceiro = nullptr, *btnPesquisarLogo = nullptr,
                      *btnLimpar = nullptr, *btnOpeDesbloqTipoEmpresa = nullptr;
    qv::ui::TDBImage* imgLogo = nullptr;
    QLabel* lblAtiva = nullptr;
    qv::ui::TDBCheckBox* chkAtiva = nullptr;
    qv::ui::TDBRadioGroup *rgRamoAtividade = nullptr, *rgTipoEmpresa = nullptr, *rgMedico = nullptr,
                          *rgValLiberacao = nullptr;
    // Addresses: the three blocks' CEP and state edits.
    qv::ui::TDBEdit *edtEndCEPLoc = nullptr, *edtEndCEPCor = nullptr, *edtEndCEPCob = nullptr;
    qv::ui::TDBEdit* edtDiaFatIni = nullptr; // "Dia Abertura", hidden
    qv::ui::TDBComboBox* cbxEstadoLoc = nullptr;
    qv::ui::TcxButton *btnIncEnderecoCor = nullptr, *btnIncEndCobranca = nullptr;
    // Blocks.
    qv::ui::TDBCheckBox *chkBloqueioGeral = nullptr, *chkBloqComplementar = nullptr, *chkBloqFaturamento = nullptr;
    // Movement log.
    qv::ui::TDBGrid* grdMovimentacao = nullptr;
    // Child-record tabs with their own files.
    TClienteContatos* abaContatos = nullptr;
    TClientePostos* abaPostos = nullptr;
    TClientePrestadores* abaPrestadores = nullptr;
    // The child tabs built in their own files.
    TAbaDadosMedicos* abaDadosMedicos = nullptr;
    TAbaPortalWeb* abaPortalWeb = nullptr;
    TAbaDocumentos* abaDocumentos = nullptr;
    TAbaAnaliseAtiva* abaAnaliseAtiva = nullptr;
    // The billing and sales tabs (faturamento.h).
    TAbasFaturamentoCliente* abasFaturamento = nullptr;
    // The "Novo" menu of the imports (importacao.h).
    TImportacaoClienteMenu* importacao = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnExcluirClick(QObject* sender) override;
    void btnLerAssinaturaClick(QObject* sender);
    void btnPesquisarLogoClick(QObject* sender);
    void btnLimparClick(QObject* sender);
    void btnPesqTerceiroClick(QObject* sender);
    void btnPesqCNAEClick(QObject* sender);
    void edtCNAECodigoKeyPress(QObject* sender, QChar& key);
    // The postal-code lookup of one address set ("LOC", "COR", "COB"), on Enter.
    void ConsultaCEP(const QString& sufixo, QChar key);
    void btnIncEnderecoCorClick(QObject* sender);
    void btnIncEndCobrancaClick(QObject* sender);
    void lblAtivaDblClick(QObject* sender);
    void btnOpeDesbloqTipoEmpresaClick(QObject* sender);
    void chkBloqFaturamentoClick(QObject* sender);
    void chkBloqueioGeralClick(QObject* sender);
    void tsMovimentacaoShow();

    // What the tabs ask of the form (contexto.h): the company's code, whether it
    // is saved ("É necessário gravar o cliente...") and active ("Empresa
    // Inativa"), and its services.
    int Codigo() const override;
    bool Gravado() override;
    bool Ativo(bool comoErro = false) override;
    void Edita() override;
    QWidget* Dono() override { return this; }
    bool ValidaServico(const QStringList& modulos) override;
    qv::data::TDataSource* Dados() override { return dsDados; }
    bool EmManutencao() const override;

    // The background of a list row; invalid: the grid's own.
    static QColor CorLinha(const QVariant& ativa, const QVariant& tipo);
    // The CNAE code of the lookup's "code - description".
    static QString CodigoCNAE(const QString& cnae1);
    // The address type of the lookup's street ("R ..." gives "Rua").
    static QString TipoEndereco(const QString& endereco);
    // The street without its first word.
    static QString Logradouro(const QString& endereco);

    // File picker of "Pesquisar" for the logo (tests replace it).
    std::function<QString()> EscolheLogo;

private:
    void montaDadosGerais();
    void montaEnderecos();
    void montaDadosFinanceiro();
    void montaMovimentacao();
    void editaEmpresa();
    void preencheDoCliente(const TCliente& c);
    void procuraCNAE(const QString& codigo, bool comCliente);
    bool falha(const QString& texto, qv::ui::TTabSheet* tab, QWidget* foco = nullptr);
    void movimentacao(const QString& titulo, const QString& descricao, int usuario);
};

extern TfrmClienteCadastro* frmClienteCadastro;
