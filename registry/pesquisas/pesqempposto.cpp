#include "registry/pesquisas/pesqempposto.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/pesquisas/empresapesquisa.h"

#include <QVBoxLayout>

using qv::data::TClientDataSet;

TfrmPesqEmpPostoTrabalho* frmPesqEmpPostoTrabalho = nullptr;

TfrmPesqEmpPostoTrabalho::TfrmPesqEmpPostoTrabalho(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmPesqEmpPostoTrabalho"));
    SetCaption(QStringLiteral("Pesquisa de Empresa/Posto de Trabalho"));
    resize(640, 520);
    cbxPesquisa->addItems({QStringLiteral("Código"), QStringLiteral("Fantasia"), QStringLiteral("Razão Social")});
    cbxPesquisa->setCurrentIndex(TfrmEmpresaPesquisa::RazaoSocial);
    TClientDataSet* empresas = dmArqConsulta->DataSet(QStringLiteral("cdsEmpresa"));
    dsDados->SetDataSet(empresas);
    grdDados->AddColumn(QStringLiteral("EMPCNPJ"), QStringLiteral("CNPJ"), 120);
    grdDados->AddColumn(QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("Razão Social"), 260);
    qv::ui::TGridColumn tipo;
    tipo.FieldName = QStringLiteral("TPEEMPRESA");
    tipo.Visible = false;
    grdDados->AddColumn(tipo);
    grdDados->AddColumn(QStringLiteral("EMPFANTASIA"), QStringLiteral("Fantasia"), 180);
    TfrmEmpresaPesquisa::ColoreGrade(grdDados);

    dsPosto = new qv::data::TDataSource(this);
    dsPosto->setObjectName(QStringLiteral("dsPosto"));
    dsPosto->SetDataSet(dmArqConsulta->DataSet(QStringLiteral("cdsPesqPostoTrabalho")));
    grdPosto = new qv::ui::TDBGrid(pnlGrade);
    grdPosto->setObjectName(QStringLiteral("grdPosto"));
    grdPosto->SetDataSource(dsPosto);
    grdPosto->AddColumn(QStringLiteral("POSNOME"), QStringLiteral("Posto de Trabalho"));
    static_cast<QVBoxLayout*>(pnlGrade->layout())->addWidget(grdPosto);
    connect(grdPosto, &qv::ui::TDBGrid::OnDblClick, this,
        [this] { Protegido([this] { grdDadosDBTableView1DblClick(grdPosto); }); });

    dsEmpresa = new qv::data::TDataSource(this);
    dsEmpresa->setObjectName(QStringLiteral("dsEmpresa"));
    dsEmpresa->OnDataChange = [this](qv::data::TDataSource*, qv::data::TField* campo) {
        if (!campo) // a move to another company, not a field edit
            Protegido([this] { dsEmpresaDataChange(); });
    };
    dsEmpresa->SetDataSet(empresas);
    LigaBotao(btnPesquisar, this, &TfrmPesqEmpPostoTrabalho::btnPesquisarClick);
}

void TfrmPesqEmpPostoTrabalho::btnPesquisarClick(QObject*)
{
    TClientDataSet* ds = dmArqConsulta->DataSet(QStringLiteral("cdsEmpresa"));
    qv::data::TParams& p = ds->Params();
    ds->Close();
    p.ParamByName(QStringLiteral("CLICODIGO")).SetValue(Sessao.CliCodigo);
    p.ParamByName(QStringLiteral("NUCCODIGO")).SetValue(Sessao.NucCodigo);
    p.ParamByName(QStringLiteral("TIPOPARAMETRO2")).SetValue(2);
    TfrmEmpresaPesquisa::ParametroTipo(ds, cbxPesquisa->currentIndex(), edtPesquisa->text());
    p.ParamByName(QStringLiteral("USUCODIGO")).SetValue(Sessao.UsuCodigo);
    ds->Open();
}

void TfrmPesqEmpPostoTrabalho::dsEmpresaDataChange()
{
    TClientDataSet* empresas = dmArqConsulta->DataSet(QStringLiteral("cdsEmpresa"));
    TClientDataSet* postos = dmArqConsulta->DataSet(QStringLiteral("cdsPesqPostoTrabalho"));
    postos->Close();
    if (!empresas->Active() || empresas->IsEmpty())
        return;
    postos->Params().ParamByName(QStringLiteral("TP")).SetValue(1);
    postos->Params()
        .ParamByName(QStringLiteral("EMPCODIGO"))
        .SetValue(empresas->FieldByName(QStringLiteral("EMPCODIGO"))->Value());
    postos->Params().ParamByName(QStringLiteral("CNPJ")).SetValue(QString());
    postos->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetValue(Sessao.NucCodigo);
    postos->Open();
}

#include "moc_pesqempposto.cpp"
