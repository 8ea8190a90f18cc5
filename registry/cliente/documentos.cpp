/*
 * Lists a company's documents by type and lets the user add, edit, delete, view and sign them. The
 * tab and the dialog share one dataset: the tab puts a row into insert or edit, the dialog fills
 * it in, and the tab discards whatever is still in edit when the dialog closes. The file of a new
 * document is zipped into the temporary folder when chosen and uploaded under the row's ARQGUID
 * before the row is applied; viewing and deleting find it by that same GUID. On deletion the
 * stored file goes first and the row after it.
 */
#include "registry/cliente/documentos.h"

#include "core/arquivos/armazenamento.h"
#include "core/contratos/documentos.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/io/ioerror.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/abaslista.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using namespace qv::registry::cliente;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;

TfrmEmpArquivo* frmEmpArquivo = nullptr;

// Held in a variable so that the file choice can be replaced without opening a window. It must
// return the full path, or an empty string when the user cancels, as QFileDialog does.
std::function<QString(QWidget*)> TAbaDocumentos::EscolheArquivo
    = [](QWidget* dono) { return QFileDialog::getOpenFileName(dono, QStringLiteral("Selecione o Arquivo")); };

namespace {

// Screen code of the documents tab and its buttons.
constexpr int kTelaDocumentos = 3001011;
// Shared by the grid rows and the legend, so the two cannot drift apart.
const QColor kCorWeb(0, 0, 232);
// One fixed name in the temporary folder: btnPesqArquivoClick writes this zip and AntesDeAplicar
// uploads it, so it holds the file chosen last.
const QString kZip = QStringLiteral("Adm.zip");

// The order is part of the stored data: ARQTIPODOCUMENTO is the position plus 1, so "PPRA" at
// index 2 is saved as 3. Add new types at the end, and extend the dialog's radio values and the
// limit of 6 in Valida with them.
const QStringList& tipos()
{
    static const QStringList t
        = {QStringLiteral("Documentos e Laudos"), QStringLiteral("Financeiro"), QStringLiteral("PPRA"),
            QStringLiteral("PCMSO"), QStringLiteral("Laudo de Insalub. e Pericul."), QStringLiteral("Orçamento")};
    return t;
}

nomesEmpresa::cdsEmpArquivo documentos()
{
    return nomesEmpresa::cdsEmpArquivo(dmArqAdmCadEmpresa->cdsEmpArquivo);
}

bool temLinhaDocumento()
{
    return documentos()->Active() && !documentos()->IsEmpty();
}

} // namespace

// Changes the colours only when the value is 1; for null or 0 the caller's own colours stay.
void TAbaDocumentos::CorDocumento(const QVariant& web, QColor& fundo, QColor& texto)
{
    if (!web.isNull() && web.toInt() == 1) {
        fundo = kCorWeb;
        texto = Qt::white;
    }
}

// Looks at the text from the last dot on, in any case: "laudo.v2.pdf" passes, "laudo.pdf.zip" and
// a name without a dot do not.
bool TAbaDocumentos::ArquivoPDF(const QString& nome)
{
    const int ponto = nome.lastIndexOf(QLatin1Char('.'));
    return ponto >= 0 && nome.mid(ponto).toUpper() == QLatin1String(".PDF");
}

// Takes TEMP from the environment, or Qt's temporary folder when it is blank. Zipping, uploading
// and viewing all ask here, since the upload must look in the folder where the zip was written.
QString TAbaDocumentos::PastaTemp()
{
    const QString temp = VariavelAmbiente(QStringLiteral("TEMP")).trimmed();
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

TAbaDocumentos::TAbaDocumentos(TContextoCliente* form, qv::ui::TTabSheet* tsDocumentos)
    : QObject(form->Dono()), form_(form)
{
    using E = nomesEmpresa::cdsEmpresa::Campo;
    using C = nomesEmpresa::cdsEmpArquivo::Campo;
    setObjectName(QStringLiteral("abaDocumentos"));
    qv::ui::TTabSheet* tab = tsDocumentos;
    auto* lay = new QVBoxLayout(tab);
    edtRazaoSocialDoc = new qv::ui::TDBEdit(tab);
    edtRazaoSocialDoc->setObjectName(QStringLiteral("edtRazaoSocialDoc"));
    edtRazaoSocialDoc->SetDataSource(form->Dados());
    edtRazaoSocialDoc->SetDataField(E::EMPRAZAOSOCIAL);
    edtRazaoSocialDoc->setReadOnly(true);
    qv::ui::SetTag(edtRazaoSocialDoc, 1);
    lay->addWidget(edtRazaoSocialDoc);
    rgTipoDocumento = new qv::ui::TRadioGroup(QStringLiteral("Tipo de Documento"), tab);
    rgTipoDocumento->setObjectName(QStringLiteral("rgTipoDocumento"));
    rgTipoDocumento->SetItems(tipos());
    rgTipoDocumento->SetColumns(3);
    lay->addWidget(rgTipoDocumento);

    auto* lista = new QWidget(tab);
    auto* ll = new QHBoxLayout(lista);
    ll->setContentsMargins(0, 0, 0, 0);
    cxGridDBTableView6 = new qv::ui::TDBGrid(lista);
    cxGridDBTableView6->setObjectName(QStringLiteral("cxGridDBTableView6"));
    cxGridDBTableView6->SetDataSource(dmArqAdmCadEmpresa->dsEmpArquivo);
    cxGridDBTableView6->AddColumn(C::ARQDESCRICAO, QStringLiteral("Descrição"), 560);
    // A hidden column that brings ARQWEB into the grid for the drawing callback below, which reads
    // it for the row being painted and not for the dataset's current row.
    qv::ui::TGridColumn web;
    web.FieldName = C::ARQWEB;
    web.Visible = false;
    cxGridDBTableView6->AddColumn(web);
    cxGridDBTableView6->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        CorDocumento(g->Valor(row, C::ARQWEB), fundo, texto);
    };
    ll->addWidget(cxGridDBTableView6, 1);
    auto* lb = new QVBoxLayout;
    btnVisArquivo = Botao(
        lista, "btnVisArquivo", QStringLiteral("Visualizar Arquivo"), kTelaDocumentos, [this] { btnVisArquivoClick(); },
        1);
    btnOpeGerenciaAssinatura = Botao(lista, "btnOpeGerenciaAssinatura", QStringLiteral("Gerenciar Assinatura"),
        kTelaDocumentos, [this] { btnOpeGerenciaAssinaturaClick(); });
    btnIncArquivo = Botao(
        lista, "btnIncArquivo", QStringLiteral("Novo"), kTelaDocumentos, [this] { btnIncArquivoClick(); }, 0);
    btnAltArquivo = Botao(
        lista, "btnAltArquivo", QStringLiteral("Editar"), kTelaDocumentos, [this] { btnAltArquivoClick(); }, 2);
    btnExcArquivo = Botao(
        lista, "btnExcArquivo", QStringLiteral("Excluir"), kTelaDocumentos, [this] { btnExcArquivoClick(); }, 3);
    for (QWidget* b : {static_cast<QWidget*>(btnVisArquivo), static_cast<QWidget*>(btnOpeGerenciaAssinatura),
             static_cast<QWidget*>(btnIncArquivo), static_cast<QWidget*>(btnAltArquivo),
             static_cast<QWidget*>(btnExcArquivo)})
        lb->addWidget(b);
    lb->addStretch(1);
    ll->addLayout(lb);
    lay->addWidget(lista, 1);

    // The legend: the colour of the published documents.
    auto* legenda = new QWidget(tab);
    auto* lg = new QHBoxLayout(legenda);
    lg->setContentsMargins(0, 0, 0, 0);
    auto* cor = new QLabel(legenda);
    cor->setObjectName(QStringLiteral("lblCorWeb"));
    cor->setFixedSize(14, 14);
    cor->setAutoFillBackground(true);
    QPalette p = cor->palette();
    p.setColor(QPalette::Window, kCorWeb);
    cor->setPalette(p);
    lg->addWidget(cor);
    lg->addWidget(new QLabel(QStringLiteral("Publicar na WEB"), legenda));
    lg->addStretch(1);
    lay->addWidget(legenda);

    connect(rgTipoDocumento, &qv::ui::TRadioGroup::OnClick, this,
        [this] { TfrmPadrao::Protegido([this] { rgTipoDocumentoPropertiesChange(); }); });
    AoMostrar(form, tab, nullptr, [this] { tsArquivoShow(); });
}

void TAbaDocumentos::tsArquivoShow()
{
    AbreDaEmpresa(documentos());
}

void TAbaDocumentos::rgTipoDocumentoPropertiesChange()
{
    // Without a chosen item the index is negative and the present filter stays.
    const int i = rgTipoDocumento->ItemIndex();
    if (i < 0)
        return;
    const auto ds = documentos();
    // The filter is switched off while its text changes, so the rows are filtered again once, with
    // the new condition.
    ds->SetFiltered(false);
    // The index counts from 0 and the types from 1: "PCMSO" at index 3 gives "ARQTIPODOCUMENTO =
    // 4".
    ds->SetFilter(QStringLiteral("ARQTIPODOCUMENTO = %1").arg(i + 1));
    ds->SetFiltered(true);
}

// Takes the GUID and the name as arguments because after a save the current row may be another
// one. A false result and a standard exception both end in a message, so a failed viewing does not
// undo or interrupt what the caller has already saved.
void TAbaDocumentos::visualiza(const QString& guid, const QString& nome)
{
    try {
        if (!BaixarArquivoAWS(
                guid, PastaTemp(), nome, EnderecosArmazenamentoConfigurados().empresas.toString(), true, true))
            MsgInformacao(QStringLiteral("Ocorreu um erro ao visualizar o arquivo!"));
    } catch (const std::exception& e) {
        MsgInformacao(QString::fromUtf8(e.what()));
    }
}

void TAbaDocumentos::btnIncArquivoClick()
{
    // The checks run before anything is appended, so a refusal leaves no row to clean up.
    if (!form_->EmpresaGravada())
        return;
    if (!form_->ValidaServico({QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("A")}))
        return;
    if (!form_->EmpresaAtiva())
        return;
    const auto ds = documentos();
    if (!ds->Active())
        AbreDaEmpresa(ds);
    ds->Append();
    // Starting values the user can change in the dialog: the first type, "Documentos e Laudos",
    // and publication on the web switched on.
    ds.ARQTIPODOCUMENTO()->SetValue(1);
    ds.ARQWEB()->SetValue(1);
    ds.EMPCODIGO()->SetValue(CodigoEmpresa());
    ds.NUCCODIGO()->SetValue(CamposEmpresa().NUCCODIGO()->Value());
    // The GUID is made before the dialog opens because the upload stores the file under it. The
    // local copy serves the viewing afterwards.
    const QString guid = NovoGuid();
    ds.ARQGUID()->SetValue(guid);
    int resultado = qv::ui::mrCancel;
    QString nome;
    {
        // The inner block ends the dialog's life before the question below, so the saved name has
        // to be copied out of it first.
        std::unique_ptr<TfrmEmpArquivo> frm(new TfrmEmpArquivo(form_->Dono()));
        resultado = frm->LightBox();
        nome = frm->ArqNomeGravado;
        if (Editando(ds))
            TAbaLista::Descarta(ds);
    }
    // Viewed by what was saved: the type filter may hide the new row.
    if (resultado == qv::ui::mrOk && MsgConfirma(QStringLiteral("Deseja visualizar o documento inserido?")))
        visualiza(guid, nome);
}

void TAbaDocumentos::btnAltArquivoClick()
{
    if (!form_->EmpresaAtiva())
        return;
    if (!temLinhaDocumento()) {
        MsgInformacao(QStringLiteral("Sem registro para Editar"));
        return;
    }
    const auto ds = documentos();
    // Read before the dialog opens, since its refresh after saving may change the current row.
    // They remain right for the viewing because editing does not replace the stored file or its
    // name.
    const QString guid = documentos().ARQGUID()->AsString(), nome = documentos().ARQNOME()->AsString();
    ds->Edit();
    ds.EMPCODIGO()->SetValue(CodigoEmpresa());
    int resultado = qv::ui::mrCancel;
    {
        std::unique_ptr<TfrmEmpArquivo> frm(new TfrmEmpArquivo(form_->Dono()));
        resultado = frm->LightBox();
        // A row still in edit here was not saved, so its changes are dropped, the company code set
        // above included.
        if (Editando(ds))
            TAbaLista::Descarta(ds);
    }
    if (resultado == qv::ui::mrOk
        && MsgConfirma(QStringLiteral("Deseja confirmar o documento que foi inserido no cadastro?")))
        visualiza(guid, nome);
}

// Deletes the file and then the row, in that order: if the storage refuses, the row stays and
// still leads to its file.
void TAbaDocumentos::btnExcArquivoClick()
{
    if (!form_->EmpresaAtiva())
        return;
    if (!temLinhaDocumento()) {
        MsgInformacao(QStringLiteral("Sem registro para Excluir"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma a exclusão do Documento?")))
        return;
    // The row goes only once its stored file is gone (the storage's refusal is shown).
    if (!ExcluirArquivoAWS(documentos().ARQGUID()->AsString()))
        return;
    TAbaLista::AplicaExclusao(documentos());
    // Opens the list for the company again once the deletion has been handled.
    tsArquivoShow();
}

// With no document in the list the click does nothing, without a message.
void TAbaDocumentos::btnVisArquivoClick()
{
    if (temLinhaDocumento())
        visualiza(documentos().ARQGUID()->AsString(), documentos().ARQNOME()->AsString());
}

void TAbaDocumentos::btnOpeGerenciaAssinaturaClick()
{
    if (!temLinhaDocumento())
        return;
    // Judged by the extension of the stored name; the content of the file is not opened.
    if (!ArquivoPDF(documentos().ARQNOME()->AsString())) {
        MensagemErro(
            QStringLiteral("Atenção, só é possível gerenciar assinaturar de arquivos PDFs"), QStringLiteral("Atenção"));
        return;
    }
    // The signature management of the documents subsystem, by name.
    qv::contratos::documentos::RelacionarProfissionalAssinatura assinatura;
    // The request carries just the document's code, and Chama passes it on, so this tab needs only
    // the contract's header and not the signature screen itself.
    assinatura.pArqCodigo = documentos().ARQCODIGO()->AsInteger();
    qv::contratos::Chama(assinatura);
}

// --- TfrmEmpArquivo ------------------------------------------------------------------

TfrmEmpArquivo::TfrmEmpArquivo(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsEmpArquivo, nullptr, Aviso::Informacao)
{
    using C = nomesEmpresa::cdsEmpArquivo::Campo;
    setObjectName(QStringLiteral("frmEmpArquivo"));
    frmEmpArquivo = this;
    setWindowTitle(QStringLiteral("Cadastro - Documentos de Empresa"));
    resize(620, 330);
    ReeditaNaRecusa(true);
    qv::data::TDataSource* fonte = dsLinha;
    auto* caminho = new QWidget(Panel2);
    auto* lc = new QHBoxLayout(caminho);
    lc->setContentsMargins(0, 0, 0, 0);
    // A plain edit, not bound to the dataset: the local path is never saved. Its text also tells
    // Valida whether a file was chosen for a new document.
    edtCaminho = new qv::ui::TEdit(caminho);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    edtCaminho->setReadOnly(true);
    qv::ui::SetTag(edtCaminho, 1);
    lc->addWidget(edtCaminho, 1);
    btnPesqArquivo = qv::registry::cliente::Botao(
        caminho, "btnPesqArquivo", QString(), 1, [this] { btnPesqArquivoClick(); }, 1);
    lc->addWidget(btnPesqArquivo);
    rgTipoDocumento = new qv::ui::TDBRadioGroup(QStringLiteral(" Tipo de Documento "), Panel2);
    rgTipoDocumento->setObjectName(QStringLiteral("rgTipoDocumento"));
    rgTipoDocumento->SetItems(tipos());
    // Values "1" to "6" match tipos() by position, the same numbering the tab's filter uses.
    rgTipoDocumento->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        QStringLiteral("5"), QStringLiteral("6")});
    rgTipoDocumento->SetColumns(2);
    rgTipoDocumento->SetDataSource(fonte);
    rgTipoDocumento->SetDataField(C::ARQTIPODOCUMENTO);
    chkWeb = new qv::ui::TDBCheckBox(QStringLiteral("Publicar para o Cliente na Web"), Panel2);
    chkWeb->setObjectName(QStringLiteral("chkWeb"));
    chkWeb->SetDataSource(fonte);
    chkWeb->SetDataField(C::ARQWEB);
    chkWeb->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    TPainelCampos& p = Campos(1);
    p.Campo({C::ARQDESCRICAO, QStringLiteral("Descrição"), 70})
        .Widget(QStringLiteral("Caminho do Arquivo"), caminho)
        .Widget(QString(), rgTipoDocumento)
        .Widget(QString(), chkWeb);
    p.Monta();
    edtDescricao = p.Controle<qv::ui::TDBEdit>(C::ARQDESCRICAO);
    lblCaminho = p.Rotulo(QStringLiteral("Caminho do Arquivo"));
    // If the panel gives no label for that caption, it is searched by its text. It may still end
    // up null, which FormShow allows for when it greys out the file row.
    if (!lblCaminho)
        for (QLabel* l : Panel2->findChildren<QLabel*>())
            if (l->text() == QLatin1String("Caminho do Arquivo"))
                lblCaminho = l;
}

TfrmEmpArquivo::~TfrmEmpArquivo()
{
    if (frmEmpArquivo == this)
        frmEmpArquivo = nullptr;
}

// Reads the state of the shared dataset, so the answer holds only while the new row has not been
// posted; Valida and AntesDeAplicar ask before that.
bool TfrmEmpArquivo::inserindo() const
{
    return documentos()->State() == qv::data::DataSetState::Insert;
}

void TfrmEmpArquivo::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    if (inserindo())
        return;
    // The stored file of a document is not replaced by editing it.
    for (QWidget* w :
        {static_cast<QWidget*>(lblCaminho), static_cast<QWidget*>(edtCaminho), static_cast<QWidget*>(btnPesqArquivo)})
        if (w)
            w->setEnabled(false);
    // Shown in place of a path, since the place the file once came from is not kept.
    edtCaminho->setText(QStringLiteral("<ARQUIVO CARREGADO ANTERIORMENTE>"));
}

void TfrmEmpArquivo::btnPesqArquivoClick()
{
    // An unset chooser counts as a cancelled choice; in both cases the row and the earlier zip
    // stay untouched.
    const QString arquivo = TAbaDocumentos::EscolheArquivo ? TAbaDocumentos::EscolheArquivo(this) : QString();
    if (arquivo.isEmpty())
        return;
    // A zip left by an earlier attempt is never sent in place of this file.
    const QString zip = QDir(TAbaDocumentos::PastaTemp()).filePath(kZip);
    // If the old zip cannot be removed the exception leaves before the path or the row has
    // changed.
    if (QFileInfo::exists(zip) && !QFile::remove(zip))
        throw qv::io::IoError(QStringLiteral("Não foi possível apagar o arquivo \"%1\".").arg(zip));
    // The path is emptied before zipping and filled again as the last step. If CompactaArquivo
    // throws, the field stays empty and Valida asks for a file again, instead of accepting the
    // earlier path with no matching zip.
    edtCaminho->clear();
    CompactaArquivo(arquivo, zip);
    const auto ds = documentos();
    if (!Editando(ds))
        ds->Edit();
    // Only the name goes into the row, cut to 250 characters: "C:/docs/laudo.pdf" becomes
    // "laudo.pdf".
    ds.ARQNOME()->SetValue(QFileInfo(arquivo).fileName().left(250));
    edtCaminho->setText(QDir::toNativeSeparators(arquivo));
}

bool TfrmEmpArquivo::Valida()
{
    const auto ds = documentos();
    // Moves the text still being typed into the field first, so that the check sees what is on the
    // screen.
    if (edtDescricao)
        edtDescricao->DataLink().UpdateRecord();
    const qv::data::TField* tipo = ds.ARQTIPODOCUMENTO();
    // Each entry holds the condition that refuses the row, its message and its control. A type
    // that is null, 0 or 7 is refused, and a file is required only for a new document.
    return Confere({
        {ds.ARQDESCRICAO()->AsString().trimmed().isEmpty(), QStringLiteral("Descrição do Documento inválida!"),
            edtDescricao},
        {tipo->IsNull() || tipo->AsInteger() < 1 || tipo->AsInteger() > 6, QStringLiteral("Tipo de Documento inválido"),
            rgTipoDocumento},
        {inserindo() && edtCaminho->text().trimmed().isEmpty(), QStringLiteral("Selecione um Arquivo."),
            btnPesqArquivo},
    });
}

// Uploads the zip of a new document before its row is applied; an edited document skips this,
// since its stored file stays.
bool TfrmEmpArquivo::AntesDeAplicar()
{
    const auto ds = documentos();
    if (inserindo()) {
        const QString pasta = TAbaDocumentos::PastaTemp();
        // A document without its stored file could be neither viewed nor deleted:
        // a refused upload (reported by the upload) keeps the dialog open.
        if (!SubirArquivoAWS(pasta, kZip, ds.ARQGUID()->AsString()))
            return false;
        // Removed only after a successful upload: when the upload is refused the zip stays, and
        // "Gravar" can send it again without choosing the file anew.
        QFile::remove(QDir(pasta).filePath(kZip));
    }
    // Kept in the dialog for btnIncArquivoClick, which reads it after the dialog closes, when the
    // new row may be hidden by the type filter.
    ArqNomeGravado = ds.ARQNOME()->AsString();
    return true;
}

// Reloads the documents after a save, new or edited; callers must not count on the current row
// staying the same.
void TfrmEmpArquivo::DepoisDeAplicar(bool)
{
    documentos()->Refresh();
}

#include "moc_documentos.cpp"
