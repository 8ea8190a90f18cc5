// The rules every row written through any provider keeps, tried as a client of
// one customer that reaches for another customer's rows or sends values beyond
// what its fields hold: over HTTP, as the client's connection sends them.
#include "server/appserver/tests/support.h"

#include "platform/catalog/builtin.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;

namespace {

// The registers a customer owns, by the column that names them, and the column
// that gives each row its customer (directly, or through another register).
struct RegistroDoCliente {
    const char* table;
    const char* key;
    const char* via; // "CLICODIGO" or the key column of another register
};
const RegistroDoCliente kRegistros[] = {
    {"NUCLEO", "NUCCODIGO", "CLICODIGO"},
    {"PATENDIMENTO", "PATCODIGO", "NUCCODIGO"},
    {"USUARIO", "USUCODIGO", "CLICODIGO"},
    {"GRUPOACESSO", "GRUCODIGO", "CLICODIGO"},
    {"EMPRESA", "EMPCODIGO", "NUCCODIGO"},
    {"FUNCIONARIO", "FUNCODIGO", "EMPCODIGO"},
    {"PROFISSIONAL", "PROCODIGO", "CLICODIGO"},
    {"EXAME", "EXACODIGO", "CLICODIGO"},
    {"ATENDIMENTO", "ATECODIGO", "NUCCODIGO"},
    {"ANALISERISCO", "ANACODIGO", "EMPCODIGO"},
    {"SETOR", "SETCODIGO", "ANACODIGO"},
    {"GHE", "GHECODIGO", "SETCODIGO"},
    {"GHEFUNCAO", "FCOCODIGO", "GHECODIGO"},
    {"CARGO", "CGOCODIGO", "EMPCODIGO"},
    // named only where their columns' names say otherwise
    {"PROGRAMA", "PROCODIGO", "CLICODIGO"},
    {"ATESERVICO", "ATECODIGO", "NUCCODIGO"},
};

constexpr int kDoOutro = 9001; // every register's row of customer 2
constexpr int kDoMeu = 9002; // and of customer 1, the session's

// One row of every register for customer 2 and one for customer 1, each linked
// to the other rows of its own customer.
void semeiaRegistros(TestServer& s)
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    Database& db = s.server().db();
    db.exec("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (2, 'Outro Cliente')");
    for (const auto& [code, customer] : {std::pair{kDoOutro, 2}, std::pair{kDoMeu, 1}}) {
        for (const RegistroDoCliente& r : kRegistros) {
            const bool direct = QByteArray(r.via) == "CLICODIGO";
            QStringList columns{r.key, r.via};
            QVariantList values{code, direct ? customer : code};
            // what else the table requires
            for (const qv::catalog::ColumnDef& c : qv::catalog::builtin().table(r.table)->columns) {
                if (!c.notNull || !c.defaultValue.isNull() || columns.contains(c.name, Qt::CaseInsensitive))
                    continue;
                columns << c.name;
                const bool text = c.type == qv::catalog::FieldType::String || c.type == qv::catalog::FieldType::Memo;
                values << (text ? QVariant(QStringLiteral("R%1").arg(code)) : QVariant(0));
            }
            db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(r.table, columns.join(", "), QStringList(values.size(), "?").join(", ")),
                values);
        }
    }
}

const RegistroDoCliente* registroDaChave(const QString& column)
{
    for (const RegistroDoCliente& r : kRegistros)
        if (column.compare(QLatin1String(r.key), Qt::CaseInsensitive) == 0 && QByteArray(r.table) != "PROGRAMA"
            && QByteArray(r.table) != "ATESERVICO")
            return &r;
    return nullptr;
}

struct CampoChave {
    QString serverClass, provider, field;
};

// Every written field of a writable provider (of every module, later ones too)
// that holds a register's key, but a provider's own key (its register's, or a number the
// server gives its rows).
QVector<CampoChave> camposChave()
{
    QVector<CampoChave> out;
    for (const qv::catalog::ProviderDef& p : qv::catalog::builtin().providers()) {
        if (p.readOnly)
            continue;
        for (const qv::catalog::ProviderField& f : p.fields) {
            const RegistroDoCliente* r = registroDaChave(f.name);
            if (!f.isWritten() || !r || (f.key && f.serial)
                || p.table.compare(QLatin1String(r->table), Qt::CaseInsensitive) == 0)
                continue;
            // An attendee's employee is a registered or a temporary one by its origin
            // (FUNORIGEM): the certificates' guard checks its owner, tried in
            // CertificadoParticipantes.AnAttendeeNamesAnEmployeeOfTheSessionsCustomerOfItsOrigin.
            if (p.table.compare(QLatin1String("EMPCERFUNCIONARIO"), Qt::CaseInsensitive) == 0 && f.name == "FUNCODIGO")
                continue;
            out.append({p.serverClass, p.name, f.name});
        }
    }
    return out;
}

QString erroDaLinha(const Answer& a)
{
    const QJsonObject r = a.result().at(0).toObject();
    return a.errorText() + r.value("rows").toArray().at(0).toObject().value("error").toString();
}

Answer aplica(TestServer& s, const QString& cls, const QString& provider, const QJsonObject& row)
{
    return s.call(cls, "AS_ApplyUpdates", {provider, QJsonObject{{"rows", QJsonArray{row}}}, 0, QJsonArray{}});
}

const char* kNaoEDoCliente = "não é de um registro de";

} // namespace

// Every key field of every writable provider, on an inserted and on a modified
// row: another customer's row is refused naming the field; the session's own
// customer's row is not refused by the rule.
TEST(RowRules, EveryKeyAWriteCarriesNamesARowOfTheSessionsCustomer)
{
    TestServer s;
    semeiaRegistros(s);
    ASSERT_TRUE(s.logIn());
    const QVector<CampoChave> campos = camposChave();
    bool scheduling = false;
    for (const CampoChave& c : campos) {
        scheduling = scheduling || (c.provider == "dspAtendimento" && c.field == "FUNCODIGO");
        for (const char* status : {"inserted", "modified"}) {
            const std::string what = (c.serverClass + "." + c.provider + " " + c.field + " ").toStdString() + status;
            auto row = [&](int code) {
                QJsonObject r{{"id", 1}, {"status", status}, {"values", QJsonObject{{c.field, code}}}};
                if (QByteArray(status) == "modified")
                    r.insert("original", QJsonObject{});
                return r;
            };
            const Answer outro = aplica(s, c.serverClass, c.provider, row(kDoOutro));
            const QString erro = erroDaLinha(outro);
            EXPECT_FALSE(outro.result().at(0).toObject().value("committed").toBool()) << what;
            EXPECT_TRUE(erro.contains(kNaoEDoCliente) && erro.contains("Campo " + c.field))
                << what << ": " << erro.toStdString();
            const QString meu = erroDaLinha(aplica(s, c.serverClass, c.provider, row(kDoMeu)));
            EXPECT_FALSE(meu.contains(kNaoEDoCliente)) << what << ": " << meu.toStdString();
        }
    }
    EXPECT_TRUE(scheduling) << "the day book's employee is among the key fields";
    EXPECT_GT(campos.size(), 100);
}

// The same for the nested details a provider edits with its master, where the
// master is a register row of the session's customer (an employee's exams and
// sick notes, a núcleo's posts, a company's contacts, a sector's and a GHE's
// details, ...): the detail row of an inserted or modified kind naming another
// customer's row is refused naming its field, and its master's apply with it.
TEST(RowRules, EveryKeyOfADetailRowNamesARowOfTheSessionsCustomer)
{
    TestServer s;
    semeiaRegistros(s);
    ASSERT_TRUE(s.logIn());
    int cases = 0;
    QSet<QString> masters;
    for (const qv::catalog::ProviderDef& p : qv::catalog::builtin().providers()) {
        // a provider over a register: one of its keys is the register's own
        bool register_ = false;
        for (const qv::catalog::ProviderField* k : p.keyFields()) {
            const RegistroDoCliente* r = registroDaChave(k->name);
            register_ = register_ || (r && p.table.compare(QLatin1String(r->table), Qt::CaseInsensitive) == 0);
        }
        if (p.readOnly || !register_)
            continue;
        // the seeded row of the session's customer: every key of it is kDoMeu but
        // the customer's own code
        QJsonObject original;
        for (const qv::catalog::ProviderField* k : p.keyFields())
            original.insert(k->name, k->name.compare("CLICODIGO", Qt::CaseInsensitive) == 0 ? 1 : kDoMeu);
        for (const qv::catalog::ProviderField& n : p.fields) {
            if (!n.isNested() || !n.detail || n.detail->readOnly)
                continue;
            QSet<QString> link;
            for (const auto& l : n.detail->link)
                link.insert(l.first.toUpper());
            for (const qv::catalog::ProviderField& f : n.detail->fields) {
                const RegistroDoCliente* r = registroDaChave(f.name);
                if (!f.isWritten() || !r || (f.key && f.serial) || link.contains(f.name.toUpper())
                    || n.detail->table.compare(QLatin1String(r->table), Qt::CaseInsensitive) == 0)
                    continue;
                for (const char* status : {"inserted", "modified"}) {
                    QJsonObject detail{{"id", 2}, {"status", status}, {"values", QJsonObject{{f.name, kDoOutro}}}};
                    if (QByteArray(status) == "modified")
                        detail.insert("original", QJsonObject{});
                    const QJsonObject row{{"id", 1}, {"status", "unmodified"}, {"original", original},
                        {"details", QJsonObject{{n.name, QJsonArray{detail}}}}};
                    const Answer a = aplica(s, p.serverClass, p.name, row);
                    const std::string what
                        = (p.serverClass + "." + p.name + "/" + n.name + " " + f.name + " ").toStdString() + status;
                    ASSERT_EQ(a.status, 200) << what << ": " << a.errorText().toStdString();
                    const QJsonObject r0 = a.result().at(0).toObject();
                    EXPECT_FALSE(r0.value("committed").toBool()) << what;
                    QString erro;
                    for (const QJsonValue& x : r0.value("rows").toArray())
                        if (x.toObject().value("id").toInt() == 2)
                            erro = x.toObject().value("error").toString();
                    EXPECT_TRUE(erro.startsWith("Campo " + f.name + ": o código 9001"))
                        << what << ": " << QJsonDocument(a.body).toJson(QJsonDocument::Compact).toStdString();
                    masters.insert(p.name);
                    ++cases;
                }
            }
        }
    }
    for (const char* master : {"dspFuncionario", "dspNucleo", "dspProfissionalNuc"})
        EXPECT_TRUE(masters.contains(master)) << master;
    EXPECT_GE(cases, 18);
}

// The scheduling of the report: a user of customer 1 books customer 2's employee
// in his own post and núcleo. The write is refused; a row that names the other
// customer's employee all the same (stored before the rule) is not read back, so
// the day book shows neither the patient's name nor his company.
TEST(RowRules, AScheduledPatientOfAnotherCustomerIsNeitherBookedNorRead)
{
    TestServer s;
    semeiaRegistros(s);
    qint64 post = 0, nucleo = 0, own = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        db.exec("UPDATE FUNCIONARIO SET FUNNOME = 'Paciente do Outro', EMPCODIGO = ? WHERE FUNCODIGO = ?",
            {kDoOutro, kDoOutro});
        post = db.scalar("SELECT MIN(p.PATCODIGO) FROM PATENDIMENTO p JOIN NUCLEO n ON n.NUCCODIGO = p.NUCCODIGO "
                         "WHERE n.CLICODIGO = 1 AND p.PATCODIGO < 9000")
                   .toLongLong();
        nucleo = db.scalar("SELECT NUCCODIGO FROM PATENDIMENTO WHERE PATCODIGO = ?", {post}).toLongLong();
        own = db.scalar("SELECT MIN(FUNCODIGO) FROM FUNCIONARIO WHERE EMPCODIGO IN (SELECT EMPCODIGO FROM EMPRESA "
                        "WHERE NUCCODIGO IN (SELECT NUCCODIGO FROM NUCLEO WHERE CLICODIGO = 1))")
                  .toLongLong();
    }
    ASSERT_GT(post, 0);
    ASSERT_GT(own, 0);
    ASSERT_TRUE(s.logIn());
    auto agenda = [&](qint64 funcionario, int id) {
        return QJsonObject{{"id", id}, {"status", "inserted"},
            {"values",
                QJsonObject{{"ATECODIGO", 0}, {"ATEDATA", "2026-03-02T00:00:00"}, {"ATEHORA", "08:00"},
                    {"PATCODIGO", post}, {"NUCCODIGO", nucleo}, {"FUNCODIGO", funcionario}}}};
    };
    const Answer outro = aplica(s, "TsmClinico", "dspAtendimento", agenda(kDoOutro, 1));
    EXPECT_FALSE(outro.result().at(0).toObject().value("committed").toBool());
    EXPECT_TRUE(erroDaLinha(outro).contains("Campo FUNCODIGO")) << erroDaLinha(outro).toStdString();
    const Answer meu = aplica(s, "TsmClinico", "dspAtendimento", agenda(own, 2));
    EXPECT_TRUE(meu.result().at(0).toObject().value("committed").toBool()) << erroDaLinha(meu).toStdString();
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        s.server().db().exec("INSERT INTO ATENDIMENTO (ATECODIGO, ATEDATA, ATEHORA, PATCODIGO, NUCCODIGO, FUNCODIGO) "
                             "VALUES (9100, '2026-03-02T00:00:00', '09:00', ?, ?, ?)",
            {post, nucleo, kDoOutro});
    }
    const QJsonObject dia = s.getRecords("TsmClinico", "dspAtendimento",
        {param("ATEDATA", "date", "2026-03-02"), param("NUCCODIGO", "integer", QJsonValue(nucleo)),
            param("PATCODIGO", "integer", QJsonValue(post)), param("CLICODIGO", "integer", 1),
            param("USUCODIGO", "integer", 0)});
    const QString texto = QString::fromUtf8(QJsonDocument(dia).toJson());
    EXPECT_EQ(rows(dia).size(), 1) << texto.toStdString();
    EXPECT_FALSE(texto.contains("Paciente do Outro")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("9100")) << texto.toStdString();
}

// A detail row of the session's own employee (his clinical exam) that names
// another customer's professional is refused with its field, and so is its
// master's apply.
TEST(RowRules, ADetailRowNamingAnotherCustomersProfessionalIsRefused)
{
    TestServer s;
    semeiaRegistros(s);
    qint64 own = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        own = s.server()
                  .db()
                  .scalar("SELECT MIN(FUNCODIGO) FROM FUNCIONARIO WHERE EMPCODIGO IN (SELECT EMPCODIGO FROM EMPRESA "
                          "WHERE NUCCODIGO IN (SELECT NUCCODIGO FROM NUCLEO WHERE CLICODIGO = 1))")
                  .toLongLong();
    }
    ASSERT_TRUE(s.logIn());
    auto exame = [&](int professional) {
        return QJsonObject{{"id", 1}, {"status", "unmodified"}, {"original", QJsonObject{{"FUNCODIGO", own}}},
            {"details",
                QJsonObject{{"sdsExaClinico",
                    QJsonArray{QJsonObject{{"id", 2}, {"status", "inserted"},
                        {"values",
                            QJsonObject{{"FEACODIGO", 0}, {"FUNCODIGO", own}, {"PROCODIGO", professional},
                                {"FEADATA", "2026-03-02T00:00:00"}}}}}}}}};
    };
    const Answer outro = aplica(s, "TsmClinico", "dspFuncionario", exame(kDoOutro));
    EXPECT_FALSE(outro.result().at(0).toObject().value("committed").toBool());
    EXPECT_TRUE(QJsonDocument(outro.body).toJson().contains("Campo PROCODIGO"))
        << QJsonDocument(outro.body).toJson().toStdString();
    const Answer meu = aplica(s, "TsmClinico", "dspFuncionario", exame(kDoMeu));
    EXPECT_TRUE(meu.result().at(0).toObject().value("committed").toBool())
        << QJsonDocument(meu.body).toJson().toStdString();
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    EXPECT_EQ(
        s.server().db().scalar("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE PROCODIGO = ?", {kDoOutro}).toLongLong(), 0);
}

// The signature rows of a company document: the document must be of a company of
// the session's customer, the analysis it comes from of that company, and each
// of the analysis's professionals the customer's; the signed state of another
// customer's document is not answered.
TEST(RowRules, SignatureRowsOnlyForTheCustomersDocumentsAnalysesAndProfessionals)
{
    TestServer s;
    semeiaRegistros(s);
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        db.exec("INSERT INTO EMPARQUIVO (ARQCODIGO, EMPCODIGO, NUCCODIGO) VALUES (?, ?, ?)",
            {kDoOutro, kDoOutro, kDoOutro});
        db.exec("INSERT INTO EMPARQUIVO (ARQCODIGO, EMPCODIGO, NUCCODIGO) VALUES (?, ?, ?)", {kDoMeu, kDoMeu, kDoMeu});
        // an analysis of the session's company signed by the other customer's professional
        db.exec("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO) VALUES (9003, ?)", {kDoMeu});
        db.exec("INSERT INTO ANAPROFISSIONAL (ANACODIGO, PROCODIGO, TPPCODIGO) VALUES (9003, ?, 1)", {kDoOutro});
        db.exec("INSERT INTO ANAPROFISSIONAL (ANACODIGO, PROCODIGO, TPPCODIGO, APRLAUDO) VALUES (?, ?, 1, 1)",
            {kDoMeu, kDoMeu});
    }
    ASSERT_TRUE(s.logIn());
    struct Caso {
        int arquivo, referencia, tipo;
        const char* texto; // empty: accepted
    };
    const Caso casos[] = {
        {kDoOutro, 0, 1, "Documento não encontrado"},
        {kDoOutro, kDoOutro, 3, "Documento não encontrado"},
        {kDoMeu, kDoOutro, 3, "não é da empresa do documento"},
        {kDoMeu, 9003, 4, "profissional 9001"},
        {kDoMeu, kDoMeu, 5, ""},
        {kDoMeu, kDoMeu, 5, ""}, // the professional's row still waits: no second one
        {kDoMeu, kDoMeu, 3, ""}, // nobody of the analysis signs its PPRA
        {kDoMeu, 0, 1, ""},
    };
    for (const Caso& c : casos) {
        const Answer a = s.call(P, "GerarRegProfAssinatura", {c.arquivo, c.referencia, c.tipo, ""});
        ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
        const bool aceito = QByteArray(c.texto).isEmpty();
        EXPECT_EQ(a.result().at(1).toBool(), aceito) << c.arquivo << " " << c.referencia;
        EXPECT_TRUE(a.result().at(0).toString().contains(QString::fromUtf8(c.texto)))
            << a.result().at(0).toString().toStdString();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ARQASSINATURA WHERE ARQCODIGO = ?", {kDoOutro}).toLongLong(), 0);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ARQASSINATURA WHERE ARQCODIGO = ? AND PROCODIGO = ? AND "
                            "ASSASSINADO = 0 AND ASSDATAINCLUSAO IS NOT NULL",
                        {kDoMeu, kDoMeu})
                      .toLongLong(),
            1);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ARQASSINATURA WHERE ARQCODIGO = ?", {kDoMeu}).toLongLong(), 1);
        db.exec("INSERT INTO ARQASSINATURA (ASSCODIGO, ARQCODIGO, ASSASSINADO) VALUES (20501, ?, 1)", {kDoOutro});
        db.exec("UPDATE ARQASSINATURA SET ASSASSINADO = 1 WHERE ARQCODIGO = ?", {kDoMeu});
    }
    const Answer outro = s.call(P, "DocumentoAssinado", {kDoOutro, ""});
    EXPECT_FALSE(outro.result().at(1).toBool());
    EXPECT_TRUE(outro.result().at(0).toString().contains("Documento não encontrado"));
    const Answer meu = s.call(P, "DocumentoAssinado", {kDoMeu, ""});
    EXPECT_TRUE(meu.result().at(1).toBool());
    EXPECT_EQ(meu.result().at(0).toString(), "O documento já foi assinado digitalmente pelos responsáveis.");
}

namespace {

// A value one past what a field holds, and the limit its refusal names; false
// when the field has no such limit.
bool alemDoLimite(const qv::catalog::ProviderField& f, QJsonValue* value, QString* limit)
{
    using qv::catalog::FieldType;
    if (f.type == FieldType::SmallInt) {
        *value = 32768;
        *limit = "32767";
    } else if (f.type == FieldType::Integer) {
        *value = -2147483649.0;
        *limit = "-2147483648";
    } else if ((f.type == FieldType::String || f.type == FieldType::FixedChar) && f.size > 0) {
        *value = QString(f.size + 1, QLatin1Char('x'));
        *limit = QString::number(f.size);
    } else {
        return false;
    }
    return true;
}

} // namespace

// Every written integer beyond its type and every text beyond its field, on every
// writable provider, inserted or modified: refused naming
// the field and its limit, in one apply per provider that goes on past each refusal.
TEST(RowRules, EveryValueBeyondItsFieldIsRefusedWithTheFieldAndItsLimit)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    int cases = 0;
    for (const qv::catalog::ProviderDef& p : qv::catalog::builtin().providers()) {
        if (p.readOnly)
            continue;
        QJsonArray delta;
        QHash<int, QPair<QString, QString>> expected; // row id -> field, limit
        for (const qv::catalog::ProviderField& f : p.fields) {
            QJsonValue value;
            QString limit;
            if (!f.isWritten() || !alemDoLimite(f, &value, &limit))
                continue;
            for (const char* status : {"inserted", "modified"}) {
                const int id = int(delta.size()) + 1;
                QJsonObject row{{"id", id}, {"status", status}, {"values", QJsonObject{{f.name, value}}}};
                if (QByteArray(status) == "modified")
                    row.insert("original", QJsonObject{});
                delta.append(row);
                expected.insert(id, {f.name, limit});
            }
        }
        if (delta.isEmpty())
            continue;
        const Answer a
            = s.call(p.serverClass, "AS_ApplyUpdates", {p.name, QJsonObject{{"rows", delta}}, -1, QJsonArray{}});
        ASSERT_EQ(a.status, 200) << p.name.toStdString() << ": " << a.errorText().toStdString();
        QHash<int, QString> errors;
        for (const QJsonValue& r : a.result().at(0).toObject().value("rows").toArray())
            errors.insert(r.toObject().value("id").toInt(), r.toObject().value("error").toString());
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const QString& e = errors.value(it.key());
            EXPECT_TRUE(e.contains("Campo " + it.value().first + ":") && e.contains(it.value().second))
                << p.name.toStdString() << " " << it.value().first.toStdString() << ": " << e.toStdString();
            ++cases;
        }
    }
    EXPECT_GT(cases, 1000);
}

// The values of the report on the employee's own records, at and past their
// limits, and the ranges the screens give some of them.
TEST(RowRules, AnEmployeesRecordsKeepTheirSizesAndRanges)
{
    TestServer s;
    qint64 funcionario = 0, empresa = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        funcionario = db.scalar("SELECT MIN(FUNCODIGO) FROM FUNCIONARIO WHERE EMPCODIGO IN (SELECT EMPCODIGO FROM "
                                "EMPRESA WHERE NUCCODIGO IN (SELECT NUCCODIGO FROM NUCLEO WHERE CLICODIGO = 1))")
                          .toLongLong();
        empresa = db.scalar("SELECT EMPCODIGO FROM FUNCIONARIO WHERE FUNCODIGO = ?", {funcionario}).toLongLong();
    }
    ASSERT_TRUE(s.logIn());
    const QString mib5(5 * 1024 * 1024, QLatin1Char('a'));
    struct Caso {
        const char* detail;
        QJsonObject values;
        const char* texto; // empty: accepted
    };
    const Caso casos[] = {
        {"sdsExaAudiometrico", {{"AUDVAOD1K", 32768}},
            "Campo AUDVAOD1K: o valor 32768 está fora do intervalo do campo (-32768 a 32767)"},
        {"sdsExaAudiometrico", {{"AUDVAOD1K", 1000000}}, "Campo AUDVAOD1K"},
        {"sdsExaAudiometrico", {{"AUDVAOD1K", 121}},
            "Campo AUDVAOD1K: o limiar auditivo deve estar entre -10 e 120 dB."},
        {"sdsExaAudiometrico", {{"AUDVOOE4K", -11}}, "Campo AUDVOOE4K: o limiar auditivo"},
        {"sdsExaAudiometrico", {{"AUDVAOD1K", 120}, {"AUDVOOE4K", -10}, {"AUDVAOD1KA", 1}}, ""},
        {"sdsFunAtestado", {{"ATSCID", QString(5000, QLatin1Char('J'))}},
            "Campo ATSCID: o texto tem 5000 caracteres, mais que os 10 do campo."},
        {"sdsFunAtestado", {{"ATSCID", "J45.0J45.0"}}, ""},
        {"sdsFunCat", {{"CATNUMERO", QString(21, QLatin1Char('9'))}}, "mais que os 15 do campo"},
        {"sdsFunCat", {{"CATNUMERO", QString(15, QLatin1Char('9'))}}, ""},
        {"sdsExaClinico", {{"FEAESTADOGERAL", mib5}},
            "Campo FEAESTADOGERAL: o texto tem 5242880 caracteres, mais que os 255 do campo."},
        {"sdsExaClinico", {{"FEAESTADOGERAL", QString(255, QChar(0x00C7))}}, ""},
        {"sdsExaClinico", {{"FEAPA1", 2147483648.0}},
            "Campo FEAPA1: o valor 2147483648 está fora do intervalo do campo (-2147483648 a 2147483647)"},
        {"sdsFunAfastamento", {{"AFADATAINI", "2026-03-10T00:00:00"}, {"AFADATAFIM", "2026-03-09T00:00:00"}},
            "A data de término do afastamento (AFADATAFIM) não pode ser anterior à data de início (AFADATAINI)."},
        {"sdsFunAfastamento", {{"AFADATAINI", "2026-03-10T00:00:00"}, {"AFADATAFIM", "2026-03-10T00:00:00"}}, ""},
    };
    for (const Caso& c : casos) {
        QJsonObject values = c.values;
        values.insert("FUNCODIGO", funcionario);
        const QJsonObject row{{"id", 1}, {"status", "unmodified"},
            {"original", QJsonObject{{"FUNCODIGO", funcionario}}},
            {"details",
                QJsonObject{
                    {c.detail, QJsonArray{QJsonObject{{"id", 2}, {"status", "inserted"}, {"values", values}}}}}}};
        const Answer a = aplica(s, "TsmClinico", "dspFuncionario", row);
        const std::string what = std::string(c.detail) + " " + c.values.keys().join(",").toStdString();
        ASSERT_EQ(a.status, 200) << what << ": " << a.errorText().toStdString();
        const QJsonObject r = a.result().at(0).toObject();
        QString erro;
        for (const QJsonValue& x : r.value("rows").toArray())
            erro += x.toObject().value("error").toString();
        if (QByteArray(c.texto).isEmpty()) {
            EXPECT_TRUE(r.value("committed").toBool()) << what << ": " << erro.toStdString();
        } else {
            EXPECT_FALSE(r.value("committed").toBool()) << what;
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.texto))) << what << ": " << erro.left(300).toStdString();
        }
    }
    // An external session valid until before it is held.
    auto externo = [&](const char* realizacao, const char* validade) {
        return aplica(s, C, "dspAtendimentoExterno",
            QJsonObject{{"id", 1}, {"status", "inserted"},
                {"values",
                    QJsonObject{{"EXTCODIGO", 0}, {"EMPCODIGO", empresa}, {"EXTDATAREALIZACAO", realizacao},
                        {"EXTDATAVALIDADE", validade}}}});
    };
    EXPECT_EQ(erroDaLinha(externo("2026-03-10T00:00:00", "2026-03-09T00:00:00")),
        "Data de vencimento não pode ser menor que a data de realização do exame.");
    EXPECT_EQ(erroDaLinha(externo("2026-03-10T00:00:00", "2026-04-10T00:00:00")), "");
}

// The demo's own rows are within what every provider that writes them accepts, so
// that a row of the demo opened and saved again is not refused.
TEST(RowRules, TheDemoDataIsWithinEveryWrittenFieldsLimits)
{
    TestServer s;
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    Database& db = s.server().db();
    using qv::catalog::FieldType;
    int checked = 0;
    for (const qv::catalog::ProviderDef& p : qv::catalog::builtin().providers()) {
        if (p.readOnly || !db.tableExists(p.table))
            continue;
        const QStringList columns = db.columns(p.table);
        for (const qv::catalog::ProviderField& f : p.fields) {
            if (!f.isWritten() || !columns.contains(f.name, Qt::CaseInsensitive))
                continue;
            // a column that keeps something else than the field sends (a password's salted hash)
            const qv::catalog::ColumnDef* c = qv::catalog::builtin().table(p.table)->column(f.name);
            if (c && c->size > f.size && f.size > 0)
                continue;
            QString beyond;
            if (f.type == FieldType::SmallInt)
                beyond = QStringLiteral("%1 NOT BETWEEN -32768 AND 32767").arg(f.name);
            else if (f.type == FieldType::Integer)
                beyond = QStringLiteral("%1 NOT BETWEEN -2147483648 AND 2147483647").arg(f.name);
            else if ((f.type == FieldType::String || f.type == FieldType::FixedChar) && f.size > 0)
                beyond = QStringLiteral("length(%1) > %2").arg(f.name).arg(f.size);
            if (beyond.isEmpty())
                continue;
            const QVariant n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(p.table, beyond));
            EXPECT_EQ(n.toLongLong(), 0) << p.name.toStdString() << " " << f.name.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}
