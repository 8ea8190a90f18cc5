#pragma once
// The XML data packet of client datasets (DATAPACKET Version="2.0") and its
// conversion to and from the JSON packet of docs/protocol.md.
//
// Both forms are read into and written from one structure, DataPacket: the field
// definitions and the rows, each row with its pending change (the change log).
// The dataset engine loads a DataPacket into its store (rows, statuses, original
// values) and builds one from its store to save; the JSON helpers serve code that
// works with the JSON texts directly.
//
//   <DATAPACKET Version="2.0">
//     <METADATA>
//       <FIELDS>
//         <FIELD attrname="ID" fieldtype="i4" required="true"/>
//         <FIELD attrname="NOME" fieldtype="string" WIDTH="60"/>
//         <FIELD attrname="VALOR" fieldtype="fixed" DECIMALS="2" WIDTH="15"/>
//         <FIELD attrname="sdsItens" fieldtype="nested">
//           <FIELDS>...</FIELDS><PARAMS/>
//         </FIELD>
//       </FIELDS>
//       <PARAMS LCID="1046" PRIMARY_KEY="1" CHANGE_LOG="..."/>
//     </METADATA>
//     <ROWDATA>
//       <ROW ID="1" NOME="Ana" VALOR="1250.00"><sdsItens><ROWsdsItens .../></sdsItens></ROW>
//       <ROW RowState="1" .../><ROW RowState="8" .../>      (a modified row: original, then current)
//       <ROW RowState="4" .../>                              (inserted)
//       <ROW RowState="2" .../>                              (deleted, as fetched)
//     </ROWDATA>
//   </DATAPACKET>
//
// Field types: i4/i2/i1/ui1/ui2/ui4/i8 (Integer; i2 SmallInt), r8 (Float),
// fixed/fixedFMT/bcd (BCD, WIDTH = precision, DECIMALS = scale), string (String,
// SUBTYPE="FixedChar": FixedChar), string.uni (String, WIDTH in bytes), boolean,
// date, time, dateTime/SQLdateTime, bin.hex (SUBTYPE Text/WideText: Memo; Binary,
// Graphics and others: Blob), nested (DataSet, with its own FIELDS). Field attributes
// required, readonly (not written back), hidden; a nested table's linkfield is
// dropped. Keys: PRIMARY_KEY (1-based field numbers) in PARAMS, or PROVFLAGS
// (1 update, 4 key) on a FIELD.
//
// Values are attributes, absent for null: numbers with "." decimals, Boolean
// "TRUE"/"FALSE", dates "YYYYMMDD", times "HH:MM:SSmmm", date-times
// "YYYYMMDDTHH:MM:SSmmm", bin.hex in Base64 (Text: the UTF-8 bytes; WideText:
// UTF-16LE). Nested rows are child elements named after the nested field holding
// ROW<field> elements.
//
// RowState (the change log): none or 0: unmodified; 1: the original of the row that
// follows it (8: modified, 2: deleted), on its own an unmodified row; 2: deleted,
// with the values as fetched; 4: inserted; 8: modified, after its original; 64 (a
// bit, with any of these): a detail changed. In a modified row every field holds its
// current value (absent: null), except in a delta packet (PARAMS DATASET_DELTA="1"),
// where an absent field is unchanged. The writer also emits CHANGE_LOG for readers
// that rebuild the log from it; the reader relies on RowState and row order.
//
// Damaged or foreign input raises EDatabaseError ("Pacote de dados XML inválido:
// <reason> (linha L, coluna C)"); nothing else escapes.

#include "platform/data/dataset.h"
#include "platform/data/errors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>
#include <vector>

namespace qv::data {

// One row of a packet. Values in field order, as QVariants by field type:
//   Integer/SmallInt int (i8: qlonglong), Float double, BCD QString with "."
//   decimals and exactly Scale of them ("1250.00"), Boolean bool, String/Memo
//   QString, FixedChar QString padded with blanks to Size, Blob QByteArray,
//   Date QDate, Time QTime, DateTime QDateTime (local, no zone), null: QVariant().
//   A nested (DataSet) field's slot is null: its rows are in details[field].
struct PacketRow {
    UpdateStatus status = UpdateStatus::Unmodified;
    QVariantList values; // current values; Deleted: the values as fetched
    QVariantList original; // Modified: the values as fetched; empty otherwise
    // Per field index: the rows of a nested field (empty vector for other fields;
    // the whole vector may be empty when the packet has no nested field).
    std::vector<std::vector<PacketRow>> details;

    // A detail row (at any depth) is inserted, modified or deleted.
    bool hasDetailChanges() const;
};

// A packet's value (or a row's) of a field of that definition, read as the
// dataset's field reads it with AsDecimal: null is zero (at the field's scale
// for BCD), Float through its double; raises for a value that is no number.
Decimal decimalOfField(const TFieldDef& def, const QVariant& value);

struct DataPacket {
    QVector<TFieldDef> fields;
    std::vector<PacketRow> rows; // packet order; pending deletions included (status Deleted)
    // PARAMS attributes of the packet (LCID, ...), other than the change log and
    // the key, which the reader interprets.
    QList<QPair<QString, QString>> properties;

    bool hasChanges() const; // any row (or detail row) not Unmodified
};

// --- XML
DataPacket parseXmlPacket(const QString& xml);
// Bytes: honours the encoding declaration; an undeclared text that is not UTF-8 is
// read as Windows-1252 (packets written by 8-bit programs).
DataPacket parseXmlPacket(const QByteArray& xml);
// Both read the plain form packet writers produce in one pass of their own and
// hand anything else (comments, CDATA, a DOCTYPE, another encoding, a damaged
// text ...) to the full XML reader, whose results and messages they share.

QString toXmlPacket(const DataPacket& packet); // with the XML declaration
QByteArray toXmlPacketUtf8(const DataPacket& packet); // UTF-8, encoding declared
DataPacket loadXmlPacketFile(const QString& fileName); // raises when unreadable
void saveXmlPacketFile(const DataPacket& packet, const QString& fileName); // raises when unwritable
// True when the bytes look like an XML data packet (for loading by content).
bool looksLikeXmlPacket(const QByteArray& data);

namespace detail {
// The two readers apart (the tests and the fuzz target compare them): the full
// XML reader alone, and the quick one, empty for a text it leaves to the full
// reader (any form it does not read, and every damaged text).
DataPacket parseXmlPacketFull(const QString& xml);
DataPacket parseXmlPacketFull(const QByteArray& xml);
std::optional<DataPacket> parseXmlPacketQuick(QStringView xml);
} // namespace detail

// --- JSON (docs/protocol.md)
// A packet (and optionally the changes of one in the delta form): the packet's rows
// become Unmodified rows; the delta is not read back (see toJsonDelta).
DataPacket parseJsonPacket(const QByteArray& json);
// The current rows (pending deletions left out; modified rows with their current
// values). properties travel under the extension key "properties" (an object).
QByteArray toJsonPacket(const DataPacket& packet);
// The pending changes in the delta form (ids from 1, detail rows included; read-only
// fields never in "values"); an empty QByteArray when there is none.
QByteArray toJsonDelta(const DataPacket& packet);

struct JsonPacketPair {
    QByteArray packet; // toJsonPacket
    QByteArray delta; // toJsonDelta: empty when the XML carried no change
};
JsonPacketPair xmlToJsonPacket(const QString& xml);
QString jsonToXmlPacket(const QByteArray& packetJson);

// Shorthands for TClientDataSet::XMLData / SetXMLData over the JSON packet. The
// JSON packet has no change log: jsonPacketFromXml drops pending changes of the XML
// (parseXmlPacket keeps them) and xmlPacketFromJson writes every row unmodified.
QString xmlPacketFromJson(const QByteArray& packetJson); // jsonToXmlPacket
QByteArray jsonPacketFromXml(const QString& xml); // xmlToJsonPacket(xml).packet

// Type names of both forms (for the engine's own packet code).
QString jsonTypeName(FieldType type); // "integer", "bcd", "nested", ...
FieldType jsonTypeFromName(const QString& name); // Unknown for an unknown name

} // namespace qv::data
