// TsmeSocial: the delivery marks of the eSocial events. The generator asks,
// after the government accepted a send, that the rows it sent be marked as
// transmitted, so that the providers' status filter lists them under
// "Transmitidos". A session marks only rows of its customer's companies; a list
// that names another customer's row, a row that does not exist or a malformed
// entry marks nothing and answers false. Nothing the client sends is run: every
// value is a bound parameter of a statement written here.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QJsonArray>
#include <QJsonObject>

namespace qv::appserver {

namespace {

// At most this many rows in one call.
constexpr int kMaxRegistrosMarcacao = 100000;

// The keys of a comma list of integers; false for an empty item, a value that is
// no positive integer or a list past the bound.
bool chavesDaLista(const QString& lista, QList<qint64>& chaves)
{
    chaves.clear();
    const QString texto = lista.trimmed();
    if (texto.isEmpty())
        return true;
    const QStringList itens = texto.split(QLatin1Char(','));
    if (itens.size() > kMaxRegistrosMarcacao)
        return false;
    for (const QString& item : itens) {
        bool ok = false;
        const qint64 v = item.trimmed().toLongLong(&ok);
        if (!ok || v <= 0)
            return false;
        chaves << v;
    }
    return true;
}

// Marks the rows of `tabela` whose key `chave` the list names, when each is a row
// of the session's customer (`empresaDaLinha` gives the row's company).
bool marcaPorChave(MethodCall& c, const QString& pRegistro, const char* tabela, const char* chave, const char* prefixo,
    const QString& empresaDaLinha)
{
    exigeSessaoAutenticada(c);
    QList<qint64> chaves;
    if (!chavesDaLista(pRegistro, chaves))
        return false;
    Database& d = c.server.db();
    const QString agora = dateTimeText(c.server.now());
    Transaction tx(d);
    for (qint64 k : chaves) {
        const auto linha = d.query(empresaDaLinha, {k});
        if (linha.isEmpty() || !empresaDoClienteDaSessao(c, linha[0][0].toInt()))
            return false; // the transaction is rolled back
        d.exec(QStringLiteral("UPDATE %1 SET %3STATUSENVIO = 1, %3DATAENVIO = ? WHERE %2 = ?")
                   .arg(QLatin1String(tabela), QLatin1String(chave), QLatin1String(prefixo)),
            {agora, k});
    }
    tx.commit();
    return true;
}

bool Marcar1060Entregue(MethodCall& c, QString& pRegistro)
{
    return marcaPorChave(c, pRegistro, "SETOR", "SETCODIGO", "SET",
        QStringLiteral("SELECT a.EMPCODIGO FROM SETOR s JOIN ANALISERISCO a ON a.ANACODIGO = s.ANACODIGO "
                       "WHERE s.SETCODIGO = ?"));
}

bool Marcar2210Entregue(MethodCall& c, QString& pRegistro)
{
    return marcaPorChave(c, pRegistro, "FUNCAT", "CATCODIGO", "CAT",
        QStringLiteral("SELECT f.EMPCODIGO FROM FUNCAT t JOIN FUNCIONARIO f ON f.FUNCODIGO = t.FUNCODIGO "
                       "WHERE t.CATCODIGO = ?"));
}

bool Marcar2220Entregue(MethodCall& c, QString& pRegistro)
{
    return marcaPorChave(c, pRegistro, "FUNEXAMECLINICO", "FEACODIGO", "FEA",
        QStringLiteral("SELECT f.EMPCODIGO FROM FUNEXAMECLINICO t JOIN FUNCIONARIO f ON f.FUNCODIGO = t.FUNCODIGO "
                       "WHERE t.FEACODIGO = ?"));
}

bool Marcar2230Entregue(MethodCall& c, QString& pRegistro)
{
    return marcaPorChave(c, pRegistro, "FUNAFASTAMENTO", "AFACODIGO", "AFA",
        QStringLiteral("SELECT f.EMPCODIGO FROM FUNAFASTAMENTO t JOIN FUNCIONARIO f ON f.FUNCODIGO = t.FUNCODIGO "
                       "WHERE t.AFACODIGO = ?"));
}

// One risk-exposure row by its seven codes and start date: each an integer
// value (the date a "YYYY-MM-DD" text), nothing else taken.
bool Marcar2240Entregue(MethodCall& c, const QJsonValue& pRegistros)
{
    exigeSessaoAutenticada(c);
    if (!pRegistros.isArray())
        return false;
    const QJsonArray linhas = pRegistros.toArray();
    if (linhas.size() > kMaxRegistrosMarcacao)
        return false;
    static const char* const kCodigos[]
        = {"empCodigo", "anaCodigo", "funCodigo", "cgoCodigo", "setCodigo", "gheCodigo", "fcoCodigo"};
    Database& d = c.server.db();
    const QString agora = dateTimeText(c.server.now());
    Transaction tx(d);
    for (const QJsonValue& v : linhas) {
        if (!v.isObject())
            return false;
        const QJsonObject o = v.toObject();
        if (o.size() != int(std::size(kCodigos)) + 1)
            return false;
        QVariantList valores;
        for (const char* nome : kCodigos) {
            const QJsonValue n = o.value(QLatin1String(nome));
            if (!n.isDouble() || n.toDouble() != double(qint64(n.toDouble())) || n.toDouble() < 0)
                return false;
            valores << qint64(n.toDouble());
        }
        const QDate inicio = QDate::fromString(o.value(QStringLiteral("funDtInicio")).toString(), Qt::ISODate);
        if (!inicio.isValid())
            return false;
        if (!empresaDoClienteDaSessao(c, valores[0].toInt()))
            return false;
        valores.prepend(agora);
        valores << inicio.toString(Qt::ISODate);
        d.exec(QStringLiteral("UPDATE FUNPROFISSIOGRAFIA SET FCOSTATUSENVIO = 1, FCODATAENVIO = ? "
                              "WHERE EMPCODIGO = ? AND ANACODIGO = ? AND FUNCODIGO = ? "
                              "AND COALESCE(CGOCODIGO, 0) = ? AND SETCODIGO = ? AND GHECODIGO = ? "
                              "AND FCOCODIGO = ? AND date(FUNDTINICIO) = date(?)"),
            valores);
        if (d.changes() == 0)
            return false; // no such row: nothing of the list is marked
    }
    tx.commit();
    return true;
}

} // namespace

void registerESocialMethods(MethodRegistry& r)
{
    implement<metodos::TsmeSocial::Marcar1060Entregue>(r, Marcar1060Entregue);
    implement<metodos::TsmeSocial::Marcar2210Entregue>(r, Marcar2210Entregue);
    implement<metodos::TsmeSocial::Marcar2220Entregue>(r, Marcar2220Entregue);
    implement<metodos::TsmeSocial::Marcar2230Entregue>(r, Marcar2230Entregue);
    implement<metodos::TsmeSocial::Marcar2240Entregue>(r, Marcar2240Entregue);
}

} // namespace qv::appserver
