// Locate and Lookup through the engine's hash indexes: the row they find is the
// one a scan of the visible rows finds, whatever changed the rows or the view
// between two searches.
#include "platform/data/dataset.h"
#include "platform/data/locateindex.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <set>

using namespace qv::data;

namespace {

// Applied to both the key and the cell, so that a padded fixed-width "Ana   " equals "Ana". Only
// the space character at the end is cut, and a text made of spaces becomes empty.
QString withoutTrailingBlanks(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// The first visible row (1-based) whose fields match, found by reading every row.
int scanFor(TClientDataSet& cds, const QStringList& names, const QVariantList& values, LocateOptions opt)
{
    // Counts the rows visible under the current filter, so the row numbers tried are the ones
    // RecNo reports after a Locate.
    const int n = cds.RecordCount();
    for (int recNo = 1; recNo <= n; ++recNo) {
        bool all = true;
        cds.ReadRow(recNo, [&] {
            // Stops at the first field that differs; later fields are not read once all is false.
            for (int i = 0; i < names.size() && all; ++i) {
                TField* f = cds.FieldByName(names[i]);
                const QVariant& key = values[i];
                const bool text = f->DataType() == FieldType::String || f->DataType() == FieldType::FixedChar;
                // A null key matches a null cell and also an empty text. The reverse does not
                // hold: the test below rejects a null cell for any key that is not null.
                if (key.isNull()) {
                    all = f->IsNull() || (text && f->AsString().isEmpty());
                    continue;
                }
                if (f->IsNull()) {
                    all = false;
                    continue;
                }
                if (text) {
                    const QString cell = withoutTrailingBlanks(f->AsString());
                    const QString k = withoutTrailingBlanks(key.toString());
                    const Qt::CaseSensitivity cs = (opt & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
                    // The partial and case options act on text alone; numbers and dates go to the
                    // plain comparison below whatever the options say.
                    all = (opt & loPartialKey) ? cell.startsWith(k, cs) : cell.compare(k, cs) == 0;
                } else {
                    all = f->Value() == key;
                }
            }
        });
        // Returning at the first match fixes the rule for duplicates: the row expected is the
        // first in view order. Row numbers start at 1, so -1 cannot be taken for a row.
        if (all)
            return recNo;
    }
    return -1;
}

// Names that differ in case alone, accented letters included, make one case-insensitive key match
// several rows. "Straße" and "STRASSE" differ in length and would become equal only if ß were
// expanded to SS, a place where hashing and comparing must agree.
const char* const kNames[] = {"Ana", "ana", "ANA", "Álvaro", "álvaro", "Bruno", "Conceição", "CONCEIÇÃO", "Davi", "",
    "Élida", "João", "joão", "Ñandú", "Straße", "STRASSE"};

QVariant randomName(QRandomGenerator& rng)
{
    // The bound is one more than the number of names, and that extra value stands for null: with
    // 16 names, 0 to 15 pick a name and 16 gives null.
    const quint32 i = rng.bounded(quint32(std::size(kNames)) + 1);
    if (i == std::size(kNames))
        return QVariant(); // null
    return QString::fromUtf8(kNames[i]);
}

QVariant randomCode(QRandomGenerator& rng)
{
    // About one code in 20 is null and the others fall in 0 to 39, so 300 rows hold roughly seven
    // rows per code and the choice of the first duplicate matters.
    return rng.bounded(20) == 0 ? QVariant() : QVariant(int(rng.bounded(40)));
}

// Fills the dataset with values from small ranges, so that random keys hit often and hit several
// rows. SIGLA is six characters wide while "Conceição" has nine, so some searches carry a key
// longer than the column.
void makeRows(TClientDataSet& cds, QRandomGenerator& rng, int rows)
{
    cds.FieldDefs().Add(fieldDef("COD", FieldType::Integer));
    cds.FieldDefs().Add(fieldDef("NOME", FieldType::String, 20));
    cds.FieldDefs().Add(fieldDef("SIGLA", FieldType::FixedChar, 6));
    cds.FieldDefs().Add(fieldDef("VALOR", FieldType::Float));
    cds.FieldDefs().Add(fieldDef("DATA", FieldType::Date));
    cds.CreateDataSet();
    cds.DisableControls();
    // VALOR takes the whole numbers -2 to 2 and DATA ten consecutive days. The values in a braced
    // list are evaluated left to right, which keeps the random sequence, and so the rows, the same
    // on each run.
    for (int i = 0; i < rows; ++i)
        cds.AppendRecord({randomCode(rng), randomName(rng), randomName(rng), double(rng.bounded(5)) - 2.0,
            QDate(2026, 1, 1).addDays(rng.bounded(10))});
    cds.EnableControls();
}

// names and values run in parallel: values[i] is the key for names[i], so both lists must have the
// same length.
struct Search {
    QStringList names;
    QVariantList values;
    LocateOptions opt;
};

Search randomSearch(QRandomGenerator& rng)
{
    // The plain search is listed twice to make it two picks in five.
    const LocateOptions opts[] = {loNone, loNone, loCaseInsensitive, loPartialKey, loCaseInsensitive | loPartialKey};
    Search s;
    s.opt = opts[rng.bounded(int(std::size(opts)))];
    switch (rng.bounded(6)) {
    case 0:
        s.names = {"COD"};
        s.values = {randomCode(rng)};
        break;
    case 1:
        s.names = {"NOME"};
        s.values = {randomName(rng)};
        break;
    case 2:
        s.names = {"SIGLA"};
        s.values = {randomName(rng)};
        break;
    case 3:
        s.names = {"COD", "NOME"};
        s.values = {randomCode(rng), randomName(rng)};
        break;
    case 4:
        s.names = {"VALOR", "DATA"};
        s.values = {double(rng.bounded(5)) - 2.0, QDate(2026, 1, 1).addDays(rng.bounded(10))};
        break;
    // The value 5. It puts the two text fields before the number, so keys of mixed types and three
    // columns are covered too.
    default:
        s.names = {"NOME", "SIGLA", "COD"};
        s.values = {randomName(rng), randomName(rng), randomCode(rng)};
        break;
    }
    return s;
}

QVariant keyOf(const Search& s)
{
    // Locate takes a bare value for one field and a list for several; this turns the search into
    // the form that fits its number of fields.
    return s.values.size() == 1 ? s.values[0] : QVariant(s.values);
}

} // namespace

// Random edits, inserts, deletes, filters, orders and a clone's changes between
// searches; after each step a batch of searches (each one several times, so that
// the index is built, used and kept) agrees with a scan, RecNo and all.
TEST(DataSetLocate, HashIndexFindsWhatAScanFindsThroughChanges)
{
    // The fixed seed repeats the same steps on each run, so the step and op shown on a failure
    // lead back to it.
    QRandomGenerator rng(77);
    TClientDataSet cds;
    cds.setObjectName("cdsLocate");
    makeRows(cds, rng, 300);
    TClientDataSet clone;
    // A second cursor over the same rows; the edits made through it below have to be noticed by
    // searches on cds.
    clone.CloneCursor(&cds, false);
    const char* const filters[] = {"COD > 10", "COD < 30 AND VALOR >= 0", "NOME = 'Ana'"};
    const char* const orders[] = {"", "NOME", "COD;SIGLA", "VALOR"};
    int checked = 0;
    for (int step = 0; step < 400; ++step) {
        // Values 0 to 2 edit, so edits take three steps in ten. When the condition beside an op
        // fails, for instance a delete with no visible row, no other branch takes it and the step
        // just searches again.
        const int op = int(rng.bounded(10));
        SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
        if (op <= 2 && cds.RecordCount() > 0) {
            // bounded(n) gives 0 to n - 1, hence the 1 added for row numbers; the branch condition
            // keeps n above 0.
            cds.SetRecNo(1 + int(rng.bounded(cds.RecordCount())));
            cds.Edit();
            cds.FieldByName("NOME")->SetValue(randomName(rng));
            // Half of the edits change COD as well, so both one-field and combined keys go out of
            // date. Under an active filter or order, Post may also hide the row or move it.
            if (rng.bounded(2))
                cds.FieldByName("COD")->SetValue(randomCode(rng));
            cds.Post();
        } else if (op == 3) {
            // DATA is left out, so these rows hold a null date, which the VALOR and DATA searches
            // must not match.
            cds.Append();
            cds.FieldByName("COD")->SetValue(randomCode(rng));
            cds.FieldByName("NOME")->SetValue(randomName(rng));
            cds.FieldByName("SIGLA")->SetValue(randomName(rng));
            cds.FieldByName("VALOR")->SetAsFloat(double(rng.bounded(5)) - 2.0);
            cds.Post();
        } else if (op == 4 && cds.RecordCount() > 0) {
            cds.SetRecNo(1 + int(rng.bounded(cds.RecordCount())));
            cds.Delete();
        } else if (op == 5) {
            // The filter is toggled: the new text takes effect when this step switches it on,
            // while the next such step shows the unfiltered rows again.
            cds.SetFilter(QString::fromLatin1(filters[rng.bounded(int(std::size(filters)))]));
            cds.SetFiltered(!cds.Filtered());
        } else if (op == 6) {
            cds.SetIndexFieldNames(QString::fromLatin1(orders[rng.bounded(int(std::size(orders)))]));
        } else if (op == 7 && clone.RecordCount() > 0) {
            // the rows change under this cursor: its indexes go stale
            clone.SetRecNo(1 + int(rng.bounded(clone.RecordCount())));
            clone.Edit();
            clone.FieldByName("NOME")->SetValue(randomName(rng));
            clone.Post();
        } else if (op == 8 && rng.bounded(8) == 0) {
            cds.CancelUpdates();
        } else if (op == 9 && rng.bounded(4) == 0) {
            cds.MergeChangeLog();
        }
        for (int k = 0; k < 6; ++k) {
            const Search s = randomSearch(rng);
            // Computed once, before the searches: nothing between the three repeats changes a row,
            // so they must give the same answer.
            const int expected = scanFor(cds, s.names, s.values, s.opt);
            // From the second time on the cursor already stands on the row found, and the search
            // must still return the first match instead of the one after the cursor.
            for (int again = 0; again < 3; ++again) {
                const bool found = cds.Locate(s.names.join(';'), keyOf(s), s.opt);
                ASSERT_EQ(found, expected > 0) << s.names.join(';').toStdString() << " opt " << s.opt;
                if (found) {
                    ASSERT_EQ(cds.RecNo(), expected) << s.names.join(';').toStdString() << " opt " << s.opt;
                }
                ++checked;
            }
        }
    }
    // Keeps the test from passing without a search; a full run makes 400 * 6 * 3 = 7200.
    EXPECT_GT(checked, 0);
}

// The keys' typed forms: a number given as text, a date as a date-time, -0 as 0,
// a fixed-width text with or without its blanks; Lookup reads the row found.
TEST(DataSetLocate, KeysConvertedAndLookupThroughTheIndex)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef("COD", FieldType::Integer));
    cds.FieldDefs().Add(fieldDef("SIGLA", FieldType::FixedChar, 5));
    cds.FieldDefs().Add(fieldDef("VALOR", FieldType::Float));
    cds.FieldDefs().Add(fieldDef("NOME", FieldType::String, 20));
    cds.CreateDataSet();
    cds.DisableControls();
    // Row number i + 1 holds COD i. SIGLA repeats every 50 rows, so "S7" is in rows 8, 58, 108 and
    // 158. VALOR is i / 4 except at i = 150, where a second 0.0 is planted in row 151.
    for (int i = 0; i < 200; ++i)
        cds.AppendRecord(
            {i, QStringLiteral("S%1").arg(i % 50), i == 150 ? 0.0 : double(i) / 4, QStringLiteral("Nome %1").arg(i)});
    cds.EnableControls();
    struct Case {
        const char* fields;
        QVariant values;
        int recNo;
    };
    // The expected rows follow from the loop above: -0.0 equals the zeros in rows 1 and 151 and
    // must give the first, and 2.5 is 10 / 4, so row 11. "S7" with 57 is row 58, but COD 58 has
    // "S8", so that pair is nowhere. "nome 9" fails because of its small n.
    const Case cases[] = {
        {"COD", QStringLiteral("42"), 43},
        {"COD", 42.0, 43},
        {"SIGLA", QStringLiteral("S7"), 8},
        {"SIGLA", QStringLiteral("S7   "), 8},
        {"VALOR", -0.0, 1},
        {"VALOR", 2.5, 11},
        {"SIGLA;COD", QVariantList{QStringLiteral("S7"), 57}, 58},
        {"SIGLA;COD", QVariantList{QStringLiteral("S7"), 58}, -1},
        {"NOME", QStringLiteral("nome 9"), -1},
    };
    for (int round = 0; round < 2; ++round) { // the index built, then used
        for (const Case& c : cases) {
            SCOPED_TRACE(c.fields);
            const bool found = cds.Locate(c.fields, c.values);
            EXPECT_EQ(found, c.recNo > 0);
            if (found) {
                EXPECT_EQ(cds.RecNo(), c.recNo);
            }
        }
    }
    EXPECT_EQ(cds.Lookup("COD", 120, "NOME").toString(), "Nome 120");
    // Row 121 holds COD 120, the key just looked up, so the index entry in use is the one that
    // goes out of date.
    cds.SetRecNo(121);
    cds.Edit();
    cds.FieldByName("COD")->SetAsInteger(5000);
    cds.Post();
    EXPECT_TRUE(cds.Lookup("COD", 120, "NOME").isNull()) << "the edited row left its old key";
    EXPECT_EQ(cds.Lookup("COD", 5000, "NOME").toString(), "Nome 120");
    // The same key failed above under an exact search, so exact and case-insensitive searches must
    // not share their hashes or results.
    EXPECT_TRUE(cds.Locate("NOME", "nome 9", loCaseInsensitive));
    EXPECT_EQ(cds.RecNo(), 10);
}

// The index itself, over rows of a few texts (long runs of one hash, runs that
// wrap round the table's end) through growth, removals and changed cells: the
// candidates of a text are every live row holding it, none left out when a
// search stops at the last entry of its hash.
TEST(DataSetLocate, IndexGivesEveryRowOfAHashThroughGrowthAndRemovals)
{
    using namespace qv::data::detail;
    int checked = 0;
    for (quint32 seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        QRandomGenerator rng(seed);
        QStringList texts; // texts of their own a round: their hashes home elsewhere
        for (int i = 0; i < 12; ++i)
            texts << QStringLiteral("Nome %1 %2").arg(seed).arg(i);
        Table t({fieldDef("NOME", FieldType::String, 20)});
        // No column is added later, so the reference into the table stays valid while rows are
        // added.
        Column& c = t.cols[0];
        // The test's own record of the rows the index should hold. The expected results are taken
        // from it, because a row taken out of the index keeps its slot and its text in the table.
        std::set<uint32_t> live;
        // Creates the row without telling the index: the first six come in through build, the
        // later ones through add, so both ways are tested.
        const auto addRow = [&] {
            const uint32_t s = t.newSlot(rsUnmodified);
            c.setText(s, texts[rng.bounded(int(texts.size()))]);
            t.order.push_back(s);
            live.insert(s);
            return s;
        };
        for (int i = 0; i < 6; ++i)
            addRow();
        const int col = 0;
        LocateIndex ix(std::span<const int>(&col, 1), false);
        ix.build(t);
        for (int step = 0; step < 600; ++step) {
            const quint32 op = rng.bounded(4);
            const auto anyRow = [&] {
                auto it = live.begin();
                std::advance(it, rng.bounded(int(live.size())));
                return it;
            };
            // Half of the draws add and a quarter remove, so the table grows by about 150 rows in
            // 600 steps. With fewer than four rows it adds regardless, which also keeps anyRow
            // from drawing from an empty set.
            if (op <= 1 || live.size() < 4) {
                ix.add(t, addRow()); // growing several times over
            } else if (op == 2) {
                const auto it = anyRow();
                ix.remove(t, *it);
                live.erase(it);
            } else {
                const auto it = anyRow();
                // The order matters: remove runs while the cell still has its old text, and add
                // after the new text is in. Both get just the table and the slot, so a cell
                // changed too early would show remove the wrong key.
                ix.remove(t, *it);
                c.setText(*it, texts[rng.bounded(int(texts.size()))]);
                ix.add(t, *it);
            }
            for (const QString& text : std::as_const(texts)) {
                std::set<uint32_t> expected, found;
                for (const uint32_t s : live)
                    if (c.text(s) == text)
                        expected.insert(s);
                // The hash must be built as the index builds it, column by column from a start of
                // 0, here for the single text column.
                ix.candidates(combineHash(0, textHash(text, FieldType::String, false)), [&](uint32_t s) {
                    // Different texts can share a hash, so a candidate is no match until its text
                    // is compared. Extra candidates are allowed; a missing or repeated row is not.
                    if (c.text(s) == text) {
                        EXPECT_TRUE(found.insert(s).second) << "row " << s << " given twice";
                    }
                    // Goes on to the next candidate, since the full set of rows is wanted here and
                    // not just the first.
                    return true;
                });
                ASSERT_EQ(found, expected) << "step " << step << " " << text.toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// A row found is a move as SetRecNo's: the dataset's scroll events around the
// data sources' notice, nothing for a row not found, and with controls disabled
// the notice kept until they are enabled again.
TEST(DataSetLocate, RowFoundToldAsAMove)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef("COD", FieldType::Integer));
    cds.FieldDefs().Add(fieldDef("NOME", FieldType::String, 20));
    cds.CreateDataSet();
    cds.DisableControls();
    for (int i = 0; i < 100; ++i)
        cds.AppendRecord({i, QStringLiteral("Nome %1").arg(i)});
    cds.EnableControls();
    // The data source and the handlers come after the rows are loaded, so the log starts without
    // the traffic of the appends.
    TDataSource ds(&cds);
    QStringList log;
    cds.BeforeScroll = [&](TClientDataSet*) { log << "BeforeScroll"; };
    cds.AfterScroll = [&](TClientDataSet*) { log << "AfterScroll"; };
    ds.OnDataChange = [&](TDataSource*, TField* f) { log << (f ? "OnDataChange field" : "OnDataChange"); };
    QObject::connect(
        &ds, &TDataSource::dataChanged, [&](TField* f) { log << (f ? "dataChanged field" : "dataChanged"); });
    // The order a move must keep: the data sources are told between the two scroll events, and the
    // source's own handler runs before its signal.
    const QStringList move = {"BeforeScroll", "OnDataChange", "dataChanged", "AfterScroll"};
    for (int round = 0; round < 3; ++round) { // the index built, then searched straight
        log.clear();
        // Each round looks for another name, "Nome 40" to "Nome 42" in rows 41 to 43, so there is
        // a real move each time.
        ASSERT_TRUE(cds.Locate("NOME", QStringLiteral("Nome %1").arg(40 + round)));
        EXPECT_EQ(cds.RecNo(), 41 + round);
        EXPECT_EQ(log, move);
    }
    log.clear();
    cds.SetRecNo(10);
    EXPECT_EQ(log, move);
    log.clear();
    // The names end at "Nome 99". The log must stay empty, BeforeScroll included, so the search
    // has to be finished before a move is announced.
    EXPECT_FALSE(cds.Locate("NOME", QStringLiteral("Nome 100")));
    EXPECT_TRUE(log.isEmpty());
    cds.DisableControls();
    ASSERT_TRUE(cds.Locate("NOME", QStringLiteral("Nome 7")));
    // Disabling controls holds back the data sources' notice, not the dataset's own scroll events.
    EXPECT_EQ(log, QStringList({"BeforeScroll", "AfterScroll"}));
    log.clear();
    cds.EnableControls();
    EXPECT_EQ(log, QStringList({"OnDataChange", "dataChanged"}));
    EXPECT_EQ(cds.RecNo(), 8);
}
