/*
 * Checks that catalog JSON is parsed, validated and turned into dataset definitions as expected.
 * Some tests look up known entries in the shared catalog from builtin(), so they depend on the
 * content of the real catalog files. Others feed small inline JSON to a Catalog of their own,
 * either directly or through load(), which hands back the errors for anyContains to search. The
 * last test loads the real files into a private Catalog, because it drops part of what was loaded
 * and compares the datasets before and after.
 */
#include "platform/catalog/builtin.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv::catalog;

namespace {

// Runs one JSON text through a fresh catalog and returns what was reported, an empty list meaning
// no fault. Nothing carries over from one call to the next.
QStringList load(const char* json)
{
    Catalog c;
    QStringList errors;
    c.addJson(QByteArray(json), QStringLiteral("test.json"), &errors);
    // Validation runs only on text that was read without error, so a sample meant to fail
    // validation must be correct in everything addJson checks.
    if (errors.isEmpty())
        errors = c.validate();
    return errors;
}

// Looks for a fragment, with case, so the tests need not repeat whole messages. An empty list
// gives false, which makes a sample that raises no error fail its test.
bool anyContains(const QStringList& errors, const char* text)
{
    for (const QString& e : errors)
        if (e.contains(QLatin1String(text)))
            return true;
    return false;
}

} // namespace

TEST(Catalog, BuiltinCatalogIsSound)
{
    const Catalog* c = nullptr;
    // A faulty catalog makes builtin() throw. Catching it here puts the catalog's own message into
    // the test result; FAIL then leaves the test, so the null pointer is not used.
    try {
        c = &builtin();
    } catch (const CatalogError& e) {
        FAIL() << e.what();
    }
    ASSERT_TRUE(c);
    EXPECT_FALSE(builtinFiles().isEmpty());
    ASSERT_TRUE(c->provider(QStringLiteral("TsmPrincipal"), QStringLiteral("dspUsuNucleo")));
    // Asserted before the next line reads through the same lookup, which would otherwise
    // dereference null.
    ASSERT_TRUE(c->dataSet(QStringLiteral("TdmArqMain"), QStringLiteral("cdsRelatorio")));
    EXPECT_EQ(c->dataSet(QStringLiteral("TdmArqMain"), QStringLiteral("cdsRelatorio"))->serverClass,
        QStringLiteral("TsmConsulta"));
}

// Pins the merged definitions of one real dataset. The checks go by position, so adding, removing
// or moving a field of cdsUsuNucleo in the catalog means updating the indexes here.
TEST(Catalog, NestedDataSetFieldsComeFromProviderAndEntry)
{
    const DataSetDef* ds = builtin().dataSet(QStringLiteral("TdmArqMain"), QStringLiteral("cdsUsuNucleo"));
    ASSERT_TRUE(ds);
    const QVector<qv::data::TFieldDef> defs = fieldDefs(*ds);
    // Has to be an ASSERT: the lines below index up to defs[9], which exists only if there are ten
    // fields.
    ASSERT_EQ(defs.size(), 10);
    EXPECT_EQ(defs[0].name, QStringLiteral("USUCODIGO"));
    EXPECT_TRUE(defs[0].isKey());
    EXPECT_TRUE(defs[0].required);
    EXPECT_EQ(defs[1].displayLabel, QStringLiteral("Código"));
    EXPECT_EQ(defs[1].displayFormat, QStringLiteral("#000"));
    EXPECT_EQ(defs[2].size, 60);
    EXPECT_TRUE(defs[2].isReadOnly());
    // A nested field is one field of type DataSet that carries its detail's fields in childDefs,
    // with their own labels.
    EXPECT_EQ(defs[7].type, qv::data::FieldType::DataSet);
    ASSERT_EQ(defs[7].childDefs.size(), 4);
    EXPECT_EQ(defs[7].childDefs[3].name, QStringLiteral("PATNOME"));
    EXPECT_EQ(defs[7].childDefs[3].displayLabel, QStringLiteral("Posto de Atendimento"));
    // A calculated field is among the definitions too and is told apart by its kind.
    EXPECT_EQ(defs[9].kind, qv::data::FieldKind::InternalCalc);
    EXPECT_EQ(ds->params.size(), 2);
    EXPECT_EQ(ds->params[1].name, QStringLiteral("USUCODIGO"));
}

TEST(Catalog, RepeatedParametersAndReferences)
{
    const ProviderDef* p = builtin().provider(QStringLiteral("TsmPrincipal"), QStringLiteral("dspNucArquivos"));
    ASSERT_TRUE(p);
    ValueRef r;
    // The suffix #2 picks the second parameter of a repeated name. It is split off, leaving the
    // bare name and the number.
    ASSERT_TRUE(ValueRef::parse(QStringLiteral("TIPOPARAMETRO#2"), &r));
    EXPECT_EQ(r.name, QStringLiteral("TIPOPARAMETRO"));
    EXPECT_EQ(r.occurrence, 2);
    // The same ValueRef is parsed into again; the prefix master. sets the flag that marks a field
    // of the master row.
    ASSERT_TRUE(ValueRef::parse(QStringLiteral("master.USUCODIGO"), &r));
    EXPECT_TRUE(r.master);
    EXPECT_FALSE(ValueRef::parse(QStringLiteral("A B"), &r));
    // Braces inside an SQL string literal are text, not a reference: '{not}' is passed over and
    // only {X} and {Y#2} are found, in the order they stand.
    const QVector<ValueRef> refs = referencesIn(QStringLiteral("a = {X} AND b LIKE '{not}' || {Y#2}"));
    ASSERT_EQ(refs.size(), 2);
    EXPECT_EQ(refs[1].toString(), QStringLiteral("Y#2"));
}

// Each sample is a small catalog built around one fault, paired with a fragment of the message it
// must raise. Other messages may come with it without failing the case. A new validation rule can
// be covered by adding a row, with the rest of its JSON kept valid so that the expected check is
// reached.
TEST(Catalog, FaultsAreReported)
{
    struct Case {
        const char* json;
        const char* expected;
    };
    // Some rows turn on a fine point. {X#2} fails although X is declared, because X is declared
    // once and has no second occurrence. The report names dsA and DSA clash because case is
    // ignored. {session.CLICODIGO} is refused in an ordinary condition and {session.USUCODIGO} in
    // a customer one.
    const Case cases[] = {
        {"{", "not a JSON object"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"strng","size":1}]}]})", "unknown type"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"string"}]}]})", "a text needs a size"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}],"primaryKey":["B"]}]})",
            "key or index column B"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","fields":[{"name":"A","type":"integer"}]}]})",
            "needs a key field"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","fields":[{"name":"B","type":"integer","key":true}]}]})",
            "has no such column"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","where":[{"sql":"t.A = {X}"}],
                           "fields":[{"name":"A","type":"integer","key":true}]}]})",
            "{X} names no declared parameter"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","params":[{"name":"X","type":"integer"}],
                           "where":[{"sql":"t.A = {X#2}"}],"fields":[{"name":"A","type":"integer","key":true}]}]})",
            "{X#2} names no declared parameter"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","shared":true,"fields":[{"name":"A","type":"integer","key":true}]}],
             "datasets":[{"name":"cdsA","provider":"p","serverClass":"S","fields":[{"name":"Z"}]}]})",
            "not a field of the provider"},
        {R"({"module":"M","datasets":[{"name":"cdsA","provider":"p","broker":"cbNada"}]})", "unknown broker"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","params":[{"name":"X","type":"integer"}],
                           "fields":[{"name":"A","type":"integer","key":true}]}],
             "datasets":[{"name":"cdsA","provider":"p","serverClass":"S","params":[{"name":"Y","type":"integer"}]}]})",
            "parameters differ"},
        {R"({"module":"M","tables":[{"name":"T","extends":true,"columns":[{"name":"A","type":"integer"}]}]})",
            "extends a table that is not declared"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","fields":[{"name":"A","type":"integer","key":true},
               {"name":"sdsD","type":"nested"}]}]})",
            "a nested field without a detail"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","fields":[{"name":"A","type":"integer","key":true},
               {"name":"sdsD","type":"nested","detail":{"table":"T","link":{"A":"A"},"where":[{"sql":"{master.Q} = 1"}],
                 "fields":[{"name":"A","type":"integer","key":true}]}}]}]})",
            "the master has no such field"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","fields":[{"name":"A","type":"integer","key":true}]}]})",
            "neither customer nor shared"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","where":[{"sql":"t.A = {session.CLICODIGO}"}],
                           "customer":"t.A = {session.USUCODIGO}","fields":[{"name":"A","type":"integer","key":true}]}]})",
            "{session.CLICODIGO} only in a provider's customer"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","customer":"t.A = {session.USUCODIGO}",
                           "fields":[{"name":"A","type":"integer","key":true}]}]})",
            "bad reference {session.USUCODIGO}"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}],
             "demoRows":[{"A":1},{"B":2}]}]})",
            "demo row column B is not declared"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}],"demoRows":[3]}]})",
            "a demo row must be an object"},
        {R"({"module":"M","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}]}],
             "providers":[{"serverClass":"S","name":"p","table":"T","shared":true,"fields":[{"name":"A","type":"integer","key":true}]}],
             "datasets":[{"name":"cdsA","provider":"p","serverClass":"S","reportNames":["dsA"]},
                         {"name":"cdsB","provider":"p","serverClass":"S","reportNames":["DSA"]}]})",
            "report name DSA already names M.cdsA"},
    };
    for (const Case& c : cases) {
        const QStringList errors = load(c.json);
        // EXPECT lets the remaining rows run after a failure, and the message shows what was
        // reported instead.
        EXPECT_TRUE(anyContains(errors, c.expected)) << c.expected << " not in: " << errors.join(" | ").toStdString();
    }
}

// One file can add columns to a table declared in another: T starts with column A in a.json and
// gains B from b.json. The table is loaded before its extension here.
TEST(Catalog, TableExtensionsAddColumns)
{
    Catalog c;
    QStringList errors;
    c.addJson(R"({"module":"A","tables":[{"name":"T","columns":[{"name":"A","type":"integer"}],"primaryKey":["A"]}]})",
        QStringLiteral("a.json"), &errors);
    c.addJson(
        R"({"module":"B","tables":[{"name":"T","extends":true,"columns":[{"name":"B","type":"string","size":5}]}]})",
        QStringLiteral("b.json"), &errors);
    ASSERT_TRUE(errors.isEmpty());
    EXPECT_TRUE(c.validate().isEmpty());
    // Looked up as t and, below, its column as b, although both are declared in upper case: the
    // lookups ignore case.
    ASSERT_TRUE(c.table(QStringLiteral("t")));
    EXPECT_TRUE(c.table(QStringLiteral("T"))->column(QStringLiteral("b")));
}

namespace {

// What a client reads of every dataset: its field definitions (nested ones
// with their details'), parameters and indexes, as one text.
QString datasetsAsTheClientReadsThem(const Catalog& c)
{
    // One line per dataset, parameter and field, so that two states of a catalog can be compared
    // as a single string and a difference shows which line changed.
    QStringList out;
    // A std::function because the lambda calls itself for nested fields, which it could not do
    // through an auto variable. The depth becomes leading spaces, so a field that moved to another
    // level changes the text as well.
    std::function<void(const QVector<qv::data::TFieldDef>&, int)> fields
        = [&](const QVector<qv::data::TFieldDef>& defs, int depth) {
              for (const qv::data::TFieldDef& f : defs) {
                  // Each arg call fills the lowest markers still open, so the order of the calls
                  // has to follow the markers. Label and format go in together, which keeps a
                  // percent sign in the label from being taken for the format's marker.
                  out << QStringLiteral("%1%2 %3 %4 %5 %6 %7 %8")
                             .arg(QString(depth, QLatin1Char(' ')), f.name)
                             .arg(int(f.type))
                             .arg(f.size)
                             .arg(f.scale)
                             .arg(int(f.required))
                             .arg(f.displayLabel, f.displayFormat);
                  fields(f.childDefs, depth + 1);
              }
          };
    for (const DataSetDef& d : c.dataSets()) {
        out << d.module + QLatin1Char('.') + d.name + QLatin1Char(' ') + d.serverClass + QLatin1Char('.') + d.provider
                + QLatin1Char(' ') + d.reportNames.join(QLatin1Char(','));
        for (const ParamDef& p : d.params)
            out << QStringLiteral("  param %1 %2").arg(p.name).arg(int(p.type));
        // Indexes and aggregates enter by their number only; a change inside one of them does not
        // alter the text.
        out << QStringLiteral("  indexes %1 aggregates %2").arg(d.indexes.size()).arg(d.aggregates.size());
        // Depth 1 sets a dataset's fields one space in, below its own line.
        fields(fieldDefs(d), 1);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

TEST(Catalog, AClientKeepsEveryDatasetWhenTheServersDefinitionsAreLetGo)
{
    // A catalog of its own, since releasing definitions from the shared one would take them from
    // the other tests.
    Catalog c;
    QStringList errors;
    for (const QString& path : builtinFiles())
        c.addFile(path, &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    errors = c.validate();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // Taken while providers and tables are still loaded, as the reference for the comparison after
    // the release.
    const QString antes = datasetsAsTheClientReadsThem(c);
    // Without these two checks the later ones for emptiness would also pass on a catalog that
    // never held any providers or tables.
    ASSERT_FALSE(c.providers().isEmpty());
    ASSERT_FALSE(c.tables().isEmpty());

    c.releaseServerDefinitions();
    EXPECT_TRUE(c.providers().isEmpty());
    EXPECT_TRUE(c.tables().isEmpty());
    // After the release a lookup has to answer with null and not with a pointer to a definition
    // that is gone.
    EXPECT_EQ(c.provider(QStringLiteral("TsmPrincipal"), QStringLiteral("dspUsuNucleo")), nullptr);
    // Field definitions are worked out anew here, with no provider or table left, so whatever a
    // dataset takes from its provider must already be held by the dataset itself.
    EXPECT_EQ(datasetsAsTheClientReadsThem(c), antes);
    // Keeps the comparison from passing on two empty texts; the limit is a lower bound, so
    // datasets can be added freely.
    EXPECT_GT(c.dataSets().size(), 100);
}
