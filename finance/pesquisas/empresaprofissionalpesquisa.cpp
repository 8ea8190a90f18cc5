/*
 * Builds a search dialog over one client dataset and paints each result row by its kind. The
 * constructor takes the dataset from the query module and ties it to the grid's data source. A
 * click on btnPesquisar closes that dataset, fills in its parameters and opens it again. The row
 * left current there is the one FormClose examines.
 */
#include "finance/pesquisas/empresaprofissionalpesquisa.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/comum/cadastros.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

namespace nc = catalogo::ArqConsulta;
using Cep = nc::cdsEmpresaProfissional::Campo;

namespace {

// A text that is no whole number searches the code 0.
int codigoPesquisado(const QString& texto)
{
    // Surrounding blanks are dropped, so " 42 " gives 42. Text such as "12a", an empty field or a
    // number too large for an int gives 0.
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

TfrmEmpresaProfissionalPesquisa::TfrmEmpresaProfissionalPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmEmpresaProfissionalPesquisa"));
    SetCaption(QStringLiteral("Pesquisa Empresa / Profissional"));
    resize(820, 500);
    cdsEmpresaProfissional = nc::cdsEmpresaProfissional::De(dmArqConsulta).get();
    dsDados->SetDataSet(cdsEmpresaProfissional);
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Fantasia"), QStringLiteral("Razão Social")});
    cbxPesquisa->SetItemIndex(RazaoSocial);
    grdDados->AddColumns(
        {{Cep::EMPCNPJ, QStringLiteral("CNPJ"), 130}, {Cep::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"), 330},
            {Cep::EMPFANTASIA, QStringLiteral("Fantasia"), 300}});
    // The kind stays out of sight but in the grid, where the draw handler reads it by this field
    // name.
    qv::ui::TGridColumn tipo;
    tipo.FieldName = Cep::TPEEMPRESA;
    tipo.Visible = false;
    grdDados->AddColumn(tipo);
    // Every cell of a row in its kind's colour, the text black.
    grdDados->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int linha, int, QColor& fundo, QColor& texto) {
        bool ok = false;
        const int tpe = g->Texto(linha, Cep::TPEEMPRESA).toInt(&ok);
        // A failed conversion also yields 0, which is a real kind with its own colour, so ok
        // decides and not the number.
        const QColor cor = ok ? CorDoTipo(tpe) : QColor();
        if (!cor.isValid())
            return;
        fundo = cor;
        texto = Qt::black;
    };
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmEmpresaProfissionalPesquisa::btnPesquisarClick);
}

int TfrmEmpresaProfissionalPesquisa::Origem(int tpeEmpresa)
{
    return tpeEmpresa == 0 ? 1 : 2;
}

QColor TfrmEmpresaProfissionalPesquisa::CorDoTipo(int tpeEmpresa)
{
    // The system's colours, written blue-green-red ($00BBGGRR).
    static const QRgb kCores[] = {0x00DED4D4, 0x00D4D4D4, 0x00DEC2A5, 0x00C9E6C8, 0x00C4F9FF};
    if (tpeEmpresa < 0 || tpeEmpresa >= int(std::size(kCores)))
        return QColor();
    // The lowest byte is red. Kind 2 holds 0x00DEC2A5, which gives red 0xA5 (165), green 0xC2
    // (194) and blue 0xDE (222).
    const QRgb bgr = kCores[tpeEmpresa];
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void TfrmEmpresaProfissionalPesquisa::btnPesquisarClick()
{
    using K = nc::dspEmpresaProfissional::TIPOPARAMETRO;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    const nc::cdsEmpresaProfissional ep(cdsEmpresaProfissional);
    const QString texto = edtPesquisa->text();
    ep->Close();
    ep.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    ep.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
    // TIPOPARAMETRO has to match the value parameter set beside it. The default branch serves
    // RazaoSocial and also a combo without a selection.
    switch (cbxPesquisa->ItemIndex()) {
    case Codigo:
        ep.Params().TIPOPARAMETRO().SetValue(K::EMPCODIGO);
        ep.Params().EMPCODIGO().SetValue(codigoPesquisado(texto));
        break;
    case Fantasia:
        ep.Params().TIPOPARAMETRO().SetValue(K::EMPFANTASIA);
        ep.Params().EMPFANTASIA().SetValue(texto);
        break;
    default:
        ep.Params().TIPOPARAMETRO().SetValue(K::EMPRAZAOSOCIAL);
        ep.Params().EMPRAZAOSOCIAL().SetValue(texto);
        break;
    }
    ep->Open();
}

void TfrmEmpresaProfissionalPesquisa::FormClose(QObject* sender)
{
    TfrmPadraoPesquisa::FormClose(sender);
    // A value that does not convert to a number counts as 0 and gives no message.
    if (qv::data::ValorAtual(cdsEmpresaProfissional, Cep::EMPBLOQGERAL).toInt() == 1)
        MsgInformacao(QStringLiteral("Empresa com Restrição no Cadastro"));
}

#include "moc_empresaprofissionalpesquisa.cpp"
