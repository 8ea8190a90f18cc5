/*
 * Searches the session núcleo's PCMSO recommendations, maintains them in a register and lists them
 * in a search dialog. Both forms bind their grid to the same data set,
 * dmArqPCMSO->cdsRecomendacao, so a search or insert made in one changes what the other shows.
 * Both search through AbreRecomendacoes, which sets the parameters and reopens that set. The
 * dialog's insert button runs the register for one new record and, once it is saved, searches
 * again by the new code.
 */
#include "risk/programas/recomendacao.h"

#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "risk/catalog/ArqPCMSO.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqPCMSO.h"

using qv::data::TClientDataSet;
namespace npc = catalogo::ArqPCMSO;

namespace {

constexpr int kTelaRecomendacoes = 1001025;

} // namespace

namespace qv::risk {

// The parameters must be in place before Open, which runs the search with them. The search kind
// not chosen keeps its old value, and TIPOPARAMETRO tells which of the two counts.
void AbreRecomendacoes(TClientDataSet* ds, bool porCodigo, const QString& texto)
{
    const auto rec = npc::cdsRecomendacao(ds);
    using K = npc::dspRecomendacao::TIPOPARAMETRO;
    rec->Close();
    rec.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    if (porCodigo) {
        bool ok = false;
        const int codigo = texto.trimmed().toInt(&ok);
        rec.Params().TIPOPARAMETRO().SetValue(K::RECCODIGO);
        // " 12 " is trimmed and searches code 12; "12a" or an empty text fails the conversion and
        // searches code 0.
        rec.Params().RECCODIGO().SetValue(ok ? codigo : 0);
    } else {
        rec.Params().TIPOPARAMETRO().SetValue(K::RECNOME);
        rec.Params().RECNOME().SetValue(texto);
    }
    rec->Open();
}

} // namespace qv::risk

// --- TfrmRecomendacaoCadastro -----------------------------------------------------------

TfrmRecomendacaoCadastro::TfrmRecomendacaoCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmRecomendacaoCadastro"));
    SetCaption(QStringLiteral("Cadastro -   Recomendações PCMSO"));
    qv::risk::MarcaTela({btnIncluir, btnAlterar, btnExcluir}, kTelaRecomendacoes);
    cdsRecomendacao = dmArqPCMSO->cdsRecomendacao;
    dsDados->SetDataSet(cdsRecomendacao);
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Nome")});
    // The item order matters: btnPesquisarClick takes index 0 as a search by code and any other as
    // a search by name. The form starts on the name.
    cbxTipoPesquisa->SetItemIndex(1);
    cxGridDados->AddColumn(npc::cdsRecomendacao::Campo::RECCODIGO, QStringLiteral("Código"), 80);
    cxGridDados->AddColumn(npc::cdsRecomendacao::Campo::RECNOME, QStringLiteral("Nome"), 520);
    CamposManutencao(1)
        .Campo({npc::cdsRecomendacao::Campo::RECNOME, QStringLiteral("Descrição"), 60})
        .Campo(
            {npc::cdsRecomendacao::Campo::RECMEDIDAPROPOSTA, QStringLiteral("Medida Proposta"), 0, {}, TipoCampo::Memo})
        .Campo({npc::cdsRecomendacao::Campo::RECMOTIVO, QStringLiteral("Estratégia e Metodologia de Ação"), 0, {},
            TipoCampo::Memo})
        .Campo(
            {npc::cdsRecomendacao::Campo::RECREFERENCIA, QStringLiteral("Referência Legal"), 0, {}, TipoCampo::Memo});
    CamposManutencao().Monta();
}

void TfrmRecomendacaoCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    qv::risk::AbreRecomendacoes(cdsRecomendacao, cbxTipoPesquisa->ItemIndex() == 0, edtPesquisa->text());
}

void TfrmRecomendacaoCadastro::btnIncluirClick(QObject* sender)
{
    const auto rec = npc::cdsRecomendacao(cdsRecomendacao);
    // A new recommendation belongs to the session's núcleo, and so does the set
    // it is read back in.
    if (!rec->Active()) {
        // Set before the inherited call, because a closed set may hold no search yet. Kind
        // RECCODIGO with code 0 is the same search that a non-numeric text gives. A set already
        // open keeps its search.
        rec.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
        rec.Params().TIPOPARAMETRO().SetValue(npc::dspRecomendacao::TIPOPARAMETRO::RECCODIGO);
        rec.Params().RECCODIGO().SetValue(0);
    }
    TfrmPadraoCadastro::btnIncluirClick(sender);
    // These writes need the record in insert state, so they must follow the inherited call.
    rec.RECCODIGO()->SetAsInteger(0);
    rec.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    rec.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
}

void TfrmRecomendacaoCadastro::btnGravarClick(QObject* sender)
{
    if (qv::data::Editando(cdsRecomendacao)) {
        // Pending control text has to reach the record first, or the check below would read the
        // old name.
        NormalizaEdits();
        dsDados->updateData();
        if (npc::cdsRecomendacao(cdsRecomendacao).RECNOME()->AsString().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Descrição inválida. Verifique!"));
            if (QWidget* w = CamposManutencao().Controle(npc::cdsRecomendacao::Campo::RECNOME))
                w->setFocus(Qt::OtherFocusReason);
            // Leaves before the inherited save, so the record stays in edit with what was typed. A
            // name of blanks only, such as "   ", trims to empty and ends here too.
            return;
        }
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

bool TfrmRecomendacaoCadastro::CriarRecomendacao(int& pRecCodigo)
{
    pRecCodigo = -1;
    // The form lives only for this call, while its data set belongs to the module and outlives it.
    TfrmRecomendacaoCadastro tela(nullptr);
    return qv::risk::CriaUmRegistro(tela, tela.cdsRecomendacao, npc::cdsRecomendacao::Campo::RECCODIGO, pRecCodigo);
}

// --- TfrmRecomendacaoPesquisa -----------------------------------------------------------

TfrmRecomendacaoPesquisa::TfrmRecomendacaoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmRecomendacaoPesquisa"));
    SetCaption(QStringLiteral("Consulta - Recomendações PCMSO"));
    resize(760, 460);
    cdsRecomendacao = dmArqPCMSO->cdsRecomendacao;
    dsDados->SetDataSet(cdsRecomendacao);
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Recomendação")});
    // Codigo is 0 and Recomendacao is 1, so the items above must keep the enum's order.
    cbxPesquisa->SetItemIndex(Recomendacao);
    grdDados->AddColumn(npc::cdsRecomendacao::Campo::RECNOME, QStringLiteral("Recomendação"), 320);
    grdDados->AddColumn(npc::cdsRecomendacao::Campo::RECREFERENCIA, QStringLiteral("Referência Legal"), 360);
    qv::ui::SetTag(btnIncluir, kTelaRecomendacoes);
    btnIncluir->show();
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmRecomendacaoPesquisa::Pesquisar);
    TfrmPadrao::LigaBotao(btnIncluir, this, &TfrmRecomendacaoPesquisa::btnIncluirClick);
}

void TfrmRecomendacaoPesquisa::Pesquisar()
{
    qv::risk::AbreRecomendacoes(cdsRecomendacao, cbxPesquisa->ItemIndex() == Codigo, edtPesquisa->text());
}

// The register worked on this dialog's own data set, so after a save the list is reopened by code:
// for code 57 the text "57" is converted back to 57 and searched. Without a save, no new search is
// made here.
void TfrmRecomendacaoPesquisa::btnIncluirClick()
{
    int codigo = -1;
    if (TfrmRecomendacaoCadastro::CriarRecomendacao(codigo))
        qv::risk::AbreRecomendacoes(cdsRecomendacao, true, QString::number(codigo));
}

#include "moc_recomendacao.cpp"
