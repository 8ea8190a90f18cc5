/*
 * Builds and drives the maintenance form for report templates. The rows live in the main module's
 * cdsRelatorio, so a search reopens that shared set, and the base class runs insert, edit, save
 * and cancel on it. The overrides add what data binding does not cover: the núcleo combo, copied
 * by hand from the row on edit and back to it on save, and the template bytes. Those bytes come
 * either from a file the user picks or from the designer by way of a temporary file. The núcleo
 * list is a data set of the form's own, reloaded when the form is shown.
 */
#include "documents/relatorios/relatoriocadastro.h"

#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/forms/painelcampos.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "documents/catalog/RelatorioCadastro.h"
#include "documents/modelos/modelos.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSaveFile>
#include <QScopeGuard>

namespace nm = catalogo::ArqMain;
namespace nr = catalogo::frmRelatorioCadastro;
using qv::data::TClientDataSet;

namespace {

constexpr int kTela = 1001023;
const QString kAtencao = QStringLiteral("Atenção");

// The register's own list of núcleos.
class TdmRelatorioCadastro : public TModuloDados {
public:
    explicit TdmRelatorioCadastro(QObject* dono)
        : TModuloDados(QStringLiteral("TfrmRelatorioCadastro"), QStringLiteral("dmRelatorioCadastro"), dono)
    {
        CriaDoCatalogo(GanchosModulo::Consulta());
    }
};

} // namespace

TfrmRelatorioCadastro::TfrmRelatorioCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = nm::cdsRelatorio::Campo;
    setObjectName(QStringLiteral("frmRelatorioCadastro"));
    SetCaption(QStringLiteral("Cadastro - Relatórios"));
    resize(820, 560);
    for (qv::ui::TcxButton* b : {btnIncluir, btnAlterar, btnExcluir})
        qv::ui::SetTag(b, kTela);
    // The module has to exist before cdsNucleo is taken from it. The pointer is borrowed, so it is
    // good only as long as modulo_ lives.
    modulo_ = std::make_unique<TdmRelatorioCadastro>(this);
    cdsNucleo = modulo_->DataSet(nr::cdsNucleo::Nome);
    cbxTipoPesquisa->hide();
    dsDados->SetDataSet(relatorios());
    cxGridDados->AddColumns({{C::NUCRAZAOSOCIAL, QStringLiteral("Núcleo"), 220},
        {C::RELNOME, QStringLiteral("Relatório"), 220}, {C::RELDESCRICAO, QStringLiteral("Descrição"), 300}});

    // The path edit and its three buttons share one container, so that the field panel can place
    // them as a single labelled row.
    auto* arquivo = new QWidget(pnlManutencao);
    auto* la = new QHBoxLayout(arquivo);
    la->setContentsMargins(0, 0, 0, 0);
    edtRELCAMINHO = new qv::ui::TDBEdit(arquivo);
    edtRELCAMINHO->setObjectName(QStringLiteral("edtRELCAMINHO"));
    edtRELCAMINHO->SetDataSource(dsDados);
    edtRELCAMINHO->SetDataField(QString(C::RELCAMINHO));
    qv::ui::SetTag(edtRELCAMINHO, 1);
    btnAbrirArquivo = Botao(arquivo, "btnAbrirArquivo", QString(), 1, &TfrmRelatorioCadastro::btnAbrirArquivoClick);
    btnAbrirArquivo->setIcon(imgPadrao16(1));
    btnAbrirArquivo->setToolTip(QStringLiteral("Abri Arquivo"));
    btnRecarregar = Botao(arquivo, "btnRecarregar", QString(), 1, &TfrmRelatorioCadastro::btnRecarregarClick);
    btnRecarregar->setIcon(imgPadrao16(4));
    btnRecarregar->setToolTip(QStringLiteral("Recarrega Arquivo"));
    btnEditarFormulario = Botao(arquivo, "btnEditarFormulario", QStringLiteral("Editar Formulário"), 1,
        &TfrmRelatorioCadastro::btnEditarFormularioClick);
    la->addWidget(edtRELCAMINHO, 1);
    la->addWidget(btnAbrirArquivo);
    la->addWidget(btnRecarregar);
    la->addWidget(btnEditarFormulario);
    cbxNucleo = new qv::ui::TComboBox(pnlManutencao);
    cbxNucleo->setObjectName(QStringLiteral("cbxNucleo"));
    cbxNucleo->SetStyleList(true);
    // The rows are declared first and Monta then builds them; the edits are fetched through
    // Controle only after that.
    CamposManutencao(1)
        .Campo({QString(C::RELCODIGO), QStringLiteral("Código"), 10})
        .Campo({QString(C::RELNOME), QStringLiteral("Nome"), 60})
        .Campo({QString(C::RELDESCRICAO), QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo})
        .Widget(QStringLiteral("Arquivo do Relatório"), arquivo)
        .Widget(QStringLiteral("Núcleo(Preencher caso seja um relatório específico)"), cbxNucleo);
    CamposManutencao().Monta();
    edtRELNOME = CamposManutencao().Controle<qv::ui::TDBEdit>(QString(C::RELNOME));
    // The name is the one templates are fetched by, and the path a file's: both as typed.
    qv::ui::SetTag(edtRELNOME, 1);
    // The code is not for typing: btnIncluirClick puts 0 in it for a new row.
    if (auto* codigo = CamposManutencao().Controle<qv::ui::TDBEdit>(QString(C::RELCODIGO)))
        codigo->setReadOnly(true);
}

// Defined here and not in the header, which only forward-declares TModuloDados: unique_ptr needs
// the complete type to delete it.
TfrmRelatorioCadastro::~TfrmRelatorioCadastro() = default;

// Asked of the main module on each call and never cached. Parameters, filter and edit state set
// through it are therefore seen by the other users of that set.
TClientDataSet* TfrmRelatorioCadastro::relatorios() const
{
    return dmArqMain->DataSet(nm::cdsRelatorio::Nome);
}

// Refills the combo on each show, so núcleos registered since the last one appear. The blank item
// with data 0 must stay first: mostraNucleo, btnIncluirClick and btnGravarClick take index 0 as
// "no núcleo".
void TfrmRelatorioCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on any way out, including an exception while the set is opened.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    cdsNucleo->Close();
    cdsNucleo->Open();
    cbxNucleo->clear();
    cbxNucleo->addItem(QString(), 0);
    const nr::cdsNucleo n(cdsNucleo);
    for (cdsNucleo->First(); !cdsNucleo->Eof(); cdsNucleo->Next())
        cbxNucleo->addItem(n.NUCRAZAOSOCIAL()->AsString(), n.NUCCODIGO()->AsInteger());
}

// Searches by name. The set is closed before its parameters change, because they take effect when
// it is opened again.
void TfrmRelatorioCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    const nm::cdsRelatorio r(relatorios());
    r->Close();
    // CarregaRelatorio leaves its núcleo filter on the list.
    r->SetFiltered(false);
    r->SetFilter(QString());
    r.Params().TIPOPARAMETRO().SetAsInteger(2);
    r.Params().RELNOME().SetAsString(edtPesquisa->text().trimmed());
    r->Open();
}

// Selects the combo item whose data is the row's NUCCODIGO. A row with 7 selects the item holding
// 7; a null code becomes 0 and finds the blank item. For a code that is not in the list findData
// gives -1, which also falls back to the blank item.
void TfrmRelatorioCadastro::mostraNucleo()
{
    const nm::cdsRelatorio r(relatorios());
    const int nucleo = r.NUCCODIGO()->IsNull() ? 0 : r.NUCCODIGO()->AsInteger();
    const int i = cbxNucleo->findData(nucleo);
    cbxNucleo->setCurrentIndex(i < 0 ? 0 : i);
}

// Insertion may come before any search. In that case the closed set is given the search parameters
// with an empty name before the base class starts the insertion, so that they are already in
// place.
void TfrmRelatorioCadastro::btnIncluirClick(QObject* sender)
{
    TClientDataSet* ds = relatorios();
    if (!ds->Active()) {
        const nm::cdsRelatorio r(ds);
        r.Params().TIPOPARAMETRO().SetAsInteger(2);
        r.Params().RELNOME().SetAsString(QString());
    }
    TfrmPadraoCadastro::btnIncluirClick(sender);
    nm::cdsRelatorio(ds).RELCODIGO()->SetAsInteger(0);
    cbxNucleo->setCurrentIndex(0);
}

void TfrmRelatorioCadastro::btnAlterarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnAlterarClick(sender);
    // The combo is not data-bound, so it is filled from the row here, and only when the base class
    // really left the set in edit.
    if (qv::data::Editando(relatorios()))
        mostraNucleo();
}

// Works for both a freshly chosen path and a reload. The row enters edit only after the file has
// opened, so a bad path does not change its state. The bytes stay in the edited row until the user
// saves.
bool TfrmRelatorioCadastro::carrega(const QString& caminho)
{
    if (caminho.trimmed().isEmpty() || !QFileInfo(caminho).isFile()) {
        MensagemErro(QStringLiteral("Arquivo não existente"), kAtencao);
        return false;
    }
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        MensagemErro(QStringLiteral("Arquivo não existente"), kAtencao);
        return false;
    }
    const nm::cdsRelatorio r(relatorios());
    if (!qv::data::Editando(r))
        r->Edit();
    r.RELRELATORIO()->SetAsBytes(f.readAll());
    return true;
}

void TfrmRelatorioCadastro::btnAbrirArquivoClick()
{
    const nm::cdsRelatorio r(relatorios());
    if (!r->Active())
        return;
    const QString caminho = TfrmModeloDocumento::EscolheArquivo()(
        this, QStringLiteral("Abri Arquivo"), QStringLiteral("Arquivo Fast Report (*.fr3);;Todos os Arquivos (*.*)"));
    // An empty path means the choice was cancelled, and the row is left as it was.
    if (caminho.isEmpty())
        return;
    if (!qv::data::Editando(r))
        r->Edit();
    r.RELCAMINHO()->SetAsString(caminho);
    if (!carrega(caminho))
        return;
    // A blank name takes the file's name without its folder: choosing C:/modelos/Ficha.fr3 gives
    // "Ficha.fr3". A name already in the row is kept.
    if (r.RELNOME()->AsString().trimmed().isEmpty())
        r.RELNOME()->SetAsString(QFileInfo(caminho).fileName());
}

void TfrmRelatorioCadastro::btnRecarregarClick()
{
    const nm::cdsRelatorio r(relatorios());
    if (!r->Active())
        return;
    // The path may still be only in the edit's text, so it is pushed into the field before the
    // field is read.
    edtRELCAMINHO->DataLink().UpdateRecord();
    carrega(r.RELCAMINHO()->AsString());
}

// Runs a round trip: row bytes to a temporary file, the designer on that file, then the file back
// into the row. It needs a current row that already holds a template, so a new row must first load
// one from disk.
void TfrmRelatorioCadastro::btnEditarFormularioClick()
{
    const nm::cdsRelatorio r(relatorios());
    if (!qv::data::TemLinhas(r) || r.RELRELATORIO()->AsBytes().isEmpty()) {
        MensagemErro(QStringLiteral("Nenhum formulário selecionado. Verifique!"), kAtencao);
        return;
    }
    // Edited as a file of the temporary folder under the template's cleaned name;
    // a saved edit goes back into the row.
    QString nome = NomeArquivoRelatorio(r.RELNOME()->AsString());
    if (nome.isEmpty())
        nome = QStringLiteral("Relatorio.fr3");
    const QString arquivo = PastaTemporaria() + nome;
    {
        // The file takes its final name only on commit, so a failed write leaves no half-written
        // template for the designer. The inner block ends the writer before the designer opens the
        // file.
        QSaveFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(r.RELRELATORIO()->AsBytes()) < 0 || !f.commit()) {
            MensagemErro(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo, kAtencao);
            return;
        }
    }
    // Removes the file on every exit from here on. It is declared before the report module and the
    // reader, so both are destroyed before the removal runs.
    const auto apaga = qScopeGuard([&] { QFile::remove(arquivo); });
    TdmArqRelatorioFast modulo;
    if (!modulo.frxDesigner1.DesignReport(arquivo, this))
        return;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Edit mode starts only once there is something to store, so leaving the designer without
    // saving does not touch the row.
    if (!qv::data::Editando(r))
        r->Edit();
    r.RELRELATORIO()->SetAsBytes(f.readAll());
}

// Brings into the row what is still only in the controls, then lets the base class save. The order
// matters: anything copied after the base call would miss the save.
void TfrmRelatorioCadastro::btnGravarClick(QObject* sender)
{
    const nm::cdsRelatorio r(relatorios());
    if (qv::data::Editando(r)) {
        for (QWidget* w : CamposManutencao().Ordem())
            if (auto* e = qobject_cast<qv::ui::TDBEdit*>(w))
                e->DataLink().UpdateRecord();
        // This edit was given to the panel inside a container widget, so the loop's cast does not
        // reach it and it is flushed on its own.
        edtRELCAMINHO->DataLink().UpdateRecord();
        // No selection (-1) and the blank item (0) both become 0, which is stored as null, the
        // value mostraNucleo shows as blank.
        const int nucleo = cbxNucleo->currentIndex() <= 0 ? 0 : cbxNucleo->currentData().toInt();
        if (nucleo <= 0)
            r.NUCCODIGO()->Clear();
        else
            r.NUCCODIGO()->SetAsInteger(nucleo);
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

void TfrmRelatorioCadastro::btnCancelarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnCancelarClick(sender);
    // The base class cancels first; CancelUpdates then drops the changes still pending in the
    // client data set, so that a later save does not pick them up.
    if (TClientDataSet* ds = relatorios(); ds->Active())
        ds->CancelUpdates();
    pcDadosGerais->SetActivePage(tsCadastro);
}
