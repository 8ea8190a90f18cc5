// The rules of the administration registers that the generic providers cannot
// say: who may change users, access groups and access levels (the rights of the
// session user's own group on the screens that edit them), which values they
// accept, and that nobody raises his own rights through them. The screens check
// the same; a client that skips them meets the same refusals here.
#include "server/appserver/providers.h"
#include "server/appserver/sequence.h"

#include <QRegularExpression>
#include <QSet>

namespace qv::appserver {

namespace {

// Screen codes of the registers (module, routine, sub-routine).
const char* const kTelaGrupos = "01001001";
const char* const kTelaUsuarios = "01001007";
const char* const kTelaNiveis = "01001009";

// The order is used: concede() takes the value as an index into kColunas, so a reordering here
// must be made there as well.
enum class Direito { Inclui, Altera, Exclui };

const QString kInserido = QStringLiteral("inserted");
const QString kAlterado = QStringLiteral("modified");
const QString kExcluido = QStringLiteral("deleted");

// Any status other than the inserted and deleted ones counts as a change and asks for the Altera
// right.
Direito direitoDe(const QString& status)
{
    if (status == kInserido)
        return Direito::Inclui;
    if (status == kExcluido)
        return Direito::Exclui;
    return Direito::Altera;
}

// Whether the session user's group holds that permission on the screen code (a
// session not bound to a customer, the server itself or a support login, holds all).
bool concede(const RowChange& c, const char* tela, Direito d)
{
    if (!c.scope.restricted)
        return true;
    static const char* const kColunas[] = {"NIVINCLUI", "NIVALTERA", "NIVEXCLUI"};
    const QString codigo = QString::fromLatin1(tela);
    // The code is cut by position: "01001007" gives module "01", routine "001" and sub-routine
    // "007". The join goes from the session user to his group's levels, so a missing level row, or
    // a permission stored as null or 0, counts zero and denies.
    return c.db.scalar(
                   QStringLiteral("SELECT COUNT(*) FROM NIVELACESSO n JOIN USUARIO u ON u.GRUCODIGO = n.GRUCODIGO "
                                  "WHERE u.USUCODIGO = ? AND u.CLICODIGO = ? AND n.MODCODIGO = ? AND n.ROTCODIGO = ? "
                                  "AND n.SRTCODIGO = ? AND n.%1 = 1")
                       .arg(QLatin1String(kColunas[int(d)])),
                   {c.scope.user, c.scope.customer, codigo.left(2), codigo.mid(2, 3), codigo.mid(5, 3)})
               .toLongLong()
        > 0;
}

RowVerdict semDireito()
{
    return RowVerdict::refuse(QStringLiteral("Seu Grupo de Acesso não permite esta operação."));
}

// The customer a row belongs to: the session's, or for a session bound to none
// the CLICODIGO parameter of the apply.
qint64 clienteDe(const RowChange& c)
{
    if (c.scope.restricted)
        return c.scope.customer;
    // The parameter name is matched without regard to case and the first match wins. With none the
    // result is -1, which then goes into the CLICODIGO comparisons of usuario().
    for (const QJsonValue& v : c.params) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("name")).toString().compare(QLatin1String("CLICODIGO"), Qt::CaseInsensitive) == 0)
            return o.value(QLatin1String("value")).toVariant().toLongLong();
    }
    return -1;
}

bool vazio(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A permission flag as stored: 1 granted, anything else refused.
int flag(const QVariant& v)
{
    return v.toLongLong() == 1 ? 1 : 0;
}

// Null is accepted here and flag() then reads it as 0; a value such as 2 or -1 is refused instead
// of being quietly taken as 0.
bool ehFlag(const QVariant& v)
{
    return v.isNull() || v.toLongLong() == 0 || v.toLongLong() == 1;
}

// A user without a group gives 0 through the COALESCE, so nivel() compares plain numbers and needs
// no null case.
qint64 grupoDoUsuario(Database& db, qint64 usuario)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(GRUCODIGO, 0) FROM USUARIO WHERE USUCODIGO = ?"), {usuario})
        .toLongLong();
}

// A missing or null code converts to 0 and fails the first test, without a query.
bool usuarioDoCliente(Database& db, qint64 usuario, qint64 cliente)
{
    return usuario > 0
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE USUCODIGO = ? AND CLICODIGO = ?"),
                 {usuario, cliente})
               .toLongLong()
        > 0;
}

// --- users -------------------------------------------------------------------

// What a user changes of his own record without rights on the users register
// ("Minhas Configurações").
const QSet<QString>& camposProprios()
{
    // The whole change must stay inside this set: one other field sent along makes usuario() ask
    // for the Altera right on the users screen. Adding a name here lets users edit that field of
    // their own record without it.
    static const QSet<QString> s = {
        QStringLiteral("TRACODIGO"),
        QStringLiteral("USUNOME"),
        QStringLiteral("USUUSUARIOEMAIL"),
        QStringLiteral("USUEMAIL"),
        QStringLiteral("USUSENHAEMAIL"),
        QStringLiteral("USUSERVERSMTP"),
        QStringLiteral("USUPEDIRSENHAEMAIL"),
        QStringLiteral("USUASSINATURA"),
        QStringLiteral("ASSINA"),
    };
    return s;
}

// Runs before a user row is written: it loads the stored values, checks the right, then applies
// the rule of each field concerned. The first broken rule refuses the whole row; an empty verdict
// leaves the writing to the generic apply.
RowVerdict usuario(const RowChange& c)
{
    Database& db = c.db;
    if (c.status == kExcluido)
        return RowVerdict::refuse(QStringLiteral("Usuários não são excluídos: inative o cadastro do usuário."));
    const bool novo = c.status == kInserido;
    // A new user has no code yet; 0 keeps the "USUCODIGO <> ?" of the duplicate searches valid,
    // while for a stored user it leaves out his own row.
    const qint64 codigo = novo ? 0 : c.original.value(QStringLiteral("USUCODIGO")).toLongLong();
    QHash<QString, QVariant> gravado;
    if (!novo) {
        // Besides serving valor(), these are the stored values that the rules on one's own rights
        // compare with. A new rule that compares old and new must add its field here.
        static const QStringList kCampos = {QStringLiteral("GRUCODIGO"), QStringLiteral("USUVENDEDOR"),
            QStringLiteral("USUVENDLIMITEDESCONTO"), QStringLiteral("USUMASTER")};
        const auto rows = db.query(
            QStringLiteral("SELECT %1 FROM USUARIO WHERE USUCODIGO = ?").arg(kCampos.join(QStringLiteral(", "))),
            {codigo});
        if (rows.isEmpty())
            return {}; // the generic apply reports the row as not found
        for (int i = 0; i < kCampos.size(); ++i)
            gravado.insert(kCampos[i], rows[0][i]);
    }
    // The value sent wins over the stored one. A field neither sent nor listed in kCampos comes
    // back null, which is how a new row lacking a required field gets refused below.
    const auto valor = [&](const char* campo) {
        const QString n = QLatin1String(campo);
        return c.values.contains(n) ? c.values.value(n) : gravado.value(n);
    };
    // On a new row each rule using this applies, even to fields not sent; on a stored row just to
    // the changed ones, so an old record that breaks a rule can still be edited elsewhere.
    const auto toca = [&](const char* campo) { return novo || c.changes(QLatin1String(campo)); };
    const bool proprio = c.scope.restricted && !novo && codigo == c.scope.user;
    bool soProprios = true;
    for (auto it = c.values.begin(); it != c.values.end(); ++it)
        soProprios = soProprios && camposProprios().contains(it.key());
    // Example: on his own record a user without the right may change USUNOME, but USUNOME together
    // with USULOGIN is refused. An unrestricted session is not "proprio" and passes through
    // concede().
    if (!(proprio && soProprios) && !concede(c, kTelaUsuarios, direitoDe(c.status)))
        return semDireito();

    const qint64 cliente = clienteDe(c);
    // A new user without TRACODIGO is refused too: null equals no row in SQL, so the count is 0.
    if (toca("TRACODIGO")
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRATAMENTO WHERE TRACODIGO = ?"), {valor("TRACODIGO")})
                .toLongLong()
            == 0)
        return RowVerdict::refuse(QStringLiteral("Tratamento inválido!"));
    if (toca("USUNOME") && vazio(valor("USUNOME")))
        return RowVerdict::refuse(QStringLiteral("Nome do Usuário Inválido!"));
    if (toca("USULOGIN")) {
        // Blanks at the ends do not count towards the length: " ana " has three characters and is
        // refused.
        const QString login = valor("USULOGIN").toString().trimmed();
        if (login.size() < 5)
            return RowVerdict::refuse(QStringLiteral("Login inválido, deve possuir no mínimo 5 caracteres!"));
        // The search stays within one customer, so the same login may exist under two different
        // customers.
        const auto outro = db.query(
            QStringLiteral("SELECT USUNOME FROM USUARIO WHERE CLICODIGO = ? AND USULOGIN = ? AND USUCODIGO <> ?"),
            {cliente, login, codigo});
        if (!outro.isEmpty())
            return RowVerdict::refuse(
                QStringLiteral("Login já cadastrado para o usuário %1. Verifique!").arg(outro[0][0].toString()));
    }
    // The CPF is optional. Blank ones skip the search, so several users of a customer may be
    // without one.
    if (toca("USUCPF") && !vazio(valor("USUCPF"))) {
        const auto outro = db.query(
            QStringLiteral("SELECT USUNOME FROM USUARIO WHERE CLICODIGO = ? AND USUCPF = ? AND USUCODIGO <> ?"),
            {cliente, valor("USUCPF").toString().trimmed(), codigo});
        if (!outro.isEmpty())
            return RowVerdict::refuse(
                QStringLiteral("CPF já cadastrado para o usuário %1. Verifique!").arg(outro[0][0].toString()));
    }
    if (toca("GRUCODIGO")) {
        // This comes before the group is looked up and holds even for a user with full rights on
        // the screen, since moving to another group would change his own permissions.
        if (proprio)
            return RowVerdict::refuse(QStringLiteral("Não é permitido alterar o próprio Grupo de Acesso."));
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPOACESSO WHERE GRUCODIGO = ? AND CLICODIGO = ?"),
                  {valor("GRUCODIGO"), cliente})
                .toLongLong()
            == 0)
            return RowVerdict::refuse(QStringLiteral("Grupo de Acesso inválido!"));
    }
    if (toca("USUVENDLIMITEDESCONTO")) {
        const double limite = valor("USUVENDLIMITEDESCONTO").toDouble();
        // Both ends are accepted, 0 and 100. On his own record the user may lower the limit but
        // not raise it: with 10 stored, 8 passes and 12 is refused.
        if (limite > 100 || limite < 0)
            return RowVerdict::refuse(QStringLiteral("Não é possível informar um limite de desconto maior que 100%"));
        if (proprio && limite > gravado.value(QStringLiteral("USUVENDLIMITEDESCONTO")).toDouble())
            return RowVerdict::refuse(QStringLiteral("Não é permitido aumentar o próprio limite de desconto."));
    }
    // Turning this mark on in one's own record is refused with the text of the discount limit;
    // turning it off, or sending 1 where 1 is stored, passes.
    if (proprio && c.changes(QStringLiteral("USUVENDEDOR")) && flag(valor("USUVENDEDOR")) == 1
        && flag(gravado.value(QStringLiteral("USUVENDEDOR"))) != 1)
        return RowVerdict::refuse(QStringLiteral("Não é permitido aumentar o próprio limite de desconto."));
    // Both sides go through flag(), so a stored null sent back as 0 is no change and passes. A new
    // user must come with the mark null or off.
    if ((novo && flag(valor("USUMASTER")) != 0)
        || (!novo && c.changes(QStringLiteral("USUMASTER"))
            && flag(valor("USUMASTER")) != flag(gravado.value(QStringLiteral("USUMASTER")))))
        return RowVerdict::refuse(QStringLiteral("O indicador de usuário master não é alterado por este cadastro."));
    // The password arrives only as its salted hash, with the salt it was made with.
    if (novo || c.changes(QStringLiteral("USUSENHA")) || c.changes(QStringLiteral("USUSALT"))) {
        // Hash and salt have to come together: neither is in kCampos, so when just one is sent
        // valor() gives null for the other and the row is refused. The hash must be exactly 40
        // hexadecimal digits.
        static const QRegularExpression hash(QStringLiteral("^[0-9a-fA-F]{40}$"));
        if (!hash.match(valor("USUSENHA").toString()).hasMatch() || vazio(valor("USUSALT")))
            return RowVerdict::refuse(
                QStringLiteral("A senha do usuário deve chegar ao servidor criptografada, com o seu salt."));
    }
    return {};
}

// --- access groups -------------------------------------------------------------

RowVerdict grupo(const RowChange& c)
{
    if (!concede(c, kTelaGrupos, direitoDe(c.status)))
        return semDireito();
    if (c.status == kExcluido) {
        const QVariant codigo = c.original.value(QStringLiteral("GRUCODIGO"));
        // Users are counted before anything is deleted, because a user whose group lost its levels
        // would be denied by concede() on each screen.
        if (c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE GRUCODIGO = ?"), {codigo}).toLongLong() > 0)
            return RowVerdict::refuse(QStringLiteral("Existem usuários neste Grupo de Acesso. Verifique!"));
        // Its access levels go with it (undone with the row when the deletion fails).
        c.db.exec(QStringLiteral("DELETE FROM NIVELACESSO WHERE GRUCODIGO = ?"), {codigo});
        return {};
    }
    // A new group must bring a name even if the field was not sent; a stored one is checked just
    // when its name changes.
    if ((c.status == kInserido || c.changes(QStringLiteral("GRUNOME"))) && vazio(c.value(QStringLiteral("GRUNOME"))))
        return RowVerdict::refuse(QStringLiteral("Nome Inválido"));
    return {};
}

// --- access levels -------------------------------------------------------------

RowVerdict nivel(const RowChange& c)
{
    if (c.status != kAlterado)
        return RowVerdict::refuse(
            QStringLiteral("Os níveis de acesso não são incluídos nem excluídos: altere as permissões."));
    if (!concede(c, kTelaNiveis, Direito::Altera))
        return semDireito();
    // The order must match the columns of the SELECT below: gravado[0][i] is read as the stored
    // value of kPermissoes[i].
    static const char* const kPermissoes[]
        = {"NIVINCLUI", "NIVALTERA", "NIVEXCLUI", "NIVVISUALIZA", "NIVIMPRIME", "NIVOPERA"};
    const auto chave = [&](const char* campo) { return c.original.value(QLatin1String(campo)); };
    // The key is taken from the original row, in the order that the SELECT and the INSERT below
    // bind it; k[0] is the group and k[1] to k[3] the screen.
    const QVariantList k = {chave("GRUCODIGO"), chave("MODCODIGO"), chave("ROTCODIGO"), chave("SRTCODIGO")};
    // Changing a key field would take the level from one screen or group and give it to another,
    // hence the same refusal as for insertions and deletions.
    for (const char* campo : {"GRUCODIGO", "MODCODIGO", "ROTCODIGO", "SRTCODIGO"})
        if (c.changes(QLatin1String(campo)))
            return RowVerdict::refuse(
                QStringLiteral("Os níveis de acesso não são incluídos nem excluídos: altere as permissões."));
    const auto gravado
        = c.db.query(QStringLiteral("SELECT NIVINCLUI, NIVALTERA, NIVEXCLUI, NIVVISUALIZA, NIVIMPRIME, NIVOPERA "
                                    "FROM NIVELACESSO WHERE GRUCODIGO = ? AND MODCODIGO = ? AND ROTCODIGO = ? "
                                    "AND SRTCODIGO = ?"),
            k);
    // False for an unrestricted session, which may therefore widen the levels of any group.
    const bool proprioGrupo = c.scope.restricted && grupoDoUsuario(c.db, c.scope.user) == k[0].toLongLong();
    for (int i = 0; i < 6; ++i) {
        const QString campo = QLatin1String(kPermissoes[i]);
        if (!c.changes(campo))
            continue;
        if (!ehFlag(c.values.value(campo)))
            return RowVerdict::refuse(QStringLiteral("Permissão inválida em %1: use 0 ou 1.").arg(campo));
        // A level never stored counts as all zeros. In the user's own group 0 to 1 is refused
        // while 1 to 0 passes, so rights there can be given up but not gained.
        const int antes = gravado.isEmpty() ? 0 : flag(gravado[0][i]);
        if (proprioGrupo && flag(c.values.value(campo)) > antes)
            return RowVerdict::refuse(
                QStringLiteral("Não é permitido ampliar os níveis de acesso do próprio Grupo de Acesso."));
    }
    // The rows are those of the access tree: one that was never stored is made here.
    if (gravado.isEmpty()) {
        if (c.db.scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM SUBROTINA WHERE MODCODIGO = ? AND ROTCODIGO = ? AND SRTCODIGO = ?"),
                    {k[1], k[2], k[3]})
                .toLongLong()
            == 0)
            return RowVerdict::refuse(QStringLiteral("Sub-rotina não encontrada: %1%2%3.")
                                          .arg(k[1].toString(), k[2].toString(), k[3].toString()));
        // Just the key is inserted, after all the checks. The verdict returned is not marked as
        // handled, so the generic apply still has the sent permissions to write and finds a row
        // for them.
        c.db.exec(
            QStringLiteral("INSERT INTO NIVELACESSO (GRUCODIGO, MODCODIGO, ROTCODIGO, SRTCODIGO) VALUES (?, ?, ?, ?)"),
            k);
    }
    return {};
}

// --- a user's núcleos, posts, companies and profiles ---------------------------

RowVerdict usuarioNucleo(const RowChange& c)
{
    if (!concede(c, kTelaUsuarios, direitoDe(c.status)))
        return semDireito();
    // An inserted row has no original to read; for the others the original tells which stored link
    // is meant, whatever values were sent.
    const QVariant usuario
        = c.status == kInserido ? c.value(QStringLiteral("USUCODIGO")) : c.original.value(QStringLiteral("USUCODIGO"));
    if (c.scope.restricted && !usuarioDoCliente(c.db, usuario.toLongLong(), c.scope.customer))
        return RowVerdict::refuse(
            QStringLiteral("Usuário não encontrado: grave o usuário antes dos seus Núcleos de Serviços."));
    if (c.status == kExcluido) {
        // The user's marks on the posts of this núcleo go with the link, since usuarioPosto()
        // accepts a post just while the user belongs to its núcleo.
        c.db.exec(QStringLiteral("DELETE FROM USUPATENDIMENTO WHERE USUCODIGO = ? AND NUCCODIGO = ?"),
            {usuario, c.original.value(QStringLiteral("NUCCODIGO"))});
        return {};
    }
    // Moving the link would leave behind the post marks stored under the old núcleo; the deletion
    // branch above is what removes them.
    if (c.status == kAlterado && (c.changes(QStringLiteral("NUCCODIGO")) || c.changes(QStringLiteral("USUCODIGO"))))
        return RowVerdict::refuse(
            QStringLiteral("O Núcleo de Serviços de um vínculo não é alterado: exclua-o e inclua outro."));
    if (c.value(QStringLiteral("NUCCODIGO")).toLongLong() <= 0)
        return RowVerdict::refuse(QStringLiteral("Informe o Núcleo de Serviços"));
    // Lets somebody who already is master save his link again without a refusal. An inserted link
    // has no earlier state, so it counts as not master.
    const bool eraMaster = c.status == kAlterado && flag(c.original.value(QStringLiteral("USNMASTER"))) == 1;
    if (c.scope.restricted && usuario.toLongLong() == c.scope.user && flag(c.value(QStringLiteral("USNMASTER"))) == 1
        && !eraMaster)
        return RowVerdict::refuse(QStringLiteral("Não é permitido tornar-se usuário master do Núcleo de Serviços."));
    return {};
}

// Handles the "Ativo" mark of one post for one user. The post may have no stored mark yet, so once
// the checks pass a row is made for the generic apply to update.
RowVerdict usuarioPosto(const RowChange& c)
{
    if (c.status != kAlterado)
        return RowVerdict::refuse(
            QStringLiteral("Os postos do usuário são os do Núcleo de Serviços: marque ou desmarque o posto."));
    if (!concede(c, kTelaUsuarios, Direito::Altera))
        return semDireito();
    for (auto it = c.values.begin(); it != c.values.end(); ++it)
        if (it.key() != QLatin1String("USUPATIVO") && it.key() != QLatin1String("ASSINA"))
            return RowVerdict::refuse(QStringLiteral("Só a marca \"Ativo\" do posto é alterada por aqui."));
    if (!ehFlag(c.value(QStringLiteral("USUPATIVO"))))
        return RowVerdict::refuse(QStringLiteral("Valor inválido em \"Ativo\": use 0 ou 1."));
    const QVariant usuario = c.original.value(QStringLiteral("USUCODIGO"));
    const QVariant posto = c.original.value(QStringLiteral("PATCODIGO"));
    // The núcleo is read from the post itself. The result is null when the post does not exist or
    // the user has no link to its núcleo, and both get the same refusal.
    const QVariant nucleo
        = c.db.scalar(QStringLiteral("SELECT p.NUCCODIGO FROM PATENDIMENTO p JOIN USUNUCLEO un ON "
                                     "un.NUCCODIGO = p.NUCCODIGO AND un.USUCODIGO = ? WHERE p.PATCODIGO = ?"),
            {usuario, posto});
    if (nucleo.isNull())
        return RowVerdict::refuse(QStringLiteral("O usuário não pertence ao Núcleo de Serviços deste posto."));
    // OR IGNORE leaves an existing mark as it is, so the step can be repeated. A new row starts at
    // 0, and the value sent is left to the generic apply.
    c.db.exec(
        QStringLiteral(
            "INSERT OR IGNORE INTO USUPATENDIMENTO (USUCODIGO, PATCODIGO, NUCCODIGO, USUPATIVO) VALUES (?, ?, ?, 0)"),
        {usuario, posto, nucleo});
    return {};
}

// Links between user and company are just added or removed. The right is checked before the
// status, so a user without it gets that refusal first.
RowVerdict usuarioEmpresa(const RowChange& c)
{
    if (!concede(c, kTelaUsuarios, direitoDe(c.status)))
        return semDireito();
    if (c.status == kExcluido)
        return {};
    if (c.status == kAlterado)
        return RowVerdict::refuse(
            QStringLiteral("O relacionamento entre Empresa e Usuário não é alterado: exclua-o e inclua outro."));
    const QVariant usuario = c.value(QStringLiteral("USUCODIGO"));
    if (c.scope.restricted && !usuarioDoCliente(c.db, usuario.toLongLong(), c.scope.customer))
        return RowVerdict::refuse(QStringLiteral("Usuário não encontrado: grave o usuário antes das suas empresas."));
    // Counting first gives the user a readable message for a link that already exists.
    if (c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM USUEMPRESA WHERE USUCODIGO = ? AND EMPCODIGO = ?"),
                {usuario, c.value(QStringLiteral("EMPCODIGO"))})
            .toLongLong()
        > 0)
        return RowVerdict::refuse(QStringLiteral("Empresa já informada. Verifique!"));
    return {};
}

// The profile list shows every profile with the user's mark; a mark never stored
// becomes a row of its own here.
RowVerdict usuarioPerfil(const RowChange& c)
{
    if (c.status != kAlterado)
        return RowVerdict::refuse(
            QStringLiteral("Os perfis do usuário são marcados ou desmarcados, não incluídos nem excluídos."));
    if (!concede(c, kTelaUsuarios, Direito::Altera))
        return semDireito();
    // Null or text that is no number becomes 0 and is refused below, even for an unrestricted
    // session, which skips the customer test.
    const qint64 usuario = c.value(QStringLiteral("USUCODIGO")).toLongLong();
    if (usuario <= 0 || (c.scope.restricted && !usuarioDoCliente(c.db, usuario, c.scope.customer)))
        return RowVerdict::refuse(QStringLiteral("Usuário não encontrado: grave o usuário antes dos seus perfis."));
    const QVariant perfil = c.original.value(QStringLiteral("PERCODIGO"));
    if (c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM PERFIL WHERE PERCODIGO = ?"), {perfil}).toLongLong() == 0)
        return RowVerdict::refuse(QStringLiteral("Perfil não encontrado."));
    const int ativo = flag(c.value(QStringLiteral("USUPERATIVO")));
    c.db.exec(QStringLiteral("UPDATE USUPERFIL SET USUPERATIVO = ? WHERE USUCODIGO = ? AND PERCODIGO = ?"),
        {ativo, usuario, perfil});
    // No row touched by the UPDATE means the mark was never stored. The count belongs to the
    // latest statement, so no other write may come between the two.
    if (c.db.changes() == 0)
        c.db.exec(QStringLiteral(
                      "INSERT INTO USUPERFIL (USUPERCODIGO, PERCODIGO, USUCODIGO, USUPERATIVO) VALUES (?, ?, ?, ?)"),
            {nextKey(c.db, QStringLiteral("USUPERFIL"), QStringLiteral("USUPERCODIGO")), perfil, usuario, ativo});
    RowVerdict v;
    // Unlike the other guards, this one has written the row itself; the mark tells the engine so,
    // and without it the generic apply would process the row again.
    v.handled = true;
    return v;
}

} // namespace

// Ties each guard to its provider by module and provider name. The names are plain strings, so a
// misspelt one compiles and leaves the intended provider without its rules.
void registerAdministracaoGuards(ProviderEngine& engine)
{
    const QString cadastro = QStringLiteral("TsmCadastro");
    engine.setGuard(cadastro, QStringLiteral("dspUsuario"), usuario);
    engine.setGuard(cadastro, QStringLiteral("dspGrupo"), grupo);
    engine.setGuard(cadastro, QStringLiteral("dspNivelAcesso"), nivel);
    engine.setGuard(cadastro, QStringLiteral("dspUsuNucleo"), usuarioNucleo);
    engine.setGuard(cadastro, QStringLiteral("dspUsuPAtendimento"), usuarioPosto);
    engine.setGuard(cadastro, QStringLiteral("dspUsuEmpresa"), usuarioEmpresa);
    engine.setGuard(cadastro, QStringLiteral("dspUsuPerfil"), usuarioPerfil);
}

} // namespace qv::appserver
