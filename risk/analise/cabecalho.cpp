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

TAnaliseCabecalho::TAnaliseCabecalho(TContextoAnalise* form, QWidget* pagina) : QObject(form->Dono()), form_(form)
{
    auto* lay = static_cast<QVBoxLayout*>(pagina->layout());
    auto* pnlCabecalho = new QWidget(pagina);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    lay->insertWidget(0, pnlCabecalho);
    TDataSource* ds = dmArqAnaliseRisco->dsAnaliseRisco;
    auto* dsTipoEndereco = new TDataSource(dmArqConsulta->DataSet(QStringLiteral("cdsTipoEndereco")), this);
    auto* dsTipoTelefone = new TDataSource(dmArqConsulta->DataSet(QStringLiteral("cdsTipoTelefone")), this);
    auto* lcbTipoEndereco = qv::registry::ListaDoCampo(
        pnlCabecalho, ds, QStringLiteral("ANAENDTIPO"), dsTipoEndereco, QStringLiteral("ENDDESCRICAO"));
    auto* lcbTipoFone = qv::registry::ListaDoCampo(
        pnlCabecalho, ds, QStringLiteral("ANATIPOFONE"), dsTipoTelefone, QStringLiteral("TELDESCRICAO"));
    edtCNAE = qv::registry::EditDoCampo(pnlCabecalho, ds, QStringLiteral("CNACODIGO"));
    btnPesqCNAE = qv::risk::analise::Botao(
        pnlCabecalho, "btnPesqCNAE", QString(), 1, this, &TAnaliseCabecalho::btnPesqCNAEClick);
    edtPosCodigo = qv::registry::EditDoCampo(pnlCabecalho, ds, QStringLiteral("POSCODIGO"), true);
    edtPosNome = qv::registry::EditDoCampo(pnlCabecalho, ds, QStringLiteral("POSNOME"), true);
    btnPesqPosto = qv::risk::analise::Botao(
        pnlCabecalho, "btnPesqPosto", QString(), 1, this, &TAnaliseCabecalho::btnPesqPostoClick);
    auto* posto = new QWidget(pnlCabecalho);
    auto* lp = new QHBoxLayout(posto);
    lp->setContentsMargins(0, 0, 0, 0);
    edtPosCodigo->setMaximumWidth(70);
    lp->addWidget(edtPosCodigo);
    lp->addWidget(qv::registry::ComBotao(posto, edtPosNome, btnPesqPosto), 1);

    static const char* const kEstados[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT",
        "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    QStringList estados;
    for (const char* e : kEstados)
        estados << QLatin1String(e);

    auto* campos = new TPainelCampos(pnlCabecalho, ds, 6); // owned by its panel
    campos->Campo({QStringLiteral("ANARAZAOSOCIAL"), QStringLiteral("Razão Social")}, 3)
        .Campo({QStringLiteral("ANADATAREALIZACAO"), QStringLiteral("Realização"), 10, {}, TipoCampo::Data})
        .Campo({QStringLiteral("ANADATAEMISSAODOC"), QStringLiteral("Emissão"), 10, {}, TipoCampo::Data})
        .Campo({QStringLiteral("ANADATAVALIDADE"), QStringLiteral("Validade"), 10, {}, TipoCampo::Data})
        .Campo({QStringLiteral("ANAENDCEP"), QStringLiteral("CEP"), 9, QStringLiteral("99999-999;0;_")})
        .Widget(QStringLiteral("Tipo"), lcbTipoEndereco)
        .Campo({QStringLiteral("ANAENDERECO"), QStringLiteral("Endereço")}, 2)
        .Campo({QStringLiteral("ANAENDNUMERO"), QStringLiteral("Número"), 10})
        .Campo({QStringLiteral("ANAENDCOMPLEMENTO"), QStringLiteral("Complemento")})
        .Campo({QStringLiteral("ANAENDBAIRRO"), QStringLiteral("Bairro")})
        .Campo({QStringLiteral("ANAENDCIDADE"), QStringLiteral("Cidade")})
        .Campo({QStringLiteral("ANAENDESTADO"), QStringLiteral("Estado"), 4, {}, TipoCampo::Lista, estados})
        .Campo({QStringLiteral("ANAGRAURISCO"), QStringLiteral("Grau de Risco"), 4})
        .Widget(QStringLiteral("CNAE"), qv::registry::ComBotao(pnlCabecalho, edtCNAE, btnPesqCNAE))
        .Quebra()
        .Campo({QStringLiteral("CNADESCRICAO"), QStringLiteral("Descrição CNAE"), 0, {}, TipoCampo::Texto}, 3)
        .Widget(QStringLiteral("Tipo"), lcbTipoFone)
        .Campo({QStringLiteral("ANADDD"), QStringLiteral("DDD"), 3, QStringLiteral("99;0;_")})
        .Campo({QStringLiteral("ANATELEFONE"), QStringLiteral("Telefone"), 10})
        .Widget(QStringLiteral("Posto de Trabalho"), posto, 2)
        .Campo({QStringLiteral("POSENDERECO"), QStringLiteral("Exibir Endereço"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({QStringLiteral("ANACONTATO"), QStringLiteral("Contato")}, 3);
    campos->Monta();
    edtRazaoSocial = campos->Controle<qv::ui::TDBEdit>(QStringLiteral("ANARAZAOSOCIAL"));
    dteRealizacao = campos->Controle<qv::ui::TDBDateEdit>(QStringLiteral("ANADATAREALIZACAO"));
    dteEmissao = campos->Controle<qv::ui::TDBDateEdit>(QStringLiteral("ANADATAEMISSAODOC"));
    dteValidade = campos->Controle<qv::ui::TDBDateEdit>(QStringLiteral("ANADATAVALIDADE"));
    cbxEstado = campos->Controle(QStringLiteral("ANAENDESTADO"));
    if (auto* d = campos->Controle<qv::ui::TDBEdit>(QStringLiteral("CNADESCRICAO")))
        d->setReadOnly(true);
    connect(dteRealizacao, &qv::ui::TDateEdit::OnExit, this,
        [this] { TfrmPadrao::Protegido([&] { dteRealizacaoExit(); }); });
}

void TAnaliseCabecalho::edtCNAEKeyPress()
{
    TClientDataSet* cnae = dmArqConsulta->DataSet(QStringLiteral("cdsCNAE"));
    const QString codigo = edtCNAE->text().trimmed();
    qv::data::Reabre(cnae, {{"CLICODIGO", Sessao.CliCodigo}, {"CNACODIGO", codigo}});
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
        std::unique_ptr<TfrmCNAEPesquisa> pesquisa(new TfrmCNAEPesquisa(nullptr));
        frmCNAEPesquisa = pesquisa.get();
        const auto esquece = qScopeGuard([] { frmCNAEPesquisa = nullptr; });
        resultado = pesquisa->LightBox();
    }
    TClientDataSet* c = dmArqConsulta->DataSet(QStringLiteral("cdsCNAE"));
    if (resultado != qv::ui::mrOk || !c->Active() || c->IsEmpty())
        return;
    form_->Edita();
    const auto a = nar::cdsAnaliseRisco(form_->Analise());
    a.CNACODIGO()->SetValue(c->FieldByName(catalogo::ArqConsulta::cdsCNAE::Campo::CNACODIGO)->Value());
    a.CNADESCRICAO()->SetValue(c->FieldByName(catalogo::ArqConsulta::cdsCNAE::Campo::CNADESCRICAO)->Value());
    if (!c->FieldByName(catalogo::ArqConsulta::cdsCNAE::Campo::CNAGRAURISCO)->AsString().trimmed().isEmpty())
        a.ANAGRAURISCO()->SetAsInteger(
            c->FieldByName(catalogo::ArqConsulta::cdsCNAE::Campo::CNAGRAURISCO)->AsInteger());
}

void TAnaliseCabecalho::btnPesqPostoClick()
{
    TClientDataSet* p = dmArqConsulta->DataSet(QStringLiteral("cdsPostoPesquisa"));
    p->Close();
    int resultado = qv::ui::mrCancel;
    {
        std::unique_ptr<TfrmPostoPesquisa> pesquisa(new TfrmPostoPesquisa(nullptr));
        frmPostoPesquisa = pesquisa.get();
        const auto esquece = qScopeGuard([] { frmPostoPesquisa = nullptr; });
        pesquisa->pEmpCodigo = nar::cdsEmpresa(dmArqAnaliseRisco->cdsEmpresa).EMPCODIGO()->AsInteger();
        resultado = pesquisa->LightBox();
    }
    if (resultado != qv::ui::mrOk || !p->Active() || p->IsEmpty())
        return;
    form_->Edita();
    const auto a = nar::cdsAnaliseRisco(form_->Analise());
    a.POSCODIGO()->SetValue(p->FieldByName(catalogo::ArqConsulta::cdsPostoPesquisa::Campo::POSCODIGO)->Value());
    a.POSNOME()->SetValue(p->FieldByName(catalogo::ArqConsulta::cdsPostoPesquisa::Campo::POSNOME)->Value());
}

void TAnaliseCabecalho::dteRealizacaoExit()
{
    if (!dteEmissao->IsBlank() || dteRealizacao->IsBlank() || !dteRealizacao->Date().isValid())
        return;
    // The typed date first, so that showing the other does not take it back.
    dteRealizacao->DataLink().UpdateRecord();
    form_->Edita();
    nar::cdsAnaliseRisco(form_->Analise()).ANADATAEMISSAODOC()->SetAsDateTime(dteRealizacao->Date().startOfDay());
}
