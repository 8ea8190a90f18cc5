#include "core/registro/telas.h"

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

QHash<QString, RotinaValores>& rotinasValores()
{
    static QHash<QString, RotinaValores> r;
    return r;
}

} // namespace

void RegistraTela(const QString& classe, FabricaTela fabrica)
{
    telas().insert(classe, std::move(fabrica));
}

bool TelaRegistrada(const QString& classe)
{
    return telas().contains(classe);
}

QStringList TelasRegistradas()
{
    QStringList classes = telas().keys();
    classes.sort();
    return classes;
}

std::unique_ptr<QDialog> CriaTela(const QString& classe, QWidget* dono)
{
    const auto it = telas().constFind(classe);
    if (it == telas().constEnd())
        return nullptr;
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
    const Rotina r = *it; // a copy: the routine may register others
    r();
    return true;
}

void RegistraRotinaValores(const QString& nome, RotinaValores rotina)
{
    rotinasValores().insert(nome, std::move(rotina));
}

bool RotinaValoresRegistrada(const QString& nome)
{
    return rotinasValores().contains(nome);
}

QString RecursoIndisponivel(const QString& nome)
{
    return QStringLiteral("Recurso ainda não disponível nesta versão: %1.").arg(nome);
}

bool ChamaRotina(const QString& nome, QVariantMap& valores)
{
    const auto it = rotinasValores().constFind(nome);
    if (it == rotinasValores().constEnd()) {
        MsgInformacao(RecursoIndisponivel(nome));
        return false;
    }
    const RotinaValores r = *it; // a copy: the routine may register others
    return r(valores);
}

void EsqueceRegistro(const QString& nome)
{
    telas().remove(nome);
    rotinas().remove(nome);
    rotinasValores().remove(nome);
}

} // namespace qv::core
