#pragma once
// The referral guides ("GuiaEncaminhamento.fr3"): one guide per provider, with
// that provider's exams (their preparation texts in parentheses), the
// provider's or its attendance post's address, its location map and the exams'
// access code. The guide work set is the clinical module's
// cdsExameComplementarImp, bound to the alias "dsGuia" for the print.
#include "core/forms/padrao.h"

#include <QString>
#include <QStringList>

namespace qv::ui {
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

// Prints the guides of the exam records whose FEACODIGO (in decimal) are in
// pCodigos, of the employee open in cdsFuncionario: complementary records, or
// clinical ones with bClinico. bLimpa empties the work set first. bPergunta
// offers, for an audiometry, the blank audiometry sheet instead of its guide.
// bPDF writes the PDF pArquivo instead of the preview. A record whose provider
// may not serve the company for that exam gets no guide; with no guide nothing
// is printed. Creates and frees its own report module.
void ImprimirGuiaEncaminhamento(
    bool bLimpa, const QStringList& pCodigos, bool bClinico, bool bPergunta, bool bPDF, const QString& pArquivo);

// "Visualização": print the guide or the blank audiometry sheet (chosen when it
// opens). bGuia tells which after OK.
class TfrmVizualizaAudioeGuia : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmVizualizaAudioeGuia(QWidget* parent = nullptr);
    qv::ui::TRadioGroup* rgVisualizar = nullptr;
    qv::ui::TcxButton *btnImprimir = nullptr, *btnCancelar = nullptr;
    bool bGuia = true;
    void btnImprimirClick();
};

namespace qv::medicine {

// Registers ImprimirGuiaEncaminhamento by name for the employee register and
// the release desk (LIMPA, CODIGOS as texts, ORIGEM 1 clinical and 0
// complementary, PERGUNTA, PDF, ARQUIVO).
void RegistraGuiaEncaminhamento();

} // namespace qv::medicine
