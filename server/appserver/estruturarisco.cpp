// TsmAnaliseRisco: the structure of an analysis and its GHE risks: whether a
// function, GHE, sector or analysis may be deleted (PermitirExcluirRegistroAR)
// and one risk of a GHE read, written and deleted as a flat JSON object of 29
// members (ConsultarGHERisco, GravarGHERisco, ExcluirGHERisco), with the agent
// standing for the absence of risk (RiscoAusente). The object is checked
// member by member and the risk as the dialog checks it; a session reaches only
// its customer's GHE and agents; values are always bound.
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include <QJsonObject>

#include <cmath>
#include <iterator>

namespace qv::appserver {

namespace {

// Decides whether a row of the analysis tree may go, and moves one GHERISCO row between its
// columns and the JSON object the client edits. A row is found by GHE, risk code, agent and
// generating source; the object also carries the previous agent and source, so that an edit that
// changes them can still find its row. A type index from 0 to 5 runs through the type identifiers,
// the type names and the RISTIPO column. Reading turns stored texts into numbers and indexes, and
// writing turns them back. The writing methods finish their checks before they open a transaction,
// and a refusal returns with its reason in pRetorno.
const QString kCodigoAusenciaRisco = QStringLiteral("09.01.001");

// A support session may name any customer, others only their own. The authentication check has to
// come first, because the next line dereferences c.session.
bool clienteDaSessaoRisco(MethodCall& c, int cliente)
{
    exigeSessaoAutenticada(c);
    return c.session->support || cliente == c.session->customer;
}

// One level of the analysis tree a row may be deleted from: how its company is
// found, what keeps it (each query counts, the code bound to every "?"), and the
// words of the refusal.
struct NivelExclusaoAR {
    // Selects the EMPCODIGO the row belongs to; with no such row the result is read as 0.
    const char* empresa;
    const char* ativa; // an active analysis is kept; nullptr: no such check
    // Counts the FUNPROFISSIOGRAFIA rows that point at the row; more than 0 keeps it.
    const char* historico;
    // UTF-8 text with its demonstrative, set into the refusal as it stands.
    const char* nome;
};

// The order must match codigos[] in PermitirExcluirRegistroAR, which picks the level by index:
// function, GHE, sector, analysis. The GHE's history query has two marks because job history may
// point at the GHE itself or at one of its functions.
const NivelExclusaoAR kNiveisExclusaoAR[] = {
    {"SELECT a.EMPCODIGO FROM GHEFUNCAO f JOIN GHE g ON g.GHECODIGO = f.GHECODIGO JOIN SETOR s ON s.SETCODIGO = "
     "g.SETCODIGO JOIN ANALISERISCO a ON a.ANACODIGO = s.ANACODIGO WHERE f.FCOCODIGO = ?",
        nullptr, "SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FCOCODIGO = ?", "esta função"},
    {"SELECT a.EMPCODIGO FROM GHE g JOIN SETOR s ON s.SETCODIGO = g.SETCODIGO JOIN ANALISERISCO a ON a.ANACODIGO = "
     "s.ANACODIGO WHERE g.GHECODIGO = ?",
        nullptr,
        "SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE GHECODIGO = ? OR FCOCODIGO IN (SELECT f.FCOCODIGO FROM "
        "GHEFUNCAO f WHERE f.GHECODIGO = ?)",
        "este GHE"},
    {"SELECT a.EMPCODIGO FROM SETOR s JOIN ANALISERISCO a ON a.ANACODIGO = s.ANACODIGO WHERE s.SETCODIGO = ?", nullptr,
        "SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE SETCODIGO = ?", "este setor"},
    {"SELECT EMPCODIGO FROM ANALISERISCO WHERE ANACODIGO = ?",
        "SELECT COALESCE(ANAATIVA, 0) FROM ANALISERISCO WHERE ANACODIGO = ?",
        "SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE ANACODIGO = ?", "esta Análise de Risco"},
};

// A count (or flag) of one query, the code bound to each of its marks.
qint64 valorPorCodigoAR(Database& d, const char* sql, int codigo)
{
    // The number of "?" in the text sets how many times the code is bound: the GHE history query
    // has two, so code 7 is bound as {7, 7}. A "?" inside an SQL literal would be counted too, so
    // these queries must not hold one. A query without a row gives 0.
    const QString texto = QString::fromUtf8(sql);
    return d.scalar(texto, QVariantList(texto.count(QLatin1Char('?')), codigo)).toLongLong();
}

// Only answers the question and deletes nothing. On true pRetorno is left as it came.
bool PermitirExcluirRegistroAR(
    MethodCall& c, int pFcoCodigo, int pGHECodigo, int pSetCodigo, int pAnaCodigo, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    // The first code given is the one tested: function, GHE, sector, analysis.
    const int codigos[] = {pFcoCodigo, pGHECodigo, pSetCodigo, pAnaCodigo};
    for (int i = 0; i < 4; ++i) {
        const int codigo = codigos[i];
        // Zero or negative means the level was not given. With the codes (0, 7, 3, 0) GHE 7 is
        // tested and sector 3 is not looked at, since the first given code returns in every
        // branch.
        if (codigo <= 0)
            continue;
        const NivelExclusaoAR& n = kNiveisExclusaoAR[i];
        // A code without a row arrives here as company 0. Whatever empresaAnalisavel turns down
        // gets the same words, so the message does not tell a missing row from one out of the
        // session's reach.
        if (!empresaAnalisavel(c, int(valorPorCodigoAR(d, n.empresa, codigo)))) {
            pRetorno = QStringLiteral("Registro não encontrado.");
            return false;
        }
        // The pointer is tested first because only the analysis level has this query.
        if (n.ativa && valorPorCodigoAR(d, n.ativa, codigo) > 0) {
            pRetorno = QStringLiteral("Análise de Risco ativa. Exclusão não permitida!");
            return false;
        }
        // Job history (active or closed) that points at the row keeps it.
        if (valorPorCodigoAR(d, n.historico, codigo) > 0) {
            pRetorno = QStringLiteral("Existem funcionários com histórico profissional vinculado a %1. "
                                      "Exclusão não permitida!")
                           .arg(QString::fromUtf8(n.nome));
            return false;
        }
        return true;
    }
    // Reached only when none of the four codes is positive.
    pRetorno = QStringLiteral("Nenhum registro informado.");
    return false;
}

// --- the risk as a JSON object ---------------------------------------------------------

enum class KindRiscoJson { Numero, Inteiro, Texto, Tipo };
// One expected member of the risk object; limite counts only for Texto and is 0 for the other
// kinds.
struct MembroRiscoJson {
    const char* chave;
    KindRiscoJson kind;
    int limite; // longest text accepted
};
// The length of this table is also the number of members the object must have. The keys are the
// names used in the JSON, odd spellings included, and match those ConsultarGHERisco inserts: a
// member added to only one of the two places would make an object that was read impossible to save
// again.
const MembroRiscoJson kMembrosRiscoJson[]
    = {{"lT", KindRiscoJson::Numero, 0}, {"propagacao", KindRiscoJson::Texto, 100}, {"tVE", KindRiscoJson::Texto, 5},
        {"aposentadoraEsp", KindRiscoJson::Inteiro, 0}, {"tipoExposicao", KindRiscoJson::Inteiro, 0},
        {"agenteRiscoDesc", KindRiscoJson::Texto, 4000}, {"tecMedicao", KindRiscoJson::Texto, 40},
        {"detalhes", KindRiscoJson::Texto, 4000}, {"encontrado", KindRiscoJson::Numero, 0},
        {"agenteRisco", KindRiscoJson::Inteiro, 0}, {"unidadeDesc", KindRiscoJson::Texto, 100},
        {"tipoAvaliacao", KindRiscoJson::Inteiro, 0}, {"unidade", KindRiscoJson::Inteiro, 0},
        {"freqExposicao", KindRiscoJson::Texto, 20}, {"tipoRisco", KindRiscoJson::Tipo, 0},
        {"tempoExposicao", KindRiscoJson::Inteiro, 0}, {"periculosidade", KindRiscoJson::Inteiro, 0},
        {"insalubridade", KindRiscoJson::Inteiro, 0}, {"tLT", KindRiscoJson::Texto, 5},
        {"gHECODIGO", KindRiscoJson::Inteiro, 0}, {"fonteGeradora", KindRiscoJson::Texto, 200},
        {"tempoExpTipo", KindRiscoJson::Texto, 20}, {"eSocial", KindRiscoJson::Texto, 10},
        {"tipoRiscoCodigo", KindRiscoJson::Inteiro, 0}, {"assina", KindRiscoJson::Texto, 23},
        {"cLICODIGO", KindRiscoJson::Inteiro, 0}, {"fonteGeradoraAnt", KindRiscoJson::Texto, 200},
        {"agenteRiscoAnt", KindRiscoJson::Inteiro, 0}, {"ultrapassaLimTomBiologico", KindRiscoJson::Inteiro, 0}};
// The position is the value kept in RISTIPO, so reordering would change the meaning of stored
// rows. It must also stay in step with kNomesTiposRiscoJson, where "trQuimico" and "Químico" are
// both at 1. Index 5 is the absence of risk and gets its own treatment in reading and saving.
const char* const kTiposRiscoJson[]
    = {"trFisico", "trQuimico", "trBiologico", "trErgonomico", "trAcidente", "trAusente"};
// These names are compared with RISCO.RISDESCRICAO, both to find the code of a type and to recover
// the type of a row without a valid RISTIPO.
const char* const kNomesTiposRiscoJson[] = {"Físico", "Químico", "Biológico", "Ergonômico", "Acidente", "Ausente"};

// The match is exact, case included; -1 means an unknown identifier.
int indiceTipoRisco(const QString& id)
{
    for (int i = 0; i < 6; ++i)
        if (id == QLatin1String(kTiposRiscoJson[i]))
            return i;
    return -1;
}

// The object as it must come: exactly the 29 members, each of its kind; the
// first fault named.
QString confereObjetoRisco(const QJsonValue& v)
{
    if (!v.isObject())
        return QStringLiteral("O risco não é um objeto JSON.");
    const QJsonObject o = v.toObject();
    // Keys in a QJsonObject are unique, so the right size together with the presence of each
    // listed key rules out extra members. An object of 29 with one unknown key must lack a known
    // one, and the loop names that one.
    if (o.size() != int(std::size(kMembrosRiscoJson)))
        return QStringLiteral("O risco deve ter %1 membros.").arg(std::size(kMembrosRiscoJson));
    for (const MembroRiscoJson& m : kMembrosRiscoJson) {
        const QString chave = QLatin1String(m.chave);
        if (!o.contains(chave))
            return QStringLiteral("Membro \"%1\" ausente.").arg(chave);
        const QJsonValue x = o.value(chave);
        bool ok = true;
        switch (m.kind) {
        // Below 1e12 the whole part has at most 12 digits, the precision with which
        // textoNumeroRisco writes the value.
        case KindRiscoJson::Numero:
            ok = x.isDouble() && std::isfinite(x.toDouble()) && std::fabs(x.toDouble()) < 1e12;
            break;
        case KindRiscoJson::Inteiro:
            // Whole numbers only: 2.0 passes and 1.5 does not. The bound keeps the int conversion
            // in GravarGHERisco from overflowing.
            ok = x.isDouble() && x.toDouble() == std::floor(x.toDouble()) && std::fabs(x.toDouble()) <= 2147483647.0;
            break;
        case KindRiscoJson::Texto:
            // The length is that of the QString, in UTF-16 units and not in bytes. An empty text
            // passes here; whether it may be empty is decided later, in GravarGHERisco.
            ok = x.isString() && x.toString().size() <= m.limite;
            break;
        case KindRiscoJson::Tipo:
            ok = x.isString() && indiceTipoRisco(x.toString()) >= 0;
            break;
        }
        if (!ok)
            return QStringLiteral("Membro \"%1\" inválido.").arg(chave);
    }
    // An empty text means the object passed.
    return {};
}

// The JSON carries the position plus one and the column keeps the text: 2 is stored as
// "Quantitativa", and indiceAvaliacaoRisco reads it back as 2. An entry changed here must still
// begin with the prefix that function looks for.
const char* const kAvaliacoesRisco[] = {"Qualitativa", "Quantitativa", "Não Quantificado"};
// Numbered from 1 in the same way; indiceExposicaoRisco is the reverse.
const char* const kExposicoesRisco[] = {"Habitual e Permanente", "Ocasional e Intermitente", "Eventual"};

// Only the beginning is compared, without regard to case, so longer or differently cased stored
// texts are still recognised. Empty or unknown text gives 0, which GravarGHERisco refuses for the
// types that need an evaluation.
int indiceAvaliacaoRisco(const QString& t)
{
    const QString s = t.trimmed();
    if (s.startsWith(QStringLiteral("Quantit"), Qt::CaseInsensitive))
        return 2;
    if (s.startsWith(QStringLiteral("Qualit"), Qt::CaseInsensitive))
        return 1;
    if (s.startsWith(QStringLiteral("Não"), Qt::CaseInsensitive))
        return 3;
    return 0;
}

// Unlike the evaluation, unknown text is not 0 here: whatever is neither empty nor one of the two
// prefixes counts as 2, so "Intermitente" gives 2 and a blank gives 0.
int indiceExposicaoRisco(const QString& t)
{
    const QString s = t.trimmed();
    if (s.startsWith(QStringLiteral("Habitual e Perm"), Qt::CaseInsensitive))
        return 1;
    if (s.startsWith(QStringLiteral("Eventual"), Qt::CaseInsensitive))
        return 3;
    return s.isEmpty() ? 0 : 2;
}

// Takes a decimal comma or point: "0,85" gives 0.85. A text with both, such as "1.234,5", becomes
// "1.234.5", does not parse and gives 0, as do blank and non-numeric texts. The copy is there
// because replace works in place.
double numeroTextoRisco(const QString& t)
{
    bool ok = false;
    const double v = QString(t).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Writes the form numeroTextoRisco reads, with a comma and no trailing zeros: 85.5 becomes "85,5"
// and 0 becomes "0".
QString textoNumeroRisco(double v)
{
    return QString::number(v, 'g', 12).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The customer's risk code of a type name ("Químico"); 0 when there is none.
int codigoDoTipoRisco(Database& d, int cliente, int tipo)
{
    // tipo indexes the name table unchecked, so it must come from a successful indiceTipoRisco.
    // When several risks bear the name, the lowest code is taken.
    return d
        .scalar(QStringLiteral("SELECT RISCODIGO FROM RISCO WHERE CLICODIGO = ? AND RISDESCRICAO = ? COLLATE QVNOME "
                               "ORDER BY RISCODIGO LIMIT 1"),
            {cliente, QString::fromUtf8(kNomesTiposRiscoJson[tipo])})
        .toInt();
}

// The agent standing for no risk of a customer: risk, agent, eSocial code, description.
QVariantList agenteAusenciaRisco(Database& d, int cliente)
{
    // The stored code is trimmed before the comparison. If the customer has several such agents,
    // the one with the lowest AGTCODIGO is used, so RiscoAusente and GravarGHERisco agree on it.
    const auto linhas = d.query(QStringLiteral("SELECT RISCODIGO, AGTCODIGO, AGTCODFATRIS, AGTDESCRICAO FROM "
                                               "AGENTERISCO WHERE CLICODIGO = ? AND TRIM(AGTCODFATRIS) = ? ORDER BY "
                                               "AGTCODIGO LIMIT 1"),
        {cliente, kCodigoAusenciaRisco});
    return linhas.isEmpty() ? QVariantList() : linhas.first();
}

// The four result parameters are set only on success; on a refusal only pRetorno changes.
bool RiscoAusente(MethodCall& c, int pCliCodigo, int& pRisCodigo, int& pAgtCodigo, QString& pCodESocial,
    QString& pAgtDescricao, QString& pRetorno)
{
    if (!clienteDaSessaoRisco(c, pCliCodigo)) {
        pRetorno = QStringLiteral("Cliente inválido.");
        return false;
    }
    const QVariantList a = agenteAusenciaRisco(c.server.db(), pCliCodigo);
    if (a.isEmpty()) {
        pRetorno = QStringLiteral("Não há agente de ausência de risco (%1) cadastrado para o cliente.")
                       .arg(kCodigoAusenciaRisco);
        return false;
    }
    pRisCodigo = a[0].toInt();
    pAgtCodigo = a[1].toInt();
    pCodESocial = a[2].toString().trimmed();
    pAgtDescricao = a[3].toString();
    return true;
}

// Success is told by pResult, which starts false and turns true only once the object is complete.
// Otherwise the answer is a JSON null and the reason is in pRetorno.
QJsonValue ConsultarGHERisco(MethodCall& c, int pGHECodigo, int pRisCodigo, int pAgtCodigo,
    const QString& pFonteGeradora, bool& pResult, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    pResult = false;
    Database& d = c.server.db();
    // The query runs only when the GHE is within the session's reach; otherwise an empty result
    // leads to the same "not found" answer. The left joins keep a risk whose agent or type is not
    // registered for the session's customer, with those descriptions blank. The columns are read
    // by position below, so a new one belongs at the end of the list.
    const auto linhas = gheDaSessao(c, pGHECodigo)
        ? d.query(
            QStringLiteral("SELECT t.RISCODIGO, t.AGTCODIGO, t.RISFONTEGERADORA, t.UNICODIGO, t.RISPROPAGACAO, "
                           "t.RISTEMPOEXPOSICAO, t.RISTEMPOEXPTIPO, t.RISFREQEXP, t.RISTIPOAVALIACAO, "
                           "t.RISTIPOEXPOSICAO, t.RISVALENCONTRADO, t.RISLIMITETOLERANCIA, t.ASSINA, t.RISTVE, "
                           "t.RISTLT, t.RISTECMEDICAO, t.RISDETALHES, t.RISINSALUBRIDADE, t.RISPERICULOSIDADE, "
                           "t.RISAPOSENTADORIAESP, t.RISULTRAPASSALTBIO, t.RISTIPO, "
                           "(SELECT u.UNIDESCRICAO FROM UNIDADEMEDIDA u WHERE u.UNICODIGO = t.UNICODIGO LIMIT 1), "
                           "a.AGTDESCRICAO, a.AGTCODFATRIS, r.RISDESCRICAO FROM GHERISCO t LEFT JOIN AGENTERISCO "
                           "a ON a.AGTCODIGO = t.AGTCODIGO AND a.RISCODIGO = t.RISCODIGO AND a.CLICODIGO = ? "
                           "LEFT JOIN RISCO r ON r.RISCODIGO = t.RISCODIGO AND r.CLICODIGO = ? WHERE "
                           "t.GHECODIGO = ? AND t.RISCODIGO = ? AND t.AGTCODIGO = ? AND t.RISFONTEGERADORA = ?"),
            {c.session->customer, c.session->customer, pGHECodigo, pRisCodigo, pAgtCodigo, pFonteGeradora})
        : QVector<QVariantList>();
    if (linhas.isEmpty()) {
        pRetorno = QStringLiteral("Risco não encontrado para esse GHE.");
        return QJsonValue(QJsonValue::Null);
    }
    const QVariantList& l = linhas.first();
    // RISTIPO is trusted only from 0 to 5. When it is null or outside that range the type is
    // derived: first from the agent's code, which gives 5 for absence, then from the risk's name,
    // where "Químico" gives 1. If neither helps, it falls back to 0, "trFisico", because the
    // object must carry a valid identifier to be accepted when saved.
    int tipo = l[21].isNull() ? -1 : l[21].toInt();
    if (tipo < 0 || tipo > 5) {
        tipo = l[24].toString().trimmed() == kCodigoAusenciaRisco ? 5 : -1;
        // Stops before index 5, since absence is recognised by the agent's code and not by a name.
        for (int i = 0; i < 5 && tipo < 0; ++i)
            if (l[25].toString().compare(QString::fromUtf8(kNomesTiposRiscoJson[i]), Qt::CaseInsensitive) == 0)
                tipo = i;
        if (tipo < 0)
            tipo = 0;
    }
    QJsonObject o;
    // The limit and the measured value are kept as text with a decimal comma but travel as JSON
    // numbers, so "85,5" leaves here as 85.5.
    o.insert(QStringLiteral("lT"), numeroTextoRisco(l[11].toString()));
    o.insert(QStringLiteral("propagacao"), l[4].toString());
    o.insert(QStringLiteral("tVE"), l[13].toString());
    o.insert(QStringLiteral("aposentadoraEsp"), l[19].toInt());
    o.insert(QStringLiteral("tipoExposicao"), indiceExposicaoRisco(l[9].toString()));
    o.insert(QStringLiteral("agenteRiscoDesc"), l[23].toString());
    o.insert(QStringLiteral("tecMedicao"), l[15].toString());
    o.insert(QStringLiteral("detalhes"), l[16].toString());
    o.insert(QStringLiteral("encontrado"), numeroTextoRisco(l[10].toString()));
    o.insert(QStringLiteral("agenteRisco"), l[1].toInt());
    o.insert(QStringLiteral("unidadeDesc"), l[22].toString());
    o.insert(QStringLiteral("tipoAvaliacao"), indiceAvaliacaoRisco(l[8].toString()));
    o.insert(QStringLiteral("unidade"), l[3].toInt());
    o.insert(QStringLiteral("freqExposicao"), l[7].toString());
    o.insert(QStringLiteral("tipoRisco"), QLatin1String(kTiposRiscoJson[tipo]));
    // The duration is a text column; anything that is not an integer gives 0, which GravarGHERisco
    // writes back as an empty text.
    o.insert(QStringLiteral("tempoExposicao"), l[5].toString().trimmed().toInt());
    o.insert(QStringLiteral("periculosidade"), l[18].toInt());
    o.insert(QStringLiteral("insalubridade"), l[17].toInt());
    o.insert(QStringLiteral("tLT"), l[14].toString());
    o.insert(QStringLiteral("gHECODIGO"), pGHECodigo);
    o.insert(QStringLiteral("fonteGeradora"), l[2].toString());
    o.insert(QStringLiteral("tempoExpTipo"), l[6].toString());
    o.insert(QStringLiteral("eSocial"), l[24].toString().trimmed());
    // A non-zero code here is what makes GravarGHERisco treat the object as an existing risk.
    o.insert(QStringLiteral("tipoRiscoCodigo"), l[0].toInt());
    o.insert(QStringLiteral("assina"), l[12].toString());
    o.insert(QStringLiteral("cLICODIGO"), c.session->customer);
    // On reading, the previous source and agent equal the current ones. The client has to send
    // both back unchanged, because GravarGHERisco finds the row to update by them.
    o.insert(QStringLiteral("fonteGeradoraAnt"), l[2].toString());
    o.insert(QStringLiteral("agenteRiscoAnt"), l[1].toInt());
    o.insert(QStringLiteral("ultrapassaLimTomBiologico"), l[20].toInt());
    pResult = true;
    return o;
}

// Inserts when tipoRiscoCodigo is 0 and otherwise updates the row named by the previous agent and
// source. The checks go from the shape of the object to customer, GHE, risk code, agent, field
// rules and finally the uniqueness of the key; the later ones use values the earlier ones have
// settled.
bool GravarGHERisco(MethodCall& c, const QJsonValue& pRisco, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    // Must run before any member is read: the two lambdas below convert without testing, and a
    // missing or mistyped member would silently become 0 or an empty text.
    if (const QString falha = confereObjetoRisco(pRisco); !falha.isEmpty()) {
        pRetorno = falha;
        return false;
    }
    const QJsonObject o = pRisco.toObject();
    auto inteiro = [&o](const char* k) { return int(o.value(QLatin1String(k)).toDouble()); };
    auto texto = [&o](const char* k) { return o.value(QLatin1String(k)).toString(); };
    Database& d = c.server.db();
    const int cliente = inteiro("cLICODIGO");
    if (!clienteDaSessaoRisco(c, cliente)) {
        pRetorno = QStringLiteral("Cliente inválido.");
        return false;
    }
    const int ghe = inteiro("gHECODIGO");
    if (!gheDaSessao(c, ghe)) {
        pRetorno = QStringLiteral("GHE não encontrado.");
        return false;
    }
    // Cannot be -1 here, as confereObjetoRisco has already refused unknown identifiers.
    const int tipo = indiceTipoRisco(texto("tipoRisco"));
    const int codigoAnterior = inteiro("tipoRiscoCodigo");
    const bool novo = codigoAnterior == 0;
    int risco = codigoAnterior;
    // A new risk gets its code from the customer's register: for absence, the one its agent
    // belongs to, and for other types the one registered under the type's name. If nothing is
    // found the code is 0 and is refused below. An update keeps the code it was sent, so an edit
    // never moves the row to another RISCODIGO.
    if (novo)
        risco = tipo == 5 ? agenteAusenciaRisco(d, cliente).value(0).toInt() : codigoDoTipoRisco(d, cliente, tipo);
    if (risco <= 0) {
        pRetorno = QStringLiteral("Tipo de Risco não cadastrado para o cliente.");
        return false;
    }
    const int agente = inteiro("agenteRisco");
    // Agent, risk and customer must match together, so an agent of another customer or of another
    // risk type is not found.
    const auto agentes = d.query(QStringLiteral("SELECT AGTCODFATRIS FROM AGENTERISCO WHERE AGTCODIGO = ? AND "
                                                "RISCODIGO = ? AND CLICODIGO = ?"),
        {agente, risco, cliente});
    if (agente <= 0 || agentes.isEmpty() || texto("agenteRiscoDesc").trimmed().isEmpty()) {
        pRetorno = QStringLiteral("Agente inválido. Verifique!");
        return false;
    }
    // The agent's own eSocial code decides the checks, whatever the client sent.
    const QString eSocial = agentes.first().value(0).toString().trimmed();
    const int avaliacao = inteiro("tipoAvaliacao");
    // Evaluation applies to indexes 0, 1 and 3: physical, chemical and ergonomic. Biological,
    // accident and absence do without it.
    const bool avalia = tipo != 2 && tipo != 4 && tipo != 5;
    // Absence of risk, known by the agent's code or by the type, skips all the field rules.
    if (eSocial != kCodigoAusenciaRisco && tipo != 5) {
        const QString tempo = texto("tempoExpTipo").trimmed().toLower();
        const QString frequencia = texto("freqExposicao").trimmed().toLower();
        QString recusa;
        // The first rule that fails gives the message. For the details rule, mid(6, 3) takes the
        // last group of a code such as "01.01.999", here "999", and such codes need details;
        // "09.01.001" would give "001". Evaluation 3 must not come with a measured value above 0,
        // and evaluation 2 needs a technique. The units of time and frequency may be left blank,
        // but if given must be among those listed.
        if (texto("fonteGeradora").trimmed().isEmpty())
            recusa = QStringLiteral("Fonte Geradora inválida. Verifique!");
        else if (eSocial.mid(6, 3) == QLatin1String("999") && texto("detalhes").trimmed().isEmpty())
            recusa = QStringLiteral(
                "Para esse risco, é obrigatório o preenchimento do campo detalhes. Obrigação do eSocial");
        else if (avalia && (avaliacao < 1 || avaliacao > 3))
            recusa = QStringLiteral("Informe um Tipo de Avaliação. Verifique!");
        else if (avalia && avaliacao == 3 && o.value(QStringLiteral("encontrado")).toDouble() > 0)
            recusa = QStringLiteral("Esse tipo de avaliação não permite valor encontrado. Verifique!");
        else if (avalia && avaliacao == 2 && texto("tecMedicao").trimmed().isEmpty())
            recusa = QStringLiteral("Para Avaliação quantitativa, é necessário informar a Técnica Utilizada(eSocial).");
        else if (!tempo.isEmpty() && tempo != QLatin1String("minutos") && tempo != QLatin1String("horas"))
            recusa = QStringLiteral("Tipo de Tempo de exposição inválido. Verifique!");
        else if (!frequencia.isEmpty() && frequencia != QLatin1String("dia") && frequencia != QLatin1String("semana")
            && frequencia != QStringLiteral("mês"))
            recusa = QStringLiteral("Tipo de Frequência  inválida. Verifique!");
        if (!recusa.isEmpty()) {
            pRetorno = recusa;
            return false;
        }
    }
    // The source is part of the row's key. A blank one gets this far only for absence of risk, as
    // the rules above refuse it otherwise, and is then kept as "--".
    QString fonte = texto("fonteGeradora").trimmed();
    if (fonte.isEmpty())
        fonte = QStringLiteral("--");
    // Looks for a row by its full key; GHE and risk code are the ones settled above.
    auto existe = [&](int agt, const QString& fon) {
        return d.scalar(QStringLiteral("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = ? AND RISCODIGO = ? AND "
                                       "AGTCODIGO = ? AND RISFONTEGERADORA = ?"),
                    {ghe, risco, agt, fon})
                   .toLongLong()
            > 0;
    };
    const int agenteAnterior = inteiro("agenteRiscoAnt");
    // Not trimmed, unlike the new source, because it has to equal the stored text exactly.
    const QString fonteAnterior = texto("fonteGeradoraAnt");
    if (!novo && !existe(agenteAnterior, fonteAnterior)) {
        pRetorno = QStringLiteral("Risco não encontrado. Verifique!");
        return false;
    }
    // A row whose key stays the same would find itself, so the duplicate test is skipped for it.
    // Changing agent 12 from source "Prensa" to "Torno" does test (12, "Torno"), while saving it
    // again under "Prensa" does not.
    const bool mesmaChave = !novo && agenteAnterior == agente && fonteAnterior == fonte;
    if (!mesmaChave && existe(agente, fonte)) {
        pRetorno = QStringLiteral("Esse agente já está cadastrado nesse GHE com essa Fonte Geradora. Verifique!");
        return false;
    }
    const int exposicao = inteiro("tipoExposicao");
    const int unidade = inteiro("unidade");
    // The order is that of the columns from AGTCODIGO to RISTIPO in both statements below, so a
    // change here has to be made in both. A unit of 0 becomes null, a duration of 0 or less an
    // empty text, an evaluation or exposure outside 1 to 3 an empty text, and a flag other than 1
    // becomes 0.
    const QVariantList valores = {agente, fonte, unidade > 0 ? QVariant(unidade) : QVariant(), texto("propagacao"),
        inteiro("tempoExposicao") > 0 ? QString::number(inteiro("tempoExposicao")) : QString(), texto("tempoExpTipo"),
        texto("freqExposicao"),
        avaliacao >= 1 && avaliacao <= 3 ? QString::fromUtf8(kAvaliacoesRisco[avaliacao - 1]) : QString(),
        exposicao >= 1 && exposicao <= 3 ? QString::fromUtf8(kExposicoesRisco[exposicao - 1]) : QString(),
        textoNumeroRisco(o.value(QStringLiteral("encontrado")).toDouble()),
        textoNumeroRisco(o.value(QStringLiteral("lT")).toDouble()), texto("assina"), texto("tVE"), texto("tLT"),
        texto("tecMedicao"), texto("detalhes"), inteiro("insalubridade") == 1 ? 1 : 0,
        inteiro("periculosidade") == 1 ? 1 : 0, inteiro("aposentadoraEsp") == 1 ? 1 : 0,
        inteiro("ultrapassaLimTomBiologico") == 1 ? 1 : 0, tipo};
    Transaction tx(d);
    if (novo) {
        // GHE and risk code go in front of the shared values. RISASO starts at 1 and RISPCMSO at
        // 0; the update leaves both as they are.
        d.exec(QStringLiteral("INSERT INTO GHERISCO (GHECODIGO, RISCODIGO, AGTCODIGO, RISFONTEGERADORA, UNICODIGO, "
                              "RISPROPAGACAO, RISTEMPOEXPOSICAO, RISTEMPOEXPTIPO, RISFREQEXP, RISTIPOAVALIACAO, "
                              "RISTIPOEXPOSICAO, RISVALENCONTRADO, RISLIMITETOLERANCIA, ASSINA, RISTVE, RISTLT, "
                              "RISTECMEDICAO, RISDETALHES, RISINSALUBRIDADE, RISPERICULOSIDADE, RISAPOSENTADORIAESP, "
                              "RISULTRAPASSALTBIO, RISTIPO, RISASO, RISPCMSO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0)"),
            QVariantList{ghe, risco} + valores);
    } else {
        // The WHERE clause uses the previous agent and source because SET may replace them.
        // RISCODIGO is not among the columns set.
        d.exec(QStringLiteral("UPDATE GHERISCO SET AGTCODIGO = ?, RISFONTEGERADORA = ?, UNICODIGO = ?, RISPROPAGACAO = "
                              "?, RISTEMPOEXPOSICAO = ?, RISTEMPOEXPTIPO = ?, RISFREQEXP = ?, RISTIPOAVALIACAO = ?, "
                              "RISTIPOEXPOSICAO = ?, RISVALENCONTRADO = ?, RISLIMITETOLERANCIA = ?, ASSINA = ?, RISTVE "
                              "= ?, RISTLT = ?, RISTECMEDICAO = ?, RISDETALHES = ?, RISINSALUBRIDADE = ?, "
                              "RISPERICULOSIDADE = ?, RISAPOSENTADORIAESP = ?, RISULTRAPASSALTBIO = ?, RISTIPO = ? "
                              "WHERE GHECODIGO = ? AND RISCODIGO = ? AND AGTCODIGO = ? AND RISFONTEGERADORA = ?"),
            valores + QVariantList{ghe, risco, agenteAnterior, fonteAnterior});
    }
    tx.commit();
    return true;
}

// The source is compared exactly as given, so the caller must pass the stored text, "--" included.
bool ExcluirGHERisco(
    MethodCall& c, int pGHECodigo, int pRisCodigo, int pAgtCodigo, const QString& pFonteGeradora, QString& pRetorno)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const QVariantList chave = {pGHECodigo, pRisCodigo, pAgtCodigo, pFonteGeradora};
    // The count makes a missing row a refusal; the DELETE alone would remove nothing and still
    // answer true.
    if (!gheDaSessao(c, pGHECodigo)
        || d.scalar(QStringLiteral("SELECT COUNT(*) FROM GHERISCO WHERE GHECODIGO = ? AND RISCODIGO = ? AND "
                                   "AGTCODIGO = ? AND RISFONTEGERADORA = ?"),
                chave)
                .toLongLong()
            == 0) {
        pRetorno = QStringLiteral("Risco não encontrado para esse GHE.");
        return false;
    }
    // Both deletions stand or fall together, and the risk has to go first: NOT EXISTS then sees
    // only the remaining sources. If agent 12 is listed under "Prensa" and "Torno", deleting
    // "Prensa" leaves its exams in place, and deleting "Torno" afterwards removes them.
    Transaction tx(d);
    d.exec(QStringLiteral("DELETE FROM GHERISCO WHERE GHECODIGO = ? AND RISCODIGO = ? AND AGTCODIGO = ? AND "
                          "RISFONTEGERADORA = ?"),
        chave);
    // The exams of the agent go with its last source.
    d.exec(QStringLiteral("DELETE FROM GHERISEXAME WHERE GHECODIGO = ? AND RISCODIGO = ? AND AGTCODIGO = ? AND NOT "
                          "EXISTS (SELECT 1 FROM GHERISCO r WHERE r.GHECODIGO = ? AND r.RISCODIGO = ? AND "
                          "r.AGTCODIGO = ?)"),
        {pGHECodigo, pRisCodigo, pAgtCodigo, pGHECodigo, pRisCodigo, pAgtCodigo});
    tx.commit();
    return true;
}

// The GHE template this session created last (its row inserted through the
// risk module's dspModeloGHE), while it exists and is of the session's
// customer; 0 when there is none. Another session's template is never answered.
void SelecionaModCodigo(MethodCall& c, int& pModCodigo)
{
    exigeSessaoAutenticada(c);
    // Set before anything else, so that each early return below answers 0.
    pModCodigo = 0;
    // The key joins module, provider and field. If the session has created no template, the value
    // converts to 0 and the method stops.
    const QJsonValue criado = c.session->lastAssigned.value(QStringLiteral("TsmAnaliseRisco.dspModeloGHE.MODCODIGO"));
    const qint64 codigo = criado.toVariant().toLongLong();
    if (codigo <= 0)
        return;
    // The template may have been deleted since the session created it; the scalar is then null and
    // the answer stays 0.
    const QVariant nucleo
        = c.server.db().scalar(QStringLiteral("SELECT NUCCODIGO FROM MODELOGHE WHERE MODCODIGO = ?"), {codigo});
    if (nucleo.isNull())
        return;
    // The template belongs to a customer through its NUCLEO row. A support session skips this
    // test.
    if (!c.session->support
        && c.server.db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM NUCLEO WHERE NUCCODIGO = ? AND CLICODIGO = ?"),
                    {nucleo, c.session->customer})
                .toLongLong()
            == 0)
        return;
    pModCodigo = int(codigo);
}

} // namespace

// The functions are local to this unit, so they are reached by the callers of the registry only
// through these registrations.
void registerEstruturaRiscoMethods(MethodRegistry& r)
{
    implement<metodos::TsmAnaliseRisco::PermitirExcluirRegistroAR>(r, PermitirExcluirRegistroAR);
    implement<metodos::TsmAnaliseRisco::ConsultarGHERisco>(r, ConsultarGHERisco);
    implement<metodos::TsmAnaliseRisco::GravarGHERisco>(r, GravarGHERisco);
    implement<metodos::TsmAnaliseRisco::ExcluirGHERisco>(r, ExcluirGHERisco);
    implement<metodos::TsmAnaliseRisco::RiscoAusente>(r, RiscoAusente);
    implement<metodos::TsmAnaliseRisco::SelecionaModCodigo>(r, SelecionaModCodigo);
}

} // namespace qv::appserver
