/*
 * Keeps one process-wide list of modules, each a set of callbacks filed under a step's text, and
 * runs them by step. Registration has to come first, since CriaModulos walks only what the list
 * holds at that moment. Freeing goes backwards through the list, so within a step a module may
 * rely on those registered before it. Entries stay listed after being freed, which lets a step run
 * again.
 */
#include "core/registro/modulos.h"

#include <QList>

namespace qv::core {

namespace {

struct Modulo {
    QString etapa;
    QString nome;
    std::function<void()> cria;
    std::function<void()> libera;
    std::function<void()> encerra;
};

QList<Modulo>& modulos()
{
    static QList<Modulo> m;
    return m;
}

QStringList& criados()
{
    static QStringList c;
    return c;
}

} // namespace

const QStringList& EtapasModulos()
{
    static const QStringList e = {
        QStringLiteral("Criando Modulo de Cadastro"),
        QStringLiteral("Criando Modulo de Segurança do Trabalho"),
        QStringLiteral("Criando Modulo de Empresa"),
        QStringLiteral("Criando Modulo Comercial"),
        QStringLiteral("Criando Modulo de Consulta"),
        QStringLiteral("Criando Modulo do eSocial"),
        QStringLiteral("Criando Formulários Padrões"),
    };
    return e;
}

const QList<QPair<QString, int>>& EtapasLogoff()
{
    // Each text must equal its entry in EtapasModulos, because CriaModulos compares them whole.
    static const QList<QPair<QString, int>> e = {
        {QStringLiteral("Criando Modulo de Cadastro"), 20},
        {QStringLiteral("Criando Modulo de Segurança do Trabalho"), 20},
        {QStringLiteral("Criando Modulo de Empresa"), 10},
        {QStringLiteral("Criando Modulo de Consulta"), 10},
        {QStringLiteral("Criando Formulários Padrões"), 10},
    };
    return e;
}

void RegistraModulo(const QString& etapa, const QString& nome, std::function<void()> cria, std::function<void()> libera,
    std::function<void()> encerra)
{
    modulos().append({etapa, nome, std::move(cria), std::move(libera), std::move(encerra)});
}

void CriaModulos(const QString& etapa, bool soRecriaveis)
{
    for (const Modulo& m : modulos()) {
        if (m.etapa != etapa || (soRecriaveis && !m.libera))
            continue;
        if (m.cria)
            m.cria();
        // Running a step again appends the name again, so this is a log of creations, not a set.
        criados().append(m.nome);
    }
}

void LiberaModulos()
{
    // Iterates over a copy, so a callback that registers a module cannot invalidate the iterators.
    // Nothing here checks that `cria` ran, so `libera` must cope with an object never created.
    const QList<Modulo> lista = modulos();
    for (auto it = lista.crbegin(); it != lista.crend(); ++it)
        if (it->libera)
            it->libera();
}

void EncerraModulos()
{
    const QList<Modulo> lista = modulos();
    for (auto it = lista.crbegin(); it != lista.crend(); ++it) {
        // Only one of the two runs: a module with both gets `encerra` alone.
        if (it->encerra)
            it->encerra();
        else if (it->libera)
            it->libera();
    }
}

QStringList ModulosCriados()
{
    return criados();
}

} // namespace qv::core
