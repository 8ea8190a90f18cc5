/*
 * Lets the logged-in professional search documents, view them and sign the marked ones with a
 * digital certificate. Showing the screen finds the professional's code and certificate record and
 * closes it again if either is missing; the search then fills the grid using that code. A signing
 * run filters the list to the marked rows and, for each, downloads the file, signs the local copy,
 * uploads it under the same GUID and only then marks the row as signed. The credential is loaded
 * once per run and shared with AssinarPDF through credencial_, the current file through sArquivo;
 * both are dropped when the run ends.
 */
#include "documents/assinatura/assinardocumento.h"

#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/modulodados.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "documents/catalog/ArqAssinatura.h"
#include "platform/cert/cadeia.h"
#include "platform/cert/certificados.h"
#include "platform/cert/pkcs11.h"
#include "platform/data/dataset.h"
#include "platform/pdf/assinatura.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <openssl/pem.h>
#include <openssl/x509.h>

namespace nad = catalogo::frmAssinarDocumento;
namespace ncg = catalogo::ArqCadastroGeral;

namespace {

const QString kFalhaDownload = QStringLiteral("Ocorreu um erro ao visualizar o arquivo!");

// The screen's own datasets, from its catalog entry.
class TdmAssinarDocumento : public TModuloDados {
public:
    TdmAssinarDocumento() : TModuloDados(QStringLiteral("TfrmAssinarDocumento"), QStringLiteral("frmAssinarDocumento"))
    {
        CriaDoCatalogo(GanchosModulo::Consulta());
    }
};

// The token's PIN, asked each run; never kept.
QString pedePin(const QString& token)
{
    // Handed to AbreChaveToken as the callback that supplies the PIN. Cancelling returns an empty
    // string, the same as confirming an empty field.
    QDialog d;
    d.setObjectName(QStringLiteral("frmPinCertificado"));
    d.setWindowTitle(QStringLiteral("Certificado Digital A3"));
    auto* v = new QVBoxLayout(&d);
    v->addWidget(new QLabel(QStringLiteral("Informe o PIN do dispositivo \"%1\":").arg(token), &d));
    auto* pin = new QLineEdit(&d);
    pin->setObjectName(QStringLiteral("edtPin"));
    pin->setEchoMode(QLineEdit::Password);
    v->addWidget(pin);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    v->addWidget(botoes);
    if (d.exec() != QDialog::Accepted)
        return {};
    const QString r = pin->text();
    pin->clear();
    return r;
}

} // namespace

// The certificate loaded for the run: an A1 in memory or an A3 key on its token,
// with the chain checked.
struct TfrmAssinarDocumento::Credencial {
    // X509 objects are allocated by OpenSSL and have to be released with X509_free, not with
    // delete.
    struct LiberaX509 {
        void operator()(X509* x) const { X509_free(x); }
    };
    qv::cert::CredencialA1 a1;
    qv::cert::ChaveToken a3;
    std::unique_ptr<X509, LiberaX509> x509A3;
    qv::cert::CadeiaVerificada cadeia;
    // Both this and assina choose by a1.valida(), so certificate and key come from the same
    // source. The pointer is borrowed: it lives as long as this struct.
    X509* certificado() const { return a1.valida() ? a1.x509() : x509A3.get(); }
    QByteArray assina(const QByteArray& dados) const { return a1.valida() ? a1.assina(dados) : a3.assina(dados); }
};

TfrmAssinarDocumento::TfrmAssinarDocumento(QWidget* parent)
    : TfrmPadrao(parent), modulo_(std::make_unique<TdmAssinarDocumento>())
{
    using C = nad::cdsDocumento::Campo;
    setObjectName(QStringLiteral("frmAssinarDocumento"));
    SetCaption(QStringLiteral("Assinar Documentos"));
    resize(900, 540);
    // The datasets belong to modulo_; these pointers are borrowed and valid as long as it is.
    cdsDocumento = modulo_->DataSet(nad::cdsDocumento::Nome);
    cdsCertificado = modulo_->DataSet(nad::cdsCertificado::Nome);
    dsDocumento = new qv::data::TDataSource(cdsDocumento, this);
    // A refused update is cancelled and its text kept in recusa_, which btnAssinarClick adds to
    // its error after ApplyUpdates reports a failure.
    cdsDocumento->OnReconcileError = [this](qv::data::TClientDataSet*, qv::data::EReconcileError& e,
                                         qv::data::UpdateKind, qv::data::ReconcileAction& acao) {
        recusa_ = e.message();
        acao = qv::data::ReconcileAction::Cancel;
    };

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    auto* filtro = new QGridLayout;
    edtDataInicial = new qv::ui::TDateEdit(this);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataInicial->setFixedWidth(110);
    edtDataFinal = new qv::ui::TDateEdit(this);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    edtDataFinal->setFixedWidth(110);
    edtEmpresa = new qv::ui::TEdit(this);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    rgAssinado = new qv::ui::TRadioGroup(QStringLiteral("Assinado"), this);
    rgAssinado->setObjectName(QStringLiteral("rgAssinado"));
    // The order matters: btnPesquisarClick reads index 1 as signed. Index 0, set below, makes the
    // screen start on unsigned documents.
    rgAssinado->SetItems({QStringLiteral("Não"), QStringLiteral("Sim")});
    rgAssinado->SetColumns(2);
    rgAssinado->SetItemIndex(0);
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmAssinarDocumento::btnPesquisarClick,
        QColor(0x00, 0x00, 0x80));
    filtro->addWidget(new QLabel(QStringLiteral("Data Inicial"), this), 0, 0);
    filtro->addWidget(new QLabel(QStringLiteral("Data Final"), this), 0, 1);
    filtro->addWidget(new QLabel(QStringLiteral("Empresa"), this), 0, 2);
    filtro->addWidget(edtDataInicial, 1, 0);
    filtro->addWidget(edtDataFinal, 1, 1);
    filtro->addWidget(edtEmpresa, 1, 2);
    filtro->addWidget(rgAssinado, 0, 3, 2, 1);
    filtro->addWidget(btnPesquisar, 1, 4);
    filtro->setColumnStretch(2, 1);
    raiz->addLayout(filtro);

    chkSelTodas = new qv::ui::TCheckBox(QStringLiteral("Selecionar Todos"), this);
    chkSelTodas->setObjectName(QStringLiteral("chkSelTodas"));
    LigaBotao(chkSelTodas, this, &TfrmAssinarDocumento::chkSelTodasClick);
    raiz->addWidget(chkSelTodas);

    grdDocumento = new qv::ui::TDBGrid(this);
    grdDocumento->setObjectName(QStringLiteral("grdDocumento"));
    grdDocumento->SetDataSource(dsDocumento);
    // AddCheckColumn returns the index of the new column, which setColumnWidth needs to narrow it.
    grdDocumento->setColumnWidth(grdDocumento->AddCheckColumn(QLatin1String(C::SELECIONADO), QStringLiteral(" ")), 30);
    grdDocumento->AddColumn(QLatin1String(C::EMPRAZAOSOCIAL), QStringLiteral("Empresa"), 280);
    grdDocumento->AddColumn(QLatin1String(C::ARQDESCRICAO), QStringLiteral("Descrição"), 380);
    grdDocumento->AddColumn(QLatin1String(C::ASSDATAINCLUSAO), QStringLiteral("Data"), 130);
    raiz->addWidget(grdDocumento, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    btnVisArquivo = Botao(this, "btnVisArquivo", QStringLiteral("Visualizar Documento"), 1,
        &TfrmAssinarDocumento::btnVisArquivoClick, QColor(0x00, 0x00, 0x80));
    btnAssinar = Botao(this, "btnAssinar", QStringLiteral("Assinar"), 1, &TfrmAssinarDocumento::btnAssinarClick,
        QColor(0x00, 0x64, 0x00));
    rodape->addWidget(btnVisArquivo);
    rodape->addWidget(btnAssinar);
    raiz->addLayout(rodape);
}

TfrmAssinarDocumento::~TfrmAssinarDocumento()
{
    // The grid is a child widget and outlives the members: modulo_ and its datasets go first, the
    // children later in the QWidget destructor. Detaching here keeps the grid from reaching a
    // dataset that no longer exists.
    grdDocumento->SetDataSource(nullptr);
}

void TfrmAssinarDocumento::fecha()
{
    // After the show: the screen closes once its window is up.
    QMetaObject::invokeMethod(
        this, [this] { Close(); }, Qt::QueuedConnection);
}

void TfrmAssinarDocumento::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    CursorTela(Qt::WaitCursor);
    // Puts the arrow back on each way out, including the early returns below.
    auto padrao = qScopeGuard([] { CursorTela(Qt::ArrowCursor); });
    const QDate hoje = qv::sys::Clock::today();
    edtDataInicial->SetDate(hoje.addDays(-10));
    edtDataFinal->SetDate(hoje);
    const ncg::cdsUsuario usuario = ncg::cdsUsuario::De(dmArqCadastroGeral);
    // Closed before the parameters change, so that Open fetches with the new values; the other
    // queries here follow the same order.
    usuario->Close();
    usuario.Params().TIPOPARAMETRO().SetAsInteger(3);
    usuario.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    usuario.Params().TIPOPARAMETRO2().SetAsInteger(2);
    usuario.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    usuario->Open();
    // IsEmpty comes first so that the field is read from a real row. A user without a professional
    // code is turned away just like a user who was not found.
    if (usuario->IsEmpty() || usuario.PROCODIGO()->IsNull()) {
        MsgInformacao(QStringLiteral("Usuário logado no sistema não é autorizado a realizar atendimento!"));
        // fecha only queues the closing, so the return is needed to keep the rest from running
        // without a professional.
        fecha();
        return;
    }
    // Kept for the life of the screen; each search filters by it.
    proCodigo_ = usuario.PROCODIGO()->AsInteger();
    const nad::cdsCertificado cert(cdsCertificado);
    cert->Close();
    cert.Params().PROCODIGO().SetAsInteger(proCodigo_);
    cert->Open();
    // Null, empty and blank types all count as not configured. Whether the type is A1 or A3 is
    // decided when signing starts.
    if (cert->IsEmpty() || cert.PROTIPOCERTIFICADO()->IsNull()
        || cert.PROTIPOCERTIFICADO()->AsString().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("O certificado digital do usuário logado não está configurado corretamente. "
                                     "Verifique o cadastro do profissional."));
        fecha();
        return;
    }
}

void TfrmAssinarDocumento::btnPesquisarClick()
{
    CursorTela(Qt::WaitCursor);
    auto padrao = qScopeGuard([] { CursorTela(Qt::ArrowCursor); });
    const nad::cdsDocumento doc(cdsDocumento);
    doc->Close();
    doc.Params().PROCODIGO().SetAsInteger(proCodigo_);
    // Only "Sim" gives 1; any other index, including none selected, gives 0.
    doc.Params().ASSINADO().SetAsInteger(rgAssinado->ItemIndex() == 1 ? 1 : 0);
    doc.Params().DATAINICIAL().SetAsDate(edtDataInicial->Date());
    doc.Params().DATAFINAL().SetAsDate(edtDataFinal->Date());
    // Adds the SQL wildcard, so the typed text acts as a prefix: "Cli" is sent as "Cli%" and an
    // empty field as "%".
    doc.Params().EMPRAZAOSOCIAL().SetAsString(edtEmpresa->text() + QLatin1Char('%'));
    doc->Open();
    // The tick belonged to the previous list and says nothing about the rows just loaded.
    chkSelTodas->SetChecked(false);
}

void TfrmAssinarDocumento::chkSelTodasClick()
{
    const nad::cdsDocumento doc(cdsDocumento);
    if (!doc->Active() || doc->IsEmpty())
        return;
    const QString marca = chkSelTodas->Checked() ? QStringLiteral("S") : QStringLiteral("N");
    // Keeps the grid from following the cursor through each row while the marks are written.
    doc->DisableControls();
    // Runs even if an edit throws, and moves to the first row before the grid is attached again,
    // so the grid shows the top of the list.
    auto volta = qScopeGuard([&] {
        doc->First();
        doc->EnableControls();
    });
    // Writes "S" or "N" in SELECIONADO, the field that the signing filter tests.
    for (doc->First(); !doc->Eof(); doc->Next()) {
        doc->Edit();
        doc.SELECIONADO()->SetAsString(marca);
        doc->Post();
    }
}

void TfrmAssinarDocumento::btnVisArquivoClick()
{
    const nad::cdsDocumento doc(cdsDocumento);
    if (!doc->Active() || doc->IsEmpty())
        return;
    QString pasta = PastaTemporaria();
    const int chave = doc.ARQCHAVEREFERENCIA()->AsInteger();
    // Key 57, for instance, adds "57" to the end of the path; with a key below 1 the temporary
    // folder is used as it is.
    if (chave >= 1)
        pasta += QString::number(chave);
    if (!BaixarArquivoAWS(doc.ARQGUID()->AsString(), pasta, doc.ARQNOME()->AsString(), QString(), true))
        MsgInformacao(kFalhaDownload);
}

void TfrmAssinarDocumento::CarregaCertificadoA1()
{
    const nad::cdsCertificado cert(cdsCertificado);
    if (cert.PROCERTA1BINARIO()->IsNull() || cert.PROCERTA1BINARIO()->AsBytes().isEmpty())
        throw qv::sys::Error(
            QStringLiteral("Certificado digital A1 não foi gravado corretamente no cadastro do profissional."));
    // Opened from memory: the key is never written to disk.
    auto c = std::make_unique<Credencial>();
    // Turns the certificate error into qv::sys::Error with a readable lead, which the signing run
    // then shows to the user.
    try {
        c->a1 = qv::cert::AbrePkcs12(cert.PROCERTA1BINARIO()->AsBytes(), cert.PROCERTSENHA()->AsString().toUtf8());
    } catch (const qv::cert::CertificadoError& e) {
        throw qv::sys::Error(QStringLiteral("Problemas para carregar o certificado.\n") + e.message());
    }
    c->cadeia = qv::cert::VerificaCadeia(c->a1.x509(), c->a1.cadeia(), qv::sys::Clock::now());
    // Assigned last: if anything above throws, credencial_ stays empty instead of holding a
    // half-loaded certificate.
    credencial_ = std::move(c);
}

void TfrmAssinarDocumento::CarregaCertificadoA3()
{
    const nad::cdsCertificado cert(cdsCertificado);
    const QString serie = cert.PROCERTA3NUMSERIE()->AsString().trimmed();
    if (serie.isEmpty())
        throw qv::sys::Error(QStringLiteral("Certificado digital não está com a chave configurado corretamente. "
                                            "Verifique o cadastro do profissional."));
    // The personal store in order; the first certificate of that serial.
    const QLocale local;
    // Both serials are raised to upper case before comparing, so "0a1b" in the record finds "0A1B"
    // in the store.
    const QString procurada = local.toUpper(serie);
    QByteArray der;
    for (const qv::cert::Certificado& c : qv::cert::CertificadosPessoais())
        if (local.toUpper(c.serie) == procurada) {
            der = c.der;
            break;
        }
    if (der.isEmpty())
        throw qv::sys::Error(QStringLiteral("Certificado digital não localizado. Verifique se o certificado "
                                            "configurado está instalado nesse computador."));
    auto c = std::make_unique<Credencial>();
    // d2i_X509 moves the pointer it is given past the bytes it reads, so it gets this separate
    // one. It returns null when the bytes are not a certificate, which is tested below.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    c->x509A3.reset(d2i_X509(nullptr, &p, long(der.size())));
    if (!c->x509A3)
        throw qv::sys::Error(QStringLiteral("Problemas para carregar o certificado."));
    // The intermediate list is empty because only the certificate itself was taken from the store;
    // the A1 path passes the chain found in its container.
    c->cadeia = qv::cert::VerificaCadeia(c->x509A3.get(), {}, qv::sys::Clock::now());
    // The key is opened last, so an unreadable certificate ends the load before the token is
    // involved.
    c->a3 = qv::cert::AbreChaveToken(c->x509A3.get(), pedePin);
    credencial_ = std::move(c);
}

void TfrmAssinarDocumento::AssinarPDF()
{
    const nad::cdsDocumento doc(cdsDocumento);
    const nad::cdsCertificado cert(cdsCertificado);
    qv::pdf::Assinante a;
    // Expects credencial_ to be loaded and the dataset to stand on the row whose file sArquivo
    // names; btnAssinarClick sets up all of this before the call.
    a.certificado = credencial_->certificado();
    a.cadeia = credencial_->cadeia.certificados;
    a.lcrs = credencial_->cadeia.lcrs;
    // A plain pointer is enough for the lambda: credencial_ keeps the object until the run ends,
    // after AssinaPdf has returned.
    const Credencial* c = credencial_.get();
    a.assina = [c](const QByteArray& dados) { return c->assina(dados); };
    qv::pdf::Aparencia ap;
    ap.autor = cert.PRONOME()->AsString();
    ap.momento = qv::sys::Clock::now().toUTC();
    // Each signer's box to the right of the earlier ones; a row above when the
    // page has no room left on the right.
    ap.x = 20;
    ap.y = 20;
    ap.posicao = doc.TOTAL_ASSINATURA()->AsInteger();
    ap.largura = 230;
    ap.altura = 40;
    ap.fonteTitulo = 4.5;
    ap.fonteTexto = 4.0;
    ap.legenda = QStringLiteral("Assinador por");
    ap.todasPaginas = true;
    ap.filtro = QStringLiteral("Adobe.PPKMS");
    // Works on the file at sArquivo, the same path that the caller uploads next.
    qv::pdf::AssinaPdf(sArquivo, a, ap);
}

void TfrmAssinarDocumento::btnAssinarClick()
{
    const nad::cdsDocumento doc(cdsDocumento);
    if (!doc->Active())
        return;
    CursorTela(Qt::WaitCursor);
    // From here the loop sees only marked rows. The marking edit further down does not touch
    // SELECIONADO, so the row stays in the filter and Next moves on from it.
    doc->SetFilter(QStringLiteral("SELECIONADO = 'S'"));
    doc->SetFiltered(true);
    // However the run ends: the whole list again, on its first row, and no key
    // or working copy left behind.
    auto fim = qScopeGuard([&] {
        credencial_.reset();
        doc->SetFiltered(false);
        doc->SetFilter(QString());
        doc->First();
        chkSelTodas->SetChecked(false);
        sArquivo.clear();
        CursorTela(Qt::ArrowCursor);
    });
    doc->First();
    // Nothing marked ends the run without a message; the guard still restores the full list.
    if (doc->IsEmpty())
        return;
    // The working copies: a folder of this run's own, private to the user,
    // removed with everything in it when the run ends.
    QTemporaryDir trabalho(QDir(PastaTemporaria()).filePath(QStringLiteral("QuilvaneAssinatura-XXXXXX")));
    if (!trabalho.isValid()) {
        MsgInformacao(QStringLiteral("Não foi possível criar a pasta de trabalho da assinatura."));
        return;
    }
    // linhas counts the rows taken up and also names their folders; gravadas counts those that
    // went through to the end. The closing message compares the two.
    int linhas = 0;
    int gravadas = 0;
    try {
        const QString tipo = nad::cdsCertificado(cdsCertificado).PROTIPOCERTIFICADO()->AsString().trimmed();
        for (; !doc->Eof(); doc->Next()) {
            ++linhas;
            // Used for the local file and for the upload. An empty result stops the whole run, not
            // just this row.
            const QString nome = NomeArquivoSeguro(doc.ARQNOME()->AsString());
            if (nome.isEmpty())
                throw qv::sys::Error(
                    QStringLiteral("Nome de arquivo inválido: \"%1\".").arg(doc.ARQNOME()->AsString().left(80)));
            // One numbered folder per row, so two documents both called "laudo.pdf" become
            // 1/laudo.pdf and 2/laudo.pdf and do not overwrite each other.
            const QString pasta = QDir(trabalho.path()).filePath(QString::number(linhas));
            sArquivo = QDir(pasta).filePath(nome);
            // Both are required: the download has to report success and the file has to be where
            // the signature will look for it.
            if (!BaixarArquivoAWS(doc.ARQGUID()->AsString(), pasta, nome, QString(), false) || !QFile::exists(sArquivo))
                throw qv::sys::Error(kFalhaDownload);
            // Loaded after the first successful download and reused for the remaining rows, so the
            // certificate is opened and its chain checked once per run.
            if (!credencial_) {
                if (tipo == QLatin1String("A1"))
                    CarregaCertificadoA1();
                else if (tipo == QLatin1String("A3"))
                    CarregaCertificadoA3();
                else {
                    MensagemErro(QStringLiteral("O certificado digital não está configurado corretamente. "
                                                "Necessário configurar como A1 ou A3"),
                        QStringLiteral("Atenção"));
                    // Leaves without the closing summary; the guard and the temporary folder still
                    // tidy up.
                    return;
                }
            }
            AssinarPDF();
            // Uploaded before the row is marked, so a failed upload cannot leave a row marked as
            // signed. Such a row counts in linhas but not in gravadas.
            if (!SubirArquivoAWS(pasta, nome, doc.ARQGUID()->AsString())) {
                QFile::remove(sArquivo);
                continue; // the upload told why; the row stays unmarked
            }
            QFile::remove(sArquivo);
            // Emptied first so that the message below cannot carry the refusal of an earlier row.
            recusa_.clear();
            doc->Edit();
            doc.ASSASSINADO()->SetAsInteger(1);
            doc.ASSDATAASSINATURA()->SetAsDateTime(qv::sys::Clock::now());
            doc->Post();
            // Zero means no error is tolerated; the result is the number of errors. The reconcile
            // handler set in the constructor runs during this call and fills recusa_. Applying row
            // by row means that a later failure does not undo the rows already finished.
            if (doc->ApplyUpdates(0) > 0)
                throw qv::sys::Error(QStringLiteral("Problemas ao marcar o documento como assinado.\n") + recusa_);
            ++gravadas;
        }
    } catch (const std::exception& e) {
        // Only qv::sys::Error carries a QString message; the text of other exceptions comes from
        // what() and is read in the local encoding.
        const auto* erro = dynamic_cast<const qv::sys::Error*>(&e);
        MsgInformacao(erro ? erro->message() : QString::fromLocal8Bit(e.what()));
        QFile::remove(sArquivo);
        // The filter is removed before Refresh so that the whole list is read again, not just the
        // marked rows. Rows signed before the error show their new state.
        doc->SetFiltered(false);
        doc->Refresh();
        return;
    }
    doc->SetFiltered(false);
    doc->Refresh();
    // With 3 marked rows and one failed upload, linhas is 3 and gravadas 2, so the message says "2
    // de 3". Rows that stopped the run by an exception do not get here.
    if (gravadas == linhas)
        MsgInformacao(QStringLiteral("Arquivos assinados e gravados com sucesso!"));
    else
        MsgInformacao(QStringLiteral("%1 de %2 arquivos foram assinados e gravados; os demais continuam aguardando a "
                                     "assinatura.")
                          .arg(gravadas)
                          .arg(linhas));
}
