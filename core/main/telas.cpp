/*
 * Keeps three tables from name to callable: form factories, plain routines and pick routines.
 * Registering a name again replaces its earlier entry, and names match exactly, case included. The
 * tables carry no lock, so registration must not overlap a lookup on another thread.
 */
#include "core/main/telas.h"

#include "core/util/mensagens.h"

#include <QHash>

namespace qv::core {

namespace {

QHash<QString, FabricaTela>& telas()
{
    static QHash<QString, FabricaTela> t;
    return t;
}

QHash<QString, Rotina>& rotinas()
{
    static QHash<QString, Rotina> r;
    return r;
}

QHash<QString, RotinaPesquisa>& pesquisas()
{
    static QHash<QString, RotinaPesquisa> p;
    return p;
}

} // namespace

void RegistraPesquisa(const QString& nome, RotinaPesquisa rotina)
{
    pesquisas().insert(nome, std::move(rotina));
}

bool PesquisaRegistrada(const QString& nome)
{
    return pesquisas().contains(nome);
}

// False covers both an unknown name and a pick that chose nothing; for an unknown name escolha is
// left as it was.
bool ExecutaPesquisa(const QString& nome, QVariantMap& escolha)
{
    const auto it = pesquisas().constFind(nome);
    if (it == pesquisas().constEnd()) {
        MsgInformacao(QStringLiteral("A pesquisa \"%1\" ainda não está disponível nesta versão do sistema.").arg(nome));
        return false;
    }
    // Copied before the call, since a pick routine that registers another can rehash the table
    // under the iterator.
    const RotinaPesquisa r = *it;
    return r(escolha);
}

void RegistraTela(const QString& classe, FabricaTela fabrica)
{
    telas().insert(classe, std::move(fabrica));
}

bool TelaRegistrada(const QString& classe)
{
    return telas().contains(classe);
}

std::unique_ptr<QDialog> CriaTela(const QString& classe, QWidget* dono)
{
    const auto it = telas().constFind(classe);
    if (it == telas().constEnd())
        return nullptr;
    // The caller's pointer must be destroyed before dono, which would otherwise delete the same
    // child first.
    return std::unique_ptr<QDialog>((*it)(dono));
}

void RegistraRotina(const QString& nome, Rotina rotina)
{
    rotinas().insert(nome, std::move(rotina));
}

bool RotinaRegistrada(const QString& nome)
{
    return rotinas().contains(nome);
}

bool ExecutaRotina(const QString& nome)
{
    const auto it = rotinas().constFind(nome);
    if (it == rotinas().constEnd())
        return false;
    const Rotina r = *it;   // a copy: the routine may register others
    r();
    return true;
}

} // namespace qv::core
