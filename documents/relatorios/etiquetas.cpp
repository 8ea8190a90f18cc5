/*
 * Lets the user gather label lines one search at a time and print them together. A shared base
 * dialog holds the grid, the removal of a line and the printing, and reaches its dataset by name
 * through Lista. Each derived dialog supplies the dataset name, the template, the columns and its
 * own way of adding lines: pick a row in a search, query the details by its code, then append.
 * Each text is cut to its field's size before it is stored.
 */
#include "documents/relatorios/etiquetas.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/util/documentos.h"
#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QHBoxLayout>
#include <QStringList>

namespace ncg = catalogo::ArqCadastroGeral;
namespace nc = catalogo::ArqConsulta;
using qv::data::TClientDataSet;

namespace {

// The parts that are not blank, trimmed, joined by sep.
QString junta(std::initializer_list<QString> partes, const QString& sep)
{
    // A blank part takes its separator with it, since join puts sep only between the parts
    // collected: "A", " " and "B" with ", " give "A, B".
    QStringList p;
    for (const QString& s : partes)
        if (!s.trimmed().isEmpty())
            p << s.trimmed();
    return p.join(sep);
}

} // namespace

// --- the shared part -----------------------------------------------------------------

TfrmDlgEtiqueta::TfrmDlgEtiqueta(QWidget* parent, const char* objeto, const QString& titulo, QLatin1String nomeLista,
    const QString& modelo, const char* botao, const QString& rotulo)
    : TfrmDlgRelatorio(parent, objeto, titulo, 1), nomeLista_(nomeLista), modelo_(modelo)
{
    // The source has no dataset yet; FormShow attaches the list.
    dsLista_ = new qv::data::TDataSource(this);
    grdEtiquetas = new qv::ui::TDBGrid(this);
    grdEtiquetas->setObjectName(QStringLiteral("grdEtiquetas"));
    grdEtiquetas->setMinimumHeight(260);
    grdEtiquetas->SetDataSource(dsLista_);
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    // The handler is a pure virtual method, so the click reaches the derived dialog's version,
    // while the object name and caption come in through the constructor's arguments.
    btnAdicionar = Botao(this, botao, rotulo, 1, &TfrmDlgEtiqueta::btnAdicionarClick);
    btnAdicionar->setIcon(imgPadrao16(0));
    btnExcluir = Botao(this, "btnExcluir", QStringLiteral("Excluir"), 1, &TfrmDlgEtiqueta::btnExcluirClick);
    btnExcluir->setIcon(imgPadrao16(3));
    l->addWidget(btnAdicionar);
    l->addWidget(btnExcluir);
    l->addStretch();
    Linha(QString(), l);
    Linha(QString(), grdEtiquetas);
    Monta();
    setMinimumWidth(620);
}

// An open dataset is returned with the lines it holds, because CreateDataSet runs only when it is
// closed. Callers can therefore ask for the list at any time without emptying it.
TClientDataSet* TfrmDlgEtiqueta::Lista() const
{
    TClientDataSet* ds = dmArqCadastroGeral->DataSet(nomeLista_);
    if (!ds->Active())
        ds->CreateDataSet();
    return ds;
}

void TfrmDlgEtiqueta::FormShow(QObject* sender)
{
    TfrmDlgRelatorio::FormShow(sender);
    // Lista opens the dataset if needed, so the grid is given an open one, with the lines of
    // earlier uses still in it.
    dsLista_->SetDataSet(Lista());
}

QString TfrmDlgEtiqueta::Corta(const qv::data::TField* f, const QString& texto)
{
    // A size of 0 counts as no limit. With size 40, a text of 55 characters keeps its first 40,
    // and a shorter one is unchanged.
    return f->Size() > 0 ? texto.left(f->Size()) : texto;
}

void TfrmDlgEtiqueta::btnExcluirClick()
{
    TClientDataSet* ds = Lista();
    // Delete acts on the current row, so the list must have one.
    if (qv::data::TemLinhas(ds))
        ds->Delete();
}

void TfrmDlgEtiqueta::Imprimir()
{
    if (!qv::data::TemLinhas(Lista()))
        return;
    Visualiza({modelo_, {}, {}});
}

// --- the companies -------------------------------------------------------------------

TfrmRelEmpEtiqueta::TfrmRelEmpEtiqueta(QWidget* parent)
    : TfrmDlgEtiqueta(parent, "frmRelEmpEtiqueta", QStringLiteral("Etiquetas"), ncg::cdsTempEmpresa::Nome,
        QStringLiteral("EndEmpresa.fr3"), "btnAdicionarEmpresa", QStringLiteral("Adicionar Empresa"))
{
    using C = ncg::cdsTempEmpresa::Campo;
    grdEtiquetas->AddColumns(
        {{C::EMPCODIGO, QStringLiteral("Código"), 70}, {C::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"), 420}});
}

// "Rua", "das Flores", "120" and an empty complement give "Rua das Flores, 120". If number and
// complement are both blank, the inner join is empty and the outer one drops it together with the
// comma.
QString TfrmRelEmpEtiqueta::Endereco(
    const QString& tipo, const QString& rua, const QString& numero, const QString& complemento)
{
    return junta({junta({tipo, rua}, QStringLiteral(" ")), junta({numero, complemento}, QStringLiteral(" "))},
        QStringLiteral(", "));
}

void TfrmRelEmpEtiqueta::btnAdicionarClick()
{
    if (!MostraPesquisa(QStringLiteral("TfrmEmpresaPesquisa"), this))
        return;
    TClientDataSet* lista = LinhaConsulta(nc::cdsEmpresa::Nome);
    if (!lista)
        return;
    const nc::cdsEmpresa escolhida(lista);
    // The code and the CEP are copied from the search row before the second query runs, so the
    // lines below don't depend on where the search dataset stands. The other values come from
    // cdsConsEmpresa.
    const int codigo = escolhida.EMPCODIGO()->AsInteger();
    const QString cep = escolhida.EMPENDCEPCOR()->AsString();
    const nc::cdsConsEmpresa emp = nc::cdsConsEmpresa::De(dmArqConsulta);
    Abre(emp, [&] { emp.Params().EMPCODIGO().SetAsInteger(codigo); });
    // Tested before Append, so a company the query does not return leaves no unfinished line in
    // the list.
    if (emp->IsEmpty())
        return;
    const ncg::cdsTempEmpresa t(Lista());
    t->Append();
    t.EMPCODIGO()->SetAsInteger(emp.EMPCODIGO()->AsInteger());
    t.EMPRAZAOSOCIAL()->SetAsString(Corta(t.EMPRAZAOSOCIAL(), emp.EMPRAZAOSOCIAL()->AsString()));
    t.EMPENDERECO()->SetAsString(Corta(t.EMPENDERECO(),
        Endereco(emp.EMPENDTIPOCOR()->AsString(), emp.EMPENDCOR()->AsString(), emp.EMPENDNUMEROCOR()->AsString(),
            emp.EMPENDCOMPCOR()->AsString())));
    t.EMPBAIRRO()->SetAsString(Corta(t.EMPBAIRRO(), emp.EMPENDBAIRROCOR()->AsString().trimmed()));
    // The name is put in lower case before NomeProprio gets it, and the cut comes last so that it
    // measures the text as it will be stored.
    t.EMPCIDADE()->SetAsString(
        Corta(t.EMPCIDADE(), NomeProprio(emp.EMPENDCIDADECOR()->AsString().trimmed().toLower())));
    t.EMPCEP()->SetAsString(Corta(t.EMPCEP(), cep.trimmed()));
    t.EMPUF()->SetAsString(Corta(t.EMPUF(), emp.EMPENDESTADOCO()->AsString().trimmed()));
    t->Post();
}

// --- the employees -------------------------------------------------------------------

TfrmRelFunEtiqueta::TfrmRelFunEtiqueta(QWidget* parent)
    : TfrmDlgEtiqueta(parent, "frmRelFunEtiqueta", QStringLiteral("Etiquetas - Funcionários"), ncg::cdsTempFun::Nome,
        QStringLiteral("EtqFuncionario.fr3"), "btnAdicionarFuncionario", QStringLiteral("Adicionar Funcionário"))
{
    using C = ncg::cdsTempFun::Campo;
    grdEtiquetas->AddColumns({{C::FUNNOME, QStringLiteral("Nome do Funcionário"), 300},
        {C::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 240}});
}

void TfrmRelFunEtiqueta::FormShow(QObject* sender)
{
    TfrmDlgEtiqueta::FormShow(sender);
    // This follows the base call, which has opened the list through Lista. The dataset must define
    // an index of this name.
    Lista()->SetIndexName(QStringLiteral("idxFunnome"));
}

QString TfrmRelFunEtiqueta::Sexo(const QString& sexo)
{
    // Spaces and case are ignored, so " m" counts as "M". An empty value falls into the second
    // result.
    return sexo.trimmed().compare(QLatin1String("M"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Masculino")
                                                                                : QStringLiteral("Feminino");
}

void TfrmRelFunEtiqueta::btnAdicionarClick()
{
    if (!MostraPesquisa(QStringLiteral("TfrmFuncionarioConsulta"), this))
        return;
    TClientDataSet* lista = LinhaConsulta(nc::cdsConsFuncionario::Nome);
    if (!lista)
        return;
    const int codigo = nc::cdsConsFuncionario(lista).FUNCODIGO()->AsInteger();
    const nc::cdsEtqFuncionario fun = nc::cdsEtqFuncionario::De(dmArqConsulta);
    Abre(fun, [&] { fun.Params().FUNCODIGO().SetAsInteger(codigo); });
    const ncg::cdsTempFun t(Lista());
    // No emptiness test is needed: without rows the loop does not run and the list stays as it
    // was. Two rows for one employee give two labels.
    for (fun->First(); !fun->Eof(); fun->Next()) {
        t->Append();
        t.EMPRAZAOSOCIAL()->SetAsString(Corta(t.EMPRAZAOSOCIAL(), fun.EMPRAZAOSOCIAL()->AsString()));
        t.FUNNOME()->SetAsString(Corta(t.FUNNOME(), fun.FUNNOME()->AsString()));
        t.FUNSEXO()->SetAsString(Corta(t.FUNSEXO(), Sexo(fun.FUNSEXO()->AsString())));
        t.FCONOME()->SetAsString(Corta(t.FCONOME(), fun.FCONOME()->AsString()));
        t.POSNOME()->SetAsString(Corta(t.POSNOME(), fun.POSNOME()->AsString()));
        // The size applies to the formatted text, so the field needs room for whatever punctuation
        // FormataCPF adds; the same holds for the CNPJ below.
        t.FUNCPF()->SetAsString(Corta(t.FUNCPF(), FormataCPF(fun.FUNCPF()->AsString())));
        t.EMPCNPJ()->SetAsString(Corta(t.EMPCNPJ(), FormataCNPJ(fun.EMPCNPJ()->AsString())));
        t->Post();
    }
}
