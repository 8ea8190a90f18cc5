// TsmComercial: the sales actions of a quote (InserirAcao, EncerrarAcao) and
// the facts the include/close dialog checks before a finalising action
// (RetornaDadosValidacaoAcao).
//
// A quote's actions form a chain in COMORCAMENTOHISTORICO: the first action only
// schedules (an agenda date, no realisation); each later launch realises the
// pending row and schedules the next, or, with a finalising type, records the
// finalising action realised and ends the chain. Every launch sets the quote's
// CDOPCFECHAMENTO (every revision) to the type's percentage; a finalising one
// also its finalisation date (the server's now) and CDOFECHOUCONTRATO (1 at 100 %).
// A close at 100 % answers the destination núcleos of the newest revision's
// lines (the quote's own when they name none), in which the client files the
// quote; any other launch answers none.
//
// Refused with a reason (false): a quote that is not found, already finalised,
// or (InserirAcao) already has an action; a pending row that is not the quote's
// or was realised already; a type that is not the customer's or is inactive; a
// finalising first action; an agenda date missing or before today; a
// realisation after today. An empty realisation date is the server's now. The
// action record itself that is not the protocol's object of a TAcaoCRM, or has
// a field of the wrong kind, is an error of the call.
#include "server/appserver/appserver.h"
#include "server/appserver/orcamentocomum.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <limits>

namespace qv::appserver {

// Named apart: the server is built in unity batches with the other groups' files.
namespace acoescrm {

constexpr int kMaxObservacoes = 32000; // characters of the observations

struct Acao {
    int orcamento = 0;
    int ano = 0;
    int nucleo = 0;
    int historico = 0;
    int tipo = 0;
    int usuario = 0;
    QString observacoes;
    QDateTime agendamento;
    QDateTime realizacao;
};

int inteiroDe(const QJsonObject& f, const char* nome)
{
    const QJsonValue v = f.value(QLatin1String(nome));
    if (v.isUndefined() || v.isNull())
        return 0;
    const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!v.isDouble() || d != std::floor(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        throw MethodError(
            QStringLiteral("Ação inválida: o campo %1 não é um número inteiro.").arg(QLatin1String(nome)));
    return int(d);
}

QDateTime dataDe(const QJsonObject& f, const char* nome)
{
    const QJsonValue v = f.value(QLatin1String(nome));
    if (v.isUndefined() || v.isNull())
        return {};
    QDateTime d;
    if (v.isString() && v.toString().size() <= 40) {
        d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (!d.isValid())
            d = QDateTime::fromString(v.toString(), Qt::ISODate);
    }
    if (!d.isValid())
        throw MethodError(QStringLiteral("Ação inválida: o campo %1 não é uma data.").arg(QLatin1String(nome)));
    return d;
}

// The action record as the protocol carries an object: {"type", "id", "fields"}.
Acao leAcao(const QJsonValue& objeto)
{
    if (!objeto.isObject())
        throw MethodError(QStringLiteral("Ação não informada"));
    const QJsonObject o = objeto.toObject();
    if (o.value(QStringLiteral("type")).toString() != QLatin1String("TAcaoCRM"))
        throw MethodError(QStringLiteral("Ação inválida: o objeto não é uma TAcaoCRM."));
    const QJsonValue campos = o.value(QStringLiteral("fields"));
    if (!campos.isObject())
        throw MethodError(QStringLiteral("Ação inválida: sem campos."));
    const QJsonObject f = campos.toObject();
    Acao a;
    a.orcamento = inteiroDe(f, "FCodigoOrcamento");
    a.ano = inteiroDe(f, "FAno");
    a.nucleo = inteiroDe(f, "FNucCodigo");
    a.historico = inteiroDe(f, "FCodigoHistorico");
    a.tipo = inteiroDe(f, "FCodigoAcao");
    a.usuario = inteiroDe(f, "FUsuario");
    const QJsonValue obs = f.value(QStringLiteral("FObservacoes"));
    if (!obs.isUndefined() && !obs.isNull() && !obs.isString())
        throw MethodError(QStringLiteral("Ação inválida: o campo FObservacoes não é um texto."));
    a.observacoes = obs.toString();
    if (a.observacoes.size() > kMaxObservacoes)
        throw MethodError(
            QStringLiteral("Ação inválida: as observações passam de %1 caracteres.").arg(kMaxObservacoes));
    a.agendamento = dataDe(f, "FDataAgendamento");
    a.realizacao = dataDe(f, "FDataRealizacao");
    return a;
}

// The two-digit year of a quote (26 for 26 or 2026).
QString anoTexto(int ano)
{
    return orcamentocomum::anoDoisDigitos(ano);
}

QString momento(const QDateTime& d)
{
    return d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

struct Orcamento {
    bool existe = false;
    bool finalizado = false;
    int preCliente = 0;
    int revisao = 0;
};

Orcamento orcamento(Database& d, int numero, int nucleo, const QString& ano)
{
    Orcamento o;
    const auto l = d.query(QStringLiteral("SELECT CEPCODIGO, CDODATAFINALIZACAO, CDOREVISAO FROM COMORCAMENTO "
                                          "WHERE CDONUMERO = ? AND NUCCODIGO = ? AND CDOANO = ? "
                                          "ORDER BY CDOREVISAO DESC LIMIT 1"),
        {numero, nucleo, ano});
    if (l.isEmpty())
        return o;
    o.existe = true;
    o.preCliente = l[0].value(0).toInt();
    o.finalizado = !l[0].value(1).isNull() && !l[0].value(1).toString().trimmed().isEmpty();
    o.revisao = l[0].value(2).toInt();
    return o;
}

struct Tipo {
    bool existe = false;
    bool ativo = false;
    bool finaliza = false;
    int percentual = 0;
    QString descricao;
};

// The action type, when it is the núcleo's customer's.
Tipo tipoAcao(Database& d, int codigo, int nucleo)
{
    Tipo t;
    const auto l = d.query(QStringLiteral("SELECT CEAATIVO, CEAFINALIZA, CEAPCFECHAMENTO, CEADESCRICAO FROM COMACOES "
                                          "WHERE CEACODIGO = ? AND CLICODIGO = (SELECT CLICODIGO FROM NUCLEO "
                                          "WHERE NUCCODIGO = ?)"),
        {codigo, nucleo});
    if (l.isEmpty())
        return t;
    t.existe = true;
    t.ativo = l[0].value(0).toInt() == 1;
    t.finaliza = l[0].value(1).toInt() == 1;
    t.percentual = l[0].value(2).toInt();
    t.descricao = l[0].value(3).toString();
    return t;
}

// The checks both launches share; an empty text when they pass.
QString confere(MethodCall& c, const Acao& a, const Orcamento& o, const Tipo& t)
{
    if (!o.existe)
        return QStringLiteral("Orçamento %1/%2 não encontrado.").arg(a.orcamento).arg(anoTexto(a.ano));
    if (o.finalizado)
        return QStringLiteral("O orçamento %1/%2 já está finalizado.").arg(a.orcamento).arg(anoTexto(a.ano));
    if (!t.existe)
        return QStringLiteral("Ação %1 não encontrada.").arg(a.tipo);
    if (!t.ativo)
        return QStringLiteral("A ação %1 - %2 está inativa.").arg(a.tipo).arg(t.descricao);
    const QDate hoje = c.server.now().date();
    if (!t.finaliza) {
        if (!a.agendamento.isValid())
            return QStringLiteral("É necessário informar uma Data Válida para a Ação que será agendada!");
        if (a.agendamento.date() < hoje)
            return QStringLiteral("Não é possível Agendar uma ação com data retroativa!");
    }
    if (a.realizacao.isValid() && a.realizacao.date() > hoje)
        return QStringLiteral("Não é possível realizar uma Ação com data futura à atual!");
    return QString();
}

void novaLinha(
    MethodCall& c, const Acao& a, const QString& ano, const QDateTime& agendamento, const QDateTime& realizacao)
{
    Database& d = c.server.db();
    const qint64 codigo = nextKey(d, QStringLiteral("COMORCAMENTOHISTORICO"), QStringLiteral("COHCODIGO"));
    d.exec(QStringLiteral("INSERT INTO COMORCAMENTOHISTORICO (COHCODIGO, CDONUMERO, NUCCODIGO, CDOANO, CEACODIGO, "
                          "COHUSUARIOINCLUSAO, COHDTINCLUSAO, COHOBSERVACAO, COHDTAGENDAMENTO, COHDTREALIZACAO, "
                          "COHHORAREALIZACAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {codigo, a.orcamento, a.nucleo, ano, a.tipo, c.session->userCode, momento(c.server.now()),
            a.observacoes.isEmpty() ? QVariant() : QVariant(a.observacoes),
            agendamento.isValid() ? QVariant(momento(agendamento)) : QVariant(),
            realizacao.isValid() ? QVariant(momento(realizacao)) : QVariant(),
            realizacao.isValid() ? QVariant(realizacao.toString(QStringLiteral("HH:mm:ss"))) : QVariant()});
}

// The next action scheduled and its closing percentage made the budget's.
void agendaProxima(MethodCall& c, const Acao& a, const QString& ano, const Tipo& t)
{
    novaLinha(c, a, ano, a.agendamento, QDateTime());
    c.server.db().exec(QStringLiteral("UPDATE COMORCAMENTO SET CDOPCFECHAMENTO = ? WHERE CDONUMERO = ? AND "
                                      "NUCCODIGO = ? AND CDOANO = ?"),
        {t.percentual, a.orcamento, a.nucleo, ano});
}

// What a launch carries, its núcleo the session's, with the budget it names.
struct Lancamento {
    Acao a;
    QString ano;
    Orcamento o;
};

Lancamento leLancamento(MethodCall& c, const QJsonValue& objeto)
{
    Lancamento l;
    l.a = leAcao(objeto);
    exigeNucleoDaSessao(c, l.a.nucleo);
    l.ano = anoTexto(l.a.ano);
    l.o = orcamento(c.server.db(), l.a.orcamento, l.a.nucleo, l.ano);
    return l;
}

// The destination núcleos of the newest revision's lines, ascending, each once.
QString nucleosDestino(Database& d, const Acao& a, const QString& ano, int revisao)
{
    const QVariantList chave{a.orcamento, ano, revisao, a.nucleo};
    const auto l = d.query(
        QStringLiteral("SELECT DISTINCT NUCCODIGODESTINO FROM (SELECT NUCCODIGODESTINO FROM COMORCAMENTOSERVICO "
                       "WHERE CDONUMERO = ? AND CDOANO = ? AND CDOREVISAO = ? AND NUCCODIGO = ? UNION "
                       "SELECT NUCCODIGODESTINO FROM COMORCAMENTOEXAME WHERE CDONUMERO = ? AND CDOANO = ? "
                       "AND CDOREVISAO = ? AND NUCCODIGO = ?) WHERE NUCCODIGODESTINO IS NOT NULL "
                       "ORDER BY NUCCODIGODESTINO"),
        chave + chave);
    QStringList nucleos;
    for (const auto& linha : l)
        nucleos << QString::number(linha.value(0).toLongLong());
    if (nucleos.isEmpty())
        nucleos << QString::number(a.nucleo);
    return nucleos.join(QLatin1Char(','));
}

bool InserirAcao(MethodCall& c, const QJsonValue& pObjAcao, QString& pNucleos, QString& pRetorno)
{
    const auto [a, ano, o] = leLancamento(c, pObjAcao);
    Database& d = c.server.db();
    pNucleos.clear();
    const Tipo t = tipoAcao(d, a.tipo, a.nucleo);
    if (o.existe
        && d.scalar(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTOHISTORICO WHERE CDONUMERO = ? AND NUCCODIGO = ? "
                                   "AND CDOANO = ?"),
                {a.orcamento, a.nucleo, ano})
                .toLongLong()
            > 0) {
        pRetorno = QStringLiteral("O orçamento %1/%2 já possui ações: lance a próxima pelo encerramento da ação "
                                  "pendente.")
                       .arg(a.orcamento)
                       .arg(ano);
        return false;
    }
    QString falha = confere(c, a, o, t);
    if (falha.isEmpty() && t.finaliza)
        falha = QStringLiteral("Para a primeira ação do orçamento não é permitido Ações Finalizadoras!");
    if (!falha.isEmpty()) {
        pRetorno = falha;
        return false;
    }
    Transaction tx(d);
    agendaProxima(c, a, ano, t);
    tx.commit();
    pRetorno = QStringLiteral("Ação incluída com sucesso.");
    return true;
}

bool EncerrarAcao(MethodCall& c, const QJsonValue& pObjAcao, QString& pNucleos, QString& pRetorno)
{
    const auto [a, ano, o] = leLancamento(c, pObjAcao);
    Database& d = c.server.db();
    pNucleos.clear();
    const auto pendente = d.query(QStringLiteral("SELECT CDONUMERO, NUCCODIGO, CDOANO, COHDTREALIZACAO FROM "
                                                 "COMORCAMENTOHISTORICO WHERE COHCODIGO = ?"),
        {a.historico});
    if (pendente.isEmpty() || pendente[0].value(0).toInt() != a.orcamento || pendente[0].value(1).toInt() != a.nucleo
        || pendente[0].value(2).toString() != ano) {
        pRetorno
            = QStringLiteral("A ação pendente %1 não é do orçamento %2/%3.").arg(a.historico).arg(a.orcamento).arg(ano);
        return false;
    }
    if (!pendente[0].value(3).isNull()) {
        pRetorno = QStringLiteral("A ação %1 já foi realizada.").arg(a.historico);
        return false;
    }
    const Tipo t = tipoAcao(d, a.tipo, a.nucleo);
    if (const QString falha = confere(c, a, o, t); !falha.isEmpty()) {
        pRetorno = falha;
        return false;
    }
    const QDateTime agora = c.server.now();
    const QDateTime realizacao = a.realizacao.isValid() ? a.realizacao : agora;
    Transaction tx(d);
    d.exec(QStringLiteral("UPDATE COMORCAMENTOHISTORICO SET COHDTREALIZACAO = ?, COHHORAREALIZACAO = ?, "
                          "COHUSUARIOALTERACAO = ?, COHDTALTERACAO = ? WHERE COHCODIGO = ?"),
        {momento(realizacao), realizacao.toString(QStringLiteral("HH:mm:ss")), c.session->userCode, momento(agora),
            a.historico});
    if (t.finaliza) {
        // The finalising action, realised with the one it closes; nothing scheduled.
        novaLinha(c, a, ano, QDateTime(), realizacao);
        d.exec(QStringLiteral("UPDATE COMORCAMENTO SET CDOPCFECHAMENTO = ?, CDODATAFINALIZACAO = ?, "
                              "CDOFECHOUCONTRATO = ? WHERE CDONUMERO = ? AND NUCCODIGO = ? AND CDOANO = ?"),
            {t.percentual, momento(agora), t.percentual >= 100 ? 1 : 0, a.orcamento, a.nucleo, ano});
        if (t.percentual >= 100)
            pNucleos = nucleosDestino(d, a, ano, o.revisao);
    } else {
        agendaProxima(c, a, ano, t);
    }
    tx.commit();
    pRetorno = t.finaliza ? QStringLiteral("Orçamento %1/%2 finalizado.").arg(a.orcamento).arg(ano)
                          : QStringLiteral("Ação encerrada e próxima ação agendada.");
    return true;
}

bool RetornaDadosValidacaoAcao(MethodCall& c, int pCepCodigo, int pNumeroOrcamento, int pNucCodigo, int pAno,
    QString& pRetorno, QString& pTipoEmpresa, bool& pContemServicoMensal)
{
    exigeNucleoDaSessao(c, pNucCodigo);
    Database& d = c.server.db();
    pTipoEmpresa.clear();
    pContemServicoMensal = false;
    const QString ano = anoTexto(pAno);
    const auto cliente
        = d.query(QStringLiteral("SELECT CEPTPEEMPRESA FROM COMCLIENTE WHERE CEPCODIGO = ? AND NUCCODIGO = ?"),
            {pCepCodigo, pNucCodigo});
    if (cliente.isEmpty()) {
        pRetorno = QStringLiteral("Pré-Cliente %1 não encontrado.").arg(pCepCodigo);
        return false;
    }
    const Orcamento o = orcamento(d, pNumeroOrcamento, pNucCodigo, ano);
    if (!o.existe || o.preCliente != pCepCodigo) {
        pRetorno = QStringLiteral("Orçamento %1/%2 do Pré-Cliente %3 não encontrado.")
                       .arg(pNumeroOrcamento)
                       .arg(ano)
                       .arg(pCepCodigo);
        return false;
    }
    pTipoEmpresa = orcamentocomum::tipoEmpresaTexto(cliente[0].value(0));
    pContemServicoMensal = d.scalar(QStringLiteral("SELECT COUNT(*) FROM COMORCAMENTOSERVICO WHERE CDONUMERO = ? AND "
                                                   "CDOANO = ? AND CDOREVISAO = ? AND NUCCODIGO = ? "
                                                   "AND COSFATTIPO IN (1, 2)"),
                                {pNumeroOrcamento, ano, o.revisao, pNucCodigo})
                               .toLongLong()
        > 0;
    pRetorno.clear();
    return true;
}

} // namespace acoescrm

void registerAcoesCRMMethods(MethodRegistry& r)
{
    namespace S = metodos::TsmComercial;
    using namespace acoescrm;
    implement<S::InserirAcao>(r, InserirAcao);
    implement<S::EncerrarAcao>(r, EncerrarAcao);
    implement<S::RetornaDadosValidacaoAcao>(r, RetornaDadosValidacaoAcao);
}

} // namespace qv::appserver
