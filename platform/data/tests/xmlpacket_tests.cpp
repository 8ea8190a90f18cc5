/*
 * Checks the conversion of data packets between memory, XML and JSON, and that the two XML readers
 * agree. Small builders make the definitions and rows of one broad sample packet, and a change-log
 * text serves as the second shared sample; most tests write or read one of them and compare the
 * result with recursive helpers that follow nested tables. The first group pins the written text,
 * the reading of foreign packets, the change log and the errors for damaged input. The second runs
 * the same text through the quick reader, the public entry and the full reader, and requires the
 * same packet or the same message.
 */
#include "platform/data/xmlpacket.h"
#include "platform/sys/error.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <optional>

using namespace qv::data;

namespace {

// Precision, scale and flags keep the defaults of TFieldDef; callers that need a key or a
// read-only field change the flags afterwards.
TFieldDef def(const char* name, FieldType t, int size = 0)
{
    TFieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = t;
    d.size = size;
    return d;
}

// Rows carry the values of such fields as text, such as "1250.00", so that the decimals survive
// exactly.
TFieldDef bcd(const char* name, int precision, int scale)
{
    TFieldDef d = def(name, FieldType::BCD);
    d.precision = precision;
    d.scale = scale;
    return d;
}

// Original values and details are left empty; a row with a nested table gets its details from the
// caller.
PacketRow row(QVariantList values, UpdateStatus status = UpdateStatus::Unmodified)
{
    PacketRow r;
    r.values = std::move(values);
    r.status = status;
    return r;
}

// A packet with every field type, a key, a read-only and a required field, a name
// with a blank, a nested table and nulls.
DataPacket everyType()
{
    DataPacket p;
    TFieldDef id = def("ID", FieldType::Integer);
    // Key fields are marked by a provider flag. The writer puts them in PRIMARY_KEY, not on the
    // FIELD element.
    id.providerFlags |= pfInKey;
    id.required = true;
    TFieldDef grupo = def("GRUNOME", FieldType::String, 60);
    // A field without pfInUpdate is what isReadOnly() reports and what the writer marks
    // readonly="true". The mask clears that one flag and keeps the others.
    grupo.providerFlags &= ~unsigned(pfInUpdate);
    // The nested table has to stay the fifteenth field: its rows are stored below, and looked up
    // by the tests, under index 14.
    TFieldDef itens = def("sdsItens", FieldType::DataSet);
    TFieldDef itemId = def("ITEID", FieldType::Integer);
    itemId.providerFlags |= pfInKey;
    itens.childDefs = {itemId, def("ITEDESC", FieldType::String, 30), bcd("ITEVALOR", 10, 3)};
    p.fields = {id, def("QTD", FieldType::SmallInt), def("VALOR", FieldType::Float), bcd("PRECO", 15, 2),
        def("ATIVO", FieldType::Boolean), def("NOME", FieldType::String, 40), def("COD", FieldType::FixedChar, 5),
        def("OBS", FieldType::Memo), def("FOTO", FieldType::Blob), def("DATA", FieldType::Date),
        def("HORA", FieldType::Time), def("MOMENTO", FieldType::DateTime), grupo,
        def("NOME COMPLETO", FieldType::String, 80), itens};
    p.properties = {{"LCID", "1046"}};
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // text at once. The rest mixes a byte outside ASCII with characters that XML must escape.
    const QByteArray blob("\x00\x01\xFF<&>\"'", 8);
    // The full row: quotes and markup in a name, trailing blanks in a fixed-width text, a line
    // break and accents in the memo, and milliseconds in both time fields.
    PacketRow a = row({1, 3, 10.25, "1250.00", true, "Ana \"Bia\" <&> 'x'", "AB   ",
        QString::fromUtf8("Observação\nsegunda linha ç€"), blob, QDate(2024, 1, 15), QTime(8, 30, 5, 250),
        QDateTime(QDate(2024, 1, 15), QTime(23, 59, 59, 999)), "Administradores", "Ana Maria", QVariant()});
    // Details are indexed by field position, so the list needs a place for each of the 15 fields
    // although one is used.
    a.details.resize(15);
    a.details[14] = {row({10, "Luvas", "1.500"}), row({11, QVariant(), QVariant()})};
    // Nearly everything is null here, but NOME is an empty text and ATIVO is false: neither may
    // come back as null.
    PacketRow b = row({2, QVariant(), QVariant(), QVariant(), false, "", QVariant(), QVariant(), QVariant(), QVariant(),
        QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    // Values at the edges: the smallest 16-bit integer, a negative exponent, a negative decimal,
    // text outside Latin scripts, an empty memo and blob, a date before 1900 and 29 February.
    PacketRow c = row(
        {-2147483647, -32768, -1.5e-7, "-0.05", QVariant(), QString::fromUtf8("Ωμέγα 日本"), "ZZZZZ", "", QByteArray(),
            QDate(1899, 12, 30), QTime(0, 0), QDateTime(QDate(2000, 2, 29), QTime(0, 0)), "", QVariant(), QVariant()});
    p.rows = {a, b, c};
    return p;
}

// Compares two lists of definitions in order and descends into nested tables; the recursion ends
// at fields without child definitions. ASSERT_EQ leaves just this function, so a caller goes on
// after a mismatch in size.
void expectSameFields(const QVector<TFieldDef>& a, const QVector<TFieldDef>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        // Traces pile up through the recursion, so a failure in a nested field shows the path of
        // names leading to it.
        SCOPED_TRACE(a[i].name.toStdString());
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].type, b[i].type);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_EQ(a[i].precision, b[i].precision);
        EXPECT_EQ(a[i].scale, b[i].scale);
        EXPECT_EQ(a[i].required, b[i].required);
        // Flags are compared by what they mean for keys and updates; expectSameDefs further down
        // compares them bit by bit.
        EXPECT_EQ(a[i].isKey(), b[i].isKey());
        EXPECT_EQ(a[i].isReadOnly(), b[i].isReadOnly());
        expectSameFields(a[i].childDefs, b[i].childDefs);
    }
}

// Nulls, empty blobs and empty memos are compared by value: an empty blob and an
// empty text survive as empty, a null as null.
void expectSameRows(const std::vector<PacketRow>& a, const std::vector<PacketRow>& b, const QVector<TFieldDef>& fields)
{
    // Rows are matched by position. The sizes are asserted first because the loops below index
    // both sides with one counter.
    ASSERT_EQ(a.size(), b.size());
    for (size_t r = 0; r < a.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(int(a[r].status), int(b[r].status));
        ASSERT_EQ(a[r].values.size(), b[r].values.size());
        for (int i = 0; i < fields.size(); ++i) {
            // The rows of a nested table live in details, not in values, so this field is compared
            // by recursion and its value is skipped.
            if (fields[i].type == FieldType::DataSet) {
                // A missing entry counts as no detail rows: row b of the sample never sizes its
                // list, while a parsed row may have a full one. Keeping an object to refer to lets
                // both branches bind by reference without copying the rows.
                static const std::vector<PacketRow> none;
                const auto& da = size_t(i) < a[r].details.size() ? a[r].details[size_t(i)] : none;
                const auto& db = size_t(i) < b[r].details.size() ? b[r].details[size_t(i)] : none;
                expectSameRows(da, db, fields[i].childDefs);
                continue;
            }
            EXPECT_EQ(a[r].values[i], b[r].values[i]) << fields[i].name.toStdString();
        }
        // Originals exist for modified rows; elsewhere both lists are expected to be empty.
        ASSERT_EQ(a[r].original.size(), b[r].original.size());
        for (int i = 0; i < a[r].original.size(); ++i)
            EXPECT_EQ(a[r].original[i], b[r].original[i]) << "original " << fields[i].name.toStdString();
    }
}

TEST(XmlPacket, EveryTypeSurvivesARoundTrip)
{
    const DataPacket p = everyType();
    const QString xml = toXmlPacket(p);
    EXPECT_TRUE(xml.contains(QStringLiteral("<DATAPACKET Version=\"2.0\">")));
    const DataPacket back = parseXmlPacket(xml);
    expectSameFields(p.fields, back.fields);
    expectSameRows(p.rows, back.rows, p.fields);
    EXPECT_EQ(back.properties, p.properties);
    // The sample has unmodified rows throughout, so reading it must not invent changes.
    EXPECT_FALSE(back.hasChanges());

    // the same through UTF-8 bytes and a file
    const DataPacket fromBytes = parseXmlPacket(toXmlPacketUtf8(p));
    expectSameRows(p.rows, fromBytes.rows, p.fields);
    // The directory is removed with its contents when the object goes out of scope, also if an
    // assertion ends the test early.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pacote.xml"));
    saveXmlPacketFile(p, file);
    const DataPacket fromFile = loadXmlPacketFile(file);
    expectSameFields(p.fields, fromFile.fields);
    expectSameRows(p.rows, fromFile.rows, p.fields);
}

TEST(XmlPacket, WritesTheFormatsOfTheFormat)
{
    // Pins the exact text, including the order of attributes and what is left out, since a round
    // trip alone would accept a writer and a reader that are wrong in the same way.
    const QString xml = toXmlPacket(everyType());
    // Milliseconds follow the seconds without a separator: 08:30:05.250 becomes 08:30:05250.
    // PRIMARY_KEY counts fields from 1, a blank in a name becomes _x0020_, and nulls are omitted,
    // so the second row keeps just ID, ATIVO and the empty NOME.
    const char* expected[] = {
        R"(<FIELD attrname="ID" fieldtype="i4" required="true"/>)",
        R"(<FIELD attrname="QTD" fieldtype="i2"/>)",
        R"(<FIELD attrname="PRECO" fieldtype="fixed" DECIMALS="2" WIDTH="15"/>)",
        R"(<FIELD attrname="NOME" fieldtype="string" WIDTH="40"/>)",
        R"(<FIELD attrname="COD" fieldtype="string" SUBTYPE="FixedChar" WIDTH="5"/>)",
        R"(<FIELD attrname="OBS" fieldtype="bin.hex" SUBTYPE="Text"/>)",
        R"(<FIELD attrname="FOTO" fieldtype="bin.hex" SUBTYPE="Binary"/>)",
        R"(<FIELD attrname="MOMENTO" fieldtype="dateTime"/>)",
        R"(<FIELD attrname="GRUNOME" fieldtype="string" readonly="true" WIDTH="60"/>)",
        R"(<FIELD attrname="sdsItens" fieldtype="nested"><FIELDS>)",
        R"(<PARAMS PRIMARY_KEY="1"/></FIELD>)",
        R"(<PARAMS LCID="1046" PRIMARY_KEY="1"/>)",
        R"(DATA="20240115" HORA="08:30:05250" MOMENTO="20240115T23:59:59999")",
        R"(PRECO="1250.00" ATIVO="TRUE")",
        R"(NOME="Ana &quot;Bia&quot; &lt;&amp;&gt; 'x'")",
        R"(NOME_x0020_COMPLETO="Ana Maria")",
        R"(<sdsItens><ROWsdsItens ITEID="10" ITEDESC="Luvas" ITEVALOR="1.500"/><ROWsdsItens ITEID="11"/></sdsItens>)",
        R"(<ROW ID="2" ATIVO="FALSE" NOME=""/>)",
    };
    // The fragments are searched for independently; their order in the table does not matter.
    for (const char* e : expected)
        EXPECT_TRUE(xml.contains(QString::fromUtf8(e))) << e << "\n" << xml.toStdString();
    // Unmodified rows carry no state, and without changes no log is written.
    EXPECT_FALSE(xml.contains(QStringLiteral("RowState")));
    EXPECT_FALSE(xml.contains(QStringLiteral("CHANGE_LOG")));
}

TEST(XmlPacket, ReadsAPacketAsOtherProgramsWriteIt)
{
    // Mixes type names and subtypes that the writer above does not produce, an undeclared
    // attribute, a link field and a row with a single value.
    const QString xml = QStringLiteral(R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0">
  <METADATA>
    <FIELDS>
      <FIELD attrname="LANCODIGO" fieldtype="i4" PROVFLAGS="7"/>
      <FIELD attrname="LANVALOR" fieldtype="fixedFMT" DECIMALS="2" WIDTH="18"/>
      <FIELD attrname="LANVALORPAGO" fieldtype="r8" SUBTYPE="Money"/>
      <FIELD attrname="LANDATAVENCIMENTO" fieldtype="SQLdateTime"/>
      <FIELD attrname="NOMEUNI" fieldtype="string.uni" WIDTH="120"/>
      <FIELD attrname="NOTA" fieldtype="bin.hex" SUBTYPE="WideText"/>
      <FIELD attrname="FIGURA" fieldtype="bin.hex" SUBTYPE="Graphics"/>
      <FIELD attrname="TOTAL" fieldtype="BCD" DECIMALS="4" WIDTH="20"/>
      <FIELD attrname="dtItens" fieldtype="nested">
        <FIELDS>
          <FIELD attrname="CANT" fieldtype="r8"/>
          <FIELD attrname="LINK_FIELD" fieldtype="ui4" hidden="true" linkfield="true"/>
        </FIELDS>
        <PARAMS CHANGE_LOG="1 0 4"/>
      </FIELD>
    </FIELDS>
    <PARAMS LCID="1046" DEFAULT_ORDER="1"/>
  </METADATA>
  <ROWDATA>
    <ROW LANCODIGO="15" LANVALOR="1250.5" LANVALORPAGO="" LANDATAVENCIMENTO="20240131T14:05:00000"
         NOMEUNI="Jo&#xE3;o" NOTA="TwBsAOEA" FIGURA="AAEC" TOTAL="3" DESCONHECIDO="x">
      <dtItens><ROWdtItens CANT="2" LINK_FIELD="1"/><ROWdtItens CANT="3.5" LINK_FIELD="2"/></dtItens>
    </ROW>
    <ROW LANCODIGO="16"/>
  </ROWDATA>
</DATAPACKET>)");
    const DataPacket p = parseXmlPacket(xml);
    ASSERT_EQ(p.fields.size(), 9);
    // PROVFLAGS makes this field a key; the packet has no PRIMARY_KEY.
    EXPECT_TRUE(p.fields[0].isKey());
    EXPECT_EQ(p.fields[1].type, FieldType::BCD);
    EXPECT_EQ(p.fields[1].precision, 18);
    EXPECT_EQ(p.fields[1].scale, 2);
    EXPECT_EQ(p.fields[2].type, FieldType::Float);
    EXPECT_EQ(p.fields[3].type, FieldType::DateTime);
    EXPECT_EQ(p.fields[4].type, FieldType::String);
    // The width of a string.uni field counts bytes, two for each character: 120 becomes 60.
    EXPECT_EQ(p.fields[4].size, 60);
    EXPECT_EQ(p.fields[5].type, FieldType::Memo);
    EXPECT_EQ(p.fields[6].type, FieldType::Blob);
    EXPECT_EQ(p.fields[7].type, FieldType::BCD);
    ASSERT_EQ(p.fields[8].childDefs.size(), 1); // the link field is the format's business
    // The parameters of the packet itself are kept in order; the CHANGE_LOG of the nested table
    // does not appear among them.
    EXPECT_EQ(p.properties, (QList<QPair<QString, QString>>{{"LCID", "1046"}, {"DEFAULT_ORDER", "1"}}));
    ASSERT_EQ(p.rows.size(), 2u);
    const PacketRow& r = p.rows[0];
    EXPECT_EQ(r.values[0], QVariant(15));
    // The value is brought to the declared scale: 1250.5 with two decimals becomes 1250.50.
    EXPECT_EQ(r.values[1], QVariant(QStringLiteral("1250.50")));
    // An empty attribute is a null for a number, whereas for a text it is an empty text.
    EXPECT_FALSE(r.values[2].isValid());
    EXPECT_EQ(r.values[3], QVariant(QDateTime(QDate(2024, 1, 31), QTime(14, 5))));
    EXPECT_EQ(r.values[4], QVariant(QString::fromUtf8("João")));
    // The attribute holds base64 of 16-bit characters, as the subtype WideText tells; the type
    // name bin.hex does not mean hexadecimal digits.
    EXPECT_EQ(r.values[5], QVariant(QString::fromUtf8("Olá")));
    EXPECT_EQ(r.values[6], QVariant(QByteArray("\x00\x01\x02", 3)));
    // Four decimals are declared, so a plain 3 is padded.
    EXPECT_EQ(r.values[7], QVariant(QStringLiteral("3.0000")));
    ASSERT_EQ(r.details.size(), 9u);
    ASSERT_EQ(r.details[8].size(), 2u);
    // A detail row has a single value because the link field was dropped from its definitions;
    // keeping it would shift the positions.
    EXPECT_EQ(r.details[8][1].values, QVariantList({3.5}));
    EXPECT_EQ(p.rows[1].values[0], QVariant(16));
    // The rows decide: a CHANGE_LOG parameter in the nested table makes no change while no row has
    // a state.
    EXPECT_FALSE(p.hasChanges());
}

// The change log: originals paired with their modified or deleted versions, inserts,
// a master that is only there because a detail changed.
const char* kChangeLog = R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="USUCODIGO" fieldtype="i4"/><FIELD attrname="USUNOME" fieldtype="string" WIDTH="60"/>
<FIELD attrname="GRUNOME" fieldtype="string" WIDTH="60" readonly="true"/>
<FIELD attrname="sdsRotina" fieldtype="nested"><FIELDS><FIELD attrname="ROTCODIGO" fieldtype="i4"/>
<FIELD attrname="ROTNOME" fieldtype="string" WIDTH="20"/></FIELDS><PARAMS/></FIELD>
</FIELDS><PARAMS PRIMARY_KEY="1" CHANGE_LOG="2 1 8 3 0 4 4 0 2"/></METADATA>
<ROWDATA>
<ROW RowState="1" USUCODIGO="7" USUNOME="Ana" GRUNOME="Adm"/>
<ROW RowState="8" USUCODIGO="7" USUNOME="Ana Maria" GRUNOME="Outro"/>
<ROW RowState="4" USUCODIGO="-1" USUNOME="Bia"/>
<ROW RowState="2" USUCODIGO="9" USUNOME="Caio" GRUNOME="Adm"/>
<ROW USUCODIGO="10" USUNOME="Davi"/>
<ROW RowState="64" USUCODIGO="11" USUNOME="Eva"><sdsRotina>
<ROWsdsRotina ROTCODIGO="1" ROTNOME="Cadastro"/>
<ROWsdsRotina RowState="4" ROTCODIGO="2" ROTNOME="Relatorio"/>
<ROWsdsRotina RowState="1" ROTCODIGO="3" ROTNOME="Velha"/><ROWsdsRotina RowState="8" ROTCODIGO="3" ROTNOME="Nova"/>
</sdsRotina></ROW>
</ROWDATA></DATAPACKET>)";

TEST(XmlPacket, RowStatesBecomeTheChangeLog)
{
    const DataPacket p = parseXmlPacket(QString::fromUtf8(kChangeLog));
    // Six ROW elements give five rows, since the original (state 1) and the version after it
    // (state 8) merge into one modified row.
    ASSERT_EQ(p.rows.size(), 5u);
    EXPECT_EQ(p.rows[0].status, UpdateStatus::Modified);
    // Originals have the same positions as values, including an empty place for the nested table.
    EXPECT_EQ(p.rows[0].original, QVariantList({7, "Ana", "Adm", QVariant()}));
    EXPECT_EQ(p.rows[0].values, QVariantList({7, "Ana Maria", "Outro", QVariant()}));
    EXPECT_EQ(p.rows[1].status, UpdateStatus::Inserted);
    EXPECT_EQ(p.rows[2].status, UpdateStatus::Deleted);
    EXPECT_EQ(p.rows[2].values[1], QVariant("Caio"));
    EXPECT_EQ(p.rows[3].status, UpdateStatus::Unmodified);
    // State 64 marks a master that did not change itself; hasDetailChanges() tells that its
    // details did.
    EXPECT_EQ(p.rows[4].status, UpdateStatus::Unmodified);
    EXPECT_TRUE(p.rows[4].hasDetailChanges());
    const auto& det = p.rows[4].details[3];
    // Four detail elements become three rows: the last two are an original and its new version.
    ASSERT_EQ(det.size(), 3u);
    EXPECT_EQ(det[0].status, UpdateStatus::Unmodified);
    EXPECT_EQ(det[1].status, UpdateStatus::Inserted);
    EXPECT_EQ(det[2].status, UpdateStatus::Modified);
    EXPECT_EQ(det[2].original[1], QVariant("Velha"));
    // PRIMARY_KEY="1" counts from 1 and so means the first field.
    EXPECT_TRUE(p.fields[0].isKey());
    EXPECT_TRUE(p.hasChanges());

    // The JSON forms: the packet holds what the user sees, the delta what changed.
    const JsonPacketPair json = xmlToJsonPacket(QString::fromUtf8(kChangeLog));
    const QJsonObject packet = QJsonDocument::fromJson(json.packet).object();
    const QJsonArray rows = packet.value("rows").toArray();
    // Davi, who did not change, is still present here. The deleted Caio is missing, which moves
    // Eva to index 3.
    ASSERT_EQ(rows.size(), 4); // the deleted row is gone
    EXPECT_EQ(rows[0].toArray()[1].toString(), QStringLiteral("Ana Maria"));
    EXPECT_EQ(rows[3].toArray()[3].toArray().size(), 3);
    const QJsonObject meta0 = packet.value("metadata").toObject().value("fields").toArray()[0].toObject();
    EXPECT_TRUE(meta0.value("key").toBool());

    const QJsonArray delta = QJsonDocument::fromJson(json.delta).object().value("rows").toArray();
    // The delta drops the unchanged Davi and keeps the deleted row: modified, inserted, deleted
    // and the master with changed details.
    ASSERT_EQ(delta.size(), 4);
    const QJsonObject mod = delta[0].toObject();
    // Delta rows are numbered from 1.
    EXPECT_EQ(mod.value("id").toInt(), 1);
    EXPECT_EQ(mod.value("status").toString(), QStringLiteral("modified"));
    // A modified row sends just the fields that differ: USUCODIGO is equal on both sides, so the
    // new name remains.
    EXPECT_EQ(mod.value("values").toObject(), QJsonObject({{"USUNOME", "Ana Maria"}})); // read-only GRUNOME left out
    EXPECT_EQ(mod.value("original").toObject().value("GRUNOME").toString(), QStringLiteral("Adm"));
    const QJsonObject ins = delta[1].toObject();
    EXPECT_EQ(ins.value("status").toString(), QStringLiteral("inserted"));
    // GRUNOME is null and read-only in the inserted row, so it does not appear.
    EXPECT_EQ(ins.value("values").toObject(), QJsonObject({{"USUCODIGO", -1}, {"USUNOME", "Bia"}}));
    EXPECT_EQ(delta[2].toObject().value("status").toString(), QStringLiteral("deleted"));
    // A deleted row is identified by its original values.
    EXPECT_EQ(delta[2].toObject().value("original").toObject().value("USUCODIGO").toInt(), 9);
    const QJsonObject master = delta[3].toObject();
    // An unmodified master is included because its details need a row to hang from.
    EXPECT_EQ(master.value("status").toString(), QStringLiteral("unmodified"));
    const QJsonArray details = master.value("details").toObject().value("sdsRotina").toArray();
    // The unchanged detail, Cadastro, is left out.
    ASSERT_EQ(details.size(), 2);
    // Details share the numbering of the delta: the four rows above take 1 to 4, so the first
    // detail is 5 and does not start again at 1.
    EXPECT_EQ(details[0].toObject().value("id").toInt(), 5);
    EXPECT_EQ(details[0].toObject().value("status").toString(), QStringLiteral("inserted"));
    EXPECT_EQ(details[1].toObject().value("values").toObject(), QJsonObject({{"ROTNOME", "Nova"}}));
}

TEST(XmlPacket, ChangeLogSurvivesARoundTrip)
{
    const DataPacket p = parseXmlPacket(QString::fromUtf8(kChangeLog));
    const QString xml = toXmlPacket(p);
    // The log is made of triples: record, its original or 0, and state. Record 2 replaces 1 with
    // state 8, record 3 is an insertion (4) and record 4 a deletion (2). Records are counted as
    // ROW elements, so a modified row takes two numbers, and the changed details have a state of
    // their own instead of an entry here.
    EXPECT_TRUE(xml.contains(QStringLiteral("CHANGE_LOG=\"2 1 8 3 0 4 4 0 2\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<ROWsdsRotina RowState=\"4\"")));
    const DataPacket back = parseXmlPacket(xml);
    expectSameRows(p.rows, back.rows, p.fields);
    // Compares the deltas as well, since those decide what an update would send.
    EXPECT_EQ(toJsonDelta(back), toJsonDelta(p));
}

TEST(XmlPacket, DeltaPacketsOmitUnchangedFields)
{
    const QString xml = QStringLiteral(R"(<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="ID" fieldtype="i4"/><FIELD attrname="NOME" fieldtype="string" WIDTH="9"/>
<FIELD attrname="OBS" fieldtype="string" WIDTH="9"/></FIELDS><PARAMS DATASET_DELTA="1"/></METADATA><ROWDATA>
<ROW RowState="1" ID="1" NOME="a" OBS="b"/><ROW RowState="8" NOME="z"/></ROWDATA></DATAPACKET>)");
    const DataPacket p = parseXmlPacket(xml);
    ASSERT_EQ(p.rows.size(), 1u);
    // In a delta packet the second element names just what changed: NOME becomes z, while ID and
    // OBS are taken from the original row before it.
    EXPECT_EQ(p.rows[0].values, QVariantList({1, "z", "b"}));
    // DATASET_DELTA steers the reader and is not passed on as a property.
    EXPECT_TRUE(p.properties.isEmpty());
    // outside a delta packet an absent attribute is a null
    QString full = xml;
    // The same rows without the marker: ID and OBS are no longer filled in from the original.
    full.replace(QStringLiteral(" DATASET_DELTA=\"1\""), QString());
    EXPECT_EQ(parseXmlPacket(full).rows[0].values, QVariantList({QVariant(), "z", QVariant()}));
}

TEST(XmlPacket, JsonPacketsConvertBothWays)
{
    const DataPacket p = everyType();
    const QByteArray json = toJsonPacket(p);
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    // A row is an array in the order of the fields, so the indexes below are the positions in
    // everyType().
    const QJsonArray r0 = o.value("rows").toArray()[0].toArray();
    EXPECT_EQ(r0[0].toInt(), 1);
    // Decimals travel as text: as a JSON number, 1250.00 would lose its scale.
    EXPECT_EQ(r0[3].toString(), QStringLiteral("1250.00"));
    EXPECT_EQ(r0[4].toBool(), true);
    EXPECT_EQ(r0[6].toString(), QStringLiteral("AB   "));
    // Blobs are base64 in JSON, which has no way to hold raw bytes.
    EXPECT_EQ(r0[8].toString(), QString::fromLatin1(QByteArray("\x00\x01\xFF<&>\"'", 8).toBase64()));
    // Dates and times use the ISO forms with separators, unlike the compact ones of the XML
    // packet.
    EXPECT_EQ(r0[9].toString(), QStringLiteral("2024-01-15"));
    EXPECT_EQ(r0[10].toString(), QStringLiteral("08:30:05.250"));
    EXPECT_EQ(r0[11].toString(), QStringLiteral("2024-01-15T23:59:59.999"));
    // A nested table is an array of row arrays in the place of its field.
    EXPECT_EQ(r0[14].toArray()[0].toArray(), QJsonArray({10, "Luvas", "1.500"}));
    const QJsonObject preco = o.value("metadata").toObject().value("fields").toArray()[3].toObject();
    // The whole object is compared, so this also proves that flags with their default value are
    // not written.
    EXPECT_EQ(preco, QJsonObject({{"name", "PRECO"}, {"type", "bcd"}, {"precision", 15}, {"scale", 2}}));
    EXPECT_EQ(o.value("properties").toObject().value("LCID").toString(), QStringLiteral("1046"));
    // Without changes the delta is an empty byte array, not a JSON object without rows.
    EXPECT_TRUE(toJsonDelta(p).isEmpty());

    const DataPacket back = parseJsonPacket(json);
    expectSameFields(p.fields, back.fields);
    expectSameRows(p.rows, back.rows, p.fields);
    EXPECT_EQ(back.properties, p.properties);
    // JSON -> XML -> JSON gives the same text
    EXPECT_EQ(xmlToJsonPacket(jsonToXmlPacket(json)).packet, json);
    // Compared byte by byte, so the order of keys and the number formats must survive the way
    // through XML too.
    EXPECT_EQ(jsonPacketFromXml(xmlPacketFromJson(json)), json);
}

TEST(JsonPacket, ReadersAcceptTheProtocolVariants)
{
    // The bcd field comes once as a number and once as text, and the time with and without
    // milliseconds.
    const QByteArray json = R"({"metadata":{"fields":[
        {"name":"A","type":"bcd","precision":15,"scale":2},{"name":"B","type":"time"},
        {"name":"C","type":"datetime"},{"name":"D","type":"integer"}]},
        "rows":[[1250.5,"08:00:00","2024-03-01T10:20:30.500",null],["7","23:59:59.999","2024-03-01T00:00:00",5]]})";
    const DataPacket p = parseJsonPacket(json);
    ASSERT_EQ(p.rows.size(), 2u);
    // Both spellings end as text at the declared scale: 1250.5 gives 1250.50 and "7" gives 7.00.
    EXPECT_EQ(p.rows[0].values[0], QVariant(QStringLiteral("1250.50")));
    EXPECT_EQ(p.rows[1].values[0], QVariant(QStringLiteral("7.00")));
    EXPECT_EQ(p.rows[0].values[2], QVariant(QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 500))));
    EXPECT_EQ(p.rows[1].values[1], QVariant(QTime(23, 59, 59, 999)));
    EXPECT_FALSE(p.rows[0].values[3].isValid());
    // One fault in each: no text, no object, no metadata, an unknown type, more values than
    // fields, text in an integer, month 13, a blob that is not base64, and text that breaks off.
    const char* bad[] = {
        "",
        "[]",
        "{\"rows\":[]}",
        R"({"metadata":{"fields":[{"name":"A","type":"xyz"}]}})",
        R"({"metadata":{"fields":[{"name":"A","type":"integer"}]},"rows":[[1,2]]})",
        R"({"metadata":{"fields":[{"name":"A","type":"integer"}]},"rows":[["x"]]})",
        R"({"metadata":{"fields":[{"name":"A","type":"date"}]},"rows":[["2024-13-01"]]})",
        R"({"metadata":{"fields":[{"name":"A","type":"blob"}]},"rows":[["***"]]})",
        R"({"metadata":{"fields":[{"name":"A","type":"integer"}]},"rows":[[1)",
    };
    for (const char* b : bad) {
        // Caught by hand rather than with EXPECT_THROW so that the message can be checked. An
        // exception of another type escapes the handler and fails the test.
        try {
            parseJsonPacket(QByteArray(b));
            ADD_FAILURE() << "accepted: " << b;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Pacote de dados JSON inválido: "))) << e.what();
        }
    }
}

TEST(XmlPacket, DamagedInputGivesAClearError)
{
    // xml is the damaged text and part a fragment that the message must contain, so that the user
    // learns which field, value or element is at fault.
    struct Case {
        const char* xml;
        const char* part;
    } cases[] = {
        {"", "DATAPACKET"},
        {"não é xml", ""},
        {"<OUTRO/>", "DATAPACKET"},
        {"<DATAPACKET Version=\"2.0\"></DATAPACKET>", "METADATA"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW "
         "A=\"1\"/>",
            "linha"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW "
         "A=\"x1\"/></ROWDATA></DATAPACKET>",
            "valor 'x1' inválido para o campo 'A'"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"date\"/></FIELDS></METADATA><ROWDATA><ROW "
         "A=\"20241301\"/></ROWDATA></DATAPACKET>",
            "inválido para o campo 'A'"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"bin.hex\"/></FIELDS></METADATA><ROWDATA><ROW "
         "A=\"@@\"/></ROWDATA></DATAPACKET>",
            "inválido"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"money\"/></FIELDS></METADATA></DATAPACKET>",
            "tipo 'money' do campo 'A' desconhecido"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>", "attrname"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/><FIELD attrname=\"a\" "
         "fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>",
            "repetido"},
        {"<DATAPACKET><ROWDATA/><METADATA/></DATAPACKET>", "ROWDATA antes de METADATA"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW "
         "RowState=\"x\"/></ROWDATA></DATAPACKET>",
            "RowState"},
    };
    // The case of fields A and a shows that names are compared without regard to case: the second
    // counts as repeated.
    for (const Case& c : cases) {
        try {
            parseXmlPacket(QString::fromUtf8(c.xml));
            ADD_FAILURE() << "accepted: " << c.xml;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Pacote de dados XML inválido: "))) << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.part))) << e.what();
        }
    }
    // File errors arrive as the same exception type as damaged contents, so callers need one
    // handler for both.
    EXPECT_THROW(loadXmlPacketFile(QStringLiteral("/nonexistent/pacote.xml")), EDatabaseError);
    EXPECT_THROW(saveXmlPacketFile(everyType(), QStringLiteral("/nonexistent/dir/pacote.xml")), EDatabaseError);
}

TEST(XmlPacket, TruncatedAndScrambledPacketsNeverCrash)
{
    // The change log is parsed and written again first, so the edits below start from the writer's
    // own form.
    const QByteArray good = toXmlPacketUtf8(parseXmlPacket(QString::fromUtf8(kChangeLog)));
    const QByteArray all = toXmlPacketUtf8(everyType());
    // A fixed seed gives the same edits in each run, so a failure can be repeated.
    QRandomGenerator rng(77);
    int parsed = 0, refused = 0;
    // A text may be read or refused, but the refusal has to be an EDatabaseError; anything else
    // escapes and fails the test. What is read also goes through the JSON writers, since a damaged
    // text can yield a packet of unusual shape.
    auto attempt = [&](const QByteArray& data) {
        try {
            const DataPacket p = parseXmlPacket(data);
            (void)toJsonPacket(p);
            (void)toJsonDelta(p);
            ++parsed;
        } catch (const EDatabaseError&) {
            ++refused;
        }
    };
    for (const QByteArray& src : {good, all}) {
        // Cuts the text at every seventh byte, starting with no bytes at all; some cuts fall
        // inside tags, values or characters.
        for (int n = 0; n < src.size(); n += 7)
            attempt(src.left(n));
        for (int k = 0; k < 300; ++k) {
            QByteArray t = src;
            for (int j = 0; j < 3; ++j) {
                const int p = int(rng.bounded(int(t.size())));
                // The literal has 13 bytes before its terminator, so the bound must follow if it
                // is edited. The last one, 0xC3, begins a two-byte UTF-8 character and mostly
                // leaves a broken sequence.
                t[p] = "<>\"'=/ &;x0A\xC3"[rng.bounded(13)];
            }
            attempt(t);
        }
    }
    // Both counters must have moved; otherwise the edits would be so harsh, or so mild, that one
    // of the two paths was not tried.
    EXPECT_GT(refused, 0);
    EXPECT_GT(parsed, 0);
    // a packet nested deeper than any data has
    QByteArray deep = "<DATAPACKET><METADATA><FIELDS>";
    for (int i = 0; i < 200; ++i)
        deep += "<FIELD attrname=\"N\" fieldtype=\"nested\"><FIELDS>";
    EXPECT_THROW(parseXmlPacket(deep), EDatabaseError);
}

TEST(XmlPacket, UndeclaredEightBitTextIsReadAsWindows1252)
{
    // Neither 0xE3 nor 0x80 is valid UTF-8 here. The second one tells the code pages apart: it is
    // the euro sign in Windows-1252 and a control character in Latin-1.
    QByteArray xml
        = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"N\" fieldtype=\"string\" WIDTH=\"20\"/>"
          "</FIELDS></METADATA><ROWDATA><ROW N=\"Jo\xE3o \x80 10\"/></ROWDATA></DATAPACKET>";
    const DataPacket p = parseXmlPacket(xml);
    EXPECT_EQ(p.rows[0].values[0], QVariant(QString::fromUtf8("João € 10")));
    EXPECT_TRUE(looksLikeXmlPacket(xml));
    // A byte order mark and an XML declaration before the packet must not hide it.
    EXPECT_TRUE(looksLikeXmlPacket("\xEF\xBB\xBF<?xml version=\"1.0\"?><DATAPACKET/>"));
    EXPECT_FALSE(looksLikeXmlPacket(R"({"metadata":{}})"));
}

// --- the quick reader against the full one

// Everything a reader gives, compared field by field: the definitions with their
// flags, each value with its type, originals, details, the properties.
void expectSamePacket(const DataPacket& a, const DataPacket& b);

// expectSameFields, and every provider flag (hidden too).
void expectSameDefs(const QVector<TFieldDef>& a, const QVector<TFieldDef>& b)
{
    // A difference in size is reported in there but does not stop this function, so the loop below
    // is bounded by both lists.
    expectSameFields(a, b);
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        EXPECT_EQ(unsigned(a[i].providerFlags), unsigned(b[i].providerFlags)) << a[i].name.toStdString();
        expectSameDefs(a[i].childDefs, b[i].childDefs);
    }
}

void expectSameValues(const QVariantList& a, const QVariantList& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (int i = 0; i < a.size(); ++i) {
        // The type is checked apart because QVariant compares numbers across types: an int 1 and a
        // double 1.0 would pass as equal.
        EXPECT_EQ(a[i].typeId(), b[i].typeId()) << what << " " << i;
        EXPECT_EQ(a[i].isNull(), b[i].isNull()) << what << " " << i;
        EXPECT_EQ(a[i], b[i]) << what << " " << i << ": " << a[i].toString().toStdString() << " / "
                              << b[i].toString().toStdString();
    }
}

void expectSameRowList(const std::vector<PacketRow>& a, const std::vector<PacketRow>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t r = 0; r < a.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(int(a[r].status), int(b[r].status));
        expectSameValues(a[r].values, b[r].values, "values");
        expectSameValues(a[r].original, b[r].original, "original");
        // Stricter than expectSameRows: the lists must have the same length, so a missing entry
        // differs from an empty one.
        ASSERT_EQ(a[r].details.size(), b[r].details.size());
        for (size_t d = 0; d < a[r].details.size(); ++d)
            expectSameRowList(a[r].details[d], b[r].details[d]);
    }
}

void expectSamePacket(const DataPacket& a, const DataPacket& b)
{
    expectSameDefs(a.fields, b.fields);
    expectSameRowList(a.rows, b.rows);
    EXPECT_EQ(a.properties, b.properties);
}

// What a reader made of a text: the packet, or the message it raised.
struct Reading {
    // Set when the reader succeeds; otherwise it stays empty and error holds the message.
    std::optional<DataPacket> packet;
    QString error;
};

// The reader is taken as a pointer to a function of Text, which lets the compiler choose between
// the overloads for text and for bytes. Errors of the sys::Error family become part of the result;
// others go through to the test.
template <class Text> Reading readWith(DataPacket (*reader)(const Text&), const Text& text)
{
    Reading r;
    try {
        r.packet = reader(text);
    } catch (const qv::sys::Error& e) {
        r.error = e.message();
    }
    return r;
}

template <class Text> void expectSameReading(const Text& text)
{
    // The public entry may take either route inside; what counts is that its outcome equals that
    // of the full reader.
    const Reading quick = readWith<Text>(parseXmlPacket, text);
    const Reading full = readWith<Text>(detail::parseXmlPacketFull, text);
    // Both must accept or both refuse. Asserting it here also protects the access to quick.packet
    // below.
    ASSERT_EQ(quick.packet.has_value(), full.packet.has_value())
        << quick.error.toStdString() << " / " << full.error.toStdString();
    if (full.packet)
        expectSamePacket(*quick.packet, *full.packet);
    else
        EXPECT_EQ(quick.error, full.error);
}

// Ends inside ROWDATA on purpose: withRows() adds rows and the closing tags, and two cases below
// append their own.
const char* kHead = R"(<DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                    R"(<FIELD attrname="ID" fieldtype="i4"/><FIELD attrname="NOME" fieldtype="string" WIDTH="40"/>)"
                    R"(<FIELD attrname="VALOR" fieldtype="fixed" DECIMALS="2" WIDTH="18"/>)"
                    R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)";

QString withRows(const char* rows)
{
    // The rows are decoded as UTF-8, so this cannot carry broken bytes; tests that need them
    // replace a part of the encoded packet.
    return QString::fromUtf8(kHead) + QString::fromUtf8(rows) + QStringLiteral("</ROWDATA></DATAPACKET>");
}

// Forms every packet writer produces: the quick reader reads them itself, and
// reads them as the full reader does.
TEST(XmlPacketQuick, ReadsThePlainFormsAsTheFullReader)
{
    DataPacket changed = parseXmlPacket(QString::fromUtf8(kChangeLog));
    // A large packet that cycles through the three sample rows. Those with i divisible by 7 are
    // insertions, 286 of 2000, which also makes for a long change log.
    DataPacket many;
    many.fields = everyType().fields;
    for (int i = 0; i < 2000; ++i) {
        PacketRow r = everyType().rows[size_t(i % 3)];
        r.values[0] = i;
        r.status = i % 7 == 0 ? UpdateStatus::Inserted : UpdateStatus::Unmodified;
        many.rows.push_back(r);
    }
    // Some entries pin a fine point. &amp;amp; must be decoded once, to &amp; and no further; a >
    // or ]]> is legal inside an attribute; and text after the closing DATAPACKET tag is ignored
    // even if it is not XML.
    QStringList forms = {toXmlPacket(everyType()), QString::fromUtf8(kChangeLog), toXmlPacket(changed),
        toXmlPacket(many), QString::fromUtf8(toXmlPacketUtf8(everyType())),
        // declarations, quotes, blanks, attribute order, end tags
        QStringLiteral("<?xml version='1.0' encoding='utf-8'?>") + withRows(R"(<ROW ID='1' NOME="a'b" VALOR='2'/>)"),
        QStringLiteral("<?xml version=\"1.0\"?>\n\n") + withRows("<ROW ID = \"1\"\n\tNOME=\"x\" ></ROW >"),
        withRows(R"(<ROW VALOR="3.14159" ID="2" NOME="b"/><ROW NOME="c" ID="3"/><ROW ID="4" VALOR="" NOME=""/>)"),
        withRows(R"(<ROW ID="5"   NOME="  com brancos  " VALOR=" 7 "/>)"),
        // references: the five entities, decimal and hexadecimal, beyond 16 bits
        withRows(R"(<ROW ID="6" NOME="&lt;&gt;&amp;&quot;&apos;&#10;&#13;&#9;&#65;&#x41;&#xe3;&#x1F600;fim"/>)"),
        withRows(R"(<ROW ID="7" NOME="&amp;amp;&#38;#38;"/>)"), withRows(R"(<ROW ID="7" NOME="Ωμέγα 日本 😀 > ]]>"/>)"),
        // undeclared attributes and elements, names in other cases, escaped names
        withRows(R"(<ROW id="8" nome="minúsculas" EXTRA="?"><OUTRO a="1"><MAIS/></OUTRO></ROW><COISA/>)"),
        QStringLiteral("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"NOME COMPLETO\" fieldtype=\"string\" "
                       "WIDTH=\"9\"/></FIELDS></METADATA><ROWDATA><ROW NOME_x0020_COMPLETO=\"Ana\"/></ROWDATA>"
                       "</DATAPACKET>"),
        // every field type as other programs write it, keys by PROVFLAGS and PRIMARY_KEY, a delta packet
        QStringLiteral(R"(<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="A" fieldtype="i8" PROVFLAGS="7"/><FIELD attrname="B" fieldtype="ui2" required="TRUE"/>
<FIELD attrname="C" fieldtype="i1" readonly="1" hidden="true"/><FIELD attrname="D" fieldtype="r8"/>
<FIELD attrname="E" fieldtype="bcd" DECIMALS="4" WIDTH="20"/><FIELD attrname="F" fieldtype="boolean"/>
<FIELD attrname="G" fieldtype="string" SUBTYPE="FixedChar" WIDTH="6"/><FIELD attrname="H" fieldtype="string.uni" WIDTH="20"/>
<FIELD attrname="I" fieldtype="bin.hex" SUBTYPE="Text"/><FIELD attrname="J" fieldtype="bin.hex" SUBTYPE="WideText"/>
<FIELD attrname="K" fieldtype="bin.hex" SUBTYPE="Binary"/><FIELD attrname="L" fieldtype="date"/>
<FIELD attrname="M" fieldtype="time"/><FIELD attrname="N" fieldtype="dateTime"/><FIELD attrname="O" fieldtype="SQLdateTime"/>
<FIELD attrname="P" fieldtype="nested"><FIELDS><FIELD attrname="Q" fieldtype="i4"/>
<FIELD attrname="R" fieldtype="nested"><FIELDS><FIELD attrname="S" fieldtype="string" WIDTH="5"/></FIELDS><PARAMS PRIMARY_KEY="1"/></FIELD>
<FIELD attrname="LK" fieldtype="i4" linkfield="true"/></FIELDS><PARAMS PRIMARY_KEY="1"/></FIELD>
</FIELDS><PARAMS LCID="1046" PRIMARY_KEY="2 3" DATASET_DELTA="1" CHANGE_LOG="1 0 4"/></METADATA><ROWDATA>
<ROW RowState="1" A="9223372036854775807" B="65535" C="-1" D="1e-300" E="-12345678901234.5678" F="T" G="ab" H="uni"
 I="T2xhIG11bmRv" J="TwBsAOEA" K="AAH/" L="2024-02-29" M="23:59:59.999" N="20240229T23:59:59999" O="2024-02-29 01:02"/>
<ROW RowState="8" A="1" F="0"/>
<ROW RowState="4" A="2" F="false" D="1,5"><P><ROWP Q="1" LK="2"><R><ROWR S="x"/><ROWR RowState="4" S="y"/></R></ROWP>
<ROWP RowState="1" Q="2"/><ROWP RowState="2" Q="2"/></P></ROW>
<ROW RowState="2" A="3"/><ROW RowState="68" A="4"/>
</ROWDATA></DATAPACKET>)"),
        // what follows the packet's end is never read
        withRows(R"(<ROW ID="9"/>)") + QStringLiteral("<depois> & <<"),
        QStringLiteral("<DATAPACKET><METADATA><FIELDS/></METADATA></DATAPACKET>"),
        QStringLiteral("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"X\" fieldtype=\"i4\"/></FIELDS></METADATA>"
                       "<ROWDATA><ROW X=\"1\"/></ROWDATA><ROWDATA><ROW X=\"2\"/></ROWDATA></DATAPACKET>")};
    for (const QString& xml : forms) {
        SCOPED_TRACE(xml.left(300).toStdString());
        // Called directly, because the public entry would hide a refusal by falling back on the
        // full reader and the test would still pass.
        const std::optional<DataPacket> quick = detail::parseXmlPacketQuick(xml);
        ASSERT_TRUE(quick.has_value()) << "left to the full reader";
        expectSamePacket(*quick, detail::parseXmlPacketFull(xml));
        // The same text as bytes also covers the decoding step.
        expectSameReading(xml.toUtf8());
    }
}

// Forms left to the full reader, and damaged texts: the same packet or the same
// message as the full reader's, whichever way the text comes.
TEST(XmlPacketQuick, LeavesTheRestToTheFullReader)
{
    const QString plain = withRows(R"(<ROW ID="1" NOME="a"/>)");
    struct Case {
        QString xml;
        // Checked exactly in both directions: teaching the quick reader a new form means changing
        // its entry here.
        bool quickReads; // false: the quick reader must leave it
    };
    // The first group is about constructs such as comments, CDATA, namespaces, other encodings and
    // control characters, the second about damage. For both, the quick reader returns nothing
    // instead of raising an error, which leaves the message to the full reader. The plain packet
    // at the end, the one case marked true, shows that the surrounding text is not what makes it
    // give up.
    std::vector<Case> cases = {
        {QStringLiteral("<!-- c -->") + plain, false},
        {withRows(R"(<!-- c --><ROW ID="1"/>)"), false},
        {withRows(R"(<ROW ID="1"><![CDATA[x]]></ROW>)"), false},
        {withRows(R"(<ROW ID="1">texto</ROW>)"), false},
        {withRows(R"(<?pi x?><ROW ID="1"/>)"), false},
        {QStringLiteral("<!DOCTYPE DATAPACKET>") + plain, false},
        {QStringLiteral("\xFEFF") + plain, false},
        {QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + plain, false},
        {QStringLiteral("<?xml version=\"1.1\"?>") + plain, false},
        {QStringLiteral(" <?xml version=\"1.0\"?>") + plain, false},
        {withRows("<ROW ID=\"1\" NOME=\"a\tb\r\nc\"/>"), false}, // normalised blanks
        {withRows(R"(<ROW ID="1" xmlns:q="urn:x" q:NOME="a"/>)"), false},
        {withRows(R"(<ROW xmlns="urn:x" ID="1"/>)"), false},
        {withRows(R"(<q:ROW ID="1"/>)"), false},
        {withRows("<ROW ID=\"1\" NOME=\"\x01\"/>"), false},
        {withRows("<ROW ID=\"1\" NOME=\"\xC2\x85\"/>"), false},
        {QStringLiteral("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"AÇÃO\" fieldtype=\"i4\"/></FIELDS>"
                        "</METADATA><ROWDATA><ROW AÇÃO=\"1\"/></ROWDATA></DATAPACKET>"),
            false},
        // damaged
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("não é xml"), false},
        {withRows(R"(<ROW ID="1"/></ROWDATA></OUTRO>)"), false},
        {withRows(R"(<ROW ID="1"></ROWX>)"), false},
        {withRows(R"(<ROW ID="1" ID="2"/>)"), false},
        {withRows(R"(<ROW ID="1"/><ROW ID="2" NOME="a" NOME="b"/>)"), false},
        {withRows(R"(<ROW ID="1" NOME="a<b"/>)"), false},
        {withRows(R"(<ROW ID="1" NOME="&nbsp;"/>)"), false},
        {withRows(R"(<ROW ID="1" NOME="&#0;"/>)"), false},
        {withRows(R"(<ROW ID="1" NOME="&#xD800;"/>)"), false},
        {withRows(R"(<ROW ID="1" NOME="&#x110000;"/>)"), false},
        {withRows(R"(<ROW ID="1" NOME="&#123456789012;"/>)"), false},
        {withRows(R"(<ROW ID="1" NOME="&amp"/>)"), false},
        {withRows(R"(<ROW ID="1" NOME="a & b"/>)"), false},
        {withRows(R"(<ROW ID=1/>)"), false},
        {withRows(R"(<ROW ID="1"NOME="a"/>)"), false},
        {withRows(R"(<ROW ID="1" NOME="a/>)"), false},
        {withRows(R"(<ROW ID="x"/>)"), false},
        {withRows(R"(<ROW ID="1" VALOR="1234567890123456789012"/>)"), false},
        {withRows(R"(<ROW RowState="-1" ID="1"/>)"), false},
        {withRows(R"(<1ROW/>)"), false},
        {withRows(R"(<ROW ID="1" NOME="@"/>)").replace(QLatin1Char('@'), QChar(0xDC00)), false}, // a lone surrogate
        {QStringLiteral("<OUTRO/>"), false},
        {QStringLiteral("<DATAPACKET><ROWDATA/></DATAPACKET>"), false},
        {QStringLiteral("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"money\"/></FIELDS>"
                        "</METADATA></DATAPACKET>"),
            false},
        {QStringLiteral("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"-4\"/>"
                        "</FIELDS></METADATA></DATAPACKET>"),
            false},
        {plain.left(plain.size() - 1), false},
        {plain, true},
    };
    // a row with more attributes than the quick reader takes, and elements deeper
    QString wide = QString::fromUtf8(kHead) + QStringLiteral("<ROW ID=\"1\"");
    // X0 to X599 are distinct and undeclared, so their number is the one unusual thing about the
    // row.
    for (int i = 0; i < 600; ++i)
        wide += QStringLiteral(" X%1=\"%1\"").arg(i);
    cases.push_back({wide + QStringLiteral("/></ROWDATA></DATAPACKET>"), false});
    QString deep = QString::fromUtf8(kHead) + QStringLiteral("<ROW ID=\"1\">");
    for (int i = 0; i < 300; ++i)
        deep += QStringLiteral("<A>");
    // The elements are closed again, so the text is well formed and depth alone makes the quick
    // reader leave it.
    for (int i = 0; i < 300; ++i)
        deep += QStringLiteral("</A>");
    cases.push_back({deep + QStringLiteral("</ROW></ROWDATA></DATAPACKET>"), false});
    // every prefix of a packet
    const QString all = toXmlPacket(everyType());
    // The bound leaves out the complete text, which the quick reader would accept.
    for (qsizetype n = 0; n < all.size(); n += 13)
        cases.push_back({all.left(n), false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml.left(300).toStdString());
        EXPECT_EQ(detail::parseXmlPacketQuick(c.xml).has_value(), c.quickReads);
        // Text and bytes take different overloads, so both are compared with the full reader.
        expectSameReading(c.xml);
        expectSameReading(c.xml.toUtf8());
    }
    // damaged UTF-8 under a UTF-8 declaration, and undeclared 8-bit text
    expectSameReading(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
        + withRows("").toUtf8().replace("<ROWDATA>", "<ROWDATA><ROW ID=\"1\" NOME=\"Jo\xE3o\"/>"));
    // Without a declaration the same byte may be taken as 8-bit text; whatever the result, the
    // readers must agree on it.
    expectSameReading(withRows("").toUtf8().replace("<ROWDATA>", "<ROWDATA><ROW ID=\"1\" NOME=\"Jo\xE3o\"/>"));
}

// Scrambled packets, both ways in: the quick reader never accepts what the full
// one refuses, never refuses what it accepts, and reads the same.
TEST(XmlPacketQuick, ScrambledPacketsReadAsTheFullReader)
{
    // Seeded with a constant, so the same 800 scrambled texts come up in each run.
    QRandomGenerator rng(99);
    const QString sources[] = {toXmlPacket(everyType()), QString::fromUtf8(kChangeLog)};
    // Characters that matter to the syntax, plus a tab and an accented letter. The array includes
    // its terminator, which is why the draws below use the size minus one.
    const char16_t pieces[] = u"<>\"'=/ &;#x0A\t\u00E3";
    for (const QString& src : sources) {
        for (int k = 0; k < 400; ++k) {
            QString t = src;
            // One to three edits keep most of the packet intact, so that faults also turn up deep
            // inside it and not just at the start.
            const int edits = 1 + int(rng.bounded(3));
            for (int j = 0; j < edits; ++j) {
                // Drawn anew for each edit because removals and insertions change the length.
                const int at = int(rng.bounded(int(t.size())));
                switch (rng.bounded(3)) {
                case 0:
                    t[at] = QChar(pieces[rng.bounded(int(std::size(pieces) - 1))]);
                    break;
                case 1:
                    // Takes out one to four characters, enough to join two attributes or to lose a
                    // quote; near the end it removes what is left.
                    t.remove(at, 1 + int(rng.bounded(4)));
                    break;
                default:
                    t.insert(at, QChar(pieces[rng.bounded(int(std::size(pieces) - 1))]));
                }
            }
            // The whole text is put in the trace, so a failing case can be copied into the table
            // of the test above.
            SCOPED_TRACE(t.toStdString());
            expectSameReading(t);
            expectSameReading(t.toUtf8());
        }
    }
}

} // namespace
