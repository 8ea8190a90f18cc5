/*
 * Runs the screen that edits document models, laid out from a DefinicaoModelo, and the dialog that
 * keeps one attachment with its image. The controls write into the current row of a dataset held
 * by the data module; aplica() posts that row and sends it to the server, and confirmaFechamento()
 * settles pending changes before the screen closes or a copy is pasted. Copying remembers only
 * codes and a name, and the server makes the copy. Attachments hang on the model's code, so a
 * model must be stored before it can have one. The dialog stores the attachment's row first and
 * then sends the image under the row's code, taking a new row back when the sending fails.
 */
#include "documents/modelos/modelos.h"

#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "documents/richeditor.h"
#include "platform/data/dataset.h"
#include "platform/io/ioerror.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace {

namespace ncg = catalogo::ArqCadastroGeral;
namespace nmn = catalogo::ArqMain;
using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using namespace qv::documents::modelos;

// The fields the three models share, by the laudo's names (they are the same).
using Comum = ncg::cdsModeloLaudo;
using Anexo = ncg::cdsModeloAnexo;

// 64 * 1024 * 1024 is 67,108,864 bytes. A file of exactly that size still passes, since
// leArquivo() refuses only what is larger, and its message divides the limit back to 64 MB.
constexpr qint64 kMaiorFormulario = 64LL * 1024 * 1024;

// Insert counts as well as Edit, so a model still being created passes the handlers' test for a
// row to work on.
bool editando(const TClientDataSet* ds)
{
    return ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert;
}

// The bytes of a local file, bounded; raises qv::io::IoError with the reason.
QByteArray leArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw qv::io::IoError(
            QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    // The size is tested before the read, so an oversized file is refused without being loaded
    // into memory.
    if (f.size() > kMaiorFormulario)
        throw qv::io::IoError(
            QStringLiteral("O arquivo \"%1\" é maior que %2 MB.").arg(caminho).arg(kMaiorFormulario / (1024 * 1024)));
    return f.readAll();
}

void gravaArquivo(const QString& caminho, const QByteArray& conteudo)
{
    QSaveFile f(caminho);
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a failed or
    // short write leaves an existing file as it was. The tests run left to right: nothing is
    // written unless the file opened, and nothing is committed unless all the bytes were written.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw qv::io::IoError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, f.errorString()));
}

// The list page and the attachment dialog work on this same dataset, so the row made current or
// appended by the screen is the one the dialog edits.
TClientDataSet* anexos()
{
    return dmArqCadastroGeral->cdsModeloAnexo;
}

QString nomeDoObjeto(const char* prefixo, QLatin1String campo)
{
    return QLatin1String(prefixo) + campo;
}

} // namespace

// Returns a reference to the stored function, so assigning to it replaces the file picker for the
// editor and the attachment dialog alike. An empty result means the user cancelled.
std::function<QString(QWidget*, const QString&, const QString&)>& TfrmModeloDocumento::EscolheArquivo()
{
    static std::function<QString(QWidget*, const QString&, const QString&)> f
        = [](QWidget* dono, const QString& titulo, const QString& filtro) {
              return QFileDialog::getOpenFileName(dono, titulo, QString(), filtro);
          };
    return f;
}

std::function<QString(QWidget*, const QString&)>& TfrmModeloDocumento::EscolheDestino()
{
    // The suggested name is offered as the starting file name. Cancelling gives an empty string,
    // which btnAltEditarFormularioClick() takes as no copy wanted.
    static std::function<QString(QWidget*, const QString&)> f = [](QWidget* dono, const QString& sugerido) {
        return QFileDialog::getSaveFileName(dono, QStringLiteral("Salvar uma cópia do formulário"), sugerido,
            QStringLiteral("Arquivo Fast Report (*.fr3)"));
    };
    return f;
}

// --- the editor ----------------------------------------------------------------------

TfrmModeloDocumento::TfrmModeloDocumento(const DefinicaoModelo& definicao, QWidget* parent)
    : TfrmPadrao(parent), def_(definicao), modelo_(dmArqCadastroGeral->DataSet(definicao.dataSet))
{
    setObjectName(QLatin1String(def_.objeto));
    SetCaption(QString::fromUtf8(def_.titulo));
    resize(960, 660);
    // One data source serves the name, the path, the sections and the options, so they all show
    // and change the same current row of modelo_.
    dsModelo_ = new TDataSource(modelo_, this);

    auto* lay = new QVBoxLayout(this);
    auto* topo = new QGridLayout;
    lay->addLayout(topo);
    edtMODNOME = new qv::ui::TDBEdit(this);
    edtMODNOME->setObjectName(QStringLiteral("edtMODNOME"));
    edtMODNOME->SetDataSource(dsModelo_);
    edtMODNOME->SetDataField(Comum::Campo::MODNOME);
    edtMODNOME->setMaxLength(60);
    edtMODCAMINHO = new qv::ui::TDBEdit(this);
    edtMODCAMINHO->setObjectName(QStringLiteral("edtMODCAMINHO"));
    edtMODCAMINHO->SetDataSource(dsModelo_);
    edtMODCAMINHO->SetDataField(Comum::Campo::MODCAMINHO);
    // The path can't be typed: it is written by the handlers that pick or save a form file. Click
    // focus keeps it out of the Tab order while its text can still be selected and copied.
    edtMODCAMINHO->setReadOnly(true);
    edtMODCAMINHO->setFocusPolicy(Qt::ClickFocus);
    btnAltSelecionarArquivo = Botao(this, "btnAltSelecionarArquivo", QStringLiteral("Selecionar Arquivo"),
        def_.tagFormulario, &TfrmModeloDocumento::btnAltSelecionarArquivoClick);
    btnAltRecarregarArquivo = Botao(this, "btnAltRecarregarArquivo", QStringLiteral("Recarregar Arquivo"),
        def_.tagFormulario, &TfrmModeloDocumento::btnAltRecarregarArquivoClick);
    btnAltEditarFormulario = Botao(this, "btnAltEditarFormulario", QStringLiteral("Editar Formulário"),
        def_.tagFormulario, &TfrmModeloDocumento::btnAltEditarFormularioClick);
    topo->addWidget(new QLabel(QStringLiteral("Nome do Modelo"), this), 0, 0);
    topo->addWidget(edtMODNOME, 1, 0, 1, 4);
    topo->addWidget(new QLabel(QStringLiteral("Formulário"), this), 2, 0);
    topo->addWidget(edtMODCAMINHO, 3, 0);
    topo->addWidget(btnAltSelecionarArquivo, 3, 1);
    topo->addWidget(btnAltRecarregarArquivo, 3, 2);
    topo->addWidget(btnAltEditarFormulario, 3, 3);
    topo->setColumnStretch(0, 1);

    pcModelo = new qv::ui::TPageControl(this);
    pcModelo->setObjectName(QStringLiteral("pcModelo"));
    lay->addWidget(pcModelo, 1);
    // Many sections: their tabs in a column, every caption in sight.
    if (def_.secoes.size() > 8)
        pcModelo->SetTabPosition(qv::ui::TTabPosition::tpLeft);
    // Pages and views are appended in the order of def_.secoes, so one index means the same
    // section in all three lists. SecaoAtiva() and btnAltTextoClick() rely on this.
    for (const Secao& s : def_.secoes) {
        auto* ts = new qv::ui::TTabSheet(pcModelo, QString::fromUtf8(s.pagina));
        ts->setObjectName(nomeDoObjeto("ts", s.campo));
        auto* v = new QVBoxLayout(ts);
        // The section is shown as it prints; "Editar" edits it in the rich-text editor.
        auto* rch = new qv::ui::TDBRichView(ts);
        rch->setObjectName(nomeDoObjeto("rch", s.campo));
        rch->SetDataSource(dsModelo_);
        rch->SetDataField(s.campo);
        v->addWidget(rch);
        tsSecoes << ts;
        rchSecoes << rch;
    }

    tsOpcoes = new qv::ui::TTabSheet(pcModelo, QString::fromUtf8(def_.paginaOpcoes));
    tsOpcoes->setObjectName(QStringLiteral("tsOpcoes"));
    auto* opcoes = new QVBoxLayout(tsOpcoes);
    for (const GrupoOpcoes& g : def_.grupos) {
        QWidget* caixa = tsOpcoes;
        QVBoxLayout* destino = opcoes;
        // A titled group changes both the parent and the layout for its options; the two must go
        // together, or a control would be laid out in a box that isn't its parent.
        if (*g.titulo) {
            auto* grupo = new QGroupBox(QString::fromUtf8(g.titulo), tsOpcoes);
            destino = new QVBoxLayout(grupo);
            opcoes->addWidget(grupo);
            caixa = grupo;
        }
        for (const Opcao& o : g.opcoes) {
            // A text option needs a label of its own, since an edit has no caption as a check box
            // does. The continue keeps it from getting a check box too.
            if (o.texto) {
                destino->addWidget(new QLabel(QString::fromUtf8(o.legenda), caixa));
                auto* e = new qv::ui::TDBEdit(caixa);
                e->setObjectName(nomeDoObjeto("edt", o.campo));
                e->SetDataSource(dsModelo_);
                e->SetDataField(o.campo);
                e->setMaxLength(30);
                destino->addWidget(e);
                continue;
            }
            auto* chk = new qv::ui::TDBCheckBox(QString::fromUtf8(o.legenda), caixa);
            chk->setObjectName(nomeDoObjeto("chk", o.campo));
            chk->SetDataSource(dsModelo_);
            chk->SetDataField(o.campo);
            // The flag is stored as 1 when checked and 0 when not.
            chk->SetValues(QStringLiteral("1"), QStringLiteral("0"));
            destino->addWidget(chk);
        }
    }
    opcoes->addStretch(1);

    // A model without attachments gets neither page nor buttons; anexosAtivos() tests the tsAnexos
    // pointer for this case.
    if (def_.tipoAnexo > 0) {
        tsAnexos = new qv::ui::TTabSheet(pcModelo, QStringLiteral("Anexos"));
        tsAnexos->setObjectName(QStringLiteral("tsAnexos"));
        dsAnexo_ = new TDataSource(anexos(), this);
        // The helper lives only while the page is built; the grid and the buttons are kept in
        // members for later use.
        TAbaLista lista(tsAnexos, dsAnexo_, "grdAnexos", {.somenteLeitura = true});
        grdAnexos = lista.grade;
        grdAnexos->AddColumn(Anexo::Campo::ANEORDEM, QStringLiteral("Ordem"), 60);
        grdAnexos->AddColumn(Anexo::Campo::ANEDESCRICAO, QStringLiteral("Descrição"), 520);
        btnIncAnexo = lista.Botao(
            "btnIncAnexo", QStringLiteral("Novo"), def_.tagAnexos, this, &TfrmModeloDocumento::btnIncAnexoClick);
        btnAltAnexo = lista.Botao(
            "btnAltAnexo", QStringLiteral("Editar"), def_.tagAnexos, this, &TfrmModeloDocumento::btnAltAnexoClick);
        btnExcAnexo = lista.Botao(
            "btnExcAnexo", QStringLiteral("Excluir"), def_.tagAnexos, this, &TfrmModeloDocumento::btnExcAnexoClick);
        btnVisAnexo = lista.Botao(
            "btnVisAnexo", QStringLiteral("Visualizar"), def_.tagAnexos, this, &TfrmModeloDocumento::btnVisAnexoClick);
        connect(grdAnexos, &qv::ui::TDBGrid::OnDblClick, this, [this] { Protegido([this] { btnAltAnexoClick(); }); });
    }
    // Where the screen looks after the attachments, they are read when their page comes up, so
    // stepping through models on another page costs no query for them.
    connect(pcModelo, &qv::ui::TPageControl::OnChange, this, [this] {
        Protegido([this] {
            if (def_.anexosPelaTela && anexosAtivos())
                reabreAnexos();
        });
    });

    auto* rodape = new QHBoxLayout;
    lay->addLayout(rodape);
    btnAnterior = Botao(this, "btnAnterior", QStringLiteral("Anterior"), 1, &TfrmModeloDocumento::btnAnteriorClick);
    btnProximo = Botao(this, "btnProximo", QStringLiteral("Próximo"), 1, &TfrmModeloDocumento::btnProximoClick);
    btnIncModelo = Botao(
        this, "btnIncModelo", QStringLiteral("Novo Modelo"), def_.tagNovo, &TfrmModeloDocumento::btnIncModeloClick);
    btnAltTexto
        = Botao(this, "btnAltTexto", QStringLiteral("Editar"), def_.tagEditar, &TfrmModeloDocumento::btnAltTextoClick);
    btnOpeCopiarModelo = Botao(this, "btnOpeCopiarModelo", QStringLiteral("Copiar Modelo"), def_.tagCopia,
        &TfrmModeloDocumento::btnOpeCopiarModeloClick);
    btnOpeColarModelo = Botao(this, "btnOpeColarModelo", QStringLiteral("Colar Modelo"), def_.tagCopia,
        &TfrmModeloDocumento::btnOpeColarModeloClick);
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmModeloDocumento::btnGravarClick);
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmModeloDocumento::btnCancelarClick);
    btnSair = Botao(this, "btnSair", QStringLiteral("Sair"), 1, &TfrmModeloDocumento::btnSairClick);
    for (QWidget* b : {btnAnterior, btnProximo, btnIncModelo, btnAltTexto, btnOpeCopiarModelo, btnOpeColarModelo})
        rodape->addWidget(b);
    rodape->addStretch(1);
    for (QWidget* b : {btnGravar, btnCancelar, btnSair})
        rodape->addWidget(b);
}

void TfrmModeloDocumento::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const Comum modelo(modelo_);
    // The list is read afresh at each showing. The parameter is set between Close() and Open()
    // because the query takes its value when it opens.
    modelo_->Close();
    modelo.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    modelo_->Open();
    botoesEdicao(false);
    if (def_.anexosPelaTela && anexosAtivos())
        reabreAnexos();
}

// The result of the question is ignored, as the closing is already under way. After btnSairClick()
// this second check finds nothing pending and asks nothing.
void TfrmModeloDocumento::FormClose(QObject* sender)
{
    TfrmPadrao::FormClose(sender);
    // Closed some other way than the screen's own (its owner going): the question still.
    confirmaFechamento();
}

void TfrmModeloDocumento::FormKeyPress(QObject* sender, QChar& key)
{
    // Esc takes the same way as the "Sair" button, with its question, even while that button is
    // hidden during an insert. The key is set to zero and the base isn't called, so it has no
    // second effect.
    if (key == QChar(27)) {
        key = QChar(0);
        btnSairClick();
        return;
    }
    TfrmPadrao::FormKeyPress(sender, key);
}

bool TfrmModeloDocumento::CanCloseByUser()
{
    // Starts as false, so the window stays open if the check ends in an error before giving an
    // answer.
    bool fecha = false;
    Protegido([&] { fecha = confirmaFechamento(); });
    return fecha;
}

// Returns true when the caller may go on: nothing was pending, the changes were dropped, or they
// were saved. False means a blank name or a save that didn't go through, and the caller must stop.
bool TfrmModeloDocumento::confirmaFechamento()
{
    // Pending work takes two forms: a row still in edit or insert, and changes already posted to
    // the dataset but not yet accepted by the server.
    if (!modelo_->Active() || !(editando(modelo_) || modelo_->ChangeCount() > 0))
        return true;
    if (!MsgConfirma(
            QStringLiteral("Existem registros que não estão gravados, deseja grava-los?"), QStringLiteral("Atenção"))) {
        // The open row is cancelled first, then the posted changes are taken back; either one
        // alone could leave the other behind.
        if (editando(modelo_))
            modelo_->Cancel();
        if (modelo_->ChangeCount() > 0)
            modelo_->CancelUpdates();
        botoesEdicao(false);
        return true;
    }
    if (Comum(modelo_).MODNOME()->AsString().trimmed().isEmpty()) {
        if (def_.caixaNome == CaixaNome::Erro)
            MensagemErro(QStringLiteral("Nome de Modelo Inválido"), QStringLiteral("Atenção"));
        else
            MsgInformacao(QStringLiteral("Nome de Modelo Inválido"));
        edtMODNOME->setFocus();
        return false;
    }
    return aplica();
}

// Switches between two sets of buttons: new, previous, next and exit while browsing, save and
// cancel while a model is being entered.
void TfrmModeloDocumento::botoesEdicao(bool editandoModelo)
{
    for (QWidget* b : {static_cast<QWidget*>(btnIncModelo), static_cast<QWidget*>(btnAnterior),
             static_cast<QWidget*>(btnProximo), static_cast<QWidget*>(btnSair)})
        b->setVisible(!editandoModelo);
    btnGravar->setVisible(editandoModelo);
    btnCancelar->setVisible(editandoModelo);
}

// Does nothing when the row is already in edit or insert, so a handler can call it before any
// change. A new row stays in Insert, the state by which aplica() knows it is new.
void TfrmModeloDocumento::edita()
{
    if (!editando(modelo_))
        modelo_->Edit();
}

bool TfrmModeloDocumento::aplica()
{
    // Must be read before Post(), which takes the dataset out of Insert; afterwards a new model
    // couldn't be told from an edited one.
    const bool novo = modelo_->State() == DataSetState::Insert;
    if (editando(modelo_))
        modelo_->Post();
    // Zero allows no errors in the batch. Both tests must pass: no error reported, and no change
    // left waiting. On false the changes stay in the dataset for another try.
    if (modelo_->ApplyUpdates(0) != 0 || modelo_->ChangeCount() != 0)
        return false;
    // A new model carries the code the server gave it.
    if (novo)
        ReabreConjunto(modelo_, Comum::Campo::MODCODIGO);
    return true;
}

bool TfrmModeloDocumento::anexosAtivos() const
{
    return tsAnexos && pcModelo->ActivePage() == tsAnexos;
}

void TfrmModeloDocumento::reabreAnexos()
{
    if (def_.tipoAnexo == 0)
        return;
    // The list is filtered by the model's code and by the attachment kind, 2 for PCMSO and 3 for
    // PPRA. With no model to show, code 0 is asked for, so the previous model's attachments don't
    // stay on view; a model not yet stored carries 0 as well.
    const Anexo a(anexos());
    a->Close();
    a.Params().MODCODIGO().SetAsInteger(
        modelo_->Active() && !modelo_->IsEmpty() ? Comum(modelo_).MODCODIGO()->AsInteger() : 0);
    a.Params().TIPO().SetAsInteger(def_.tipoAnexo);
    a->Open();
}

int TfrmModeloDocumento::SecaoAtiva() const
{
    // Gives -1 on the options and attachments pages, which are not in tsSecoes, so callers must
    // test for it before indexing def_.secoes.
    return int(tsSecoes.indexOf(pcModelo->ActivePage()));
}

void TfrmModeloDocumento::btnAnteriorClick()
{
    // The move comes first because reabreAnexos() takes the code from the row that is current when
    // it runs.
    modelo_->Prior();
    if (def_.anexosPelaTela && anexosAtivos())
        reabreAnexos();
}

void TfrmModeloDocumento::btnProximoClick()
{
    modelo_->Next();
    if (def_.anexosPelaTela && anexosAtivos())
        reabreAnexos();
}

void TfrmModeloDocumento::btnIncModeloClick()
{
    const Comum modelo(modelo_);
    modelo_->Insert();
    // Code 0 marks a model the server hasn't numbered yet. btnIncAnexoClick() tests for it, and
    // aplica() reads the row again after saving to get the real code.
    modelo.MODCODIGO()->SetAsInteger(0);
    modelo.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    botoesEdicao(true);
    // Done here for both kinds with attachments, whoever normally follows the model, so the list
    // stops showing those of the model that was current before.
    if (anexosAtivos())
        reabreAnexos();
    edtMODNOME->setFocus();
}

void TfrmModeloDocumento::btnGravarClick()
{
    // Runs ahead of the test below, so the name is judged as it stands after this step.
    NormalizaEdits();
    if (Comum(modelo_).MODNOME()->AsString().trimmed().isEmpty()) {
        if (def_.caixaNome == CaixaNome::Erro)
            MensagemErro(QStringLiteral("Nome de Modelo Inválido"), QStringLiteral("Atenção"));
        else
            MsgInformacao(QStringLiteral("Nome de Modelo Inválido"));
        edtMODNOME->setFocus();
        return;
    }
    // The browsing buttons come back only once the server has taken the model; after a refusal
    // save and cancel stay in view.
    if (aplica())
        botoesEdicao(false);
}

void TfrmModeloDocumento::btnCancelarClick()
{
    // Cancels only a row still in edit or insert. Changes already posted are left to
    // confirmaFechamento().
    if (editando(modelo_))
        modelo_->Cancel();
    botoesEdicao(false);
}

void TfrmModeloDocumento::btnSairClick()
{
    if (!confirmaFechamento())
        return;
    Close();
}

void TfrmModeloDocumento::btnAltTextoClick()
{
    // An empty list normally means there is no row to change, but a first model being inserted is
    // let through. The form file and attachment handlers make the same test.
    if (modelo_->IsEmpty() && !editando(modelo_))
        return;
    const int secao = SecaoAtiva();
    // On a page that is not a section campo is null, and no field is written further down.
    qv::data::TField* campo = secao >= 0 ? modelo_->FieldByName(def_.secoes[size_t(secao)].campo) : nullptr;
    const QString antes = campo ? campo->AsString() : QString();
    QString texto = antes;
    if (!qv::documents::TRichEditor::EditarTexto(texto))
        return;
    edita();
    // The field is written only when the text differs from what the editor was given.
    if (campo && texto != antes)
        campo->SetAsString(texto);
}

void TfrmModeloDocumento::btnAltSelecionarArquivoClick()
{
    if (modelo_->IsEmpty() && !editando(modelo_))
        return;
    const QString caminho = EscolheArquivo()(this, QStringLiteral("Selecionar Arquivo"),
        QStringLiteral("Arquivo Fast Report (*.fr3);;Todos os Arquivos (*.*)"));
    if (caminho.isEmpty())
        return;
    // The file is read before the row goes into edit, so a read that raises leaves the model
    // untouched.
    const QByteArray conteudo = leArquivo(caminho);
    const Comum modelo(modelo_);
    edita();
    // The path and the bytes are stored together: the bytes are the form itself, the path tells
    // where to reload it from and how to name the working file.
    modelo.MODCAMINHO()->SetAsString(caminho);
    modelo.MODFORMULARIO()->SetAsBytes(conteudo);
}

bool TfrmModeloDocumento::btnAltRecarregarArquivoClick()
{
    if (modelo_->IsEmpty() && !editando(modelo_))
        return false;
    const Comum modelo(modelo_);
    const QString caminho = modelo.MODCAMINHO()->AsString().trimmed();
    // The path comes from the database and may name a file this machine doesn't have, or a folder;
    // isFile() turns away both. The result is true only when the form was really replaced.
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) {
        MsgInformacao(QStringLiteral("Arquivo informado não existente. Selecione o arquivo novamente!"));
        return false;
    }
    const QByteArray conteudo = leArquivo(caminho);
    edita();
    modelo.MODFORMULARIO()->SetAsBytes(conteudo);
    return true;
}

// The model's form in the report designer: worked on as a file of the temporary
// folder under the cleaned name of the form; on "replace" it goes back into the
// model, and a copy is written only where the user picks one. The file the model
// names (chosen on some machine, kept in the database) is never touched.
void TfrmModeloDocumento::btnAltEditarFormularioClick()
{
    if (modelo_->IsEmpty() && !editando(modelo_))
        return;
    const Comum modelo(modelo_);
    const QString origem = modelo.MODCAMINHO()->AsString().trimmed();
    const QByteArray formulario = modelo.MODFORMULARIO()->AsBytes();
    // Both are needed: the path supplies the name of the working file, the bytes its content.
    if (origem.isEmpty() || formulario.isEmpty()) {
        MsgInformacao(QStringLiteral("Nenhum formulário selecionado. Verifique!"));
        btnAltSelecionarArquivo->setFocus();
        return;
    }
    // Only a cleaned name is taken from the stored path, never its folder. If nothing is left of
    // it, a fixed name serves.
    QString nome = NomeArquivoSeguro(origem);
    if (nome.isEmpty())
        nome = QStringLiteral("Formulario.fr3");
    const QString trabalho = PastaTemporaria() + nome;
    // A file left under this name by earlier work is removed first; if it can't be, the edit stops
    // before the designer opens.
    if (QFile::exists(trabalho) && !QFile::remove(trabalho))
        throw qv::io::IoError(QStringLiteral("Não foi possível substituir o arquivo \"%1\".").arg(trabalho));
    gravaArquivo(trabalho, formulario);
    // Removes the working file on every way out from here, exceptions included. Being declared
    // before the report module, it runs after that module is destroyed.
    const auto limpa = qScopeGuard([trabalho] { QFile::remove(trabalho); });

    auto modulo = std::make_unique<TdmArqRelatorioFast>();
    TdmArqRelatorioFast* anterior = dmArqRelatorioFast;
    // The global pointer names this private module while the designer runs. The guard below is
    // declared after the module, so it puts the old pointer back before the module is destroyed
    // and the global is never left dangling.
    dmArqRelatorioFast = modulo.get();
    const auto volta = qScopeGuard([anterior] { dmArqRelatorioFast = anterior; });
    modulo->frxReport->loadFromFile(trabalho);
    modulo->frxDesigner1.DesignReport(this);
    if (!MsgConfirma(QStringLiteral("Deseja substituir o formulário atual pelo alterado ?")))
        return;
    // The new form is whatever stands in the working file when the designer returns. It is read
    // before the row goes into edit, so a failed read changes nothing.
    const QByteArray editado = leArquivo(trabalho);
    edita();
    modelo.MODFORMULARIO()->SetAsBytes(editado);
    // The model already holds the new form here. Cancelling this choice gives up only the copy and
    // leaves the stored path as it was.
    const QString copia = EscolheDestino()(this, nome);
    if (copia.isEmpty())
        return;
    gravaArquivo(copia, editado);
    // Qt returns paths with forward slashes; on Windows C:/modelos/a.fr3 is stored as
    // C:\modelos\a.fr3. It is set after the write, so the model doesn't name a copy that failed.
    modelo.MODCAMINHO()->SetAsString(QDir::toNativeSeparators(copia));
}

void TfrmModeloDocumento::btnOpeCopiarModeloClick()
{
    // A model still being inserted has no code of its own yet, so there is nothing the server
    // could copy from.
    if (!modelo_->Active() || modelo_->IsEmpty() || modelo_->State() == DataSetState::Insert) {
        MsgInformacao(QStringLiteral("Selecione um modelo para copiar e tente novamente!"));
        btnProximo->setFocus();
        return;
    }
    const Comum modelo(modelo_);
    // Only the keys and the name are remembered; the sections and the form are not read here,
    // since the server does the copying at paste time.
    copiaNucleo_ = modelo.NUCCODIGO()->AsInteger();
    copiaModelo_ = modelo.MODCODIGO()->AsInteger();
    copiaNome_ = modelo.MODNOME()->AsString();
    copiado_ = true;
}

void TfrmModeloDocumento::btnOpeColarModeloClick()
{
    CursorTela(Qt::WaitCursor);
    // Puts the arrow back on each return below and also when the server call raises.
    const auto cursor = qScopeGuard([] { CursorTela(Qt::ArrowCursor); });
    if (!copiado_) {
        MsgInformacao(QString::fromUtf8(def_.colarSemCopia));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirme se todos os campos estão preenchidos antes de colar, caso contrário "
                                    "será necessario alterar manualmente. Continuar ?")))
        return;
    // The list is read again after the copy: what is pending is saved or dropped first.
    if (!confirmaFechamento())
        return;
    QString retorno;
    bool copiou = false;
    {
        // The inner block ends the proxy's life before the message is shown and the list is read
        // again.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        const QString assina = GeraAssinatura(QString());
        switch (def_.copia) {
        case Copia::Laudo:
            copiou = proxy.CopiaModeloLaudo(copiaNucleo_, copiaModelo_, copiaNome_, assina, retorno);
            break;
        case Copia::PPRA:
            copiou = proxy.CopiaModeloPPRA(copiaNucleo_, copiaModelo_, copiaNome_, assina, retorno);
            break;
        case Copia::PCMSO:
            copiou = proxy.CopiaModeloPCMSO(copiaNucleo_, copiaModelo_, copiaNome_, assina, retorno);
            break;
        }
    }
    // The server's text is shown on success and on refusal alike; only copiou decides whether the
    // list is reread.
    MsgInformacao(retorno);
    if (!copiou)
        return;
    // The copy was made on the server, so the open list doesn't hold it until it is read again.
    // Last() then goes to the end of the new list.
    modelo_->Close();
    modelo_->Open();
    modelo_->Last();
    if (def_.anexosPelaTela && anexosAtivos())
        reabreAnexos();
}

void TfrmModeloDocumento::btnIncAnexoClick()
{
    if (modelo_->IsEmpty() && !editando(modelo_))
        return;
    const Comum modelo(modelo_);
    // An attachment's row carries the model's code, so a model without one must be saved first.
    if (modelo.MODCODIGO()->AsInteger() == 0 || modelo_->State() == DataSetState::Insert) {
        if (!MsgConfirma(
                QStringLiteral("Antes de incluir o ANEXO é necessário salvar o modelo, deseja fazer isso agora ?")))
            return;
        btnGravarClick();
        // btnGravarClick() returns nothing, so its success is read from the row: no longer in
        // edit, and with a code other than 0. A blank name or a refusal by the server ends the
        // insert here.
        if (editando(modelo_) || modelo.MODCODIGO()->AsInteger() == 0)
            return;
        reabreAnexos();
    }
    if (!anexos()->Active())
        reabreAnexos();
    const Anexo a(anexos());
    a->Append();
    // Stands in until the server numbers the row; the dialog reads it again after the insert to
    // get the real code.
    a.ANECODIGO()->SetAsInteger(-1);
    a.MODCODIGO()->SetAsInteger(modelo.MODCODIGO()->AsInteger());
    a.ANETIPO()->SetAsInteger(def_.tipoAnexo);
    TfrmModeloAnexoManut dialogo(this);
    dialogo.Executa();
}

void TfrmModeloDocumento::btnAltAnexoClick()
{
    // The dialog opens only when there is a row to edit; otherwise the given text tells the user
    // to select one.
    if (!TAbaLista::EditaLinha(anexos(), QStringLiteral("Selecione um anexo para editar")))
        return;
    TfrmModeloAnexoManut dialogo(this);
    dialogo.Executa();
}

void TfrmModeloDocumento::btnExcAnexoClick()
{
    if (!TAbaLista::TemLinhas(anexos()))
        return;
    if (!MsgConfirma(QStringLiteral("Confirma a exclusão do Anexo ?")))
        return;
    // The stored image stays in storage.
    TAbaLista::AplicaExclusao(anexos());
}

void TfrmModeloDocumento::btnVisAnexoClick()
{
    if (!TAbaLista::TemLinhas(anexos()))
        return;
    const nmn::cdsNucArquivos arquivos(dmArqMain->cdsNucArquivos);
    const Anexo anexo(anexos());
    // The attachment's code and its table name together find the stored image, both in the query
    // and in the file request below. DepoisDeAplicar() stores the image under the same pair.
    const int codigo = anexo.ANECODIGO()->AsInteger();
    // The stored-file table of the images, as the server names it.
    const QString tabela = anexo.ARQTABELA()->AsString();
    arquivos->Close();
    arquivos.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    arquivos.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    arquivos.Params().ARQTABELA().SetAsString(tabela);
    arquivos.Params().CHAVE1().SetAsInteger(codigo);
    // This dataset is shared, so the locator is cleared to keep a value from an earlier query from
    // narrowing this one.
    arquivos.Params().ARQLOCALIZADOR().Clear();
    arquivos.Params().TP().SetAsInteger(2);
    arquivos->Open();
    if (arquivos->IsEmpty()) {
        MensagemErro(QStringLiteral("Não foi possível visualizar o arquivo. Arquivo não encontrado no repositório!"),
            QStringLiteral("Atenção"));
        return;
    }
    TArquivo a;
    a.SetCliCodigo(Sessao.CliCodigo);
    a.SetNucCodigo(Sessao.NucCodigo);
    a.SetTabela(tabela);
    a.SetChave1(codigo);
    a.SetGuid(arquivos.ARQGUID()->AsString());
    a.SetArqNome(arquivos.ARQNOME()->AsString());
    a.SetArqDir(PastaTemporaria());
    QString nome;
    try {
        VisualizarArquivo(QString(), a, true, nome);
    } catch (const qv::io::IoError& e) {
        MensagemErro(e.message(), QStringLiteral("Atenção"));
    }
}

// --- the three editors ---------------------------------------------------------------

TfrmModeloLaudo::TfrmModeloLaudo(QWidget* parent) : TfrmModeloDocumento(ModeloLaudo(), parent)
{
}
// Like its two neighbours, it only picks the definition; what differs between the editors comes
// from that data.
TfrmModeloPPRA::TfrmModeloPPRA(QWidget* parent) : TfrmModeloDocumento(ModeloPPRA(), parent)
{
}
TfrmModeloPCMSO::TfrmModeloPCMSO(QWidget* parent) : TfrmModeloDocumento(ModeloPCMSO(), parent)
{
}

// --- the attachment dialog -----------------------------------------------------------

TfrmModeloAnexoManut::TfrmModeloAnexoManut(QWidget* parent) : TfrmPadraoFilho(parent, anexos())
{
    setObjectName(QStringLiteral("frmModeloAnexoManut"));
    SetCaption(QStringLiteral("Manutenção - Anexo"));
    resize(520, 230);
    // A new row goes in with code -1. Reading it again after the insert gives the server's code,
    // which DepoisDeAplicar() needs to file the image.
    ReabreAoInserir(Anexo::Campo::ANECODIGO);
    edtANEORDEM = Campos(1).Liga<qv::ui::TDBSpinEdit>("edtANEORDEM", Anexo::Campo::ANEORDEM.data());
    edtANEORDEM->setMinimum(1);
    edtANEORDEM->setMaximum(9999);
    edtANEDESCRICAO = Campos().Liga<qv::ui::TDBEdit>("edtANEDESCRICAO", Anexo::Campo::ANEDESCRICAO.data());
    edtANEDESCRICAO->setMaxLength(255);
    btnSelecionarArquivo = BotaoPadrao(Panel2, "btnSelecionarArquivo", QStringLiteral("Selecionar Arquivo"), 1);
    LigaBotao(ComoBotao(btnSelecionarArquivo), this, &TfrmModeloAnexoManut::btnSelecionarArquivoClick);
    lblArquivo = new QLabel(Panel2);
    lblArquivo->setObjectName(QStringLiteral("lblArquivo"));
    auto* nota = new QLabel(
        QStringLiteral("** O arquivo deverá estar nos formatos JPG ou JPEG para correto funcionamento"), Panel2);
    Campos()
        .Linha(QStringLiteral("Ordem"), edtANEORDEM)
        .Linha(QStringLiteral("Descrição"), edtANEDESCRICAO)
        .Linha(QString(), Campos().Lado({btnSelecionarArquivo, lblArquivo}))
        .Linha(QString(), nota);
}

void TfrmModeloAnexoManut::btnSelecionarArquivoClick()
{
    const QString caminho = TfrmModeloDocumento::EscolheArquivo()(
        this, QStringLiteral("Selecionar Arquivo"), QStringLiteral("Arquivos de Imagem JPEG (*.jpg *.jpeg)"));
    // Cancelling keeps the file chosen before, if there was one.
    if (caminho.isEmpty())
        return;
    // The full path is kept for the upload, while the label shows only the file name.
    Arquivo = caminho;
    lblArquivo->setText(QFileInfo(caminho).fileName());
}

bool TfrmModeloAnexoManut::Valida()
{
    const Anexo a(Linha());
    // Each entry pairs a failing condition with its message and the control concerned. Order 0
    // fails and 1 passes. The file is tested when editing too, and looked for on disk again, since
    // it may have gone after it was chosen.
    return Confere({{a.ANEORDEM()->AsInteger() < 1,
                        QStringLiteral("O campo ordem deve ser \"maior\" que 0(zero). Verifique"), edtANEORDEM},
        {Texto(Anexo::Campo::ANEDESCRICAO).isEmpty(), QStringLiteral("Informe a descrição do anexo."), edtANEDESCRICAO},
        {Arquivo.isEmpty() || !QFileInfo(Arquivo).isFile(),
            QStringLiteral("Selecione um arquivo para gravar. Verifique"), btnSelecionarArquivo}});
}

// Runs once the row is stored, because the image is filed under the row's code. Row and image are
// saved in two separate steps, so a failed upload has to be undone by hand at the end.
void TfrmModeloAnexoManut::DepoisDeAplicar(bool novo)
{
    TfrmPadraoFilho::DepoisDeAplicar(novo);
    CursorTela(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { CursorTela(Qt::ArrowCursor); });
    const Anexo a(Linha());
    TArquivo arquivo;
    arquivo.SetArqCodigo(-1);
    arquivo.SetCliCodigo(Sessao.CliCodigo);
    arquivo.SetNucCodigo(Sessao.NucCodigo);
    // The row was read again after the insert: it names its images' table.
    arquivo.SetTabela(a.ARQTABELA()->AsString());
    arquivo.SetChave1(a.ANECODIGO()->AsInteger());
    arquivo.SetGuid(QString());
    arquivo.SetArqDescricao(a.ANEDESCRICAO()->AsString());
    // The name goes without its folder, while ArqDir takes the full path of the local file.
    arquivo.SetArqNome(QFileInfo(Arquivo).fileName());
    arquivo.SetArqDir(Arquivo);
    arquivo.SetArqWeb(QStringLiteral("N"));
    // Stays false when Enviar() raises, so a caught error reaches the same undo as a plain
    // refusal.
    bool enviado = false;
    try {
        enviado = arquivo.Enviar(true, false, QString());
    } catch (const qv::sys::Error& e) {
        // The file gone or the transfer broken: told, and undone as a refusal is.
        if (e.isAbort())
            throw;
        MensagemErro(e.message(), QStringLiteral("Atenção"));
    }
    if (enviado)
        return;
    MsgInformacao(QStringLiteral("Ocorreu um erro ao armazenar o arquivo o processo será desfeito !"));
    // A new attachment goes; an edited one keeps the image it had.
    if (novo)
        TAbaLista::AplicaExclusao(Linha());
}

// Forgets the chosen file along with the row's changes, so it can't be sent with the next
// attachment.
void TfrmModeloAnexoManut::Descarta()
{
    TfrmPadraoFilho::Descarta();
    Arquivo.clear();
    lblArquivo->clear();
}
