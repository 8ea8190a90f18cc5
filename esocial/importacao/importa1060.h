#pragma once
// The wizard "Importação de Registros S-1060 - Tabela de Ambientes de Trabalho":
// a folder of S-1060 event files read (as they are: nothing is signed, checked
// or saved), the environments found listed and ticked, each matched to an
// active sector of the company by its eSocial code, and the server asked to
// write them into those sectors, a new analysis taking the environments that
// have none. ImportaS1060 opens it for one company.
#include "core/forms/padrao.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class TModuloDados;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TActivePageControl;
class TActiveTabSheet;
class TcxButton;
class TDBGrid;
class TDBLookupComboBox;
class TEdit;
enum class TbBotao;
} // namespace qv::ui
namespace qv::esocial {
class TACBreSocial;
}

class TfrmESocialImporta1060 : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmESocialImporta1060(QWidget* parent = nullptr);
    ~TfrmESocialImporta1060() override;

    qv::ui::TActivePageControl* pcImporta1060 = nullptr;
    qv::ui::TActiveTabSheet *tsSelecionaArquivo = nullptr, *tsAmbiente = nullptr, *tsImportacao = nullptr;
    qv::ui::TEdit* edtCaminho = nullptr;
    qv::ui::TcxButton* btnSelecionaCaminho = nullptr;
    qv::ui::TDBGrid *grdAmbiente = nullptr, *grdImportacao = nullptr;
    qv::ui::TDBLookupComboBox* cbxDestino = nullptr;
    qv::data::TClientDataSet *cdsAmbiente = nullptr, *cdsSetorAtivo = nullptr;
    qv::data::TDataSource *dsAmbiente = nullptr, *dsSetorAtivo = nullptr;

    void FormCreate();
    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void btnSelecionaCaminhoClick();
    void tsSelecionaArquivoClickBotao(QObject* sender, qv::ui::TbBotao botao);
    void tsAmbienteShow();
    void tsAmbienteClickBotao(QObject* sender, qv::ui::TbBotao botao);
    void tsImportacaoShow();
    void tsImportacaoClickBotao(QObject* sender, qv::ui::TbBotao botao);

    // Reads the folder's "*.xml" files and lists their environments.
    void CarregarArquivos();
    // cdsAmbiente filled again from the S-1060 events of the component.
    void ListarAmbientes();
    void SetEmpCodigo(int pEmpCodigo) { FEmpCodigo = pEmpCodigo; }
    int EmpCodigo() const { return FEmpCodigo; }
    void SeteSocial(std::unique_ptr<qv::esocial::TACBreSocial> componente);

    // The folder dialog ("Seleciona a pasta", starting in the user's home
    // folder); tests put their own. Empty: nothing chosen.
    using EscolhaPasta = std::function<QString(QWidget* dono, const QString& titulo, const QString& inicio)>;
    static EscolhaPasta& EscolhePasta();

    // At most this many files of a folder are read.
    static constexpr int kMaxArquivos = 5000;

private:
    void Finalizar();
    void paginaMostrada();
    int FEmpCodigo = 0;
    std::unique_ptr<qv::esocial::TACBreSocial> FeSocial;
    std::unique_ptr<TModuloDados> modulo_;
    QHash<int, QString> postoSetor_; // SETCODIGO -> "Posto\Setor"
};

// The wizard shown modally for the company and freed; always true.
bool ImportaS1060(int pEmpCodigo);
