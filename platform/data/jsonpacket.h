#pragma once
// JSON data packets (docs/protocol.md, "Data packets"): a scanner that reads the
// rows straight into the engine's row storage, and the writers of packets,
// parameters and deltas. Internal to platform/data; other code goes through
// TClientDataSet::Data()/SetData() and the helpers at the end.

#include "platform/data/rowstore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <deque>
#include <string_view>

namespace qv::data {

// Type names of the packet format ("integer", "bcd", "nested", ...).
QString fieldTypeName(FieldType t);
FieldType fieldTypeFromName(const QString& name); // Unknown for an unknown name

// Field definitions as packet metadata, and back.
QJsonObject fieldDefToJson(const TFieldDef& def);
TFieldDef fieldDefFromJson(const QJsonObject& o); // raises on a missing name or bad sizes
// Bounds of the sizes a packet may declare (a fixed-width text is padded to its size).
constexpr int kMaxFixedCharSize = 8192;
constexpr int kMaxStringSize = 1 << 20;
constexpr int kMaxDeclaredPrecision = 32; // what packets may declare; values keep 18 digits
// Raises "Pacote de dados inválido: ..." for a BCD precision outside 1..32 or a scale
// outside 0..precision (a precision above 18 becomes 18), or a text size outside the
// bounds above.
void checkFieldAttributes(TFieldDef& def);
QString fieldAttributesError(TFieldDef& def); // the reason, or empty
QJsonArray paramsToJson(const TParams& params);
void paramsFromJson(const QJsonArray& a, TParams& params);
// A value as the packet writes it for a field of that type (bcd as text with the scale...).
QJsonValue valueToJson(FieldType type, int scale, const QVariant& v);
QVariant valueFromJson(FieldType type, const QJsonValue& v);

namespace detail {

class JsonPacketReader {
public:
    explicit JsonPacketReader(const QByteArray& text);
    // Reads the top level: metadata, params; remembers where the rows are
    // (keys that follow the rows are read with them, by readRows).
    void parseTop();
    const QVector<TFieldDef>& fields() const { return fields_; }
    bool hasParams() const { return hasParams_; }
    const QJsonArray& params() const { return params_; }
    // The packet's "next" (where the provider's next packet begins) as JSON text;
    // empty when no packet follows. Known once readRows ran.
    const QByteArray& next() const { return next_; }
    // Reads the rows into t; colOfField maps each packet field to a column of t (-1: skip).
    void readRows(Table& t, const std::vector<int>& colOfField);

private:
    const char* b_;
    const char* p_;
    const char* e_;
    QByteArray text_;
    QVector<TFieldDef> fields_;
    bool hasParams_ = false;
    QJsonArray params_;
    QByteArray next_;
    const char* rows_ = nullptr;
    bool haveMeta_ = false;
    bool restPending_ = false; // the keys after the rows are read by readRows

    [[noreturn]] void fail(const char* what) const;
    void ws();
    void expect(char c);
    std::string_view rawString(); // an object key (no escapes expected)
    void skipValue();
    void topKeys(bool tail);
    void readRowsAt(Table& t, const std::vector<int>& map, const QVector<TFieldDef>& defs);
    void readCell(Table& t, int col, const TFieldDef& def, uint32_t slot);
    void readText(Column& c, uint32_t slot, int size, bool fixed);
    QByteArray readStringBytes();
    std::string_view numberToken();
    const std::vector<int>& childMap(const TFieldDef& tableDef, const TFieldDef& packetDef);
    std::deque<std::pair<const TFieldDef*, std::vector<int>>> childMaps_; // stable references
};

// Writers (the output is appended to out).
void writeJsonString(QByteArray& out, QStringView s);
void writeCell(QByteArray& out, const Column& c, uint32_t slot, const TFieldDef& def);
void writeRows(QByteArray& out, const Table& t, const std::vector<uint32_t>& rows, const std::vector<int>& cols);
QByteArray writePacket(const Table& t, const std::vector<uint32_t>& rows, const TParams* params);
QByteArray writeMetadata(const QVector<TFieldDef>& defs, const std::vector<int>& cols);

// Days since the julian epoch of a civil date (no validation), and back.
qint64 civilToJulian(int y, int m, int d);
bool parseIsoDate(const char* p, size_t n, qint64& jd);
bool parseIsoTime(const char* p, size_t n, qint64& msecs);
bool parseIsoDateTime(const char* p, size_t n, qint64& cell);
// A decimal text (packet form) as a mantissa at scale, rounded half away from zero;
// a Decimal::ParseResult (Overflow: more than 18 digits, or than precision when > 0).
int parseDecimal(std::string_view s, int scale, qint64& mantissa, int precision = 0);

} // namespace detail
} // namespace qv::data
