/*
 * Searches a company's clinical exams in a period, lets the user tick rows, and turns the ticked
 * ones into printed certificates or PDF files. The rows live in cdsImpAso, which btnPesquisarClick
 * fills and the two selection handlers mark with "S" or "N" in SELECIONADO. btnGerarClick then
 * filters on that mark, reloads each employee into the shared clinical module and calls
 * ImprimirASO, which works from the records left current there. The order is therefore company,
 * search, ticking and generation. The run also swaps the global report module for one of its own
 * and puts the former one back when it ends.
 */
#include "medicine/lote/asoperiodo.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/modulodados.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/catalog/ImpressaoASOPeriodo.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/ImpressaoASO.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/vcl.h"
#include "registry/pesquisas/empresapesquisa.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using qv::data::TClientDataSet;

namespace nia = catalogo::frmImpressaoASOPeriodo;
namespace nc = catalogo::ArqClinico;
namespace ncs = catalogo::ArqConsulta;

namespace {

// The screen's own dataset, from its catalog entry.
class TdmImpressaoASOPeriodo : public TModuloDados {
public:
    TdmImpressaoASOPeriodo()
        : TModuloDados(QStringLiteral("TfrmImpressaoASOPeriodo"), QStringLiteral("frmImpressaoASOPeriodo"))
    {
        // The datasets have to exist when construction ends, because the form's constructor asks
        // for cdsImpAso by name straight after building this module.
        CriaDoCatalogo(GanchosModulo::Consulta());
    }
};

// The tick column draws the mark but leaves the clicks to the grid, where a
// click anywhere on the row toggles it once.
class MarcaSemClique : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Qt's standard delegate flips a checkable cell by itself when the mouse is released over it.
    // The grid's OnCellClick flips the row as well, so letting both act would take "N" to "S" and
    // back to "N". Returning false for the mouse events leaves grdFuncionariosCellClick as the one
    // handler of a click; other events, such as keys, still reach the base class.
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o, const QModelIndex& i) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return false;
        default:
            return QStyledItemDelegate::editorEvent(e, m, o, i);
        }
    }
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        // Shrinks the painted area by 2 pixels on each side, so a cell of 30 by 20 is drawn as 26
        // by 16. The cell itself keeps its size.
        o->rect.adjust(2, 2, -2, -2);
    }
};

QLabel* rotuloLote(QWidget* parent, const QString& texto)
{
    return new QLabel(texto, parent);
}

} // namespace

// The data module is built in the initialiser list because the body takes cdsImpAso from it at
// once. The module belongs to modulo_, while the widgets and the data source are children of the
// form; the destructor depends on this split.
TfrmImpressaoASOPeriodo::TfrmImpressaoASOPeriodo(QWidget* parent)
    : TfrmPadrao(parent), modulo_(std::make_unique<TdmImpressaoASOPeriodo>())
{
    using C = nia::cdsImpAso::Campo;
    setObjectName(QStringLiteral("frmImpressaoASOPeriodo"));
    SetCaption(QStringLiteral("Impressão de ASOs por periodo"));
    resize(760, 560);
    cdsImpAso = modulo_->DataSet(QLatin1String(nia::cdsImpAso::Nome));
    dsImpAso = new qv::data::TDataSource(cdsImpAso, this);
    dsImpAso->setObjectName(QStringLiteral("dsImpAso"));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 8, 8, 8);

    // The company, the period and the search.
    auto* filtro = new QHBoxLayout;
    auto* empresa = new QVBoxLayout;
    empresa->addWidget(rotuloLote(this, QStringLiteral("Empresa")));
    auto* linhaEmpresa = new QHBoxLayout;
    edtEmpCodigo = new qv::ui::TEdit(this);
    edtEmpCodigo->setObjectName(QStringLiteral("edtEmpCodigo"));
    edtEmpCodigo->setReadOnly(true);
    edtEmpCodigo->setFixedWidth(70);
    edtEmpRazaoSocial = new qv::ui::TEdit(this);
    edtEmpRazaoSocial->setObjectName(QStringLiteral("edtEmpRazaoSocial"));
    edtEmpRazaoSocial->setReadOnly(true);
    edtEmpRazaoSocial->setFocusPolicy(Qt::NoFocus);
    btnPesqEmpresa = Botao(this, "btnPesqEmpresa", QString(), 1, &TfrmImpressaoASOPeriodo::btnPesqEmpresaClick);
    btnPesqEmpresa->setIcon(imgPadrao16(1));
    btnPesqEmpresa->setToolTip(QStringLiteral("Pesquisar empresa"));
    btnPesqEmpresa->setFixedSize(28, 26);
    linhaEmpresa->addWidget(edtEmpCodigo);
    linhaEmpresa->addWidget(btnPesqEmpresa);
    linhaEmpresa->addWidget(edtEmpRazaoSocial, 1);
    empresa->addLayout(linhaEmpresa);
    filtro->addLayout(empresa, 1);
    // Builds one labelled date box, appends it to the filter row and returns it. The order of the
    // two calls below is thus the order on screen, and filtro must already exist when they run.
    auto data = [this, filtro](const char* nome, const QString& titulo) {
        auto* v = new QVBoxLayout;
        v->addWidget(rotuloLote(this, titulo));
        auto* e = new qv::ui::TDateEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setFixedWidth(110);
        v->addWidget(e);
        filtro->addLayout(v);
        return e;
    };
    edtDataInicial = data("edtDataInicial", QStringLiteral("Data Inicial"));
    edtDataFinal = data("edtDataFinal", QStringLiteral("Data Final"));
    auto* pesquisar = new QVBoxLayout;
    pesquisar->addStretch();
    btnPesquisar
        = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmImpressaoASOPeriodo::btnPesquisarClick);
    btnPesquisar->setIcon(imgPadrao16(1));
    pesquisar->addWidget(btnPesquisar);
    filtro->addLayout(pesquisar);
    raiz->addLayout(filtro);

    chkSelecionarTodos = new qv::ui::TCheckBox(QStringLiteral("Selecionar Todos"), this);
    chkSelecionarTodos->setObjectName(QStringLiteral("chkSelecionarTodos"));
    LigaBotao(chkSelecionarTodos, this, &TfrmImpressaoASOPeriodo::chkSelecionarTodosClick);
    raiz->addWidget(chkSelecionarTodos);

    // What to make of the chosen rows.
    grpGerar = new QGroupBox(QStringLiteral(" Gerar ASOs"), this);
    grpGerar->setObjectName(QStringLiteral("grpGerar"));
    auto* gerar = new QHBoxLayout(grpGerar);
    rdgTipo = new qv::ui::TRadioGroup(QStringLiteral(" Tipo "), grpGerar);
    rdgTipo->setObjectName(QStringLiteral("rdgTipo"));
    rdgTipo->SetItems({QStringLiteral("Impressão"), QStringLiteral("PDF")});
    rdgTipo->SetColumns(2);
    rdgTipo->SetItemIndex(PDF);
    gerar->addWidget(rdgTipo);
    auto* caminho = new QVBoxLayout;
    caminho->addWidget(rotuloLote(grpGerar, QStringLiteral("Caminho do Arquivo")));
    edtCaminho = new qv::ui::TcxButtonEdit(grpGerar);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    // The box stays editable, so a folder can be typed as well as picked. That is why
    // btnGerarClick checks the path again before it uses it.
    connect(edtCaminho, &qv::ui::TcxButtonEdit::OnButtonClick, this,
        [this] { Protegido([this] { edtCaminhoButtonClick(); }); });
    caminho->addWidget(edtCaminho);
    gerar->addLayout(caminho, 1);
    btnGerar = Botao(grpGerar, "btnGerar", QStringLiteral("Gerar"), 1, &TfrmImpressaoASOPeriodo::btnGerarClick,
        QColor(0x00, 0x80, 0x00));
    gerar->addWidget(btnGerar, 0, Qt::AlignBottom);
    raiz->addWidget(grpGerar);

    // The employees and the log of the run.
    pgcDados = new qv::ui::TPageControl(this);
    pgcDados->setObjectName(QStringLiteral("pgcDados"));
    tbsFuncionarios = new qv::ui::TTabSheet(pgcDados, QStringLiteral("Funcionários"));
    tbsFuncionarios->setObjectName(QStringLiteral("tbsFuncionarios"));
    auto* vf = new QVBoxLayout(tbsFuncionarios);
    grdFuncionarios = new qv::ui::TDBGrid(tbsFuncionarios);
    grdFuncionarios->setObjectName(QStringLiteral("grdFuncionarios"));
    grdFuncionarios->SetDataSource(dsImpAso);
    // AddCheckColumn returns the position of the new column, and both the width and the delegate
    // are tied to that value. Columns added before this one would not break them.
    const int marca = grdFuncionarios->AddCheckColumn(C::SELECIONADO, QStringLiteral(" "));
    grdFuncionarios->setColumnWidth(marca, 30);
    grdFuncionarios->setItemDelegateForColumn(marca, new MarcaSemClique(grdFuncionarios));
    grdFuncionarios->AddColumn(C::FUNCODIGO, QStringLiteral("Código"), 70);
    grdFuncionarios->AddColumn(C::FUNNOME, QStringLiteral("Funcionário"), 420);
    grdFuncionarios->AddColumn(C::FEADATA, QStringLiteral("Data"), 110);
    connect(grdFuncionarios, &qv::ui::TDBGrid::OnCellClick, this,
        [this] { Protegido([this] { grdFuncionariosCellClick(); }); });
    vf->addWidget(grdFuncionarios);
    tbsLog = new qv::ui::TTabSheet(pgcDados, QStringLiteral("Log"));
    tbsLog->setObjectName(QStringLiteral("tbsLog"));
    auto* vl = new QVBoxLayout(tbsLog);
    mmoLog = new qv::ui::TMemo(tbsLog);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->SetReadOnly(true);
    vl->addWidget(mmoLog);
    pgcDados->SetActivePage(tbsFuncionarios);
    raiz->addWidget(pgcDados, 1);
}

// Members are destroyed before the QWidget base deletes the form's children, so modulo_ goes while
// the grid and dsImpAso are still alive. Unhooking the grid from the source and the source from
// the dataset first keeps either from touching a dataset that is gone.
TfrmImpressaoASOPeriodo::~TfrmImpressaoASOPeriodo()
{
    grdFuncionarios->SetDataSource(nullptr);
    dsImpAso->SetDataSet(nullptr);
}

// Sets both ends of the period to today and the output to PDF whenever the form is shown. The
// company and the rows already found are not touched here.
void TfrmImpressaoASOPeriodo::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const QDate hoje = qv::sys::Clock::today();
    edtDataInicial->SetDate(hoje);
    edtDataFinal->SetDate(hoje);
    rdgTipo->SetItemIndex(PDF);
}

// Runs the company search and copies the chosen company into the two read-only boxes. The dialog
// hands back nothing but its modal result; the choice itself is read from the current record of
// the shared cdsEmpresa. On cancel, or with that dataset closed or empty, the boxes keep their
// former company.
void TfrmImpressaoASOPeriodo::btnPesqEmpresaClick()
{
    int mr = qv::ui::mrCancel;
    {
        TfrmEmpresaPesquisa pesquisa(this);
        mr = pesquisa.ShowModal();
    }
    const ncs::cdsEmpresa empresas(dmArqConsulta->DataSet(QStringLiteral("cdsEmpresa")));
    if (mr == qv::ui::mrOk && empresas->Active() && !empresas->IsEmpty()) {
        edtEmpRazaoSocial->setText(empresas.EMPRAZAOSOCIAL()->AsString());
        const int codigo = empresas.EMPCODIGO()->AsInteger();
        edtEmpCodigo->setText(QString::number(codigo));
        // The tag holds the code as a number, and btnPesquisarClick takes the query parameter from
        // it and not from the text. Text and tag have to be changed together, or the search would
        // run for a company other than the one displayed.
        qv::ui::SetTag(edtEmpCodigo, codigo);
    }
}

// Reloads cdsImpAso for the chosen company and period. With either company box blank it shows a
// message and leaves the current rows alone.
void TfrmImpressaoASOPeriodo::btnPesquisarClick()
{
    if (edtEmpRazaoSocial->text().trimmed().isEmpty() || edtEmpCodigo->text().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Selecione uma empresa"), QStringLiteral("Atenção"));
        return;
    }
    const nia::cdsImpAso aso(cdsImpAso);
    // btnGerarClick leaves its SELECIONADO filter switched on, so it is turned off here; otherwise
    // the new search would show ticked rows only. The dataset is then closed so that Open runs the
    // query again with the new parameters.
    aso->SetFiltered(false);
    aso->Close();
    aso.Params().EMPCODIGO().SetValue(qv::ui::Tag(edtEmpCodigo));
    // A valid date joined to a null QTime gives midnight in Qt, so both limits go out as the start
    // of their day. For a period from the 1st to the 5th the final value is the 5th at 00:00.
    aso.Params().DATAINICIAL().SetValue(QDateTime(edtDataInicial->Date(), QTime()));
    aso.Params().DATAFINAL().SetValue(QDateTime(edtDataFinal->Date(), QTime()));
    aso->Open();
}

// Writes the state of the box, "S" or "N", into the loaded rows by walking the dataset from First
// to Eof. With a closed or empty dataset it does nothing, and the box keeps the state the user
// gave it.
void TfrmImpressaoASOPeriodo::chkSelecionarTodosClick()
{
    if (!cdsImpAso->Active() || cdsImpAso->IsEmpty())
        return;
    const QString valor = chkSelecionarTodos->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    const auto marca = cdsImpAso->GetBookmark();
    cdsImpAso->DisableControls();
    // The guard runs on every way out, including an exception in Edit or Post. It returns to the
    // user's row while the controls are still disabled and only then enables them, so the grid
    // does not follow the walk.
    const auto fim = qScopeGuard([this, marca] {
        cdsImpAso->GotoBookmark(marca);
        cdsImpAso->EnableControls();
    });
    for (cdsImpAso->First(); !cdsImpAso->Eof(); cdsImpAso->Next()) {
        cdsImpAso->Edit();
        cdsImpAso->FieldByName(QLatin1String(nia::cdsImpAso::Campo::SELECIONADO))->SetAsString(valor);
        cdsImpAso->Post();
    }
}

// Flips the mark of the current record, so it counts on the grid having moved to the clicked row
// first. Any value other than "S", an empty one included, counts as unticked and becomes "S".
void TfrmImpressaoASOPeriodo::grdFuncionariosCellClick()
{
    if (!cdsImpAso->Active() || cdsImpAso->IsEmpty())
        return;
    qv::data::TField* f = cdsImpAso->FieldByName(QLatin1String(nia::cdsImpAso::Campo::SELECIONADO));
    const bool marcado = f->AsString() == QLatin1String("S");
    cdsImpAso->Edit();
    f->SetAsString(marcado ? QStringLiteral("N") : QStringLiteral("S"));
    cdsImpAso->Post();
}

void TfrmImpressaoASOPeriodo::edtCaminhoButtonClick()
{
    const QString pasta = SelecionaPasta(QStringLiteral("Selecione uma pasta"), this);
    if (!pasta.isEmpty())
        edtCaminho->setText(pasta);
}

QString TfrmImpressaoASOPeriodo::ArquivoASO(const QString& pasta, const QString& funcionario, const QDate& data)
{
    // The cleaning is applied to name and date together, before the extension is added. An
    // employee ANA examined on 5 March gives a name that starts "ANA - 05-03-", continues with the
    // year and ends in ".pdf".
    QString nome
        = LimpaNomeArquivo(funcionario + QStringLiteral(" - ") + data.toString(QStringLiteral("dd-MM-yyyy"))).trimmed();
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        return {};
    nome += QStringLiteral(".pdf");
    // The folder may come with native separators or redundant parts, so it is normalised first.
    // The folder comparison below needs both sides in the same cleaned, absolute form, or equal
    // folders could look different.
    const QDir dir(QDir::cleanPath(QDir::fromNativeSeparators(pasta)));
    const QString arquivo = QDir::cleanPath(dir.absoluteFilePath(nome));
    // Whatever the name holds, the file is written straight into the folder.
    if (QFileInfo(arquivo).absolutePath() != QDir::cleanPath(dir.absolutePath()))
        return {};
    return QDir::toNativeSeparators(arquivo);
}

// Generates one certificate per ticked row. A row whose exam cannot be found, or whose file name
// is refused, gets a line in the log and the run goes on with the next one. The checks on rows and
// folder come before the report module is created, so an early return has nothing to undo.
void TfrmImpressaoASOPeriodo::btnGerarClick()
{
    if (!cdsImpAso->Active())
        return;
    using C = nia::cdsImpAso::Campo;
    // The filter limits both the emptiness test and the loop further down to ticked rows. With
    // none ticked the method ends here without a message.
    cdsImpAso->SetFilter(QStringLiteral("SELECIONADO='S'"));
    cdsImpAso->SetFiltered(true);
    if (cdsImpAso->IsEmpty())
        return;
    const bool pdf = rdgTipo->ItemIndex() == PDF;
    const QString pasta = edtCaminho->text().trimmed();
    // The folder matters for PDF output only; printing ignores whatever the box holds. isDir is
    // false for a path that does not exist, so the folder must be there beforehand.
    if (pdf && (pasta.isEmpty() || !QFileInfo(QDir::fromNativeSeparators(pasta)).isDir())) {
        MensagemErro(QStringLiteral("Caminho inválido"), QStringLiteral("Atenção"));
        edtCaminho->setFocus(Qt::OtherFocusReason);
        return;
    }

    // One report module for the whole run, freed however it ends.
    TdmArqRelatorioFast* anterior = dmArqRelatorioFast;
    auto relatorio = std::make_unique<TdmArqRelatorioFast>();
    dmArqRelatorioFast = relatorio.get();
    // The global is put back before the module is freed, so dmArqRelatorioFast never points at a
    // deleted object. As a guard it also covers exceptions thrown while printing.
    const auto libera = qScopeGuard([&] {
        dmArqRelatorioFast = anterior;
        relatorio.reset();
    });

    TClientDataSet* funcionario = dmArqClinico->cdsFuncionario;
    bool primeiro = true;
    for (cdsImpAso->First(); !cdsImpAso->Eof(); cdsImpAso->Next()) {
        const QString nome = cdsImpAso->FieldByName(QLatin1String(C::FUNNOME))->AsString();
        const QDateTime data = cdsImpAso->FieldByName(QLatin1String(C::FEADATA))->AsDateTime();
        const nc::cdsFuncionario fun(funcionario);
        // Closing first makes Open fetch the record again with this row's employee and exam date.
        // Without it the clinical module would still hold the employee of the previous turn.
        funcionario->Close();
        fun.Params().FUNCODIGO().SetValue(cdsImpAso->FieldByName(QLatin1String(C::FUNCODIGO))->AsInteger());
        fun.Params().FEADATA().SetValue(data);
        funcionario->Open();
        // Locate does two jobs: it proves that the exam came with the employee's record, and it
        // makes that exam current. ImprimirASO is given no exam code, so this position has to be
        // right before it is called.
        if (!dmArqClinico->cdsExaClinico->Locate(nc::cdsExaClinico::Campo::FEACODIGO,
                cdsImpAso->FieldByName(QLatin1String(C::FEACODIGO))->AsInteger())) {
            mmoLog->appendPlainText(QStringLiteral("Problemas em Gerar o ASO: ") + nome + QStringLiteral(" - ")
                + data.date().toString(QStringLiteral("dd/MM/yyyy")));
            continue;
        }
        if (pdf) {
            const QString arquivo = ArquivoASO(pasta, nome, data.date());
            if (arquivo.isEmpty()) {
                mmoLog->appendPlainText(QStringLiteral("Problemas em Gerar o ASO: ") + nome + QStringLiteral(" - ")
                    + data.date().toString(QStringLiteral("dd/MM/yyyy")));
                continue;
            }
            ImprimirASO(true, false, true, false, true, true, QStringLiteral("P"), arquivo, QString());
        } else {
            ImprimirASO(true, false, true, false, true, true, primeiro ? QStringLiteral("C") : QStringLiteral("D"),
                QString(), QString());
        }
        // Reached only after a certificate was issued. If the first row is skipped, the second
        // still prints with "C", the mode that shows the printer dialog, and the later ones use
        // "D".
        primeiro = false;
        mmoLog->appendPlainText(QStringLiteral("ASO ") + nome + QStringLiteral(" gerado com sucesso"));
    }
}

#include "moc_asoperiodo.cpp"
