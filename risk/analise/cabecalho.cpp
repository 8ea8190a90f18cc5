/*
 * Builds the header panel of the risk analysis page and keeps its linked fields in step. The
 * constructor binds the controls to the analysis dataset through dsAnaliseRisco; the handlers then
 * copy a CNAE or a work post from the lookup datasets of dmArqConsulta, or carry the realization
 * date over to the issue date. The lookups are shared datasets that the search dialogs fill, so
 * each handler checks their state before reading them. Each handler calls form_->Edita() before it
 * writes a field of the analysis.
 */
#include "risk/analise/cabecalho.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/lightbox.h"
#include "registry/nucleo/controles.h"
#include "registry/pesquisas/cnaepesquisa.h"
#include "registry/pesquisas/postopesquisa.h"
#include "risk/analise/contexto.h"
#include "risk/analise/listas.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QHBoxLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace nar = catalogo::ArqAnaliseRisco;

// Owned by the form's Dono(), which therefore destroys it. The page must already have a
// QVBoxLayout: the cast is unchecked, and the panel goes in at index 0 to stand above whatever the
// page holds.
TAnaliseCabecalho::TAnaliseCabecalho(TContextoAnalise* form, QWidget* pagina) : QObject(form->Dono()), form_(form)
{
    auto* lay = static_cast<QVBoxLayout*>(pagina->layout());
    auto* pnlCabecalho = new QWidget(pagina);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    lay->insertWidget(0, pnlCabecalho);
    TDataSource* ds = dmArqAnaliseRisco->dsAnaliseRisco;
    // The two lookup sources belong to this object, so they last as long as the lists that show
    // their rows.
    auto* dsTipoEndereco = new TDataSource(dmArqConsulta->DataSet(QStringLiteral("cdsTipoEndereco")), this);
    auto* dsTipoTelefone = new TDataSource(dmArqConsulta->DataSet(QStringLiteral("cdsTipoTelefone")), this);
    auto* lcbTipoEndereco = qv::registry::ListaDoCampo(pnlCabecalho, ds, nar::cdsAnaliseRisco::Campo::ANAENDTIPO,
        dsTipoEndereco, catalogo::ArqConsulta::cdsTipoEndereco::Campo::ENDDESCRICAO);
    auto* lcbTipoFone = qv::registry::ListaDoCampo(pnlCabecalho, ds, nar::cdsAnaliseRisco::Campo::ANATIPOFONE,
        dsTipoTelefone, catalogo::ArqConsulta::cdsTipoTelefone::Campo::TELDESCRICAO);
    edtCNAE = qv::registry::EditDoCampo(pnlCabecalho, ds, nar::cdsAnaliseRisco::Campo::CNACODIGO);
    btnPesqCNAE = qv::risk::analise::Botao(
        pnlCabecalho, "btnPesqCNAE", QString(), 1, this, &TAnaliseCabecalho::btnPesqCNAEClick);
    edtPosCodigo = qv::registry::EditDoCampo(pnlCabecalho, ds, nar::cdsAnaliseRisco::Campo::POSCODIGO, true);
    edtPosNome = qv::registry::EditDoCampo(pnlCabecalho, ds, nar::cdsAnaliseRisco::Campo::POSNOME, true);
    btnPesqPosto = qv::risk::analise::Botao(
        pnlCabecalho, "btnPesqPosto", QString(), 1, this, &TAnaliseCabecalho::btnPesqPostoClick);
    // Code, name and search button are packed into one widget so that the panel can place them as
    // a single field; the code stays at most 70 pixels wide and the name takes the rest.
    auto* posto = new QWidget(pnlCabecalho);
    auto* lp = new QHBoxLayout(posto);
    lp->setContentsMargins(0, 0, 0, 0);
    edtPosCodigo->setMaximumWidth(70);
    lp->addWidget(edtPosCodigo);
    lp->addWidget(qv::registry::ComBotao(posto, edtPosNome, btnPesqPosto), 1);

    // The two-letter codes of the 26 states and the Distrito Federal, offered as the choices for
    // ANAENDESTADO.
    static const char* const kEstados[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT",
        "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    QStringList estados;
    for (const char* e : kEstados)
        estados << QLatin1String(e);

    // The panel has six columns and the number after a field is its span, so the first row is 3 +
    // 1 + 1 + 1. The row of Bairro fills only five, which is why Quebra() comes before the CNAE
    // description. A field added or widened shifts everything after it.
    auto* campos = new TPainelCampos(pnlCabecalho, ds, 6); // owned by its panel
    campos->Campo({nar::cdsAnaliseRisco::Campo::ANARAZAOSOCIAL, QStringLiteral("Razão Social")}, 3)
        .Campo({nar::cdsAnaliseRisco::Campo::ANADATAREALIZACAO, QStringLiteral("Realização"), 10, {}, TipoCampo::Data})
        .Campo({nar::cdsAnaliseRisco::Campo::ANADATAEMISSAODOC, QStringLiteral("Emissão"), 10, {}, TipoCampo::Data})
        .Campo({nar::cdsAnaliseRisco::Campo::ANADATAVALIDADE, QStringLiteral("Validade"), 10, {}, TipoCampo::Data})
        .Campo({nar::cdsAnaliseRisco::Campo::ANAENDCEP, QStringLiteral("CEP"), 9, QStringLiteral("99999-999;0;_")})
        .Widget(QStringLiteral("Tipo"), lcbTipoEndereco)
        .Campo({nar::cdsAnaliseRisco::Campo::ANAENDERECO, QStringLiteral("Endereço")}, 2)
        .Campo({nar::cdsAnaliseRisco::Campo::ANAENDNUMERO, QStringLiteral("Número"), 10})
        .Campo({nar::cdsAnaliseRisco::Campo::ANAENDCOMPLEMENTO, QStringLiteral("Complemento")})
        .Campo({nar::cdsAnaliseRisco::Campo::ANAENDBAIRRO, QStringLiteral("Bairro")})
        .Campo({nar::cdsAnaliseRisco::Campo::ANAENDCIDADE, QStringLiteral("Cidade")})
        .Campo({nar::cdsAnaliseRisco::Campo::ANAENDESTADO, QStringLiteral("Estado"), 4, {}, TipoCampo::Lista, estados})
        .Campo({nar::cdsAnaliseRisco::Campo::ANAGRAURISCO, QStringLiteral("Grau de Risco"), 4})
        .Widget(QStringLiteral("CNAE"), qv::registry::ComBotao(pnlCabecalho, edtCNAE, btnPesqCNAE))
        .Quebra()
        .Campo(
            {nar::cdsAnaliseRisco::Campo::CNADESCRICAO, QStringLiteral("Descrição CNAE"), 0, {}, TipoCampo::Texto}, 3)
        .Widget(QStringLiteral("Tipo"), lcbTipoFone)
        .Campo({nar::cdsAnaliseRisco::Campo::ANADDD, QStringLiteral("DDD"), 3, QStringLiteral("99;0;_")})
        .Campo({nar::cdsAnaliseRisco::Campo::ANATELEFONE, QStringLiteral("Telefone"), 10})
        .Widget(QStringLiteral("Posto de Trabalho"), posto, 2)
        .Campo({nar::cdsAnaliseRisco::Campo::POSENDERECO, QStringLiteral("Exibir Endereço"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({nar::cdsAnaliseRisco::Campo::ANACONTATO, QStringLiteral("Contato")}, 3);
    campos->Monta();
    // Fetched by field name from the finished panel, so each name here must be one of the fields
    // listed above.
    edtRazaoSocial = campos->Controle<qv::ui::TDBEdit>(nar::cdsAnaliseRisco::Campo::ANARAZAOSOCIAL);
    dteRealizacao = campos->Controle<qv::ui::TDBDateEdit>(nar::cdsAnaliseRisco::Campo::ANADATAREALIZACAO);
    dteEmissao = campos->Controle<qv::ui::TDBDateEdit>(nar::cdsAnaliseRisco::Campo::ANADATAEMISSAODOC);
    dteValidade = campos->Controle<qv::ui::TDBDateEdit>(nar::cdsAnaliseRisco::Campo::ANADATAVALIDADE);
    cbxEstado = campos->Controle(nar::cdsAnaliseRisco::Campo::ANAENDESTADO);
    // Read-only because the description belongs to the CNAE code: it is written by the handlers
    // below together with the code.
    if (auto* d = campos->Controle<qv::ui::TDBEdit>(nar::cdsAnaliseRisco::Campo::CNADESCRICAO))
        d->setReadOnly(true);
    connect(dteRealizacao, &qv::ui::TDateEdit::OnExit, this,
        [this] { TfrmPadrao::Protegido([&] { dteRealizacaoExit(); }); });
}

// Looks the typed code up in the CNAE table of the session's client and copies code and
// description into the analysis. A refused code leaves the analysis untouched. The risk grade is
// not changed here; only the search button brings it.
void TAnaliseCabecalho::edtCNAEKeyPress()
{
    TClientDataSet* cnae = dmArqConsulta->DataSet(QStringLiteral("cdsCNAE"));
    const QString codigo = edtCNAE->text().trimmed();
    qv::data::Reabre(cnae,
        {{catalogo::ArqConsulta::cdsCNAE::Param::CLICODIGO, Sessao.CliCodigo},
            {catalogo::ArqConsulta::cdsCNAE::Param::CNACODIGO, codigo}});
    // Having rows is not enough: Locate must find the typed code among them, and it also places
    // the cursor on the row read below.
    if (codigo.isEmpty() || cnae->IsEmpty()
        || !cnae->Locate(catalogo::ArqConsulta::cdsCNAE::Campo::CNACODIGO, codigo)) {
        MensagemErro(QStringLiteral("Código de CNAE inválido!"), QStringLiteral("Atenção"));
        return;
    }
    form_->Edita();
    const auto a = nar::cdsAnaliseRisco(form_->Analise());
    a.CNACODIGO()->SetValue(cnae->FieldByName(catalogo::ArqConsulta::cdsCNAE::Campo::CNACODIGO)->Value());
    a.CNADESCRICAO()->SetValue(cnae->FieldByName(catalogo::ArqConsulta::cdsCNAE::Campo::CNADESCRICAO)->Value());
}

void TAnaliseCabecalho::btnPesqCNAEClick()
{
    int resultado = qv::ui::mrCancel;
    {
        // The inner block ends the dialog's life before its result is used. The guard is declared
        // after the dialog and so runs first, clearing the global pointer before the form it
        // points to is deleted. The chosen row survives because it lives in dmArqConsulta, not in
        // the form.
        std::unique_ptr<TfrmCNAEPesquisa> pesquisa(new TfrmCNAEPesquisa(nullptr));
        frmCNAEPesquisa = pesquisa.get();
        const auto esquece = qScopeGuard([] { frmCNAEPesquisa = nullptr; });
        resultado = pesquisa->LightBox();
    }
    TClientDataSet* c = dmArqConsulta->DataSet(QStringLiteral("cdsCNAE"));
    // A confirmed dialog with a closed or empty dataset has no row to copy, so it counts as a
    // cancel.
    if (resultado != qv::ui::mrOk || !c->Active() || c->IsEmpty())
        return;
    form_->Edita();
    const auto a = nar::cdsAnaliseRisco(form_->Analise());
    a.CNACODIGO()->SetValue(c->FieldByName(catalogo::ArqConsulta::cdsCNAE::Campo::CNACODIGO)->Value());
    a.CNADESCRICAO()->SetValue(c->FieldByName(catalogo::ArqConsulta::cdsCNAE::Campo::CNADESCRICAO)->Value());
    // The grade is replaced only when the chosen CNAE has one; a blank there would otherwise turn
    // into a number and wipe the grade already entered.
    if (!c->FieldByName(catalogo::ArqConsulta::cdsCNAE::Campo::CNAGRAURISCO)->AsString().trimmed().isEmpty())
        a.ANAGRAURISCO()->SetAsInteger(
            c->FieldByName(catalogo::ArqConsulta::cdsCNAE::Campo::CNAGRAURISCO)->AsInteger());
}

void TAnaliseCabecalho::btnPesqPostoClick()
{
    TClientDataSet* p = dmArqConsulta->DataSet(QStringLiteral("cdsPostoPesquisa"));
    // Closed first so that rows of an earlier search cannot be taken for a choice: if the dialog
    // is confirmed without a new search, Active() is still false below and nothing is copied.
    p->Close();
    int resultado = qv::ui::mrCancel;
    {
        std::unique_ptr<TfrmPostoPesquisa> pesquisa(new TfrmPostoPesquisa(nullptr));
        frmPostoPesquisa = pesquisa.get();
        const auto esquece = qScopeGuard([] { frmPostoPesquisa = nullptr; });
        // Given before the dialog is shown, so that the search knows the company of the analysis.
        pesquisa->pEmpCodigo = nar::cdsEmpresa(dmArqAnaliseRisco->cdsEmpresa).EMPCODIGO()->AsInteger();
        resultado = pesquisa->LightBox();
    }
    if (resultado != qv::ui::mrOk || !p->Active() || p->IsEmpty())
        return;
    form_->Edita();
    const auto a = nar::cdsAnaliseRisco(form_->Analise());
    // Code and name are written together, as the panel shows both and they must describe the same
    // post.
    a.POSCODIGO()->SetValue(p->FieldByName(catalogo::ArqConsulta::cdsPostoPesquisa::Campo::POSCODIGO)->Value());
    a.POSNOME()->SetValue(p->FieldByName(catalogo::ArqConsulta::cdsPostoPesquisa::Campo::POSNOME)->Value());
}

// Proposes the realization date as the issue date when the user leaves the field. It acts only
// while the issue date is blank and the realization date is valid: leaving the field with 10 March
// fills in 10 March at midnight, and changing it later to 12 March leaves the issue date at 10
// March. The validity date is not touched.
void TAnaliseCabecalho::dteRealizacaoExit()
{
    if (!dteEmissao->IsBlank() || dteRealizacao->IsBlank() || !dteRealizacao->Date().isValid())
        return;
    // The typed date first, so that showing the other does not take it back.
    dteRealizacao->DataLink().UpdateRecord();
    form_->Edita();
    nar::cdsAnaliseRisco(form_->Analise()).ANADATAEMISSAODOC()->SetAsDateTime(dteRealizacao->Date().startOfDay());
}
