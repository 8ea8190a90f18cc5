/*
 * Searches companies by code, trade name or razão social, and lends its parts to other screens.
 * Its searches fill one shared set, cdsEmpresa of dmArqConsulta, which outlives the dialog, so
 * results are read from that set's current row. Pesquisa closes the set, fills the parameters with
 * the help of ParametroTipo and opens it again; the search button and ProcuraEmpresaPorCodigo both
 * use it. ParametroTipo, CorTipoEmpresa, ColoreGrade and AvisaRestricao are static and need no
 * dialog.
 */
#include "registry/pesquisas/empresapesquisa.h"
#include "core/catalog/ArqConsulta.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

using qv::data::TClientDataSet;
namespace consultaEmpresaPesq = catalogo::ArqConsulta;

TfrmEmpresaPesquisa* frmEmpresaPesquisa = nullptr;

namespace {

TClientDataSet* empresas()
{
    return dmArqConsulta->DataSet(QStringLiteral("cdsEmpresa"));
}

} // namespace

TfrmEmpresaPesquisa::TfrmEmpresaPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaEmpresaPesq::cdsEmpresa::Campo;
    setObjectName(QStringLiteral("frmEmpresaPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Empresa"));
    cbxPesquisa->addItems({QStringLiteral("Código"), QStringLiteral("Fantasia"), QStringLiteral("Razão Social")});
    // The items follow the order of the enum Tipo, because the combo index is passed on unchanged
    // as the search kind. Reordering one without the other would search by the wrong field.
    cbxPesquisa->setCurrentIndex(RazaoSocial);
    dsDados->SetDataSet(empresas());
    // The tick column must be added first: the code below and FormShow reach it as Column(0).
    grdDados->AddCheckColumn(C::SELECIONA, QStringLiteral(" "));
    grdDados->Column(0).Width = 28;
    grdDados->AddColumn(C::EMPCNPJ, QStringLiteral("CNPJ"), 120);
    grdDados->AddColumn(C::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"), 260);
    // The company type is added as an invisible column; the colouring callback of ColoreGrade
    // reads it for each row.
    qv::ui::TGridColumn tipo;
    tipo.FieldName = C::TPEEMPRESA;
    tipo.Visible = false;
    grdDados->AddColumn(tipo);
    grdDados->AddColumn(C::EMPFANTASIA, QStringLiteral("Fantasia"), 180);
    grdDados->Column(0).Visible = false;
    grdDados->UpdateColumns();
    ColoreGrade(grdDados);
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmEmpresaPesquisa::btnPesquisarClick);
}

// pMultiSelect is set by the caller after construction, so the tick column, hidden by the
// constructor, can only be decided here.
void TfrmEmpresaPesquisa::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    grdDados->Column(0).Visible = pMultiSelect;
    grdDados->UpdateColumns();
}

// The restriction warning does not look at the dialog's result, so it concerns whichever company
// is current on closing, chosen or not.
void TfrmEmpresaPesquisa::FormClose(QObject* sender)
{
    TfrmPadraoPesquisa::FormClose(sender);
    AvisaRestricao(empresas());
}

// Sets only the kind and its one value; closing the set, the session parameters and reopening are
// left to the caller. For a code, " 42 " gives 42 while "12a" fails the conversion and gives 0.
void TfrmEmpresaPesquisa::ParametroTipo(TClientDataSet* ds, int tipo, const QString& texto)
{
    // Over the query module's company search (its own list or another screen's).
    using Tipo = consultaEmpresaPesq::dspEmpresa::TIPOPARAMETRO;
    const auto p = consultaEmpresaPesq::cdsEmpresa(ds).Params();
    switch (tipo) {
    case Codigo: {
        bool ok = false;
        const int codigo = texto.trimmed().toInt(&ok);
        p.TIPOPARAMETRO().SetValue(Tipo::EMPCODIGO);
        p.EMPCODIGO().SetValue(ok ? codigo : 0);
        break;
    }
    case Fantasia:
        p.TIPOPARAMETRO().SetValue(Tipo::EMPFANTASIA);
        p.EMPFANTASIA().SetValue(texto);
        break;
    // Takes RazaoSocial and also an index outside the enum, such as the -1 of a combo with no
    // selection.
    default:
        p.TIPOPARAMETRO().SetValue(Tipo::EMPRAZAOSOCIAL);
        p.EMPRAZAOSOCIAL().SetValue(texto);
        break;
    }
}

void TfrmEmpresaPesquisa::Pesquisa(int tipoEmpresa, int tipo, const QString& texto)
{
    const consultaEmpresaPesq::cdsEmpresa ds(empresas());
    const auto p = ds.Params();
    ds->Close();
    p.CLICODIGO().SetValue(Sessao.CliCodigo);
    p.NUCCODIGO().SetValue(Sessao.NucCodigo);
    // A positive type sends 1 together with that type, so 3 gives 1 and 3; the default -1 gives 2
    // and -1.
    p.TIPOPARAMETRO2().SetValue(tipoEmpresa > 0 ? 1 : 2);
    p.TPEMPRESA().SetValue(tipoEmpresa);
    ParametroTipo(ds, tipo, texto);
    p.USUCODIGO().SetValue(Sessao.UsuCodigo);
    ds->Open();
}

void TfrmEmpresaPesquisa::btnPesquisarClick(QObject*)
{
    Pesquisa(pTipoEmpresa, cbxPesquisa->currentIndex(), edtPesquisa->text());
}

// Runs a real search on the shared set, so rows another screen had there are replaced.
// pEmpRazaoSocial is written only when a row is found.
bool ProcuraEmpresaPorCodigo(int pEmpCodigo, QString& pEmpRazaoSocial)
{
    if (pEmpCodigo <= 0)
        return false;
    TfrmEmpresaPesquisa::Pesquisa(-1, TfrmEmpresaPesquisa::Codigo, QString::number(pEmpCodigo));
    const consultaEmpresaPesq::cdsEmpresa ds(empresas());
    if (ds->IsEmpty())
        return false;
    ds->First();
    pEmpRazaoSocial = ds.EMPRAZAOSOCIAL()->AsString();
    return true;
}

QColor TfrmEmpresaPesquisa::CorTipoEmpresa(int tipo)
{
    switch (tipo) {
    case 1:
        return QColor(212, 212, 212);
    case 2:
        return QColor(165, 194, 222);
    case 3:
        return QColor(200, 230, 201);
    case 4:
        return QColor(255, 249, 196);
    default:
        // A default-constructed QColor is invalid, which tells callers to keep the colours they
        // already have.
        return {};
    }
}

void TfrmEmpresaPesquisa::ColoreGrade(qv::ui::TDBGrid* grade)
{
    using C = consultaEmpresaPesq::cdsEmpresa::Campo;
    // The callback captures nothing and works on the grid it is handed, so it does not depend on a
    // search form staying alive.
    grade->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        const QVariant tipo = g->Valor(row, C::TPEEMPRESA);
        const QColor cor = tipo.isNull() ? QColor() : CorTipoEmpresa(tipo.toInt());
        if (cor.isValid()) {
            fundo = cor;
            texto = Qt::black;
        }
    };
}

void TfrmEmpresaPesquisa::AvisaRestricao(TClientDataSet* ds, QLatin1String campo)
{
    // A missing, closed or empty set, a set without the field, and a null value all pass silently;
    // only the value 1 warns.
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const qv::data::TField* f = ds->FindField(campo);
    if (f && !f->IsNull() && f->AsInteger() == 1)
        MensagemErro(QStringLiteral("Empresa com Restrição no Cadastro"), QStringLiteral("Atenção"));
}

bool PesquisaEmpresa(int& pEmpCodigo, QString& pEmpRazaoSocial)
{
    bool achou = false;
    frmEmpresaPesquisa = new TfrmEmpresaPesquisa(nullptr);
    {
        // The guard deletes the dialog and clears the global on leaving the block, even by an
        // exception. The row is read from dmArqConsulta, not from the dialog.
        const auto libera = qScopeGuard([] {
            delete frmEmpresaPesquisa;
            frmEmpresaPesquisa = nullptr;
        });
        if (frmEmpresaPesquisa->LightBox() == qv::ui::mrOk) {
            const consultaEmpresaPesq::cdsEmpresa ds(empresas());
            if (ds->Active() && !ds->IsEmpty()) {
                pEmpCodigo = ds.EMPCODIGO()->AsInteger();
                pEmpRazaoSocial = ds.EMPRAZAOSOCIAL()->AsString();
                achou = true;
            }
        }
    }
    return achou;
}

#include "moc_empresapesquisa.cpp"

#include <QScopeGuard>
