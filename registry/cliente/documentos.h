#pragma once
// The tab "Documentos" of the client registry: the company's documents kept as
// stored files (the file zipped in the file storage under a GUID, its row in
// cdsEmpArquivo), listed by type, added, edited, viewed, deleted and handed to
// the management of their digital signatures. The dialog TfrmEmpArquivo edits
// one document; the file of a new one is zipped into "Adm.zip" in the TEMP
// folder and uploaded under the row's GUID.
#include "core/forms/padraofilho.h"

#include <QColor>
#include <QObject>
#include <QVariant>

#include <functional>

class QLabel;
class TContextoCliente;

namespace qv::ui {
class TTabSheet;
class TDBEdit;
class TDBGrid;
class TDBCheckBox;
class TDBRadioGroup;
class TRadioGroup;
class TEdit;
class TcxButton;
} // namespace qv::ui

class TAbaDocumentos : public QObject {
    Q_OBJECT
public:
    TAbaDocumentos(TContextoCliente* form, qv::ui::TTabSheet* tsDocumentos);

    qv::ui::TDBEdit* edtRazaoSocialDoc = nullptr;
    qv::ui::TRadioGroup* rgTipoDocumento = nullptr;
    qv::ui::TDBGrid* cxGridDBTableView6 = nullptr;
    qv::ui::TcxButton *btnVisArquivo = nullptr, *btnOpeGerenciaAssinatura = nullptr, *btnIncArquivo = nullptr,
                      *btnAltArquivo = nullptr, *btnExcArquivo = nullptr;

    void tsArquivoShow();
    void rgTipoDocumentoPropertiesChange();
    void btnIncArquivoClick();
    void btnAltArquivoClick();
    void btnExcArquivoClick();
    void btnVisArquivoClick();
    void btnOpeGerenciaAssinaturaClick();

    // The colours of a document row: published ones blue with white text.
    static void CorDocumento(const QVariant& web, QColor& fundo, QColor& texto);
    // Whether the signatures of a file of this name can be managed (a PDF).
    static bool ArquivoPDF(const QString& nome);
    // The TEMP folder the documents pass through (the system's temporary folder when unset).
    static QString PastaTemp();

    // The file picker of the dialog's search (tests replace it).
    static std::function<QString(QWidget*)> EscolheArquivo;

private:
    TContextoCliente* form_;
    void visualiza(const QString& guid, const QString& nome);
};

// "Cadastro - Documentos de Empresa": one document of the company.
class TfrmEmpArquivo : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmpArquivo(QWidget* parent = nullptr);
    ~TfrmEmpArquivo() override;

    qv::ui::TDBEdit* edtDescricao = nullptr;
    QLabel* lblCaminho = nullptr;
    qv::ui::TEdit* edtCaminho = nullptr;
    qv::ui::TcxButton* btnPesqArquivo = nullptr;
    qv::ui::TDBRadioGroup* rgTipoDocumento = nullptr;
    qv::ui::TDBCheckBox* chkWeb = nullptr;
    QString ArqNomeGravado; // the file name of the document saved

    void FormShow(QObject* sender) override;
    void btnPesqArquivoClick();
    bool Valida() override;
    bool AntesDeAplicar() override;
    void DepoisDeAplicar(bool novo) override;

private:
    bool inserindo() const;
};

extern TfrmEmpArquivo* frmEmpArquivo;
