/*
 * Links one of a company's service orders to an analysis. Executa reloads the order list and runs
 * the dialog; the grid and the document check boxes share one data source, so the boxes follow the
 * grid's current row. Saving uses a second dataset of the same name, from dmArqCadastroGeral: it
 * is opened on the chosen order's key, given the analysis code and sent to the server, while the
 * list itself is only read. The dialog closes with mrOk only when the server accepts the change.
 */
#include "risk/lista/vinculaordemservico.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/padraocadastro.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ncs = catalogo::ArqConsulta;
namespace ncg = catalogo::ArqCadastroGeral;

namespace {

qv::data::TClientDataSet* ordens()
{
    return ncs::cdsOrdemServico::De(dmArqConsulta).get();
}
// Shares its name with the list's dataset but lives in dmArqCadastroGeral; this is the one that is
// edited and applied.
qv::data::TClientDataSet* ordemVinculo()
{
    return ncg::cdsOrdemServico::De(dmArqCadastroGeral).get();
}

} // namespace

TfrmVinculaOrdemServico::TfrmVinculaOrdemServico(QWidget* parent, int anaCodigo)
    : TfrmPadrao(parent), anaCodigo_(anaCodigo)
{
    setObjectName(QStringLiteral("frmVinculaOrdemServico"));
    SetCaption(QStringLiteral("Cadastro - Vincular Ordem de Serviço"));
    resize(860, 480);
    dsOrdemServico = new qv::data::TDataSource(ordens(), this);
    auto* lay = new QVBoxLayout(this);
    dbgOrdemServico = new qv::ui::TDBGrid(this);
    dbgOrdemServico->setObjectName(QStringLiteral("dbgOrdemServico"));
    dbgOrdemServico->SetDataSource(dsOrdemServico);
    lay->addWidget(dbgOrdemServico, 1);

    gbDocumentos = new QGroupBox(QStringLiteral("Documentos"), this);
    gbDocumentos->setObjectName(QStringLiteral("gbDocumentos"));
    auto* ld = new QHBoxLayout(gbDocumentos);
    auto marca = [this, ld](const char* nome, const QString& texto, QLatin1String campo) {
        auto* c = new qv::ui::TDBCheckBox(texto, gbDocumentos);
        c->setObjectName(QLatin1String(nome));
        c->SetDataSource(dsOrdemServico);
        c->SetDataField(campo);
        c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
        // Shown, never changed here.
        c->setEnabled(false);
        ld->addWidget(c);
        return c;
    };
    using C = ncs::cdsOrdemServico::Campo;
    chkPCMSO = marca("chkPCMSO", QStringLiteral("PCMSO"), C::OSEPCMSO);
    chkPPRA = marca("chkPPRA", QStringLiteral("PPRA"), C::OSEPPRA);
    chkLaudoInsalubridade
        = marca("chkLaudoInsalubridade", QStringLiteral("Laudo de Insalubridade"), C::OSELAUDOINSALUBRIDADE);
    chkLaudoPericulosidade
        = marca("chkLaudoPericulosidade", QStringLiteral("Laudo de Periculosidade"), C::OSELAUDOPERICULOSIDADE);
    ld->addStretch(1);
    lay->addWidget(gbDocumentos);

    auto* botoes = PainelPadrao(this, "Panel1");
    auto* lb = new QHBoxLayout(botoes);
    lb->setContentsMargins(0, 4, 0, 0);
    lb->addStretch(1);
    btnGravar = Botao(
        botoes, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmVinculaOrdemServico::btnGravarClick, CorBotaoGravar());
    btnGravar->setIcon(imgPadrao16(4));
    btnCancelar
        = Botao(botoes, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmVinculaOrdemServico::btnCancelarClick);
    btnCancelar->setIcon(imgPadrao16(5));
    lb->addWidget(btnGravar);
    lb->addWidget(btnCancelar);
    lay->addWidget(botoes);
}

void TfrmVinculaOrdemServico::Executa(QWidget* dono, int empCodigo, int anaCodigo)
{
    // The list is reopened before the dialog is built, so each call shows the orders of the
    // company asked for now and not those of the call before.
    qv::data::Reabre(ordens(),
        {{ncs::cdsOrdemServico::Param::NUCCODIGO, Sessao.NucCodigo},
            {ncs::cdsOrdemServico::Param::EMPCODIGO, empCodigo}});
    TfrmVinculaOrdemServico tela(dono, anaCodigo);
    tela.ShowModal();
}

void TfrmVinculaOrdemServico::btnGravarClick()
{
    const auto os = ncs::cdsOrdemServico(ordens());
    const auto vinculo = ncg::cdsOrdemServico(ordemVinculo());
    if (!os->Active() || os->IsEmpty()) {
        MsgInformacao(QStringLiteral("Ordem de Serviço não encontrada. Verifique!"));
        return;
    }
    // The order's number and year from the list's current row, with the session's NUCCODIGO, pick
    // the row to edit. The set is closed first so that the new parameters take effect on Open.
    vinculo->Close();
    vinculo.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    vinculo.Params().OSNUMERO().SetValue(os.OSENUMERO()->Value());
    vinculo.Params().OSANO().SetValue(os.OSEANO()->Value());
    vinculo->Open();
    // An order gone since the list was read is not linked (an edit of an empty
    // set would insert a row in its place).
    if (vinculo->IsEmpty()) {
        MsgInformacao(QStringLiteral("Ordem de Serviço não encontrada. Verifique!"));
        return;
    }
    vinculo->Edit();
    vinculo.ANACODIGO()->SetAsInteger(anaCodigo_);
    vinculo->Post();
    // Zero is the number of errors tolerated and the result is the number found, so anything above
    // zero means the link was not saved.
    if (vinculo->ApplyUpdates(0) > 0)
        return; // refused: the server's reason was shown; the dialog stays
    SetModalResult(qv::ui::mrOk);
}

void TfrmVinculaOrdemServico::btnCancelarClick()
{
    qv::data::TClientDataSet* vinculo = ordemVinculo();
    // Cancel drops an edit in progress and CancelUpdates a posted change the server refused, so a
    // failed Gravar leaves nothing pending in the shared dataset.
    if (vinculo->Active()) {
        vinculo->Cancel();
        vinculo->CancelUpdates();
    }
    SetModalResult(qv::ui::mrCancel);
}

#include "moc_vinculaordemservico.cpp"
