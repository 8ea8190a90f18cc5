/*
 * Lays out the choice of documents for an analysis, with check boxes and model lists bound to its
 * row, plus the title, the PCMSO survey data and the archive button. The bound controls share one
 * data source, so no code here copies their values. What remains is state: AjustaDocumentos works
 * out from the checks and the view mode which lists are enabled and which boxes are visible, after
 * a click and when the tab is shown. chkLevantamento is not bound; its check is derived from the
 * company name.
 */
#include "risk/analise/documentos.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "registry/nucleo/controles.h"
#include "risk/analise/listas.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using qv::data::TDataSource;
using qv::ui::TTabSheet;

namespace nar = catalogo::ArqAnaliseRisco;
namespace ncg = catalogo::ArqCadastroGeral;

TAnaliseDocumentos::TAnaliseDocumentos(TContextoAnalise* form, TTabSheet* tsDocumento)
    : QObject(form->Dono()), form_(form)
{
    using C = nar::cdsAnaliseRisco::Campo;
    TDataSource* ds = dmArqAnaliseRisco->dsAnaliseRisco;
    auto* lay = new QVBoxLayout(tsDocumento);
    auto marca = [&](const char* nome, QLatin1String campo, const char* texto) {
        auto* c = new qv::ui::TDBCheckBox(QString::fromUtf8(texto), tsDocumento);
        c->setObjectName(QLatin1String(nome));
        c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(campo);
        // Connected last, after the binding, so a value loaded while this box is set up does not
        // reach AjustaDocumentos, which uses controls the constructor has yet to make.
        TfrmPadrao::LigaBotao(c, this, &TAnaliseDocumentos::AjustaDocumentos);
        return c;
    };
    // A model list of the núcleo: its code and name.
    auto modelo = [&](const char* nome, QLatin1String campo, qv::data::TClientDataSet* conjunto, QLatin1String codigo,
                      QLatin1String nomeModelo) {
        auto* l = new qv::ui::TDBLookupComboBox(tsDocumento);
        l->setObjectName(QLatin1String(nome));
        l->SetDataSource(ds);
        l->SetDataField(campo);
        // The lookup works with two sources: `ds` holds the chosen code in the analysis's row, and
        // this one supplies the models to choose from.
        l->SetListSource(new TDataSource(conjunto, this));
        l->SetKeyField(codigo);
        l->SetListField(nomeModelo);
        l->setMinimumWidth(320);
        return l;
    };
    auto linha = [&](QWidget* a, QWidget* b, const QString& rotulo) {
        auto* h = new QHBoxLayout;
        a->setMinimumWidth(120);
        h->addWidget(a);
        h->addWidget(new QLabel(rotulo, tsDocumento));
        h->addWidget(b);
        h->addStretch(1);
        lay->addLayout(h);
    };
    chkPPRA = marca("chkPPRA", C::ANAPPRA, "PPRA");
    lcbModeloPPRA = modelo("lcbModeloPPRA", C::MODCODIGOPPRA, ncg::cdsModeloPPRA::De(dmArqCadastroGeral),
        ncg::cdsModeloPPRA::Campo::MODCODIGO, ncg::cdsModeloPPRA::Campo::MODNOME);
    linha(chkPPRA, lcbModeloPPRA, QStringLiteral("Modelo do PPRA"));
    chkLaudo = marca("chkLaudo", C::ANALAUDO, "Laudo");
    lcbModeloLaudo = modelo("lcbModeloLaudo", C::MODCODIGOLAUDO, ncg::cdsModeloLaudo::De(dmArqCadastroGeral),
        ncg::cdsModeloLaudo::Campo::MODCODIGO, ncg::cdsModeloLaudo::Campo::MODNOME);
    linha(chkLaudo, lcbModeloLaudo, QStringLiteral("Modelo do Laudo"));
    chkPericulosidade = marca("chkPericulosidade", C::ANALAUDOPER, "Periculosidade");
    chkInsalubridade = marca("chkInsalubridade", C::ANALAUDOINS, "Insalubridade");
    auto* h = new QHBoxLayout;
    h->addSpacing(24);
    h->addWidget(chkPericulosidade);
    h->addWidget(chkInsalubridade);
    h->addStretch(1);
    lay->addLayout(h);
    chkPCMSO = marca("chkPCMSO", C::ANAPCMSO, "PCMSO");
    lcbModeloPCMSO = modelo("lcbModeloPCMSO", C::MODCODIGOPCMSO, ncg::cdsModeloPCMSO::De(dmArqCadastroGeral),
        ncg::cdsModeloPCMSO::Campo::MODCODIGO, ncg::cdsModeloPCMSO::Campo::MODNOME);
    linha(chkPCMSO, lcbModeloPCMSO, QStringLiteral("Modelo de PCMSO"));
    auto* ht = new QHBoxLayout;
    ht->addWidget(new QLabel(QStringLiteral("Título do Documento"), tsDocumento));
    edtTitulo = qv::registry::EditDoCampo(tsDocumento, ds, C::ANATITULO);
    ht->addWidget(edtTitulo, 1);
    lay->addLayout(ht);

    grpPCMSO = new QGroupBox(QStringLiteral("Dados do PCMSO "), tsDocumento);
    grpPCMSO->setObjectName(QStringLiteral("grpPCMSO"));
    auto* lg = new QVBoxLayout(grpPCMSO);
    chkLevantamento
        = new QCheckBox(QStringLiteral("Levantamento de condições ambientais realizado por outra empresa"), grpPCMSO);
    chkLevantamento->setObjectName(QStringLiteral("chkLevantamento"));
    lg->addWidget(chkLevantamento);
    auto* hn = new QHBoxLayout;
    hn->addWidget(new QLabel(QStringLiteral("Nome Empresa"), grpPCMSO));
    edtLevantamento = qv::registry::EditDoCampo(grpPCMSO, ds, C::ANAPCMSOLEVANTAMENTO);
    hn->addWidget(edtLevantamento, 1);
    lg->addLayout(hn);
    lay->addWidget(grpPCMSO);
    TfrmPadrao::LigaBotao(chkLevantamento, this, &TAnaliseDocumentos::chkLevantamentoClick);

    auto* ha = new QHBoxLayout;
    ha->addStretch(1);
    btnArquivarAnalise = qv::risk::analise::Botao(tsDocumento, "btnArquivarAnalise", QStringLiteral("Arquivar Análise"),
        4004001, this, &TAnaliseDocumentos::btnArquivarAnaliseClick, QColor(0xCF, 0x30, 0x30));
    ha->addWidget(btnArquivarAnalise);
    lay->addLayout(ha);
    lay->addStretch(1);

    form->AoMostrar(tsDocumento, [this] { tsDocumentoShow(); });
}

// Example: with Laudo checked while editing, its model list is enabled and the two boxes under it
// appear; in view mode the list stays disabled but the boxes still show. Those two boxes also call
// this when clicked, without effect, as nothing here depends on their checks.
void TAnaliseDocumentos::AjustaDocumentos()
{
    const bool visualizacao = form_->Visualizacao();
    lcbModeloPPRA->setEnabled(!visualizacao && chkPPRA->isChecked());
    lcbModeloLaudo->setEnabled(!visualizacao && chkLaudo->isChecked());
    lcbModeloPCMSO->setEnabled(!visualizacao && chkPCMSO->isChecked());
    chkPericulosidade->setVisible(chkLaudo->isChecked());
    chkInsalubridade->setVisible(chkLaudo->isChecked());
}

void TAnaliseDocumentos::tsDocumentoShow()
{
    // With the dataset closed there is no name to read, so the controls keep the state they had.
    if (!form_->Analise()->Active())
        return;
    // A name made only of spaces counts as none: trimmed it is empty, and the box ends unchecked.
    chkLevantamento->setChecked(
        !nar::cdsAnaliseRisco(form_->Analise()).ANAPCMSOLEVANTAMENTO()->AsString().trimmed().isEmpty());
    // Comes after the check is set, so the view mode has the last word even if setting it ran the
    // click handler, which looks only at the check.
    edtLevantamento->setEnabled(chkLevantamento->isChecked() && !form_->Visualizacao());
    AjustaDocumentos();
}

void TAnaliseDocumentos::chkLevantamentoClick()
{
    edtLevantamento->setEnabled(chkLevantamento->isChecked());
}

// Left to the editor, because archiving is a status move of the whole analysis and the user is
// asked there.
void TAnaliseDocumentos::btnArquivarAnaliseClick()
{
    form_->ArquivaAnalise();
}
