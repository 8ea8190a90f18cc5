#pragma once
// The session values: one process-wide holder that every screen reads. The
// connection set-up writes the customer code, the login the others; a logoff's
// new login overwrites them and nothing clears them in between.
#include <QDateTime>
#include <QString>

class TSessao {
public:
    int CliCodigo = 0; // customer (tenant) code: connection set-up

    // Authentication
    QString UsuLogin; // login as typed, lower case, through NomeProprio
    QString UsuSenha; // kept for the re-authentication after a lost connection
    QString UsuNome;
    QString UsuAssinatura;
    int UsuCodigo = 0;
    int GruCodigo = 0;
    QDateTime UltimaAutenticacao;
    bool Suporte = false; // support login ("QV.")
    QString NucNome; // text of the núcleo box at the authentication

    // Núcleo and attendance post chosen
    int NucCodigo = 0;
    QString NucRazaoSocial;
    QString NucCNPJ;
    int PatCodigo = 0;

    // "Entrar"
    int ProCodigo = 0;
    QString ModuloM; // "S" or "N" (empty when never asked)
    QString ModuloS;
    QString ModuloA;

    // The main window's show step
    QString LogoArquivo;
    bool RealizaAtendimento = false;

    // The master-user dialog
    QString MestreCodigo;
    QString MestreNome;
    bool MestreAutenticado = false;

    // Every value back to its initial state (tests; the program never does it).
    void Reinicia() { *this = TSessao(); }
};

extern TSessao Sessao;
