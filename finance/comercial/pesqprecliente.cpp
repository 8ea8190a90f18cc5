/*
 * Searches pre-clients and hands the chosen one to the caller. Both the search and the registering
 * of a new one are done by TfrmCadClienteCRM, which fills the commercial module's cdsCadCliente;
 * the grid here shows that same dataset. The choice is simply the dataset's current row, which
 * PesqCliente reads after the dialog closes with OK.
 */
#include "finance/comercial/pesqprecliente.h"

#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comercial/cadclientecrm.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbgrid.h"

namespace ncm = catalogo::ArqComercial;
using C = ncm::cdsCadCliente::Campo;

TfrmPesqPreCliente::TfrmPesqPreCliente(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmPesqPreCliente"));
    SetCaption(QStringLiteral("Pesquisa de Pré-Cliente"));
    resize(820, 500);
    cdsCadCliente = dmArqComercial->cdsCadCliente;
    dsDados->SetDataSet(cdsCadCliente);
    // The order of these items matters: the selected index goes unchanged to PesquisaPreClientes
    // as the kind of search.
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("Fantasia"),
        QStringLiteral("CNPJ/CPF")});
    cbxPesquisa->SetItemIndex(TfrmCadClienteCRM::RazaoSocial);
    grdDados->AddColumns({{C::CEPCNPJ, QStringLiteral("CNPJ/CPF"), 130},
        {C::CEPRAZAOSOCIAL, QStringLiteral("Razão Social"), 360}, {C::CEPFANTASIA, QStringLiteral("Fantasia"), 280}});
    qv::ui::SetTag(btnIncluir, 1);
    btnIncluir->show();
    // "OK" needs a row: the base's plain OK is replaced.
    QObject::disconnect(btnOK, &QAbstractButton::clicked, this, nullptr);
    // Connected after the disconnect, which would otherwise remove this link as well.
    TfrmPadrao::LigaBotao(btnOK, this, &TfrmPesqPreCliente::btnOKClick);
    TfrmPadrao::LigaBotao(btnIncluir, this, &TfrmPesqPreCliente::btnIncluirClick);
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmPesqPreCliente::btnPesquisarClick);
}

void TfrmPesqPreCliente::btnPesquisarClick()
{
    TfrmCadClienteCRM::PesquisaPreClientes(cbxPesquisa->ItemIndex(), edtPesquisa->text());
}

void TfrmPesqPreCliente::btnOKClick()
{
    if (!qv::data::TemLinhas(cdsCadCliente)) {
        MsgInformacao(QStringLiteral("É necessário escolher ao menos um Cliente!"));
        return;
    }
    SetModalResult(qv::ui::mrOk);
}

void TfrmPesqPreCliente::btnIncluirClick()
{
    QString razao;
    if (!TfrmCadClienteCRM::IncluirPreClienteExterno(razao, this))
        return;
    // Searches by the name just registered, so that the new pre-client is listed; the user still
    // has to confirm it with OK.
    cbxPesquisa->SetItemIndex(TfrmCadClienteCRM::RazaoSocial);
    edtPesquisa->setText(razao);
    btnPesquisarClick();
}

bool TfrmPesqPreCliente::PesqCliente(int& pCepCodigo, QString& pCepRazaoSocial, QWidget* parent)
{
    TfrmPesqPreCliente f(parent);
    // On false both output parameters keep the caller's values.
    if (f.ShowModal() != qv::ui::mrOk || !qv::data::TemLinhas(f.cdsCadCliente))
        return false;
    const ncm::cdsCadCliente c(f.cdsCadCliente);
    pCepCodigo = c.CEPCODIGO()->AsInteger();
    pCepRazaoSocial = c.CEPRAZAOSOCIAL()->AsString();
    return true;
}

#include "moc_pesqprecliente.cpp"
