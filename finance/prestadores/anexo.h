#pragma once
// "Faturamento de Prestador - Anexar arquivos": the due date of a provider's or
// partner's payable, the PDF files to attach to it and whether the provider's
// report goes with them. The provider and partner billing screens open it once
// per payable of a run with attachments.
#include "core/forms/padrao.h"
#include "finance/lancamento/faturamentoexporta.h"

#include <QDateTime>
#include <QString>

class QLabel;
class QListWidget;

namespace qv::ui {
class TCheckBox;
class TDateEdit;
class TcxButton;
} // namespace qv::ui

class TfrmPrestadorPreparacaoFaturamentoAnexo : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmPrestadorPreparacaoFaturamentoAnexo(QWidget* parent = nullptr);

    // The largest file that may be attached (the whole file travels in the
    // call, in Base64).
    static constexpr qint64 kMaxArquivoBytes = 10ll * 1024 * 1024;

    // Shows the dialog modally for one payable. OK: true, the report choice and
    // the due date set, and one attachment per listed file appended to pAnexo
    // in list order (its file name and its whole content). Cancel: false and
    // nothing changed. A listed file that can no longer be read (or has grown
    // past the limit) is told and the dialog stays open.
    static bool Anexar(const QString& pProNome, double pProValor, QDateTime& pVencimento, bool& pAnexarRelatorio,
        qv::finance::TFaturamentoExporta::Anexos& pAnexo);

    QLabel* lblName = nullptr;
    QLabel* lblValor = nullptr;
    qv::ui::TDateEdit* edtVencimento = nullptr;
    qv::ui::TCheckBox* chkAnexaRelatorio = nullptr;
    QListWidget* lstArquivo = nullptr;
    qv::ui::TcxButton* btnAdicionar = nullptr;
    qv::ui::TcxButton* btnRemover = nullptr;
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

    void btnAdicionarClick();
    void btnRemoverClick();
    void btnGravarClick();
    void btnCancelarClick() { reject(); }

    // Appends a file to the list; false (told) when it is not there, cannot be
    // read or passes the limit.
    bool AdicionaArquivo(const QString& caminho);
    // The listed files read into attachments; false (told) on the first that
    // fails, nothing appended then.
    bool LeAnexos(qv::finance::TFaturamentoExporta::Anexos& anexos) const;

    // The open dialog of "Adicionar" (the tests answer it).
    static QString PerguntaArquivo(QWidget* dono);
};
