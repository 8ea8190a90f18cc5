#pragma once
// "Assinar Documentos": the logged professional signs, in one run, the company
// documents (PDF) that wait for his signature, with his A1 certificate (the PFX
// of his record, opened in memory) or his A3 certificate (found in the personal
// store by serial, its key on the token). Each signature is a visible PAdES
// signature added to the stored file, which is uploaded again under its GUID.
#include "core/forms/padrao.h"

#include <QString>

#include <memory>

class TModuloDados;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBGrid;
class TDateEdit;
class TEdit;
class TRadioGroup;
class TCheckBox;
class TcxButton;
} // namespace qv::ui

class TfrmAssinarDocumento : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAssinarDocumento(QWidget* parent = nullptr);
    ~TfrmAssinarDocumento() override;

    qv::ui::TDateEdit* edtDataInicial = nullptr;
    qv::ui::TDateEdit* edtDataFinal = nullptr;
    qv::ui::TEdit* edtEmpresa = nullptr;
    qv::ui::TRadioGroup* rgAssinado = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TCheckBox* chkSelTodas = nullptr;
    qv::ui::TDBGrid* grdDocumento = nullptr;
    qv::ui::TcxButton* btnVisArquivo = nullptr;
    qv::ui::TcxButton* btnAssinar = nullptr;
    qv::data::TClientDataSet* cdsDocumento = nullptr;
    qv::data::TClientDataSet* cdsCertificado = nullptr;
    qv::data::TDataSource* dsDocumento = nullptr;
    // The full path of the document being signed.
    QString sArquivo;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    void chkSelTodasClick();
    void btnVisArquivoClick();
    void btnAssinarClick();

    struct Credencial;

private:
    void CarregaCertificadoA1();
    void CarregaCertificadoA3();
    void AssinarPDF();
    void fecha();
    std::unique_ptr<TModuloDados> modulo_;
    std::unique_ptr<Credencial> credencial_;
    int proCodigo_ = 0;
    QString recusa_; // the server's reason for a refused mark
};
