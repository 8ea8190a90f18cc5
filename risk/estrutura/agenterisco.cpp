/*
 * Converts a risk record to and from JSON, driven by one table that ties each key to its kind and
 * to the record's getter and setter. The key list, both writers and the reader walk that table, so
 * a new member needs one row there besides its field and accessors. Reading goes in two passes:
 * first unknown keys are refused, then each row is looked up, checked by kind and only then
 * stored. The risk types travel as identifiers, translated through an array that shares the enum's
 * order.
 */
#include "risk/estrutura/agenterisco.h"

#include "platform/sys/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using TRiscoAR = TAnaliseRiscoGHEAgenteRisco;

// Selects the check DeJson makes on a value before storing it.
enum class TipoMembroAR { Numero, Inteiro, Texto, TipoRisco };

// One member: its key, its kind, how it is read from the record and written to it.
struct MembroJsonAR {
    // Points to a string literal, so it stays valid as long as the static table does.
    const char* chave;
    TipoMembroAR tipo;
    std::function<QJsonValue(const TRiscoAR&)> le;
    // Expects a value already checked for its kind: QJsonValue's conversions do not fail, they
    // turn a wrong kind into 0 or an empty text.
    std::function<void(TRiscoAR&, const QJsonValue&)> grava;
};

// Binds a getter and setter pair by member pointers; T is the setter's parameter type, which the
// rows name explicitly.
template <typename T>
MembroJsonAR numeroAR(const char* chave, double (TRiscoAR::*get)() const, void (TRiscoAR::*set)(T))
{
    return {chave, TipoMembroAR::Numero, [get](const TRiscoAR& r) { return QJsonValue((r.*get)()); },
        [set](TRiscoAR& r, const QJsonValue& v) { (r.*set)(v.toDouble()); }};
}

// JSON numbers arrive as doubles, and the cast to int is defined only within int's range. DeJson
// has already refused fractions and values outside it.
MembroJsonAR inteiroAR(const char* chave, int (TRiscoAR::*get)() const, void (TRiscoAR::*set)(int))
{
    return {chave, TipoMembroAR::Inteiro, [get](const TRiscoAR& r) { return QJsonValue((r.*get)()); },
        [set](TRiscoAR& r, const QJsonValue& v) { (r.*set)(int(v.toDouble())); }};
}

MembroJsonAR textoAR(const char* chave, QString (TRiscoAR::*get)() const, void (TRiscoAR::*set)(const QString&))
{
    return {chave, TipoMembroAR::Texto, [get](const TRiscoAR& r) { return QJsonValue((r.*get)()); },
        [set](TRiscoAR& r, const QJsonValue& v) { (r.*set)(v.toString()); }};
}

// Built once, on the first call. The order of the rows is the order of the members in
// ParaTextoJson, and the order in which DeJson finds faults. Each key is the accessor's name with
// only its first letter lowered, which is why LT is "lT" and GHECODIGO is "gHECODIGO".
const std::vector<MembroJsonAR>& membrosAR()
{
    static const std::vector<MembroJsonAR> m = {
        numeroAR<double>("lT", &TRiscoAR::LT, &TRiscoAR::SetLT),
        textoAR("propagacao", &TRiscoAR::Propagacao, &TRiscoAR::SetPropagacao),
        textoAR("tVE", &TRiscoAR::TVE, &TRiscoAR::SetTVE),
        inteiroAR("aposentadoraEsp", &TRiscoAR::AposentadoraEsp, &TRiscoAR::SetAposentadoraEsp),
        inteiroAR("tipoExposicao", &TRiscoAR::TipoExposicao, &TRiscoAR::SetTipoExposicao),
        textoAR("agenteRiscoDesc", &TRiscoAR::AgenteRiscoDesc, &TRiscoAR::SetAgenteRiscoDesc),
        textoAR("tecMedicao", &TRiscoAR::TecMedicao, &TRiscoAR::SetTecMedicao),
        textoAR("detalhes", &TRiscoAR::Detalhes, &TRiscoAR::SetDetalhes),
        numeroAR<double>("encontrado", &TRiscoAR::Encontrado, &TRiscoAR::SetEncontrado),
        inteiroAR("agenteRisco", &TRiscoAR::AgenteRisco, &TRiscoAR::SetAgenteRisco),
        textoAR("unidadeDesc", &TRiscoAR::UnidadeDesc, &TRiscoAR::SetUnidadeDesc),
        inteiroAR("tipoAvaliacao", &TRiscoAR::TipoAvaliacao, &TRiscoAR::SetTipoAvaliacao),
        inteiroAR("unidade", &TRiscoAR::Unidade, &TRiscoAR::SetUnidade),
        textoAR("freqExposicao", &TRiscoAR::FreqExposicao, &TRiscoAR::SetFreqExposicao),
        {"tipoRisco", TipoMembroAR::TipoRisco,
            [](const TRiscoAR& r) { return QJsonValue(IdentificadorTipoRisco(r.TipoRisco())); },
            [](TRiscoAR& r, const QJsonValue& v) {
                // The result of the lookup can be ignored because DeJson has already run the same
                // lookup and refused an identifier that is not found.
                TTipoRisco t = TTipoRisco::trFisico;
                TipoRiscoDeIdentificador(v.toString(), t);
                r.SetTipoRisco(t);
            }},
        inteiroAR("tempoExposicao", &TRiscoAR::TempoExposicao, &TRiscoAR::SetTempoExposicao),
        inteiroAR("periculosidade", &TRiscoAR::Periculosidade, &TRiscoAR::SetPericulosidade),
        inteiroAR("insalubridade", &TRiscoAR::Insalubridade, &TRiscoAR::SetInsalubridade),
        textoAR("tLT", &TRiscoAR::TLT, &TRiscoAR::SetTLT),
        inteiroAR("gHECODIGO", &TRiscoAR::GHECODIGO, &TRiscoAR::SetGHECODIGO),
        textoAR("fonteGeradora", &TRiscoAR::FonteGeradora, &TRiscoAR::SetFonteGeradora),
        textoAR("tempoExpTipo", &TRiscoAR::TempoExpTipo, &TRiscoAR::SetTempoExpTipo),
        textoAR("eSocial", &TRiscoAR::ESocial, &TRiscoAR::SetESocial),
        inteiroAR("tipoRiscoCodigo", &TRiscoAR::TipoRiscoCodigo, &TRiscoAR::SetTipoRiscoCodigo),
        textoAR("assina", &TRiscoAR::Assina, &TRiscoAR::SetAssina),
        inteiroAR("cLICODIGO", &TRiscoAR::CLICODIGO, &TRiscoAR::SetCLICODIGO),
        textoAR("fonteGeradoraAnt", &TRiscoAR::FonteGeradoraAnt, &TRiscoAR::SetFonteGeradoraAnt),
        inteiroAR("agenteRiscoAnt", &TRiscoAR::AgenteRiscoAnt, &TRiscoAR::SetAgenteRiscoAnt),
        inteiroAR(
            "ultrapassaLimTomBiologico", &TRiscoAR::UltrapassaLimTomBiologico, &TRiscoAR::SetUltrapassaLimTomBiologico),
    };
    return m;
}

// Indexed by the value of TTipoRisco in both directions, so a change to the enum must be made
// here, in the captions below and in the loop limit of TipoRiscoDeIdentificador.
const char* const kIdentificadoresAR[]
    = {"trFisico", "trQuimico", "trBiologico", "trErgonomico", "trAcidente", "trAusente"};
const char* const kNomesTiposAR[] = {"Físico", "Químico", "Biológico", "Ergonômico", "Acidente", "Ausente"};

// `oque` completes the sentence after the member's name, as in: o membro "lT" não é um número. It
// is decoded as UTF-8 for its accents, while the keys are plain ASCII.
QString falhaJsonAR(const char* chave, const char* oque)
{
    return QStringLiteral("Risco recebido do servidor inválido: o membro \"%1\" %2.")
        .arg(QLatin1String(chave), QString::fromUtf8(oque));
}

} // namespace

QString IdentificadorTipoRisco(TTipoRisco t)
{
    return QLatin1String(kIdentificadoresAR[int(t)]);
}

QString NomeTipoRisco(TTipoRisco t)
{
    // The captions hold accented letters, so they are decoded as UTF-8, unlike the identifiers.
    return QString::fromUtf8(kNomesTiposAR[int(t)]);
}

// The match is exact, including case: "trQuimico" is found at index 1 and gives TTipoRisco(1).
// When nothing matches, `tipo` keeps the value the caller gave it.
bool TipoRiscoDeIdentificador(const QString& id, TTipoRisco& tipo)
{
    for (int i = 0; i < 6; ++i)
        if (id == QLatin1String(kIdentificadoresAR[i])) {
            tipo = TTipoRisco(i);
            return true;
        }
    return false;
}

const QStringList& TAnaliseRiscoGHEAgenteRisco::ChavesJson()
{
    static const QStringList chaves = [] {
        QStringList c;
        for (const MembroJsonAR& m : membrosAR())
            c << QLatin1String(m.chave);
        return c;
    }();
    return chaves;
}

// Zeros and empty texts are written too, since DeJson refuses an object that lacks a member.
QJsonObject TAnaliseRiscoGHEAgenteRisco::ParaJson() const
{
    QJsonObject o;
    for (const MembroJsonAR& m : membrosAR())
        o.insert(QLatin1String(m.chave), m.le(*this));
    return o;
}

QByteArray TAnaliseRiscoGHEAgenteRisco::ParaTextoJson() const
{
    // QJsonObject orders its keys; the text keeps the record's order.
    QByteArray t = "{";
    bool primeiro = true;
    for (const MembroJsonAR& m : membrosAR()) {
        if (!primeiro)
            t += ',';
        primeiro = false;
        // The keys are plain identifiers.
        t += '"';
        t += m.chave;
        t += "\":";
        const QJsonValue v = m.le(*this);
        // QJsonDocument serialises only arrays and objects, so the value is wrapped in an array
        // and the brackets are cut off again: "[12.5]" becomes "12.5". This leaves the quoting and
        // escaping of texts to Qt.
        t += QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
    t += '}';
    return t;
}

TAnaliseRiscoGHEAgenteRisco TAnaliseRiscoGHEAgenteRisco::DeJson(const QJsonObject& o)
{
    using qv::sys::Error;
    // Runs before the rows are read, so an unknown key is reported ahead of a missing one. With
    // this loop passed and every row found below, the object holds exactly the table's keys.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (!ChavesJson().contains(it.key()))
            throw Error(
                QStringLiteral("Risco recebido do servidor inválido: membro desconhecido \"%1\".").arg(it.key()),
                qv::sys::ErrorCategory::Server);
    // Filled locally and returned only at the end; a fault throws before the caller gets a
    // half-read record.
    TRiscoAR r;
    for (const MembroJsonAR& m : membrosAR()) {
        const auto v = o.constFind(QLatin1String(m.chave));
        // Only an absent key counts as missing. A null is present and fails the check of its kind
        // below.
        if (v == o.constEnd())
            throw Error(falhaJsonAR(m.chave, "não veio"), qv::sys::ErrorCategory::Server);
        switch (m.tipo) {
        case TipoMembroAR::Numero:
            if (!v->isDouble() || !std::isfinite(v->toDouble()))
                throw Error(falhaJsonAR(m.chave, "não é um número"), qv::sys::ErrorCategory::Server);
            break;
        case TipoMembroAR::Inteiro: {
            const double d = v->toDouble();
            if (!v->isDouble() || d != std::floor(d) || d < std::numeric_limits<int>::min()
                || d > std::numeric_limits<int>::max())
                throw Error(falhaJsonAR(m.chave, "não é um número inteiro"), qv::sys::ErrorCategory::Server);
            break;
        }
        case TipoMembroAR::Texto:
            // An empty text is accepted; only the kind is checked.
            if (!v->isString())
                throw Error(falhaJsonAR(m.chave, "não é um texto"), qv::sys::ErrorCategory::Server);
            break;
        case TipoMembroAR::TipoRisco: {
            // Receives the lookup's result only for the test; the row's setter looks the
            // identifier up again.
            TTipoRisco t = TTipoRisco::trFisico;
            if (!v->isString() || !TipoRiscoDeIdentificador(v->toString(), t))
                throw Error(falhaJsonAR(m.chave, "não é um tipo de risco"), qv::sys::ErrorCategory::Server);
            break;
        }
        }
        m.grava(r, *v);
    }
    return r;
}
