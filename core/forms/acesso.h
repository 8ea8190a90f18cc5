#pragma once
// Screen-level access control: the access-level rows of the user's group, the
// support flag, the session login and the server's record of opened and closed
// screens, reached through one seam (TAcessoTelas) that the program wires to the
// main data module and the session, and tests fill from a table of rows
// (core/testing/nivelacesso.h).
//
// The rules:
// - a button (TcxButton, TSpeedButton, TBitBtn) with tag 0 is disabled, with tag 1
//   enabled; any other tag is its screen code, and the first six letters of its
//   name (BTNINC, BTNALT, BTNEXC, BTNVIS, BTNIMP, BTNOPE, any case) name the
//   permission that enables it; no row for the code disables it; another name
//   leaves it as designed; a support login enables every button;
// - a component-pack tab sheet (TcxTabSheet) with a tag other than 0 shows its
//   tab only with the view permission of that code (support or not);
// - the form's own tag gives bInc, bAlt and bOpe (unchanged without a row).

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace qv::data {
class TClientDataSet;
}

// The six permissions of one access-level row; 1 grants, anything else refuses.
struct TNivelAcesso {
    int NIVINCLUI = 0;
    int NIVALTERA = 0;
    int NIVEXCLUI = 0;
    int NIVVISUALIZA = 0;
    int NIVIMPRIME = 0;
    int NIVOPERA = 0;
};

enum class TPermissao { Inclui, Altera, Exclui, Visualiza, Imprime, Opera };

bool Concede(const TNivelAcesso& nivel, TPermissao permissao);

struct TAcessoTelas {
    // The row of a screen code (exact, case-sensitive); nullopt: no row.
    std::function<std::optional<TNivelAcesso>(const QString& srtCodigo)> Nivel;
    std::function<bool()> Suporte; // Sessao.Suporte
    std::function<QString()> UsuLogin; // Sessao.UsuLogin
    // TsmPrincipalClient.AbreTela / FechaTela (Usuario, Modulo, Tela).
    std::function<void(const QString& usuario, const QString& modulo, const QString& tela)> AbreTela;
    std::function<void(const QString& usuario, const QString& modulo, const QString& tela)> FechaTela;
};

// The installed seam (empty functions: no rows, no support, nothing told).
TAcessoTelas& AcessoTelas();
void SetAcessoTelas(const TAcessoTelas& acesso);

std::optional<TNivelAcesso> NivelAcesso(const QString& srtCodigo);
bool SessaoSuporte();
QString SessaoUsuLogin();

// The row of a code in an access-level dataset (cdsControleNivelAcesso: SRTCODIGO
// and the six NIV fields), read without moving its cursor.
std::optional<TNivelAcesso> NivelDoDataSet(qv::data::TClientDataSet* cds, const QString& srtCodigo);

// The permission a button's name stands for (nullopt: none of the six prefixes).
std::optional<TPermissao> PermissaoDoNome(const QString& nome);

// Applies the button and tab-sheet rules to every component of the form.
void AplicaAcessoComponentes(QObject* form);

// The main window's gating: plain menu actions that carry a tag are shown only
// with the view permission of their code; large ribbon buttons follow the button
// rule with the view permission, keeping their state when the code has no row;
// small buttons and sub-menus are not touched.
void AplicaAcessoMenu(QObject* window);
