#pragma once
// "Assinatura de Documentos": the professionals who must sign one stored
// company document, with who has signed and when. A signed row is kept as it is.
#include "core/forms/padraocadastro.h"

#include <memory>

class TModuloDados;

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TDBEdit;
class TcxButton;
} // namespace qv::ui

class TfrmEmpresaAssinaDocProfissional : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmEmpresaAssinaDocProfissional(QWidget* parent = nullptr);
    ~TfrmEmpresaAssinaDocProfissional() override;

    // Creates the screen for the file, opens its signers, shows it modally and frees it.
    static void RelacionarProfissionalAssinatura(int pArqCodigo);

    qv::data::TClientDataSet* cdsAssinatura = nullptr;
    qv::ui::TDBEdit* edtProCodigo = nullptr;
    qv::ui::TDBEdit* edtProNome = nullptr;
    qv::ui::TcxButton* btnPesqProfissional = nullptr;
    int ArqCodigo = 0;

    void Reabre();
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnExcluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnPesqProfissionalClick();

private:
    bool assinado() const;
    std::unique_ptr<TModuloDados> modulo_;
};
