/*
 * Searches employees by one of six kinds, filtered by active and dismissed, and colours each row
 * by its situation. The search button turns the combo, the text and the two check boxes into
 * parameters of cdsConsFuncionario, a set owned by dmArqConsulta rather than by the form. Hidden
 * grid columns carry the values that CorLinha needs to pick the colours. Company colours and the
 * restriction warning come from TfrmEmpresaPesquisa, so both searches look and warn alike.
 */
#include "registry/pesquisas/funcionarioconsulta.h"
#include "core/catalog/ArqConsulta.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/pesquisas/empresapesquisa.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
namespace consultaFunConsulta = catalogo::ArqConsulta;

TfrmFuncionarioConsulta* frmFuncionarioConsulta = nullptr;

namespace {

TClientDataSet* funcionarios()
{
    return dmArqConsulta->DataSet(QStringLiteral("cdsConsFuncionario"));
}

// Used both for the legend labels and for the rows, so a change here keeps the two in step.
const QColor kAfastado(249, 254, 186);
const QColor kDemitido(244, 66, 66);

QLabel* legenda(QWidget* parent, const char* nome, const QString& texto, const QColor& fundo, const QColor& cor)
{
    auto* l = new QLabel(texto, parent);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(90);
    // Without auto fill a QLabel does not paint its own Window colour, and the legend would show
    // no background.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TfrmFuncionarioConsulta::TfrmFuncionarioConsulta(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = consultaFunConsulta::cdsConsFuncionario::Campo;
    setObjectName(QStringLiteral("frmFuncionarioConsulta"));
    SetCaption(QStringLiteral("Consulta de Funcionários"));
    resize(900, 480);
    // The order must match the enum Tipo: the index is compared with its values and, plus one,
    // becomes TIPOPARAMETRO.
    cbxPesquisa->addItems({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Razão Social"),
        QStringLiteral("RG"), QStringLiteral("CPF"), QStringLiteral("CNPJ da Empresa")});
    cbxPesquisa->setCurrentIndex(Nome);

    auto* filtros = PainelPadrao(this, "pnlFiltros");
    auto* lf = new QHBoxLayout(filtros);
    lf->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), filtros);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkDemitidos = new QCheckBox(QStringLiteral("Demitidos"), filtros);
    chkDemitidos->setObjectName(QStringLiteral("chkDemitidos"));
    pnlAfastado = legenda(filtros, "pnlAfastado", QStringLiteral("Afastado"), kAfastado, Qt::black);
    pnlDemitido = legenda(filtros, "pnlDemitido", QStringLiteral("Demitido"), kDemitido, Qt::white);
    lf->addWidget(chkAtivos);
    lf->addWidget(chkDemitidos);
    lf->addSpacing(16);
    lf->addWidget(pnlAfastado);
    lf->addWidget(pnlDemitido);
    lf->addStretch(1);
    // Index 1 places the filter row right after the first item of the form's layout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, filtros);

    dsDados->SetDataSet(funcionarios());
    grdDados->AddColumn(C::FUNCODIGO, QStringLiteral("Código"));
    grdDados->AddColumn(C::FUNNOME, QStringLiteral("Funcionário"), 220);
    grdDados->AddColumn(C::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 200);
    grdDados->AddColumn(C::EMPCNPJ, QStringLiteral("CNPJ"), 120);
    grdDados->AddColumn(C::FUNNASCIMENTO, QStringLiteral("Nascimento"));
    grdDados->AddColumn(C::FUNADMISSAO, QStringLiteral("Admissão"));
    grdDados->AddColumn(C::FUNRG, QStringLiteral("RG"));
    grdDados->AddColumn(C::FUNCPF, QStringLiteral("CPF"));
    // Company type, dismissal date and status are not shown to the user but are read by the
    // drawing callback below.
    for (const QLatin1String oculta : {C::TPEEMPRESA, C::FUNDEMISSAO, C::FUNSTATUS}) {
        qv::ui::TGridColumn c;
        c.FieldName = oculta;
        c.Visible = false;
        grdDados->AddColumn(c);
    }
    grdDados->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        CorLinha(
            g->Valor(row, C::TPEEMPRESA), g->Valor(row, C::FUNSTATUS), g->Valor(row, C::FUNDEMISSAO), fundo, texto);
    };
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmFuncionarioConsulta::btnPesquisarClick);
}

// With neither box ticked the result is 1, the same as with only "Ativos" ticked, so a search
// never runs without a situation.
int TfrmFuncionarioConsulta::Demitido(bool ativos, bool demitidos)
{
    if (ativos && demitidos)
        return 3;
    if (demitidos)
        return 2;
    return 1;
}

// Each test may overwrite the one before, so the order sets the priority. A row with company type
// 2, status 0 and a dismissal date turns blue, then yellow, and ends red with white text. When no
// test applies, fundo and texto keep the values the caller passed in.
void TfrmFuncionarioConsulta::CorLinha(
    const QVariant& tipoEmpresa, const QVariant& status, const QVariant& demissao, QColor& fundo, QColor& texto)
{
    if (!tipoEmpresa.isNull()) {
        const QColor cor = TfrmEmpresaPesquisa::CorTipoEmpresa(tipoEmpresa.toInt());
        if (cor.isValid()) {
            fundo = cor;
            texto = Qt::black;
        }
    }
    // The null test comes first because a null QVariant converts to 0 and would otherwise mark the
    // employee as on leave.
    if (!status.isNull() && status.toInt() == 0) {
        fundo = kAfastado;
        texto = Qt::black;
    }
    if (!demissao.isNull() && demissao.isValid()) {
        fundo = kDemitido;
        texto = Qt::white;
    }
}

void TfrmFuncionarioConsulta::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    // The set outlives the form and may still be open from an earlier use; refreshing it avoids
    // showing old rows. A closed set stays closed until the first search.
    if (funcionarios()->Active())
        funcionarios()->Refresh();
}

void TfrmFuncionarioConsulta::FormClose(QObject* sender)
{
    TfrmPadraoPesquisa::FormClose(sender);
    // The field name defaults to the company catalogue's EMPBLOQGERAL and is looked up by name in
    // the employee set; without such a field there is no warning.
    TfrmEmpresaPesquisa::AvisaRestricao(funcionarios());
}

void TfrmFuncionarioConsulta::btnPesquisarClick(QObject*)
{
    const QString texto = edtPesquisa->text();
    // Blank text returns before the set is closed, so the previous result stays on screen.
    if (texto.trimmed().isEmpty())
        return;
    const consultaFunConsulta::cdsConsFuncionario ds(funcionarios());
    const auto p = ds.Params();
    ds->Close();
    p.CLICODIGO().SetValue(Sessao.CliCodigo);
    p.USUCODIGO().SetValue(Sessao.UsuCodigo);
    p.DEMITIDO().SetValue(Demitido(chkAtivos->isChecked(), chkDemitidos->isChecked()));
    p.NUCCODIGO().SetValue(Sessao.NucCodigo);
    const int tipo = cbxPesquisa->currentIndex();
    // The combo counts from 0 and the parameter from 1: "CPF" is index 4 and is sent as 5.
    p.TIPOPARAMETRO().SetValue(tipo + 1);
    switch (tipo) {
    case Codigo: {
        bool ok = false;
        const int codigo = texto.trimmed().toInt(&ok);
        // Text that is not a whole number, or is too large for an int, is sent as code 0; "15 " is
        // trimmed and sent as 15.
        p.FUNCODIGO().SetValue(ok ? codigo : 0);
        break;
    }
    case Nome:
        p.FUNNOME().SetValue(texto);
        break;
    case RazaoSocial:
        p.EMPRAZAOSOCIAL().SetValue(texto);
        break;
    case RG:
        p.FUNRG().SetValue(texto);
        break;
    case CPF:
        p.FUNCPF().SetValue(texto);
        break;
    // Covers CNPJEmpresa, the last item of the combo.
    default:
        p.EMPCNPJ().SetValue(texto);
        break;
    }
    ds->Open();
}

#include "moc_funcionarioconsulta.cpp"
