/*
 * Ties one server connection to a provider connection and a broker per server class, builds the
 * module's datasets on top of them and reacts to each connect. A dataset's request goes from its
 * broker to the provider connection and on to sqlDataSnap. Opening that connection runs
 * ConfiguraConexao first and VerificaAtualizacao afterwards, also when VerificaConexao reopens it.
 * The first instance becomes dmArqMain and alone registers itself with the report, postal-code and
 * typing-check services; its destructor takes those registrations back. The spelling dictionary
 * loads on a worker thread, which teardown has to wait for.
 */
#include "core/datamodules/ArqMain.h"

#include "core/catalog/ArqMain.h"
#include "core/cep/consultacep.h"
#include "core/datamodules/catalogo.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/vinculos.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/remote/errors.h"
#include "platform/sys/desktop/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace nomesMain = catalogo::ArqMain;

TdmArqMain* dmArqMain = nullptr;

namespace {

// The resource is opened first, so a missing one leaves an existing destination untouched. A
// failure after that point may leave a truncated file, and cleaning up is left to the caller.
bool escreveRecurso(const QString& recurso, const QString& destino)
{
    QFile in(recurso);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(destino);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = in.readAll();
    return out.write(data) == data.size();
}

} // namespace

TdmArqMain::TdmArqMain(QObject* owner, const qv::catalog::Catalog* catalog)
    : TModuloDados(QStringLiteral("TdmArqMain"), QStringLiteral("dmArqMain"), owner, catalog)
{
    // The first instance wins: a later one works with its own connection but leaves the
    // process-wide registrations below alone.
    if (!dmArqMain)
        dmArqMain = this;

    sqlDataSnap.DSAuthenticationUser = qEnvironmentVariable("QUILVANE_DATASNAP_USUARIO");
    sqlDataSnap.DSAuthenticationPassword = qEnvironmentVariable("QUILVANE_DATASNAP_SENHA");
    // An unset, non-numeric, zero or negative value keeps the connection's default: "30000" is
    // taken, while "30s" fails the conversion and leaves ok false.
    bool ok = false;
    const int timeout = qEnvironmentVariableIntValue("QUILVANE_DATASNAP_TIMEOUT", &ok);
    if (ok && timeout > 0)
        sqlDataSnap.CommunicationTimeout = timeout;
    sqlDataSnap.BeforeConnect = [this](qv::remote::TSQLConnection* c) { sqlDataSnapBeforeConnect(c); };
    sqlDataSnap.AfterConnect = [this](qv::remote::TSQLConnection* c) { sqlDataSnapAfterConnect(c); };

    struct Par {
        qv::remote::TDSProviderConnection* dsc;
        qv::remote::TConnectionBroker* cb;
        const char* classe;
    };
    // The server class cannot be derived from the member name (dscAdmEmpresa goes with
    // TsmAdmCadEmpresa), so each trio is spelled out. A new server class needs a row here and one
    // in the table of Broker().
    const Par pares[] = {{&dscPrincipal, &cbPrincipal, "TsmPrincipal"}, {&dscCadastro, &cbCadastro, "TsmCadastro"},
        {&dscAdmEmpresa, &cbAdmEmpresa, "TsmAdmCadEmpresa"}, {&dscConsulta, &cbConsulta, "TsmConsulta"},
        {&dscFinanceiro, &cbFinanceiro, "TsmFinanceiro"}, {&dscClinico, &cbClinico, "TsmClinico"},
        {&dscTecCadastro, &cbTecCadastro, "TsmTecCadastro"}, {&dscAnaliseRisco, &cbAnaliseRisco, "TsmAnaliseRisco"},
        {&dscPCMSO, &cbPCMSO, "TsmPCMSO"}, {&dsceSocial, &cbeSocial, "TsmeSocial"},
        {&dscComercial, &cbComercial, "TsmComercial"}};
    for (const Par& p : pares) {
        p.dsc->ServerClassName = QString::fromLatin1(p.classe);
        p.dsc->SQLConnection = &sqlDataSnap;
        p.cb->Connection = p.dsc;
    }

    // quit() has no effect before the event loop runs, so it is posted with a zero timer. The call
    // therefore returns at once and the caller's code goes on.
    EncerraPrograma = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); }); };
    // Zero keeps the update prompt away until a session supplies its customer code.
    CodigoCliente = [] { return 0; };
    PastaExecutavel = QCoreApplication::applicationDirPath();
    NomeExecutavel = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    VersaoDoExecutavel = [] { return VersaoExecutavel(); };

    // The module's own brokers serve its datasets (and every other module's).
    Brokers = [this](const QString& b) -> qv::data::IAppServer* { return Broker(b); };
    // Has to come before the lookups below, which fetch the built datasets by their catalog names.
    CriaDoCatalogo(GanchosModulo::Nenhum());
    cdsControleNivelAcesso = DataSet(nomesMain::cdsControleNivelAcesso::Nome);
    cdsUsuNucleo = DataSet(nomesMain::cdsUsuNucleo::Nome);
    cdsUsuPAtendimento = DataSet(nomesMain::cdsUsuPAtendimento::Nome);
    cdsRelatorio = DataSet(nomesMain::cdsRelatorio::Nome);
    cdsAutUsuHistorico = DataSet(nomesMain::cdsAutUsuHistorico::Nome);
    cdsNucArquivos = DataSet(nomesMain::cdsNucArquivos::Nome);
    dsUsuNucleo = CriaDataSource(QStringLiteral("dsUsuNucleo"), cdsUsuNucleo);
    dsUsuPAtendimento = CriaDataSource(QStringLiteral("dsUsuPAtendimento"), cdsUsuPAtendimento);
    dsAutUsuHistorico = CriaDataSource(QStringLiteral("dsAutUsuHistorico"), cdsAutUsuHistorico);
    dsNucArquivo = CriaDataSource(QStringLiteral("dsNucArquivo"), cdsNucArquivos);

    dxSpellChecker1.OnCheckAsYouTypeStart
        = [this](QObject* s, QWidget* c, bool& a) { dxSpellChecker1CheckAsYouTypeStart(s, c, a); };
    // The process-wide module is what the report routines read (cdsRelatorio)
    // and where the report data module's datasets find their brokers; the
    // postal-code lookup asks the server through it.
    if (dmArqMain == this) {
        // The memo editors are checked while the user types.
        qv::ui::SetCheckAsYouType(&dxSpellChecker1);
        RegistraBrokerRelatorio(QStringLiteral("cbConsulta"), &cbConsulta);
        RegistraBrokerRelatorio(QStringLiteral("cbClinico"), &cbClinico);
        RegistraBrokerRelatorio(QStringLiteral("cbTecCadastro"), &cbTecCadastro);
        DefineConsultarCEP([this](const QString& cep, QString& resposta) {
            // The proxy is made anew for each lookup, so one that follows a reopen takes the
            // connection current at that moment.
            TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
            return proxy.ConsultarCEP(cep, resposta);
        });
    }
    // Runs last because it may start the dictionary worker, which uses the checker configured
    // above.
    DataModuleCreate();
}

TdmArqMain::~TdmArqMain()
{
    // The worker writes into dxSpellChecker1 and its final callback posts to this object, so it
    // must have ended before anything is torn down.
    dxSpellChecker1.WaitForDictionaries();
    // Both handlers capture this; clearing them keeps the connection from calling into a
    // half-destroyed module.
    sqlDataSnap.BeforeConnect = nullptr;
    sqlDataSnap.AfterConnect = nullptr;
    if (qv::ui::CheckAsYouType() == &dxSpellChecker1)
        qv::ui::SetCheckAsYouType(nullptr);
    // Datasets go before the brokers they name.
    for (qv::data::TClientDataSet* d : findChildren<qv::data::TClientDataSet*>(QString(), Qt::FindDirectChildrenOnly))
        d->Close();
    if (dmArqMain == this) {
        // Only a registration that still points at this module's own broker is withdrawn; one
        // replaced by somebody else in the meantime stays.
        for (const char* nome : {"cbConsulta", "cbClinico", "cbTecCadastro"})
            if (BrokerRelatorio(QLatin1String(nome)) == Broker(QLatin1String(nome)))
                RegistraBrokerRelatorio(QLatin1String(nome), nullptr);
        DefineConsultarCEP({});
        dmArqMain = nullptr;
    }
}

// The table holds pointers to members rather than objects, so a single static copy serves
// whichever instance is asked. Case is ignored, and an unknown name gives nullptr.
qv::remote::TConnectionBroker* TdmArqMain::Broker(const QString& name)
{
    static const struct {
        const char* n;
        qv::remote::TConnectionBroker TdmArqMain::*m;
    } tabela[] = {{"cbPrincipal", &TdmArqMain::cbPrincipal}, {"cbCadastro", &TdmArqMain::cbCadastro},
        {"cbAdmEmpresa", &TdmArqMain::cbAdmEmpresa}, {"cbConsulta", &TdmArqMain::cbConsulta},
        {"cbFinanceiro", &TdmArqMain::cbFinanceiro}, {"cbClinico", &TdmArqMain::cbClinico},
        {"cbTecCadastro", &TdmArqMain::cbTecCadastro}, {"cbAnaliseRisco", &TdmArqMain::cbAnaliseRisco},
        {"cbPCMSO", &TdmArqMain::cbPCMSO}, {"cbeSocial", &TdmArqMain::cbeSocial},
        {"cbComercial", &TdmArqMain::cbComercial}};
    for (const auto& t : tabela)
        if (name.compare(QLatin1String(t.n), Qt::CaseInsensitive) == 0)
            return &(this->*t.m);
    return nullptr;
}

// Swaps the prefix and goes through the broker: "dscClinico" loses its first three characters,
// becomes "cbClinico", and that broker's Connection is the answer. This relies on each dsc/cb pair
// sharing the rest of its name.
qv::remote::TDSProviderConnection* TdmArqMain::ProviderConnection(const QString& name)
{
    if (!name.startsWith(QLatin1String("dsc"), Qt::CaseInsensitive))
        return nullptr;
    qv::remote::TConnectionBroker* b = Broker(QStringLiteral("cb") + name.mid(3));
    return b ? b->Connection : nullptr;
}

// One flag for the whole process, read during construction, so it must be switched off before the
// module is created.
bool& TdmArqMain::CorretorAoCriar()
{
    static bool aoCriar = true;
    return aoCriar;
}

void TdmArqMain::DataModuleCreate()
{
    if (CorretorAoCriar())
        IniciaCorretorOrtografico();
}

void TdmArqMain::sqlDataSnapBeforeConnect(qv::remote::TSQLConnection* sender)
{
    // The hook is read at connect time, so one assigned after construction still applies to the
    // next connect.
    if (ConfiguraConexao)
        ConfiguraConexao(*sender);
}

void TdmArqMain::sqlDataSnapAfterConnect(qv::remote::TSQLConnection*)
{
    // Since this follows reconnects too, the update prompt can appear in the middle of a session.
    VerificaAtualizacao();
}

void TdmArqMain::dxSpellChecker1CheckAsYouTypeStart(QObject*, QWidget* AControl, bool& AAllow)
{
    // Overwrites whatever AAllow held: multi-line editors and their subclasses are accepted, any
    // other control is refused, and so is a null one, because qobject_cast of null gives null.
    AAllow = qobject_cast<QPlainTextEdit*>(AControl) != nullptr || qobject_cast<QTextEdit*>(AControl) != nullptr;
}

// The blocking variant: on return the load has finished or failed, and open editors have been
// asked to check again.
void TdmArqMain::ConfiguraCorretorOrtografico()
{
    IniciaCorretorOrtografico();
    dxSpellChecker1.WaitForDictionaries();
    qv::ui::RecheckAsYouType();
}

void TdmArqMain::IniciaCorretorOrtografico()
{
    // Writing and loading the dictionary takes most of a start, so it runs on
    // a worker thread; the checker's questions wait for it.
    const QString pasta = PastaTemporaria();
    // The folder is captured by value, so the preparation step touches only the checker it is
    // handed. The second callback also runs on the worker, and editors belong to the GUI thread,
    // hence its queued call.
    dxSpellChecker1.LoadDictionariesInBackground(
        [pasta](TSpellChecker& corretor) {
            const QString dic = QDir(pasta).filePath(QStringLiteral("pt_BR.dic"));
            const QString aff = QDir(pasta).filePath(QStringLiteral("pt_BR.aff"));
            if (!escreveRecurso(QStringLiteral(":/quilvane/DIC_PT_BR"), dic)
                || !escreveRecurso(QStringLiteral(":/quilvane/AFF_PT_BR"), aff))
                return false; // without a dictionary the program runs without spell checking
            corretor.AutoLoadDictionaries = true;
            corretor.CheckAsYouType = true;
            corretor.MenuSuggestions = true;
            corretor.MenuAutoCorrect = true;
            // Loading reads entry 0 alone, so both paths must be set there before this step
            // returns true.
            corretor.Dictionaries[0].DictionaryPath = dic;
            corretor.Dictionaries[0].GrammarPath = aff;
            return true;
        },
        [this] {
            // Editors already open are checked again once the dictionary is there.
            QMetaObject::invokeMethod(
                this, [] { qv::ui::RecheckAsYouType(); }, Qt::QueuedConnection);
        });
}

// Compares for equality, not for order: a server older than the executable triggers the prompt
// just as a newer one does. A failed version request or a customer code of 0 or below ends the
// check quietly.
void TdmArqMain::VerificaAtualizacao()
{
    QString versaoServidor;
    {
        // The inner block releases the proxy before the prompt, which may stay open for a long
        // time.
        TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
        if (!proxy.VersaoServico(versaoServidor))
            return;
    }
    const QString versaoExecutavel = VersaoDoExecutavel ? VersaoDoExecutavel() : QString();
    if ((CodigoCliente ? CodigoCliente() : 0) <= 0)
        return;
    if (versaoServidor.compare(versaoExecutavel, Qt::CaseInsensitive) == 0)
        return; // both empty are equal; one empty is a difference
    if (MsgConfirma(QStringLiteral("Temos uma nova versão para você!\r\nDeseja receber a atualização agora ?"))) {
        const QString destino = QDir(PastaExecutavel).filePath(ArquivoAtualizador());
        if (QFileInfo::exists(destino))
            QFile::remove(destino);
        if (escreveRecurso(QStringLiteral(":/quilvane/Atualizador"), destino)) {
            // A file created through QFile carries no execute permission on Unix, so it is added
            // before the updater is started.
            QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
            qv::sys::desktop().startProgram(destino, {NomeExecutavel, versaoServidor, QString()}, PastaExecutavel);
        } else if (EncerraPrograma) {
            // EncerraPrograma may merely request the end and return, so the exception is what
            // stops the connect in progress. It also skips the call at the bottom, which is why
            // the request is made here first.
            EncerraPrograma();
            throw qv::data::EDatabaseError(
                QStringLiteral("Não foi possível gravar o atualizador em %1.").arg(QDir::toNativeSeparators(destino)));
        }
    }
    // Reached on a refusal as well as after starting the updater: a program whose version differs
    // from the server's is asked to end either way.
    if (EncerraPrograma)
        EncerraPrograma();
}

QString TdmArqMain::ArquivoAtualizador()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Atualizador.exe");
#else
    return QStringLiteral("Atualizador");
#endif
}

void VerificaConexao()
{
    if (!dmArqMain)
        return;
    // Success is a Ping that does not throw. If the first fails and the reopen works, the second
    // attempt pings the new connection and returns. After a third failure the connection is
    // reopened once more but not pinged, so a normal return does not prove that the server
    // answers.
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        try {
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            proxy.Ping();
            return;
        } catch (const std::exception&) {
            // Lost: close and reopen, then try again. A server that is still down
            // only uses up the attempt; any other error of the reopen (the
            // connection set-up, the version check) reaches the caller.
            dmArqMain->sqlDataSnap.Close();
            try {
                dmArqMain->sqlDataSnap.Open();
            } catch (const qv::remote::ETransportError&) {
            }
        }
    }
}

// Returns the list itself, so a change made through the reference affects later extractions in the
// process.
QVector<TQuilvaneResource::Biblioteca>& TQuilvaneResource::Bibliotecas()
{
#ifdef Q_OS_WIN
    static QVector<Biblioteca> libs = {{QStringLiteral("libeay32.dll"), QStringLiteral(":/quilvane/libeay32")},
        {QStringLiteral("ssleay32.dll"), QStringLiteral(":/quilvane/ssleay32")}};
#else
    static QVector<Biblioteca> libs; // the system's OpenSSL serves
#endif
    return libs;
}

QString& TQuilvaneResource::Pasta()
{
    static QString pasta;
    return pasta;
}

void TQuilvaneResource::ExtrairResourceOpenSSL()
{
    const QString pasta = Pasta().isEmpty() ? QCoreApplication::applicationDirPath() : Pasta();
    for (const Biblioteca& b : Bibliotecas()) {
        const QString destino = QDir(pasta).filePath(b.arquivo);
        // Presence alone decides: an existing file is kept without comparing its content to the
        // resource.
        if (QFileInfo::exists(destino))
            continue;
        if (!escreveRecurso(b.recurso, destino))
            QFile::remove(destino); // no half-written library is left behind
    }
}
