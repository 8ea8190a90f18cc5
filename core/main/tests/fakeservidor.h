/*
 * Answers the server interface from public fields that a test fills beforehand, and keeps a log
 * the test reads afterwards. Remote methods go through chamada first, which records the call and
 * then throws if the connection is closed or an error text is set. Only after that does a method
 * look at its own failure switch or give its answer, so a call that fails is still in the log.
 * Abre and Fecha change only the connection state and leave the log alone.
 */
#pragma once
// An application server in memory for the login, main window and reconnection
// tests: users, núcleos with posts, access levels, module flags, and switches
// for a connection that fails.
#include "core/login/servidor.h"
#include "core/session/usuario.h"

#include <QStringList>
#include <stdexcept>

namespace qv::core::testing {

// Tests fill this by position, as in login, senha, codigo, grupo, nome, so the order of the fields
// matters; the two flags may be left out.
struct UsuarioFake {
    QString login;
    QString senha;
    int codigo = 1;
    int grupo = 1;
    QString nome;
    bool bloqueado = false;
    bool definirSenha = false;
};

class FakeServidor : public ServidorAplicacao {
public:
    QList<UsuarioFake> usuarios;
    QStringList suporte = {QStringLiteral("SUPORTE")}; // logins accepted by AutenticarAPIQV (password "qv")
    QList<NucleoUsuario> nucleos;
    QHash<QString, NivelAcesso> niveisGrupo; // the rows of every group
    // A letter missing here makes ValidaModulo return an empty string instead of failing.
    QHash<QString, QString> modulos = {{"M", "S"}, {"S", "S"}, {"A", "S"}};
    DadosNucleo nucleo{true, QStringLiteral("Núcleo Centro"), {}};
    bool pendentes = false;
    bool trocaSenhaFalha = false;
    bool falhaModulo = false;
    // Empty means RealizaAtendimentoNucleo succeeds; other text is the refusal and also the
    // message handed back.
    QString realizaRetorno;

    // Failing connection: every Abre fails while `fora` (or for the next
    // `falhasAbre` opens); a call fails with `erroChamada` while it is set.
    bool fora = false;
    int falhasAbre = 0;
    QString erroAbre = QStringLiteral("Connection refused");
    QString erroChamada;

    QStringList chamadas; // "Method(args)" in order
    QList<int> tentativas; // iTentativa of each AutenticaUsuario
    int aberturas = 0;

    bool conectado = false;
    bool Conectado() const override { return conectado; }
    void Abre() override
    {
        // Counted before the failure check, so failed opens are included. With fora false and
        // falhasAbre at 2, two calls throw, leaving 1 and then 0, the third connects, and
        // aberturas ends at 3. The counter also runs down while fora is set.
        ++aberturas;
        if (fora || falhasAbre > 0) {
            if (falhasAbre > 0)
                --falhasAbre;
            throw std::runtime_error(erroAbre.toStdString());
        }
        conectado = true;
    }
    void Fecha() override { conectado = false; }
    QString HostName() const override { return QStringLiteral("srv.teste"); }

    void chamada(const QString& c)
    {
        // Logged before the checks, so conta also sees calls that failed. A closed connection is
        // reported ahead of erroChamada when both apply.
        chamadas << c;
        if (!conectado)
            throw std::runtime_error("Connection Closed Gracefully.");
        if (!erroChamada.isEmpty())
            throw std::runtime_error(erroChamada.toStdString());
    }

    QJsonValue AutenticaUsuario(const QString& Login, const QString& Senha, int iTentativa, int iCliCOdigo,
        QString& pRetorno, bool& pBloqueado, bool& bAutentica) override
    {
        chamada(QStringLiteral("AutenticaUsuario(%1,%2,%3)").arg(Login).arg(iTentativa).arg(iCliCOdigo));
        // Reached only when chamada did not throw, so an attempt lost to a bad connection is in
        // chamadas but not here.
        tentativas << iTentativa;
        for (const UsuarioFake& u : usuarios) {
            // The login is matched trimmed and without regard to case, while the password must
            // match exactly. The answer carries the stored spelling: typing ana gives a session
            // for Ana.
            if (u.login.compare(Login.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            // Tested before the password, so a blocked user is reported as blocked even with a
            // wrong one.
            if (u.bloqueado) {
                pRetorno = QStringLiteral("Usuário bloqueado!");
                pBloqueado = true;
                bAutentica = false;
                return QJsonValue();
            }
            // Leaves the loop for the shared refusal below, so a wrong password and an unknown
            // login give the same message.
            if (u.senha != Senha)
                break;
            TUsuario t;
            t.SetCodigo(u.codigo);
            t.SetGrupo(u.grupo);
            t.SetNome(u.nome);
            t.SetUsuario(u.login);
            t.SetDefinirSenha(u.definirSenha);
            // The time moves one minute per recorded attempt, failed ones included: success on the
            // first gives 08:31, on the third 08:33. Tests can thus tell a new authentication from
            // an earlier one.
            t.SetUltimaAutenticacao(QDateTime(QDate(2021, 3, 5), QTime(8, 30, 0)).addSecs(60 * tentativas.size()));
            pRetorno.clear();
            pBloqueado = false;
            bAutentica = true;
            return t.ToJson();
        }
        pRetorno = QStringLiteral("Usuário ou senha inválidos. Verifique!");
        pBloqueado = false;
        bAutentica = false;
        return QJsonValue();
    }
    bool AutenticarAPIQV(const QString& pUsuario, const QString& pSenha) override
    {
        chamada(QStringLiteral("AutenticarAPIQV(%1)").arg(pUsuario));
        return suporte.contains(pUsuario) && pSenha == QLatin1String("qv");
    }
    QDateTime AcertaDataHora() override
    {
        chamada(QStringLiteral("AcertaDataHora"));
        return QDateTime(QDate(2021, 3, 5), QTime(9, 0, 0));
    }
    void SessaoUsuarioIni(const QString& Login, const QString& Nucleo) override
    {
        chamada(QStringLiteral("SessaoUsuarioIni(%1,%2)").arg(Login, Nucleo));
    }
    void SessaoUsuarioFim(const QString& Login, const QString& Nucleo) override
    {
        chamada(QStringLiteral("SessaoUsuarioFim(%1,%2)").arg(Login, Nucleo));
    }
    void TrimAppMemorySize() override { chamada(QStringLiteral("TrimAppMemorySize")); }
    void TrocaSenha(int UsuCodigo, int NucCodigo, const QString& SenhaNova, const QString& Salt) override
    {
        chamada(QStringLiteral("TrocaSenha(%1,%2,%3,%4)").arg(UsuCodigo).arg(NucCodigo).arg(SenhaNova, Salt));
        if (trocaSenhaFalha)
            throw std::runtime_error("Erro ao gravar a senha");
    }
    QString ValidaModulo(int NUCCODIGO, int EMPCODIGO, const QString& MODULO) override
    {
        chamada(QStringLiteral("ValidaModulo(%1,%2,%3)").arg(NUCCODIGO).arg(EMPCODIGO).arg(MODULO));
        if (falhaModulo)
            throw std::runtime_error("falha no servidor");
        return modulos.value(MODULO);
    }
    bool RealizaAtendimentoNucleo(int NucCodigo, int PatCodigo, QString& pRetorno) override
    {
        chamada(QStringLiteral("RealizaAtendimentoNucleo(%1,%2)").arg(NucCodigo).arg(PatCodigo));
        pRetorno = realizaRetorno;
        return realizaRetorno.isEmpty();
    }
    bool ExisteSolicitacaoPendente(int pNucCodigo) override
    {
        chamada(QStringLiteral("ExisteSolicitacaoPendente(%1)").arg(pNucCodigo));
        return pendentes;
    }
    void AbreNiveisAcesso(int GruCodigo) override
    {
        chamada(QStringLiteral("AbreNiveisAcesso(%1)").arg(GruCodigo));
        // Ignores GruCodigo and replaces the whole table, so rows a test put straight into niveis
        // last only until this call.
        niveis = niveisGrupo;
    }
    // Not logged and usable while disconnected. The reference is to the live table, so a later
    // AbreNiveisAcesso changes what its holder sees.
    const QHash<QString, NivelAcesso>& NiveisAcesso() const override { return niveis; }
    QList<NucleoUsuario> AbreNucleosUsuario(int CliCodigo, int UsuCodigo) override
    {
        chamada(QStringLiteral("AbreNucleosUsuario(%1,%2)").arg(CliCodigo).arg(UsuCodigo));
        return nucleos;
    }
    DadosNucleo AbreNucleo(int CliCodigo, int NucCodigo) override
    {
        chamada(QStringLiteral("AbreNucleo(%1,%2)").arg(CliCodigo).arg(NucCodigo));
        return nucleo;
    }

    QHash<QString, NivelAcesso> niveis;

    // Matches by prefix, so AbreNucleo also counts AbreNucleosUsuario; include the opening
    // parenthesis to count one method alone.
    int conta(const QString& prefixo) const
    {
        int n = 0;
        for (const QString& c : chamadas)
            n += c.startsWith(prefixo) ? 1 : 0;
        return n;
    }
};

// Each núcleo built here has the same CNPJ, so tests must tell them apart by code or name.
inline NucleoUsuario nucleo(int codigo, const QString& nome, QList<PostoUsuario> postos = {}, int pro = 0)
{
    NucleoUsuario n;
    n.NucCodigo = codigo;
    n.RazaoSocial = nome;
    n.CNPJ = QStringLiteral("11222333000181");
    n.ProCodigo = pro;
    n.Postos = std::move(postos);
    return n;
}

} // namespace qv::core::testing
