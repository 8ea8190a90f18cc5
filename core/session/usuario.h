#pragma once
// TUsuario: the user record of the login answer. Read from the DataSnap
// object-marshalling form
//   {"type": "Usuario.TUsuario", "id": 1, "fields": {"FCliCodigo": 1, ...}}
// (date-times as days since 30 December 1899) or from the plain form of the
// protocol (docs/protocol.md): {"cliCodigo": 1, ..., "ultimaAutenticacao":
// "2024-05-01T13:45:00.000Z"}.
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <memory>

class TUsuario {
public:
    int CliCodigo() const { return FCliCodigo; }
    void SetCliCodigo(int v) { FCliCodigo = v; }
    int NucCodigo() const { return FNucCodigo; }
    void SetNucCodigo(int v) { FNucCodigo = v; }
    const QString& Assinatura() const { return FAssinatura; }
    void SetAssinatura(const QString& v) { FAssinatura = v; }
    const QString& Email() const { return FEmail; }
    void SetEmail(const QString& v) { FEmail = v; }
    int Codigo() const { return FCodigo; }
    void SetCodigo(int v) { FCodigo = v; }
    const QDateTime& UltimaAutenticacao() const { return FUltimaAutenticacao; }
    void SetUltimaAutenticacao(const QDateTime& v) { FUltimaAutenticacao = v; }
    int Perfil() const { return FPerfil; }
    void SetPerfil(int v) { FPerfil = v; }
    bool Bloqueado() const { return FBloqueado; }
    void SetBloqueado(bool v) { FBloqueado = v; }
    bool DefinirSenha() const { return FDefinirSenha; }
    void SetDefinirSenha(bool v) { FDefinirSenha = v; }
    const QString& Nome() const { return FNome; }
    void SetNome(const QString& v) { FNome = v; }
    const QString& Usuario() const { return FUsuario; }
    void SetUsuario(const QString& v) { FUsuario = v; }
    int Grupo() const { return FGrupo; }
    void SetGrupo(int v) { FGrupo = v; }
    int ProCodigo() const { return FProCodigo; }
    void SetProCodigo(int v) { FProCodigo = v; }

    // The marshalled form (the server's and the tests' stand-ins write it).
    QJsonValue ToJson() const;

private:
    int FCliCodigo = 0;
    int FNucCodigo = 0;
    QString FAssinatura;
    QString FEmail;
    int FCodigo = 0;
    QDateTime FUltimaAutenticacao;
    int FPerfil = 0;
    bool FBloqueado = false;
    bool FDefinirSenha = false;
    QString FNome;
    QString FUsuario;
    int FGrupo = 0;
    int FProCodigo = 0;
};

// A new TUsuario from the marshalled JSON value. Fields that are missing keep
// their zero values; a value that is not an object of that form raises
// std::runtime_error ("Resposta de autenticação inválida do servidor!").
std::unique_ptr<TUsuario> JsonParaUsuario(const QJsonValue& valor);

// Days since 30 December 1899 (fraction: time of day), local time.
QDateTime DataHoraDelphi(double dias);
double DataHoraParaDelphi(const QDateTime& momento);
