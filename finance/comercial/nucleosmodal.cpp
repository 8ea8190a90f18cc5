/*
 * Lets the session user tick some of their núcleos and hands the ticked codes back as text. The
 * form and its static entry point share one dataset, cdsUsuNucleo of dmArqMain: the entry point
 * makes it writable, the form reads it again when shown, and the confirm button posts the last
 * tick and checks that at least one row is ticked. The codes are then collected under the same
 * filter, after which a scope guard lifts the filter and restores the read-only flag.
 */
#include "finance/comercial/nucleosmodal.h"

#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/padraocadastro.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QStringList>
#include <QVBoxLayout>

namespace nm = catalogo::ArqMain;
using Cun = nm::cdsUsuNucleo::Campo;
using qv::data::TClientDataSet;

namespace {

TClientDataSet* nucleosUsuario()
{
    return dmArqMain->cdsUsuNucleo;
}

} // namespace

TfrmNucleosModal::TfrmNucleosModal(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmNucleosModal"));
    SetCaption(QStringLiteral("Núcleos"));
    resize(620, 360);
    auto* lay = new QVBoxLayout(this);
    auto* rotulo = new QLabel(QStringLiteral("Selecione os Núcleos:"), this);
    rotulo->setObjectName(QStringLiteral("lblNucleos"));
    lay->addWidget(rotulo);
    grdNucleos = new qv::ui::TDBGrid(this);
    grdNucleos->setObjectName(QStringLiteral("grdNucleos"));
    grdNucleos->SetDataSource(new qv::data::TDataSource(nucleosUsuario(), this));
    // The checked value 'S' has to stay the one FiltroSelecionados() compares with, or ticked rows
    // would not be found.
    grdNucleos->AddCheckColumn(Cun::Selecionado, QStringLiteral("Selecionado"), QStringLiteral("S"));
    grdNucleos->AddColumns({{Cun::NUCCODIGO, QStringLiteral("Código"), 60},
        {Cun::NUCRAZAOSOCIAL, QStringLiteral("Razão Social"), 280}, {Cun::NUCCNPJ, QStringLiteral("CNPJ"), 130}});
    lay->addWidget(grdNucleos, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnConfirmar = Botao(
        this, "btnConfirmar", QStringLiteral("Confirmar"), 1, &TfrmNucleosModal::btnConfirmarClick, CorBotaoGravar());
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmNucleosModal::btnCancelarClick);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    lay->addLayout(botoes);
}

QString TfrmNucleosModal::FiltroSelecionados()
{
    return QStringLiteral("%1 = 'S' ").arg(Cun::Selecionado);
}

void TfrmNucleosModal::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const nm::cdsUsuNucleo un(nucleosUsuario());
    un->Close();
    un.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    un.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    // Read again: nothing ticked (the marks are the client's own, never sent).
    un->Open();
}

void TfrmNucleosModal::btnConfirmarClick()
{
    TClientDataSet* un = nucleosUsuario();
    // A tick whose row is still being edited is posted first, so that the filter below sees it.
    if (un->State() != qv::data::DataSetState::Browse)
        un->Post();
    un->SetFilter(FiltroSelecionados());
    un->SetFiltered(true);
    // Lifted on both exits: after a refusal the grid must list all the núcleos again, ready to be
    // ticked.
    const auto tira = qScopeGuard([un] {
        un->SetFiltered(false);
        un->SetFilter(QString());
    });
    if (un->IsEmpty()) {
        MensagemErro(QStringLiteral("É necessário informar selecionar ao menos um Núcleo!"), QStringLiteral("Atenção"));
        return;
    }
    SetModalResult(qv::ui::mrOk);
}

void TfrmNucleosModal::btnCancelarClick()
{
    SetModalResult(qv::ui::mrCancel);
}

bool TfrmNucleosModal::EscolherNucleosModal(QString& pNucleos, QWidget* parent)
{
    TClientDataSet* un = nucleosUsuario();
    // The list is read-only (the server's núcleos); only its tick column, which
    // is never sent, is written while the choice is open.
    const bool somenteLeitura = un->ReadOnly;
    un->ReadOnly = false;
    // Runs on each return, the cancelled one included. It is declared ahead of the dialog's block,
    // so the form is already destroyed when it fires; a row still in edit is cancelled before the
    // read-only flag comes back.
    const auto volta = qScopeGuard([un, somenteLeitura] {
        if (un->State() != qv::data::DataSetState::Browse)
            un->Cancel();
        un->ReadOnly = somenteLeitura;
        un->SetFiltered(false);
        un->SetFilter(QString());
        un->EnableControls();
        if (un->Active())
            un->Locate(Cun::NUCCODIGO, Sessao.NucCodigo);
    });
    {
        TfrmNucleosModal f(parent);
        if (f.LightBox() != qv::ui::mrOk)
            return false;
    }
    un->DisableControls();
    // Leaves only the ticked rows for the loop: with núcleos 2 and 5 ticked, pNucleos becomes
    // "2,5". A cancelled dialog has returned before this and leaves pNucleos as the caller passed
    // it.
    un->SetFilter(FiltroSelecionados());
    un->SetFiltered(true);
    QStringList codigos;
    for (un->First(); !un->Eof(); un->Next())
        codigos << QString::number(un->FieldByName(Cun::NUCCODIGO)->AsInteger());
    pNucleos = codigos.join(QLatin1Char(','));
    return !codigos.isEmpty();
}

#include "moc_nucleosmodal.cpp"
