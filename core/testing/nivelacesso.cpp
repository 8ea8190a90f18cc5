/*
 * Answers the screens' access queries from the table's public fields and logs their open and close
 * calls in order.
 */
#include "core/testing/nivelacesso.h"

void TTabelaNivelAcesso::Instala()
{
    // The lambdas capture this, so the table must outlive their use; later field edits count
    // without reinstalling.
    TAcessoTelas a;
    a.Nivel = [this](const QString& c) -> std::optional<TNivelAcesso> {
        const auto it = Linhas.find(c);
        // A missing row yields nullopt, not a default level.
        if (it == Linhas.end())
            return std::nullopt;
        return it->second;
    };
    a.Suporte = [this] { return Suporte; };
    a.UsuLogin = [this] { return UsuLogin; };
    a.AbreTela = [this](const QString& u, const QString& m, const QString& t) {
        Chamadas.push_back({QStringLiteral("AbreTela"), u, m, t});
    };
    a.FechaTela = [this](const QString& u, const QString& m, const QString& t) {
        Chamadas.push_back({QStringLiteral("FechaTela"), u, m, t});
    };
    SetAcessoTelas(a);
}
