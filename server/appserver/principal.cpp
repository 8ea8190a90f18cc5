// TsmPrincipal: the methods of the connection and login path.
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"
#include "server/appserver/stubs.h"
#include "server/appserver/values.h"
#include "server/cep-standin/cep_standin.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace qv::appserver {

namespace {

QString now(const MethodCall& c)
{
    return dateTimeText(c.server.now());
}

Database& db(MethodCall& c)
{
    return c.server.db();
}

// An account with no stored hash matches no password, not even an empty one. Letter case is
// ignored because the stored hash may be in capitals, though TrocaSenha writes small letters.
bool passwordMatches(const QString& password, const QString& salt, const QString& stored)
{
    return !stored.isEmpty() && hashPassword(password, salt).compare(stored.trimmed(), Qt::CaseInsensitive) == 0;
}

// A caller that has already saved a moment elsewhere passes it in when, so both records agree;
// otherwise the server's clock is read here. The text is cut to 29 characters.
void history(MethodCall& c, Database& d, qint64 user, bool valid, const QString& text, const QString& when = QString())
{
    const qint64 next = nextKey(d, QStringLiteral("AUTUSUHISTORICO"), QStringLiteral("AUTCODIGO"));
    d.exec(QStringLiteral("INSERT INTO AUTUSUHISTORICO (AUTCODIGO, USUCODIGO, AUTDATA, AUTVALIDA, AUTHISTORICO) VALUES "
                          "(?, ?, ?, ?, ?)"),
        {next, user, when.isEmpty() ? now(c) : when, valid ? QStringLiteral("S") : QStringLiteral("N"), text.left(29)});
}

const QString kInvalid = QStringLiteral("Usuário ou senha inválidos. Verifique!");
const QString kBlocked = QStringLiteral("Usuário bloqueado! Procure o administrador do sistema.");

// The answer of a refused authentication: the reason, the blocked flag, no user.
struct Recusa {
    // These refer to the output parameters of AutenticaUsuario, so a Recusa must not outlive that
    // call.
    QString& pRetorno;
    bool& pBloqueado;
    bool& bAutentica;
    // Sets the three outputs together and returns JSON null, so that each refusal is a single
    // return and cannot leave one of them unset.
    QJsonValue operator()(const QString& text, bool blocked)
    {
        pRetorno = text;
        pBloqueado = blocked;
        bAutentica = false;
        return QJsonValue(QJsonValue::Null);
    }
};

// The checks run in a fixed order: server switches, account found, blocked, inactive, password.
// The order decides which reason the user sees and whether an attempt is counted: only a wrong
// password on an active, unblocked account raises USUTENTATIVAS.
QJsonValue AutenticaUsuario(MethodCall& c, const QString& Login, const QString& Senha, int, int iCliCOdigo,
    QString& pRetorno, bool& pBloqueado, bool& bAutentica)
{
    const QString login = Login.trimmed();
    const QString& senha = Senha;
    const int cli = iCliCOdigo;
    Recusa refuse{pRetorno, pBloqueado, bAutentica};
    Control& ctl = c.server.control();
    // Both switches are tested before the database is used, so these refusals leave no history and
    // count no attempt. When both are on, the blocked answer wins.
    if (ctl.blockLogins)
        return refuse(kBlocked, true);
    if (ctl.refuseLogins)
        return refuse(kInvalid, false);

    Database& d = db(c);
    // The code below reads these columns by position, u[0] to u[14], so a new column belongs at
    // the end. A null USUATIVO counts as active and a null FLUSUBLOQUEADO as not blocked.
    const auto rows = d.query(
        QStringLiteral(
            "SELECT USUCODIGO, USUSENHA, USUSALT, COALESCE(USUATIVO, 1), COALESCE(FLUSUBLOQUEADO, 'N'), "
            "COALESCE(USUTENTATIVAS, 0), "
            "USUNOME, USUEMAIL, USUASSINATURA, COALESCE(USUPERFIL, 0), COALESCE(USUREDEFINESENHA, 0), USULOGIN, "
            "COALESCE(GRUCODIGO, 0), COALESCE(PROCODIGO, 0), CLICODIGO FROM USUARIO WHERE CLICODIGO = ? AND USULOGIN = "
            "?"),
        {cli, login});
    // Zero or a negative value turns the limit off: nobody is blocked for wrong passwords, and the
    // messages carry no attempt number.
    const int max = c.server.config().maxLoginAttempts;
    if (rows.isEmpty()) {
        // An unknown login is answered as a known one with a wrong password, count
        // and all, so that the answers do not tell which accounts exist.
        hashPassword(senha, QStringLiteral("00000000"));
        // The count is kept per customer and login in small letters. With a limit of 5, a count of
        // 4 answers Tentativa 4 de 5, 5 announces the block, and 6 gives the plain blocked text,
        // the same steps a real account goes through.
        const int attempts = c.server.unknownLoginAttempt(QString::number(cli) + QLatin1Char(':') + login.toLower());
        if (max > 0 && attempts > max)
            return refuse(kBlocked, true);
        if (max > 0 && attempts == max)
            return refuse(
                QStringLiteral("Usuário bloqueado após %1 tentativas inválidas! Procure o administrador do sistema.")
                    .arg(attempts),
                true);
        return refuse(
            max > 0 ? kInvalid + QStringLiteral(" Tentativa %1 de %2.").arg(attempts).arg(max) : kInvalid, false);
    }
    const QVariantList& u = rows.first();
    const qint64 code = u[0].toLongLong();
    // Tested before the password, so a blocked user is refused even with the right one, and the
    // count stays as it is.
    if (u[4].toString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) {
        history(c, d, code, false, QStringLiteral("Usuário bloqueado"));
        return refuse(kBlocked, true);
    }
    if (u[3].toLongLong() != 1) {
        history(c, d, code, false, QStringLiteral("Usuário inativo"));
        return refuse(QStringLiteral("Usuário inativo! Procure o administrador do sistema."), false);
    }
    if (!passwordMatches(senha, u[2].toString(), u[1].toString())) {
        // With a limit of 5, a stored 2 becomes 3 and answers Tentativa 3 de 5; a stored 4 becomes
        // 5 and blocks. The comparison is "at least", so an account whose count already passed a
        // limit lowered later is blocked at its next wrong password.
        const int attempts = int(u[5].toLongLong()) + 1;
        if (max > 0 && attempts >= max) {
            d.exec(QStringLiteral("UPDATE USUARIO SET USUTENTATIVAS = ?, FLUSUBLOQUEADO = 'S' WHERE USUCODIGO = ?"),
                {attempts, code});
            history(c, d, code, false, QStringLiteral("Bloqueado por tentativas"));
            return refuse(
                QStringLiteral("Usuário bloqueado após %1 tentativas inválidas! Procure o administrador do sistema.")
                    .arg(attempts),
                true);
        }
        d.exec(QStringLiteral("UPDATE USUARIO SET USUTENTATIVAS = ? WHERE USUCODIGO = ?"), {attempts, code});
        history(c, d, code, false, QStringLiteral("Senha inválida"));
        QString text = kInvalid;
        if (max > 0)
            text += QStringLiteral(" Tentativa %1 de %2.").arg(attempts).arg(max);
        return refuse(text, false);
    }
    // The clock is read once and the same moment goes to USUARIO, the history and the answer.
    // Separate readings could put the history entry after the reported authentication.
    const QDateTime moment = c.server.now();
    d.exec(QStringLiteral("UPDATE USUARIO SET USUTENTATIVAS = 0, USUULTIMAAUTENTICACAO = ? WHERE USUCODIGO = ?"),
        {dateTimeText(moment), code});
    // The authorised access carries the moment the session reports as its last
    // authentication, so the history up to that moment includes it.
    history(c, d, code, true, QStringLiteral("Acesso autorizado"), dateTimeText(moment));
    // The session gets its user only here, after every check has passed; TrocaSenha and other
    // methods rely on that binding. A call without a session still receives the user's data.
    if (c.session)
        c.server.bindUser(c.session, int(code), u[14].toLongLong());

    // TUsuario in the JSON form of its fields (names without the leading "F", first
    // letter in lower case; dates as ISO 8601 in UTC).
    QJsonObject user;
    user.insert(QStringLiteral("cliCodigo"), u[14].toLongLong());
    user.insert(QStringLiteral("nucCodigo"), 0);
    user.insert(QStringLiteral("assinatura"), u[8].toString());
    user.insert(QStringLiteral("email"), u[7].toString());
    user.insert(QStringLiteral("codigo"), code);
    // The moment is converted to UTC before the Z is added: 14:05 on a server three hours behind
    // UTC is sent as 17:05.
    user.insert(QStringLiteral("ultimaAutenticacao"),
        moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z'));
    user.insert(QStringLiteral("perfil"), u[9].toLongLong());
    // A constant, because a blocked account has already been refused above.
    user.insert(QStringLiteral("bloqueado"), false);
    // True while the account is marked to choose a new password; TrocaSenha clears the mark.
    user.insert(QStringLiteral("definirSenha"), u[10].toLongLong() == 1);
    user.insert(QStringLiteral("nome"), u[6].toString());
    user.insert(QStringLiteral("usuario"), u[11].toString());
    user.insert(QStringLiteral("grupo"), u[12].toLongLong());
    user.insert(QStringLiteral("proCodigo"), u[13].toLongLong());
    // The counterpart of Recusa: success must set the same three outputs.
    pRetorno.clear();
    pBloqueado = false;
    bAutentica = true;
    return user;
}

// Checks support logins from the server's configuration, not the USUARIO table. The same two
// switches that stop AutenticaUsuario make this answer false.
bool AutenticarAPIQV(MethodCall& c, const QString& pUsuario, const QString& pSenha)
{
    QString login = pUsuario.trimmed();
    // The prefix is optional and its case is ignored: qv.ana and ana look for the same login.
    if (login.startsWith(QLatin1String("QV."), Qt::CaseInsensitive))
        login = login.mid(3);
    const QString& senha = pSenha;
    bool ok = false;
    if (!c.server.control().refuseLogins && !c.server.control().blockLogins) {
        // Once a login matches, the rest of the list is passed over without hashing the password
        // again.
        for (const SupportLogin& s : c.server.config().supportLogins)
            ok = ok || (s.login.compare(login, Qt::CaseInsensitive) == 0 && passwordMatches(senha, s.salt, s.hash));
    }
    // Support is bound with user code 0 and customer -1. TrocaSenha refuses codes of 0 or less, so
    // a session bound this way cannot change a password there.
    if (ok && c.session) {
        // Support serves every customer of the installation.
        c.server.bindUser(c.session, 0, -1, login.toLower());
    }
    return ok;
}

// Confirms a master user's credentials without binding him to the session; the session's own user
// stays the one who logged in.
bool AutenticaUsuMaster(
    MethodCall& c, int pCliCodigo, int pNucCodigo, const QString& pLogin, const QString& pSenha, QString& pRetorno)
{
    const int cli = pCliCodigo;
    const int nuc = pNucCodigo;
    // The LEFT JOIN keeps a user who has no link to the núcleo; his USNMASTER becomes 0, so he is
    // told he is not master there and not that his password is wrong.
    const auto rows = db(c).query(
        QStringLiteral(
            "SELECT u.USUCODIGO, u.USUNOME, u.USUSENHA, u.USUSALT, COALESCE(un.USNMASTER, 0), COALESCE(u.USUATIVO, 1), "
            "COALESCE(u.FLUSUBLOQUEADO, 'N') FROM USUARIO u LEFT JOIN USUNUCLEO un ON un.USUCODIGO = u.USUCODIGO AND "
            "un.NUCCODIGO = ? "
            "WHERE u.CLICODIGO = ? AND u.USULOGIN = ?"),
        {nuc, cli, pLogin.trimmed()});
    // The empty test must stay first, since the others read rows[0]. Unknown login, wrong
    // password, inactive and blocked share one message.
    if (rows.isEmpty() || !passwordMatches(pSenha, rows[0][3].toString(), rows[0][2].toString())
        || rows[0][5].toLongLong() != 1 || rows[0][6].toString().trimmed().toUpper() == QLatin1String("S")) {
        pRetorno = QStringLiteral("Login ou senha do usuário master inválidos!");
        return false;
    }
    if (rows[0][4].toLongLong() != 1) {
        pRetorno = QStringLiteral("Usuário não é master deste Núcleo de Serviços!");
        return false;
    }
    // On success pRetorno carries data instead of a reason: code, hyphen, name, as in 12-NOME. A
    // name may hold a hyphen itself, so a reader should split at the first one.
    pRetorno = QStringLiteral("%1-%2").arg(rows[0][0].toLongLong()).arg(rows[0][1].toString());
    return true;
}

// Opens a row whose SESFIM stays null until SessaoUsuarioFim fills it. That method finds the row
// by login and núcleo, so both calls must send the same texts.
void SessaoUsuarioIni(MethodCall& c, const QString& Login, const QString& Nucleo)
{
    Database& d = db(c);
    const qint64 next = nextKey(d, QStringLiteral("SESSAOUSUARIO"), QStringLiteral("SESCODIGO"));
    d.exec(QStringLiteral("INSERT INTO SESSAOUSUARIO (SESCODIGO, SESLOGIN, SESNUCLEO, SESINICIO) VALUES (?, ?, ?, ?)"),
        {next, Login, Nucleo, now(c)});
    if (c.session) {
        c.session->login = Login;
        c.session->nucleo = Nucleo;
    }
}

// Closes only the newest open row of that login and núcleo: with 10 and 12 both open, 12 is closed
// and 10 stays open. With none open, MAX yields null and no row changes.
void SessaoUsuarioFim(MethodCall& c, const QString& Login, const QString& Nucleo)
{
    db(c).exec(QStringLiteral(
                   "UPDATE SESSAOUSUARIO SET SESFIM = ? WHERE SESCODIGO = (SELECT MAX(SESCODIGO) FROM SESSAOUSUARIO "
                   "WHERE SESLOGIN = ? AND SESNUCLEO = ? AND SESFIM IS NULL)"),
        {now(c), Login, Nucleo});
}

// Does nothing; it is registered so that a client calling it gets a normal answer.
void TrimAppMemorySize(MethodCall&)
{
}

// SenhaNova is the finished hash, not the password. It must equal what hashPassword gives for the
// new password and this Salt, because the next login recomputes exactly that; a mismatch would
// shut the user out.
void TrocaSenha(MethodCall& c, int UsuCodigo, int, const QString& SenhaNova, const QString& Salt)
{
    const int user = UsuCodigo;
    const QString hash = SenhaNova.trimmed();
    const QString& salt = Salt;
    // Only the user authenticated on this session changes his own password.
    if (!c.session || c.session->userCode != user || user <= 0)
        throw MethodError(QStringLiteral("Troca de senha não permitida: usuário não autenticado nesta sessão."));
    // Exactly 40 hexadecimal digits are accepted, which stops a plain password from being stored
    // in place of its hash.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{40}$"));
    if (!hex.match(hash).hasMatch())
        throw MethodError(QStringLiteral("Senha nova inválida."));
    // Clears the mark that asks for a new password and the count of wrong attempts, but leaves
    // FLUSUBLOQUEADO untouched.
    db(c).exec(QStringLiteral("UPDATE USUARIO SET USUSENHA = ?, USUSALT = ?, USUREDEFINESENHA = 0, USUTENTATIVAS = 0 "
                              "WHERE USUCODIGO = ?"),
        {hash.toLower(), salt, user});
    // changes() reports on the last statement, so nothing may run between the UPDATE and this
    // test.
    if (db(c).changes() == 0)
        throw MethodError(QStringLiteral("Usuário não encontrado."));
}

// True means the value is already taken, with the message in pRetorno; false means it is free. The
// search stays within one customer, so two customers may use the same login.
bool UsuarioExiste(MethodCall& c, const QString& UsuPesquisa, const QString& TipoPesq, int CliCodigo, QString& pRetorno)
{
    const QString value = UsuPesquisa.trimmed();
    const QString kind = TipoPesq.trimmed();
    const int cli = CliCodigo;
    QString sql;
    QString text;
    QString v = value;
    // Any kind other than CPF is searched as a login. Only a CPF loses its punctuation, because in
    // a login such characters count.
    if (kind.compare(QLatin1String("CPF"), Qt::CaseInsensitive) == 0) {
        v.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        sql = QStringLiteral("SELECT USUNOME FROM USUARIO WHERE CLICODIGO = ? AND USUCPF = ?");
        text = QStringLiteral("CPF já cadastrado para o usuário %1. Verifique!");
    } else {
        sql = QStringLiteral("SELECT USUNOME FROM USUARIO WHERE CLICODIGO = ? AND USULOGIN = ?");
        text = QStringLiteral("Login já cadastrado para o usuário %1. Verifique!");
    }
    const auto rows = db(c).query(sql, {cli, v});
    // An empty value is answered as free whatever the query found, so rows with an empty CPF are
    // not reported as duplicates.
    if (v.isEmpty() || rows.isEmpty()) {
        pRetorno.clear();
        return false;
    }
    pRetorno = text.arg(rows[0][0].toString());
    return true;
}

QDateTime AcertaDataHora(MethodCall& c)
{
    return c.server.now();
}

// Uses neither the database nor the session, so it answers before any login.
QString Ping(MethodCall&)
{
    return QStringLiteral("OK");
}

// False with an empty pVersao is the answer while the control switch says the version is not
// known.
bool VersaoServico(MethodCall& c, QString& pVersao)
{
    if (!c.server.control().versionKnown) {
        pVersao.clear();
        return false;
    }
    pVersao = c.server.serviceVersion();
    return true;
}

QString ValidaModulo(MethodCall& c, int NUCCODIGO, int EMPCODIGO, const QString& MODULO)
{
    const int nuc = NUCCODIGO;
    const int emp = EMPCODIGO;
    const QString mod = MODULO.trimmed().toUpper();
    // Pairs each module with its núcleo column and its company column. Column names cannot be
    // bound as parameters, so they are put into the SQL from this fixed table and not from the
    // caller's text; a module outside it is answered N.
    static const QHash<QString, QPair<QString, QString>> columns = {
        {QStringLiteral("M"), {QStringLiteral("NUCMODULOM"), QStringLiteral("EMPMEDICINA")}},
        {QStringLiteral("S"), {QStringLiteral("NUCMODULOS"), QStringLiteral("EMPSEGURANCA")}},
        {QStringLiteral("A"), {QStringLiteral("NUCMODULOA"), QStringLiteral("EMPADMINTERNA")}},
    };
    if (!columns.contains(mod))
        return QStringLiteral("N");
    Database& d = db(c);
    QVariant v;
    // When a company is given and EMPRESA has the column, its flag alone decides and the núcleo's
    // is not consulted. Otherwise, as with EMPCODIGO 0 or an installation without that column, the
    // núcleo's flag decides.
    if (emp > 0 && d.tableExists(QStringLiteral("EMPRESA"))
        && d.columns(QStringLiteral("EMPRESA")).contains(columns[mod].second, Qt::CaseInsensitive)) {
        v = d.scalar(QStringLiteral("SELECT %1 FROM EMPRESA WHERE EMPCODIGO = ?").arg(columns[mod].second), {emp});
    } else {
        v = d.scalar(QStringLiteral("SELECT %1 FROM NUCLEO WHERE NUCCODIGO = ?").arg(columns[mod].first), {nuc});
    }
    // Only the value 1 enables a module; a null flag converts to 0 and gives N.
    return v.toLongLong() == 1 ? QStringLiteral("S") : QStringLiteral("N");
}

bool RealizaAtendimentoNucleo(MethodCall& c, int NucCodigo, int PatCodigo, QString& pRetorno)
{
    const int nuc = NucCodigo;
    const int pat = PatCodigo;
    Database& d = db(c);
    // Post 0 stands for the núcleo itself, which only has to exist; no attendance flag is read for
    // it.
    if (pat == 0) {
        const bool exists
            = d.scalar(QStringLiteral("SELECT COUNT(*) FROM NUCLEO WHERE NUCCODIGO = ?"), {nuc}).toLongLong() > 0;
        pRetorno = exists ? QString() : QStringLiteral("Núcleo de Serviços não encontrado.");
        return exists;
    }
    // A post whose flag is null is taken as attending. The post must belong to the núcleo given,
    // so another núcleo's post is reported as not found.
    const auto rows = d.query(
        QStringLiteral(
            "SELECT COALESCE(PATREALIZAATENDIMENTO, 1) FROM PATENDIMENTO WHERE NUCCODIGO = ? AND PATCODIGO = ?"),
        {nuc, pat});
    if (rows.isEmpty()) {
        pRetorno = QStringLiteral("Posto de Atendimento não encontrado neste Núcleo de Serviços.");
        return false;
    }
    if (rows[0][0].toLongLong() != 1) {
        pRetorno = QStringLiteral("Este Posto de Atendimento não realiza atendimentos.");
        return false;
    }
    pRetorno.clear();
    return true;
}

bool ExisteSolicitacaoPendente(MethodCall& c, int pNucCodigo)
{
    return db(c)
               .scalar(QStringLiteral("SELECT COUNT(*) FROM SOLICITACAOCLIENTE WHERE NUCCODIGO = ? AND SOLSTATUS = 1"),
                   {pNucCodigo})
               .toLongLong()
        > 0;
}

// Shared by AbreTela and FechaTela, which differ only in the letter stored, A or F. Each call adds
// a row of its own; an opening and its closing are not linked by a key.
void logScreen(MethodCall& c, const QString& usuario, const QString& modulo, const QString& tela, const char* action)
{
    Database& d = db(c);
    const qint64 next = nextKey(d, QStringLiteral("TELAACESSO"), QStringLiteral("TELCODIGO"));
    d.exec(QStringLiteral("INSERT INTO TELAACESSO (TELCODIGO, TELUSUARIO, TELMODULO, TELTELA, TELACAO, TELDATAHORA) "
                          "VALUES (?, ?, ?, ?, ?, ?)"),
        {next, usuario, modulo, tela, QString::fromLatin1(action), now(c)});
}

void AbreTela(MethodCall& c, const QString& Usuario, const QString& Modulo, const QString& Tela)
{
    logScreen(c, Usuario, Modulo, Tela, "A");
}

void FechaTela(MethodCall& c, const QString& Usuario, const QString& Modulo, const QString& Tela)
{
    logScreen(c, Usuario, Modulo, Tela, "F");
}

QString RetornaAssina(MethodCall& c, const QString& ASSINA)
{
    const QString& stamp = ASSINA;
    if (stamp.trimmed().isEmpty())
        return QStringLiteral("Registro sem assinatura.");
    // Fixed places, as the client writes and reads them: date and time (1-12),
    // núcleo (13-14), "00" (15-16), user (17-19), revision (20-22).
    const QString t = stamp.trimmed();
    // Anchored only at the start: at least 22 digits are needed, and what follows them is ignored.
    static const QRegularExpression digits(QStringLiteral("^\\d{22}"));
    // Built before the digits are checked, which does no harm: parts that are no number become 0
    // and give an invalid date. The isValid test also refuses digits that form no real date, such
    // as month 13.
    const QDateTime when(QDate(t.mid(0, 4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt()),
        QTime(t.mid(8, 2).toInt(), t.mid(10, 2).toInt()));
    if (!digits.match(t).hasMatch() || !when.isValid())
        return QStringLiteral("Assinatura inválida: %1").arg(t);
    // After the twelve digits of date and time, 0700012003 reads as núcleo 7, two zeros, user 12
    // and revision 3.
    const int nuc = t.mid(12, 2).toInt();
    const int user = t.mid(16, 3).toInt();
    const int rev = t.mid(19, 3).toInt();
    Database& d = db(c);
    // Names of the session's customer only.
    const bool any = !c.session || c.session->support;
    // Without a session the -1 has no effect, since any is then true and the customer condition is
    // passed over.
    const qint64 cli = c.session ? c.session->customer : -1;
    // User 0 is support and is not looked up. For the others, a user of another customer gives no
    // name and falls back to the bare code, just as a missing one does.
    QString userName = user == 0
        ? QStringLiteral("Suporte")
        : d.scalar(QStringLiteral("SELECT USUNOME FROM USUARIO WHERE USUCODIGO = ? AND (? OR CLICODIGO = ?)"),
               {user, any, cli})
              .toString();
    if (userName.isEmpty())
        userName = QStringLiteral("usuário %1").arg(user);
    QString nucName
        = d.scalar(QStringLiteral("SELECT NUCRAZAOSOCIAL FROM NUCLEO WHERE NUCCODIGO = ? AND (? OR CLICODIGO = ?)"),
               {nuc, any, cli})
              .toString();
    if (nucName.isEmpty())
        nucName = QStringLiteral("núcleo %1").arg(nuc);
    return QStringLiteral("Última alteração em %1 às %2 por %3 (%4), %5. Revisão %6.")
        .arg(when.toString(QStringLiteral("dd/MM/yyyy")), when.toString(QStringLiteral("HH:mm")), userName)
        .arg(user, 3, 10, QLatin1Char('0'))
        .arg(nucName)
        .arg(rev);
}

// A núcleo parameter as text: the first filled value in the order the
// parameters dialog reads them (text, check box, integer, decimal number), or
// the untyped value of rows written before the typed columns; the name is
// matched ignoring case. Decimal numbers are written with a comma.
QString parametro(MethodCall& c, int nucleo, const QString& nome)
{
    const auto rows
        = db(c).query(QStringLiteral("SELECT PARVARCHAR, PARLOGICO, PARINT, PARFLOAT, PARVALOR FROM NUCPARAMETRO "
                                     "WHERE NUCCODIGO = ? AND PARNOME = ?"),
            {nucleo, nome.trimmed()});
    if (rows.isEmpty())
        return QString();
    const QVariantList& r = rows.first();
    // Only null passes on to the next column: an empty text that is not null counts as filled and
    // is returned as the value.
    if (!r[0].isNull())
        return r[0].toString();
    if (!r[1].isNull())
        return QString::number(r[1].toLongLong());
    if (!r[2].isNull())
        return QString::number(r[2].toLongLong());
    // Up to 15 significant digits, so 2.5 comes out as 2,5; GetParametroFloat turns the comma back
    // into a point.
    if (!r[3].isNull())
        return QString::number(r[3].toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    return r[4].toString();
}

QString GetParametro(MethodCall& c, int pNucCodigo, const QString& pParametro)
{
    return parametro(c, pNucCodigo, pParametro);
}

// The number of a parameter; 0 when it is missing or its text is no number.
double GetParametroFloat(MethodCall& c, int pNucCodigo, const QString& pParametro)
{
    QString v = parametro(c, pNucCodigo, pParametro).trimmed();
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

// An unknown núcleo and one the session's user may not see throw the same message, so the answer
// does not tell whether the núcleo exists.
QJsonValue DadosNucleo(MethodCall& c, int pNucCodigo)
{
    // TNucleo in the JSON form of its fields.
    const auto rows = db(c).query(QStringLiteral("SELECT NUCCODIGO, CLICODIGO, NUCCERTIFICADODIGITAL, "
                                                 "NUCSENHACERTIFICADO, NUCCNPJ FROM NUCLEO WHERE NUCCODIGO = ?"),
        {pNucCodigo});
    if (rows.isEmpty())
        throw MethodError(QStringLiteral("Núcleo de Serviços %1 não encontrado.").arg(pNucCodigo));
    const QVariantList& n = rows.first();
    // The certificate and its password go only to a user of that núcleo (the
    // screens that sign with them work on the session's núcleo).
    if (c.session && !c.session->support
        && (n[1].toLongLong() != c.session->customer
            || db(c).scalar(QStringLiteral("SELECT COUNT(*) FROM USUNUCLEO WHERE USUCODIGO = ? AND NUCCODIGO = ?"),
                        {c.session->userCode, n[0]})
                    .toLongLong()
                == 0))
        throw MethodError(QStringLiteral("Núcleo de Serviços %1 não encontrado.").arg(pNucCodigo));
    // Null columns are sent as empty strings, so a núcleo without a certificate still carries
    // every key.
    QJsonObject o;
    o.insert(QStringLiteral("nucCodigo"), n[0].toLongLong());
    o.insert(QStringLiteral("cliCodigo"), n[1].toLongLong());
    o.insert(QStringLiteral("nucCertificadoDigital"), n[2].toString());
    o.insert(QStringLiteral("nucSenhaCertificado"), n[3].toString());
    o.insert(QStringLiteral("nucCNPJ"), n[4].toString());
    return o;
}

bool ConsultarCEP(MethodCall& c, const QString& pCEP, QString& pRetorno)
{
    const QString base = c.server.config().cepServiceUrl;
    QString resposta;
    bool ok = false;
    // Without a configured address no request is made. pRetorno then explains why and the result
    // is false.
    if (base.isEmpty()) {
        resposta = QStringLiteral("A consulta de CEP não está configurada no Servidor de Aplicação.");
    } else {
        // It reads nothing of the database (a read-only call that takes no
        // connection): other calls go on while a slow service is asked.
        ok = qv::standin::ConsultarCEPServico(QUrl(base), pCEP, resposta);
    }
    pRetorno = resposta;
    return ok;
}

} // namespace

// ReadsOnly is given only to methods that write nothing to the database. One that starts to write,
// for instance to keep a log, must lose the mark here.
void registerPrincipalMethods(MethodRegistry& r)
{
    namespace S = metodos::TsmPrincipal;
    implement<S::AutenticaUsuario>(r, AutenticaUsuario);
    implement<S::AutenticarAPIQV>(r, AutenticarAPIQV);
    implement<S::AutenticaUsuMaster>(r, AutenticaUsuMaster, DbAccess::ReadsOnly);
    implement<S::SessaoUsuarioIni>(r, SessaoUsuarioIni);
    implement<S::SessaoUsuarioFim>(r, SessaoUsuarioFim);
    implement<S::TrimAppMemorySize>(r, TrimAppMemorySize, DbAccess::ReadsOnly);
    implement<S::TrocaSenha>(r, TrocaSenha);
    implement<S::UsuarioExiste>(r, UsuarioExiste, DbAccess::ReadsOnly);
    implement<S::AcertaDataHora>(r, AcertaDataHora, DbAccess::ReadsOnly);
    implement<S::Ping>(r, Ping, DbAccess::ReadsOnly);
    implement<S::VersaoServico>(r, VersaoServico, DbAccess::ReadsOnly);
    implement<S::ValidaModulo>(r, ValidaModulo, DbAccess::ReadsOnly);
    implement<S::RealizaAtendimentoNucleo>(r, RealizaAtendimentoNucleo, DbAccess::ReadsOnly);
    implement<S::ExisteSolicitacaoPendente>(r, ExisteSolicitacaoPendente, DbAccess::ReadsOnly);
    implement<S::AbreTela>(r, AbreTela);
    implement<S::FechaTela>(r, FechaTela);
    implement<S::RetornaAssina>(r, RetornaAssina, DbAccess::ReadsOnly);
    implement<S::GetParametro>(r, GetParametro, DbAccess::ReadsOnly);
    implement<S::GetParametroFloat>(r, GetParametroFloat, DbAccess::ReadsOnly);
    implement<S::DadosNucleo>(r, DadosNucleo, DbAccess::ReadsOnly);
    implement<S::ConsultarCEP>(r, ConsultarCEP, DbAccess::ReadsOnly);
}

} // namespace qv::appserver
