#pragma once
// Access-level rows for tests: a table that Instala() installs as the screens'
// access seam (with its support flag and login), recording the AbreTela and
// FechaTela calls the screens make.
#include "core/forms/acesso.h"

#include <QString>

#include <map>
#include <vector>

class TTabelaNivelAcesso {
public:
    std::map<QString, TNivelAcesso> Linhas;
    bool Suporte = false;
    QString UsuLogin = QStringLiteral("Usuario");
    struct Chamada {
        QString metodo, usuario, modulo, tela;
    };
    std::vector<Chamada> Chamadas;
    void Instala();
};
