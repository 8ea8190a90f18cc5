// The signing of the stored PDF documents as the professionals meet it: a PCMSO
// filed in the company's documents (the filing asks the server for the
// signing rows of the analysis's professionals), then signed in turn by three
// professionals (A1, A3 on a SoftHSM2 token, A1) from "Técnico > Assinar
// Documentos"; poppler's pdfsig checks every signature of the stored file and
// the boxes stand where each signer's place puts them. The refusals leave the
// row unsigned and the stored file as it was (a refused upload too); no key
// reaches the disk. The signers are opened from the client registry's
// "Documentos" tab and its "Gerenciar Assinatura".
#include "core/arquivos/armazenamento.h"
#include "core/main/subsistema.h"
#include "core/session/sessao.h"
#include "core/testing/modal.h"
#include "core/testing/passeio.h"
#include "documents/assinatura/assinardocumento.h"
#include "documents/assinatura/empresaassinadocprofissional.h"
#include "documents/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/pdf/testing/autoridade.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"
#include "risk/subsistema.h"
#include "server/storage-standin/storage_standin.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <podofo/podofo.h>

using namespace qvtest;

namespace {

// Accepts a document to open and keeps its path, but refuses to start programs, so filing the PDF
// brings up no viewer. It has no default printer and picks no folder.
class Desktop : public qv::sys::Desktop {
public:
    QStringList abertos;
    bool openDocument(const QString& p) override
    {
        abertos << p;
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return false; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

constexpr int kAnalise = 20501;
// The first three sign in turn, with a certificate file, a token and another file. The fourth is
// left out of the PCMSO's signers and takes on a different faulty setup in each refusal.
constexpr int kA1 = 20501, kA3 = 20502, kA1b = 20503, kRecusas = 20504;

// Key files in the temporary folder; with `trabalho`, the signing's working folders too.
QStringList chavesNoTemporario(const QString& pasta, bool trabalho = true)
{
    QStringList r;
    // Folders are listed along with files because the signing's working folder is recognised by
    // its own name, and hidden entries are included so that a key cannot go unnoticed.
    QDirIterator it(
        pasta, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString n = QFileInfo(f).fileName();
        // Matches on the extension of a key file, on the prefix of a certificate file and, if
        // asked, on the prefix of the working folder.
        if (n.endsWith(QLatin1String(".pfx"), Qt::CaseInsensitive) || n.endsWith(QLatin1String(".p12"))
            || n.endsWith(QLatin1String(".key")) || n.startsWith(QLatin1String("CERT_PRO_"))
            || (trabalho && n.startsWith(QLatin1String("QuilvaneAssinatura-"))))
            r << f;
    }
    return r;
}

// Builds everything a signature needs: a certificate authority with five holders, a token with the
// second one's key, a storage server over the program's file store, and four professionals tied to
// one analysis. Tests switch the logged user between these professionals and drive the real
// screens.
class Assinatura : public PasseioPrograma {
public:
    void Registra() override
    {
        // The registrations last for the whole process while the fixture is built anew for each
        // test, so a static flag lets them run once.
        static bool feito = false;
        if (!feito) {
            qv::core::RegistraSubsistema();
            qv::registry::RegistraSubsistema();
            qv::risk::RegistraSubsistema();
            qv::documents::RegistraSubsistema();
        }
        feito = true;
    }
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, but TearDown still runs and must
        // cope with a storage that was never made.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfsig")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("certutil")).isEmpty()
            || AutoridadeTeste::moduloSoftHsm().isEmpty())
            GTEST_SKIP() << "pdfsig, certutil or SoftHSM2 missing";
        ASSERT_TRUE(pasta.isValid());
        ac = std::make_unique<AutoridadeTeste>(pasta.filePath(QStringLiteral("ac")));
        s1 = ac->emite(QStringLiteral("Dra. Ana Lúcia Peçanha"), QStringLiteral("senha-ana"));
        // This password goes unused: the professional is set up below with neither file nor
        // password, and his key is reached through the token's PIN.
        s2 = ac->emite(QStringLiteral("Eng. João Barbosa"), QStringLiteral("nao-usada"));
        s3 = ac->emite(QStringLiteral("Téc. Márcia Souza"), QStringLiteral("senha-marcia"));
        // Valid from 1 January 2020 to 1 January 2021; the refusal quotes the second date as
        // 01/01/2021.
        vencido = ac->emite(QStringLiteral("Vencido"), QStringLiteral("v"), QStringLiteral("20200101000000Z"),
            QStringLiteral("20210101000000Z"));
        revogado = ac->emite(QStringLiteral("Revogado"), QStringLiteral("r"));
        // Revoked here so that the list handed over below through ac->lcr() can already name it.
        ac->revoga(revogado);
        // The A3: its key on the token only, its certificate in the personal store.
        conf = ac->tokenSoftHsm(s2, pin);
        // An empty result means that the token could not be made, and the A3 turn would then have
        // nothing to sign with.
        ASSERT_FALSE(conf.isEmpty());
        const QString loja = pasta.filePath(QStringLiteral("loja"));
        QDir().mkpath(loja);
        // Only the certificate is copied, so a signature that works proves that the key was used
        // inside the token.
        ASSERT_TRUE(QFile::copy(s2.pem, loja + QStringLiteral("/a3.pem")));
        // The environment is set before the base class brings the program up, so the store, the
        // token module, the trusted root and the revocation list are in place from its start.
        qputenv("QUILVANE_CERTIFICADOS_PASTA", loja.toLocal8Bit());
        qputenv("QUILVANE_PKCS11_MODULO", AutoridadeTeste::moduloSoftHsm().toLocal8Bit());
        qputenv("QUILVANE_ASSINATURA_CONFIANCA", ac->raiz().toLocal8Bit());
        qputenv("QUILVANE_ASSINATURA_LCR", QFileInfo(ac->lcr()).absolutePath().toLocal8Bit());
        PasseioPrograma::SetUp();
        if (HasFatalFailure())
            return;
        // Made after the base SetUp because it needs the running server's configuration. It serves
        // the same folder as the server, which is why objeto() can find the stored file on disk.
        storage = std::make_unique<qv::standin::StorageStandin>(app->config().fileStoreDir, pasta.filePath("emp"));
        ASSERT_GT(storage->start(), 0);
        DefineEnderecosArmazenamento({storage->mainUrl(), storage->companyUrl()});
        cliente = banco("SELECT CLICODIGO FROM USUARIO WHERE USUCODIGO = ?", {Sessao.UsuCodigo}).toInt();
        // MIN over no rows gives NULL, read as 0, so the check below also catches a user whose
        // núcleo has no company.
        empresa = banco("SELECT MIN(e.EMPCODIGO) FROM EMPRESA e JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO "
                        "WHERE n.CLICODIGO = ? AND e.NUCCODIGO = ?",
            {cliente, Sessao.NucCodigo})
                      .toInt();
        ASSERT_GT(empresa, 0);
        profissional(kA1, QStringLiteral("Dra. Ana Lúcia Peçanha"), "A1", s1.pfx, s1.senha, {});
        // The A3 has neither file nor password in the database, only the serial number by which
        // his certificate is looked up in the store.
        profissional(kA3, QStringLiteral("Eng. João Barbosa"), "A3", {}, {}, s2.serie.toLower());
        profissional(kA1b, QStringLiteral("Téc. Márcia Souza"), "A1", s3.pfx, s3.senha, {});
        profissional(kRecusas, QStringLiteral("Recusado"), "A1", vencido.pfx, vencido.senha, {});
        // All four are linked to the user's núcleo, the refused one too, since he opens the same
        // screen and is picked in the professional search.
        for (int p : {kA1, kA3, kA1b, kRecusas})
            exec("INSERT INTO PRONUCLEO (NUCCODIGO, PROCODIGO) VALUES (?, ?)", {Sessao.NucCodigo, p});
        exec("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO) VALUES (?, ?)", {kAnalise, empresa});
        int ordem = 0;
        // The order runs 1, 2, 3 through ++ordem, and the first test expects the signing rows in
        // that same order.
        for (int p : {kA1, kA3, kA1b})
            exec("INSERT INTO ANAPROFISSIONAL (ANACODIGO, PROCODIGO, TPPCODIGO, APRPCMSO, APRORDEM) "
                 "VALUES (?, ?, 1, 1, ?)",
                {kAnalise, p, ++ordem});
        // One not marked for the PCMSO: no row for him.
        exec("INSERT INTO ANAPROFISSIONAL (ANACODIGO, PROCODIGO, TPPCODIGO, APRLAUDO) VALUES (?, ?, 1, 1)",
            {kAnalise, kRecusas});
    }
    void Configura(qv::appserver::Config& c) override
    {
        // The base class goes first so that this folder is the one that stays set.
        PasseioPrograma::Configura(c);
        c.fileStoreDir = pasta.filePath(QStringLiteral("armazenamento"));
    }
    void TearDown() override
    {
        // The addresses are withdrawn before the storage goes, so that nothing is sent to a server
        // that has ended; the storage in turn goes before the program whose folder it serves.
        DefineEnderecosArmazenamento({});
        storage.reset();
        PasseioPrograma::TearDown();
        // Environment variables outlive the fixture, so they are cleared lest later tests in the
        // same process pick up a folder that is deleted.
        for (const char* v : {"QUILVANE_CERTIFICADOS_PASTA", "QUILVANE_PKCS11_MODULO", "QUILVANE_ASSINATURA_CONFIANCA",
                 "QUILVANE_ASSINATURA_LCR", "SOFTHSM2_CONF"})
            qunsetenv(v);
    }
    void exec(const QString& sql, const QVariantList& v = {})
    {
        // The tests write straight to the database the running server works on, so each statement
        // takes the server's own lock.
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql, v);
    }
    void profissional(int codigo, const QString& nome, const char* tipo, const QByteArray& pfx, const QString& senha,
        const QString& serie)
    {
        // Empty values are stored as NULL and not as empty texts, so a professional without a
        // certificate file, password or serial looks like one who was never given it.
        exec("INSERT INTO PROFISSIONAL (PROCODIGO, CLICODIGO, PRONOME, PROATIVO, PROTIPOCERTIFICADO, PROCERTA1BINARIO, "
             "PROCERTSENHA, PROCERTA3NUMSERIE) VALUES (?, ?, ?, 1, ?, ?, ?, ?)",
            {codigo, cliente, nome, QString::fromLatin1(tipo), pfx.isEmpty() ? QVariant() : QVariant(pfx),
                senha.isEmpty() ? QVariant() : QVariant(senha), serie.isEmpty() ? QVariant() : QVariant(serie)});
    }
    // The logged user acts as this professional.
    void comoProfissional(const QVariant& p)
    {
        // An empty QVariant writes NULL, a user tied to no professional. Call it before opening
        // the signing screen, which judges the professional as it opens.
        exec("UPDATE USUARIO SET PROCODIGO = ? WHERE USUCODIGO = ?", {p, Sessao.UsuCodigo});
    }
    // The PCMSO printed and filed: the stored file's code.
    int arquiva()
    {
        // Files a two-page PDF, so the signature boxes can be checked on more than one page.
        const QString origem = pasta.filePath(QStringLiteral("origem"));
        QDir().mkpath(origem);
        FazPdf(origem + QStringLiteral("/PCMSO.pdf"), 2, "PCMSO - Programa de Controle Medico de Saude Ocupacional");
        Desktop desktop;
        qv::sys::ScopedDesktop usa(desktop);
        // The analysis code given last is what leads to the signing rows: its professionals marked
        // for the PCMSO each get one.
        AnexarArquivoEmpresa(QStringLiteral("PCMSO 2026 - Unidade 20501"), QStringLiteral("PCMSO.pdf"), origem,
            QStringLiteral("PCMSO.zip"), empresa, 4, false, false, kAnalise);
        // Nothing filed gives NULL and so 0, which the tests catch with ASSERT_GT before they go
        // on.
        return banco(
            "SELECT MAX(ARQCODIGO) FROM EMPARQUIVO WHERE EMPCODIGO = ? AND ARQDESCRICAO = 'PCMSO 2026 - Unidade 20501'",
            {empresa})
            .toInt();
    }
    QString objeto(int arquivo)
    {
        // The code is stored in braces while the file on disk is named without them in lower case:
        // "{AB-12}" becomes "ab-12".
        QString guid = banco("SELECT ARQGUID FROM EMPARQUIVO WHERE ARQCODIGO = ?", {arquivo}).toString();
        guid = guid.mid(1, guid.size() - 2).toLower();
        return QDir(app->config().fileStoreDir).filePath(guid);
    }
    // The signing screen: search, tick the first row (its check cell, or
    // "Selecionar Todos"), "Assinar"; `antes` runs before the click.
    void assina(bool todos, std::function<void(QWidget*)> durante = {}, std::function<void()> antes = {})
    {
        abreTela("dxbtnAssinaDocumento", "frmAssinarDocumento", [&](QWidget* w) {
            auto* tela = static_cast<TfrmAssinarDocumento*>(w);
            clica(tela->btnPesquisar);
            // Exactly one document must be waiting; with one row, ticking the first cell and
            // ticking the whole list come to the same selection.
            ASSERT_EQ(tela->cdsDocumento->RecordCount(), 1);
            if (todos) {
                clica(tela->chkSelTodas);
            } else {
                qv::ui::TDBGrid* g = tela->grdDocumento;
                // The click goes to the centre of the cell in the viewport's coordinates, as a
                // user's would, so it passes through the grid's own handling of the check column.
                const QRect r = g->visualRect(g->model()->index(0, 0));
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
            }
            // Whichever way it was ticked, the mark has to reach the data set.
            EXPECT_EQ(tela->cdsDocumento->FieldByName(QStringLiteral("SELECIONADO"))->AsString(), "S");
            // Runs when the list is loaded and ticked but not yet signed, so a test can change the
            // row behind the screen's back.
            if (antes)
                antes();
            // Arranged before the click, because the click does not return while the PIN window is
            // open.
            if (durante)
                QuandoModal(QStringLiteral("frmPinCertificado"), [&](QWidget* d) { durante(d); });
            clica(tela->btnAssinar);
            // Taken right after the run and kept, as the screen itself is gone once the walk ends.
            ultimaTela = tela->grab();
            // After the run: the whole list, on its first row.
            EXPECT_FALSE(tela->cdsDocumento->Filtered());
            EXPECT_TRUE(tela->cdsDocumento->IsEmpty() || tela->cdsDocumento->RecNo() == 1);
            // Escape is tried first, the user's way out; close() follows only if the screen is
            // still up, so that the walk can end.
            QTest::keyClick(tela, Qt::Key_Escape);
            if (tela->isVisible())
                tela->close();
        });
    }

    // Declared first and so destroyed last: the authority, the certificate store and the file
    // store all live inside it.
    QTemporaryDir pasta;
    std::unique_ptr<AutoridadeTeste> ac;
    // The first three are the valid signers, in the order in which they sign; the other two serve
    // the refusals.
    Signatario s1, s2, s3, vencido, revogado;
    QString conf;
    // Given to the token when it is made and typed again in the PIN window, so both must come from
    // this one field.
    const QString pin = QStringLiteral("2468");
    std::unique_ptr<qv::standin::StorageStandin> storage;
    int cliente = 0, empresa = 0;
    QPixmap ultimaTela;
};

// Each turn signs the file the previous one stored, so the final copy carries all three
// signatures, with the token's in the middle between two from certificate files.
TEST_F(Assinatura, ThreeProfessionalsSignInTurnAndPdfsigFindsEverySignatureValid)
{
    const int arquivo = arquiva();
    ASSERT_GT(arquivo, 0) << caixas.texts().join(' ').toStdString() << erros.join(' ').toStdString();
    // One row per professional of the analysis who signs its PCMSO, in its order.
    EXPECT_EQ(banco("SELECT GROUP_CONCAT(PROCODIGO) FROM (SELECT PROCODIGO FROM ARQASSINATURA WHERE ARQCODIGO = ? "
                    "ORDER BY ASSCODIGO)",
                  {arquivo})
                  .toString(),
        QStringLiteral("20501,20502,20503"));
    const QString temp = qEnvironmentVariable("TEMP");
    struct Vez {
        int profissional;
        bool todos;
        bool a3;
    };
    // The middle turn differs in both respects: it ticks the single row and uses the token.
    for (const Vez& v : {Vez{kA1, true, false}, Vez{kA3, false, true}, Vez{kA1b, true, false}}) {
        comoProfissional(v.profissional);
        caixas.clear();
        QString token;
        QStringList chavesDurante;
        auto pinDoToken = [&](QWidget* d) {
            // Looked at while the signing is under way. The working folder may rightly exist at
            // this moment, so only key files are searched for.
            chavesDurante = chavesNoTemporario(temp, false);
            digita(acha<QLineEdit>(d, "edtPin"), pin);
            tecla(Qt::Key_Return);
        };
        // An A1 turn passes an empty function, so no PIN window is waited for.
        assina(v.todos, v.a3 ? std::function<void(QWidget*)>(pinDoToken) : std::function<void(QWidget*)>());
        // Stops here when no box was shown, since last() below needs at least one.
        ASSERT_FALSE(caixas.shown().isEmpty());
        EXPECT_EQ(caixas.last().text, QStringLiteral("Arquivos assinados e gravados com sucesso!"))
            << caixas.texts().join(QLatin1Char('|')).toStdString();
        // The row must tell that it is signed, on which day and by which user; date() drops the
        // time, leaving the same form as ISODate.
        EXPECT_EQ(banco("SELECT ASSASSINADO FROM ARQASSINATURA WHERE ARQCODIGO = ? AND PROCODIGO = ?",
                      {arquivo, v.profissional})
                      .toInt(),
            1);
        EXPECT_EQ(banco("SELECT date(ASSDATAASSINATURA) FROM ARQASSINATURA WHERE ARQCODIGO = ? AND PROCODIGO = ?",
                      {arquivo, v.profissional})
                      .toString(),
            qv::sys::Clock::today().toString(Qt::ISODate));
        EXPECT_EQ(banco("SELECT USUCODIGOASSINATURA FROM ARQASSINATURA WHERE ARQCODIGO = ? AND PROCODIGO = ?",
                      {arquivo, v.profissional})
                      .toInt(),
            Sessao.UsuCodigo);
        // This says something only in the A3 turn: with an A1 no PIN window opens and the list
        // stays empty from its declaration.
        EXPECT_TRUE(chavesDurante.isEmpty()) << chavesDurante.join(' ').toStdString();
        // After the run the working folders must be gone as well, so here the default asks for
        // them too.
        EXPECT_TRUE(chavesNoTemporario(temp).isEmpty()) << chavesNoTemporario(temp).join(' ').toStdString();
    }
    ultimaTela.save(qv::testing::outputFile(QStringLiteral("documents"), QStringLiteral("assinar_documentos.png")));

    // Listed under "Sim" with the date.
    comoProfissional(kA3);
    abreTela("dxbtnAssinaDocumento", "frmAssinarDocumento", [&](QWidget* w) {
        auto* tela = static_cast<TfrmAssinarDocumento*>(w);
        // Button 1 lists the signed documents and button 0 the waiting ones, so this
        // professional's single document has to move from one list to the other.
        clica(tela->rgAssinado->Button(1));
        clica(tela->btnPesquisar);
        EXPECT_EQ(tela->cdsDocumento->RecordCount(), 1);
        EXPECT_EQ(
            tela->grdDocumento->Texto(0, QStringLiteral("ARQDESCRICAO")), QStringLiteral("PCMSO 2026 - Unidade 20501"));
        clica(tela->rgAssinado->Button(0));
        clica(tela->btnPesquisar);
        EXPECT_EQ(tela->cdsDocumento->RecordCount(), 0);
        QTest::keyClick(tela, Qt::Key_Escape);
        if (tela->isVisible())
            tela->close();
    });

    // The stored file, whole: three signatures, each valid, SHA-256, in its place.
    const QString assinado = pasta.filePath(QStringLiteral("assinado.pdf"));
    // The stored file has only its code for a name; the tools below work on a copy with a .pdf
    // name, and the store is not touched.
    ASSERT_TRUE(QFile::copy(objeto(arquivo), assinado));
    const QString saida = RelatorioPdfsig(ac->nss(), assinado);
    // A signature covers the bytes of the file as they stood, so a later signing that rewrote
    // earlier bytes would spoil the ones before it. Three valid results show that each was added
    // on top.
    EXPECT_EQ(saida.count(QStringLiteral("Signature Validation: Signature is Valid.")), 3) << saida.toStdString();
    EXPECT_EQ(saida.count(QStringLiteral("Signing Hash Algorithm: SHA-256")), 3);
    EXPECT_EQ(saida.count(QStringLiteral("Signature Type: ETSI.CAdES.detached")), 3);
    EXPECT_EQ(saida.count(QStringLiteral("Certificate Validation: Certificate is Trusted.")), 3);
    // The count alone would also be met by one person signing three times, so each holder's name
    // is looked for.
    for (const Signatario* s : {&s1, &s2, &s3})
        EXPECT_TRUE(saida.contains(QStringLiteral("Signer Certificate Common Name: ") + s->nome))
            << saida.toStdString();
    const auto c = CaixasAssinatura(assinado);
    // One entry per page: every page carries the boxes of all the signers, not just the last page.
    ASSERT_EQ(c.size(), 2);
    for (const auto& pagina : c) {
        ASSERT_EQ(pagina.size(), 3);
        // Two boxes fit across an A4 page: the third signer's starts a row above.
        EXPECT_EQ(pagina[0], (QList<double>{20, 20, 250, 60}));
        EXPECT_EQ(pagina[1], (QList<double>{250, 20, 480, 60}));
        // A box is 230 wide and 40 high. The second ends at 480; a third beside it would end at
        // 710, beyond the 595 points of an A4 page, so it goes back to 20 and up to 60 + 4 = 64.
        EXPECT_EQ(pagina[2], (QList<double>{20, 64, 250, 104}));
    }
    // The page as it prints.
    const QString png = qv::testing::outputFile(QStringLiteral("documents"), QStringLiteral("assinado"));
    // Draws page 1 for a person to look at. The result of the command is not checked, so the test
    // does not depend on it.
    QProcess::execute(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-f"), QStringLiteral("1"),
            QStringLiteral("-l"), QStringLiteral("1"), assinado, png});
}

TEST_F(Assinatura, RefusalsLeaveTheRowUnsignedAndTheStoredFileAsItWas)
{
    const int arquivo = arquiva();
    ASSERT_GT(arquivo, 0);
    // The refusals' professional waits for this document too.
    exec("INSERT INTO ARQASSINATURA (ASSCODIGO, ARQCODIGO, PROCODIGO, ASSASSINADO, ASSDATAINCLUSAO) "
         "VALUES (20590, ?, ?, 0, ?)",
        {arquivo, kRecusas, qv::sys::Clock::now().toString(Qt::ISODate)});
    // Taken while the file is in its place; two of the cases below rename it or put it back
    // through this path.
    const QString objetoArquivo = objeto(arquivo);
    auto bytes = [](const QString& f) {
        QFile a(f);
        // A file that cannot be opened reads as empty, which would differ from the original's
        // bytes.
        return a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray();
    };
    const QByteArray original = bytes(objetoArquivo);
    // The cases run in order and each prepara changes only what differs from the state the one
    // before it left, so moving or removing a case can break those that follow.
    struct Caso {
        const char* nome;
        // Runs before the screen opens, whereas antes runs once the document is listed and ticked.
        std::function<void()> prepara;
        QString texto; // the box the run ends with
        bool naAbertura = false; // refused when the screen opens
        std::function<void()> antes = {};
        bool guardado = false; // the stored file must still be there, whole
    };
    // Kept because the upload case lowers the limit on the running server and the case after it
    // must put it back.
    const qint64 limiteArmazenamento = app->config().maxStoredFileBytes;
    auto pro = [this](const char* sql, const QVariantList& v) { exec(QString::fromLatin1(sql), v); };
    const QList<Caso> casos{
        {"usuário sem profissional", [&] { comoProfissional(QVariant()); },
            QStringLiteral("Usuário logado no sistema não é autorizado a realizar atendimento!"), true},
        {"sem tipo de certificado",
            [&] { pro("UPDATE PROFISSIONAL SET PROTIPOCERTIFICADO = NULL WHERE PROCODIGO = ?", {kRecusas}); },
            QStringLiteral("O certificado digital do usuário logado não está configurado corretamente. Verifique o "
                           "cadastro do profissional."),
            true},
        {"tipo B2", [&] { pro("UPDATE PROFISSIONAL SET PROTIPOCERTIFICADO = 'B2' WHERE PROCODIGO = ?", {kRecusas}); },
            QStringLiteral("O certificado digital não está configurado corretamente. Necessário configurar como A1 "
                           "ou A3")},
        {"senha errada",
            [&] {
                // The file itself is a good one, of the first signer, so only the password can
                // cause the refusal.
                pro("UPDATE PROFISSIONAL SET PROTIPOCERTIFICADO = 'A1', PROCERTA1BINARIO = ?, PROCERTSENHA = 'errada' "
                    "WHERE PROCODIGO = ?",
                    {s1.pfx, kRecusas});
            },
            QStringLiteral("Problemas para carregar o certificado.\nSenha do certificado inválida ou arquivo "
                           "corrompido.")},
        {"A3 fora da loja",
            [&] {
                // A serial number that no certificate in the test's store carries.
                pro("UPDATE PROFISSIONAL SET PROTIPOCERTIFICADO = 'A3', PROCERTA3NUMSERIE = 'ABCDEF' WHERE "
                    "PROCODIGO = ?",
                    {kRecusas});
            },
            QStringLiteral("Certificado digital não localizado. Verifique se o certificado configurado está instalado "
                           "nesse computador.")},
        {"vencido",
            [&] {
                // The type returns to A1 here after the A3 case, and the next case relies on it
                // without setting it again.
                pro("UPDATE PROFISSIONAL SET PROTIPOCERTIFICADO = 'A1', PROCERTA1BINARIO = ?, PROCERTSENHA = ? WHERE "
                    "PROCODIGO = ?",
                    {vencido.pfx, vencido.senha, kRecusas});
            },
            QStringLiteral("O certificado digital de Vencido está vencido desde 01/01/2021.")},
        {"revogado",
            [&] {
                pro("UPDATE PROFISSIONAL SET PROCERTA1BINARIO = ?, PROCERTSENHA = ? WHERE PROCODIGO = ?",
                    {revogado.pfx, revogado.senha, kRecusas});
            },
            QStringLiteral("O certificado digital de Revogado foi revogado pela autoridade certificadora.")},
        {"download falha",
            [&] {
                // A certificate that is valid, with its right password, so the run gets past the
                // certificate checks and fails on the file.
                pro("UPDATE PROFISSIONAL SET PROCERTA1BINARIO = ?, PROCERTSENHA = ? WHERE PROCODIGO = ?",
                    {s1.pfx, s1.senha, kRecusas});
                // With the file moved aside the storage has nothing to deliver; the next case
                // moves it back.
                QFile::rename(objetoArquivo, objetoArquivo + QStringLiteral(".fora"));
            },
            QStringLiteral("Ocorreu um erro ao visualizar o arquivo!")},
        // The signed copy refused by the storage: the row and the stored file stay as they were.
        {"upload falha",
            [&] {
                QFile::rename(objetoArquivo + QStringLiteral(".fora"), objetoArquivo);
                // config() gives a read-only view, hence the cast. Ten bytes are fewer than any
                // PDF takes, so the signed copy is refused after the signing itself went well, and
                // the run counts 0 of 1.
                const_cast<qv::appserver::Config&>(app->config()).maxStoredFileBytes = 10;
            },
            QStringLiteral("0 de 1 arquivos foram assinados e gravados; os demais continuam aguardando a assinatura."),
            false, {}, true},
        {"marca recusada",
            [&] { const_cast<qv::appserver::Config&>(app->config()).maxStoredFileBytes = limiteArmazenamento; },
            QStringLiteral("Problemas ao marcar o documento como assinado.\nO documento já foi assinado por este "
                           "profissional."),
            false, [&] { pro("UPDATE ARQASSINATURA SET ASSASSINADO = 1 WHERE ASSCODIGO = 20590", {}); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Set before prepara, because the first case has to undo it and leave the user without a
        // professional.
        comoProfissional(kRecusas);
        c.prepara();
        caixas.clear();
        if (c.naAbertura) {
            abreTela("dxbtnAssinaDocumento", "frmAssinarDocumento", [&](QWidget* w) {
                // A refusal on opening makes the screen close by itself. Should it stay up, the
                // check fails and reject() lets the walk end instead of hanging.
                EXPECT_TRUE(espera([&] { return !w->isVisible(); })) << "the screen stays open";
                if (w->isVisible())
                    static_cast<QDialog*>(w)->reject();
            });
            // The second case cleared the type; without this the screen would refuse to open for
            // the cases that come after.
            pro("UPDATE PROFISSIONAL SET PROTIPOCERTIFICADO = 'A1' WHERE PROCODIGO = ?", {kRecusas});
        } else {
            assina(true, {}, c.antes);
        }
        // The text is looked for among all the boxes, as a run may show others besides it.
        EXPECT_TRUE(caixas.texts().contains(c.texto)) << caixas.texts().join(QLatin1Char('|')).toStdString();
        // The case with antes marked the row as signed itself, so the row cannot be expected to
        // read 0 there.
        if (!c.antes) {
            EXPECT_EQ(banco("SELECT ASSASSINADO FROM ARQASSINATURA WHERE ASSCODIGO = 20590").toInt(), 0);
            // A lost file would slip past the comparison below, which is made only when the file
            // exists; the upload case therefore demands it. The download case has moved it away on
            // purpose.
            if (c.guardado) {
                EXPECT_TRUE(QFile::exists(objetoArquivo));
            }
            if (QFile::exists(objetoArquivo)) {
                EXPECT_EQ(bytes(objetoArquivo), original);
            }
        }
        // Asked after each refusal: wherever the run stopped, neither key files nor working
        // folders may stay behind.
        EXPECT_TRUE(chavesNoTemporario(qEnvironmentVariable("TEMP")).isEmpty());
    }

    // Nothing ticked: nothing happens, nothing is said.
    exec("UPDATE ARQASSINATURA SET ASSASSINADO = 0 WHERE ASSCODIGO = 20590");
    // The last case left the row signed, so it was set back above; the document is waiting again
    // and a box shown from here on could come only from this walk.
    caixas.clear();
    abreTela("dxbtnAssinaDocumento", "frmAssinarDocumento", [&](QWidget* w) {
        auto* tela = static_cast<TfrmAssinarDocumento*>(w);
        clica(tela->btnPesquisar);
        clica(tela->btnAssinar);
        EXPECT_EQ(tela->cdsDocumento->RecordCount(), 1);
        QTest::keyClick(tela, Qt::Key_Escape);
        if (tela->isVisible())
            tela->close();
    });
    EXPECT_TRUE(caixas.shown().isEmpty()) << caixas.texts().join(' ').toStdString();
    EXPECT_EQ(banco("SELECT ASSASSINADO FROM ARQASSINATURA WHERE ASSCODIGO = 20590").toInt(), 0);
}

TEST_F(Assinatura, SignersOfADocumentNewRowDefaultsAndSignedRowsKept)
{
    // Filing gives the document its three signing rows. The first is then marked as signed
    // directly in the database, which is enough here because the screen goes by the row and not by
    // the PDF.
    const int arquivo = arquiva();
    ASSERT_GT(arquivo, 0);
    exec("UPDATE ARQASSINATURA SET ASSASSINADO = 1, ASSDATAASSINATURA = ? WHERE ARQCODIGO = ? AND PROCODIGO = ?",
        {qv::sys::Clock::now().toString(Qt::ISODate), arquivo, kA1});
    // Tells whether the signers' window came up at all; if it never did, the checks inside the
    // function below would not run and nothing would fail.
    bool andou = false;
    // Only prepared here. It runs when "Gerenciar Assinatura" is clicked further down, inside that
    // click.
    QuandoModal(QStringLiteral("frmEmpresaAssinaDocProfissional"), [&](QWidget* w) {
        andou = true;
        auto* tela = static_cast<TfrmEmpresaAssinaDocProfissional*>(w);
        EXPECT_EQ(tela->cdsAssinatura->RecordCount(), 3);
        EXPECT_EQ(tela->cxGridDados->Texto(0, QStringLiteral("PRONOME")), QStringLiteral("Dra. Ana Lúcia Peçanha"));
        tela->grab().save(
            qv::testing::outputFile(QStringLiteral("documents"), QStringLiteral("assinatura_documentos.png")));
        // The signed row: neither edited nor deleted.
        caixas.clear();
        // The window opens on the signed row, so both buttons act on it. The boxes were cleared
        // just before, and the whole list is compared: one refusal each, in this order.
        clica(tela->btnAlterar);
        clica(tela->btnExcluir);
        EXPECT_EQ(caixas.texts(),
            (QStringList{QStringLiteral("O arquivo já está assinado. Não é possível editá-lo!"),
                QStringLiteral("O arquivo já está assinado. Não é possível excluí-lo!")}));
        // A new row: the file, unsigned, included today; the professional from the search.
        clica(tela->btnIncluir);
        const auto* ds = tela->cdsAssinatura;
        // Read before anything is typed or saved, so these are the values that "Incluir" itself
        // puts in the new row.
        EXPECT_EQ(ds->FieldByName(QStringLiteral("ARQCODIGO"))->AsInteger(), arquivo);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("ASSASSINADO"))->AsInteger(), 0);
        // The inclusion date holds the day alone, with the time at midnight.
        EXPECT_EQ(ds->FieldByName(QStringLiteral("ASSDATAINCLUSAO"))->AsDateTime(),
            QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
        // A second window on top of the first, prepared before the click that opens it.
        QuandoModal(QStringLiteral("frmProfPesquisa"), [&](QWidget* p) {
            digita(acha<QLineEdit>(p, "edtPesquisa"), QStringLiteral("Recusado"));
            clica(acha<QPushButton>(p, "btnPesquisar"));
            clica(acha<QPushButton>(p, "btnOK"));
            // The OK button is expected to close the search. If it does not, reject() ends it, or
            // the click that opened it would not return.
            if (auto* d = qobject_cast<QDialog*>(p); d && d->isVisible())
                d->reject();
        });
        clica(tela->btnPesqProfissional);
        EXPECT_EQ(tela->edtProCodigo->text(), QString::number(kRecusas));
        EXPECT_EQ(tela->edtProNome->text(), QStringLiteral("Recusado"));
        clica(tela->btnGravar);
        // The three filed rows and the new one: the refused deletion took none away.
        EXPECT_EQ(tela->cdsAssinatura->RecordCount(), 4);
        tela->close();
    });
    // As the user meets it: "Clientes", the company found by its code and
    // edited, its "Documentos" tab, the document's row, "Gerenciar Assinatura".
    abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
        auto* tipo = acha<QComboBox>(tela, "cbxTipoPesquisa");
        ASSERT_NE(tipo, nullptr);
        // Position 0 is the search by code, matching the company's code typed next.
        tipo->setCurrentIndex(0);
        digita(acha<QLineEdit>(tela, "edtPesquisa"), QString::number(empresa));
        clica(acha<QAbstractButton>(tela, "btnPesquisar"));
        auto* lista = acha<qv::ui::TDBGrid>(tela, "cxGridDados");
        ASSERT_NE(lista, nullptr);
        // One result means that the row to be edited is this company and no other.
        ASSERT_EQ(lista->DataSource()->DataSet()->RecordCount(), 1);
        clica(acha<QAbstractButton>(tela, "btnAlterar"));
        auto* aba = acha<qv::ui::TTabSheet>(tela, "tsDocumentos");
        ASSERT_NE(aba, nullptr);
        QTabBar* abas = aba->PageControl()->TabBar();
        // The tab is found by its caption instead of a fixed position; -1 stays when no tab bears
        // it, and the check after the loop stops there.
        int indice = -1;
        for (int i = 0; i < abas->count(); ++i)
            if (abas->tabText(i) == aba->Caption())
                indice = i;
        ASSERT_GE(indice, 0);
        // The tab is clicked on the bar, as the user does, and the page must then be the active
        // one before its grid is used.
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(indice).center());
        ASSERT_EQ(aba->PageControl()->ActivePage(), aba);
        auto* grade = acha<qv::ui::TDBGrid>(tela, "cxGridDBTableView6");
        ASSERT_NE(grade, nullptr);
        // The company may have other documents, so the row is found by its description.
        int linha = -1;
        for (int r = 0; r < grade->model()->rowCount(); ++r)
            if (grade->Texto(r, QStringLiteral("ARQDESCRICAO")) == QStringLiteral("PCMSO 2026 - Unidade 20501"))
                linha = r;
        ASSERT_GE(linha, 0);
        QTest::mouseClick(
            grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(linha, 0)).center());
        // The click must have made this document the current one, since the button below works on
        // the current row.
        ASSERT_EQ(grade->DataSource()->DataSet()->FieldByName(QStringLiteral("ARQCODIGO"))->AsInteger(), arquivo);
        clica(acha<QAbstractButton>(tela, "btnOpeGerenciaAssinatura"));
        // By now the signers' window has opened, been worked through and closed, all within the
        // click above.
        EXPECT_TRUE(andou) << caixas.texts().join(QLatin1Char('|')).toStdString();
        caixas.clear();
        // The company was opened for editing, so the edit is given up before the screen is closed.
        clica(acha<QAbstractButton>(tela, "btnCancelar"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    // Asked again outside the walk: a failed ASSERT would have left the function before reaching
    // the check inside it.
    EXPECT_TRUE(andou);
    // The signed row as it was.
    EXPECT_EQ(
        banco("SELECT ASSASSINADO FROM ARQASSINATURA WHERE ARQCODIGO = ? AND PROCODIGO = ?", {arquivo, kA1}).toInt(),
        1);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ARQASSINATURA WHERE ARQCODIGO = ?", {arquivo}).toInt(), 4);
    // The fourth row belongs to the professional picked in the search, unsigned and included
    // today, so the save reached the database and not only the screen.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM ARQASSINATURA WHERE ARQCODIGO = ? AND PROCODIGO = ? AND ASSASSINADO = 0 AND "
                    "date(ASSDATAINCLUSAO) = ?",
                  {arquivo, kRecusas, qv::sys::Clock::today().toString(Qt::ISODate)})
                  .toInt(),
        1);
}

} // namespace
