// The baselines of the dataset open (bench_dataset): simdjson On-Demand over
// the same packet, its rows decoded into a table of the same typed columns, and
// into plain vectors of each field's type (the metadata taken as known, the text
// padded once outside the timing). This file
// alone is compiled for the machine's own instruction set, since simdjson's
// On-Demand front end picks its kernel when it is compiled: the strongest form
// of the baseline.
#include "platform/data/jsonpacket.h"
#include "platform/data/rowstore.h"

#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace qv::data;
using namespace qv::data::detail;

namespace {

std::unique_ptr<simdjson::padded_string> json;
simdjson::ondemand::parser parser;

// UTF-8 to UTF-16 at `d`, which has room for s.size() units (a UTF-16 text
// never has more units than its UTF-8 bytes); the end of what was written.
char16_t* utf8ToUtf16(std::string_view s, char16_t* d)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* e = p + s.size();
    while (p < e) {
        const unsigned char ch = *p;
        if (ch < 0x80) {
            *d++ = char16_t(ch);
            ++p;
            continue;
        }
        uint32_t cp;
        int extra;
        if ((ch & 0xE0) == 0xC0) {
            cp = ch & 0x1F;
            extra = 1;
        } else if ((ch & 0xF0) == 0xE0) {
            cp = ch & 0x0F;
            extra = 2;
        } else {
            cp = ch & 0x07;
            extra = 3;
        }
        ++p;
        for (int k = 0; k < extra && p < e; ++k)
            cp = (cp << 6) | (*p++ & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *d++ = char16_t(0xD800 + (cp >> 10));
            *d++ = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            *d++ = char16_t(cp);
        }
    }
    return d;
}

// UTF-8 to UTF-16 into the column's arena, cut to the field's size (fixed-width
// texts padded), as the engine keeps texts.
void putText(Column& c, uint32_t slot, std::string_view s, int size, bool fixed)
{
    std::vector<char16_t>& a = c.arena;
    const size_t off = a.size();
    a.resize(off + s.size()); // a UTF-16 text never has more units than its UTF-8 bytes
    char16_t* d = a.data() + off;
    d = utf8ToUtf16(s, d);
    size_t len = size_t(d - (a.data() + off));
    if (size > 0 && len > size_t(size))
        len = size_t(size);
    a.resize(off + len);
    if (fixed && len < size_t(size)) {
        a.resize(off + size_t(size), u' ');
        len = size_t(size);
    }
    c.v[slot] = quint64(uint32_t(off)) | (quint64(uint32_t(len)) << 32);
    c.setNull(slot, false);
}

} // namespace

void simdjsonDecode(Table& t)
{
    {
        simdjson::ondemand::document doc = parser.iterate(*json);
        for (simdjson::ondemand::array row : doc["rows"].get_array()) {
            const uint32_t slot = t.newSlot(rsUnmodified);
            t.order.push_back(slot);
            size_t f = 0;
            for (simdjson::ondemand::value v : row) {
                Column& c = t.cols[f];
                const TFieldDef& d = t.defs[int(f)];
                ++f;
                if (v.is_null())
                    continue;
                switch (c.type) {
                case FieldType::Integer:
                case FieldType::SmallInt:
                    c.setI64(slot, int64_t(v.get_int64()));
                    break;
                case FieldType::Float:
                    c.setF64(slot, double(v.get_double()));
                    break;
                case FieldType::BCD: {
                    qint64 m = 0;
                    if (parseDecimal(std::string_view(v.get_string()), c.scale, m, d.precision) != Decimal::Ok)
                        std::abort();
                    c.setI64(slot, m);
                    break;
                }
                case FieldType::Boolean:
                    c.v[slot] = bool(v.get_bool()) ? 1 : 0;
                    c.setNull(slot, false);
                    break;
                case FieldType::Date:
                case FieldType::DateTime: {
                    const std::string_view s = v.get_string();
                    qint64 cell = 0;
                    const bool ok = c.type == FieldType::Date ? parseIsoDate(s.data(), s.size(), cell)
                                                              : parseIsoDateTime(s.data(), s.size(), cell);
                    if (!ok)
                        std::abort();
                    c.setI64(slot, cell);
                    break;
                }
                case FieldType::String:
                case FieldType::FixedChar:
                    putText(c, slot, std::string_view(v.get_string()), d.size, c.type == FieldType::FixedChar);
                    break;
                default:
                    std::abort();
                }
            }
        }
        t.shrink();
    }
}

namespace {

// One field's cells as plain code keeps them: a vector of its type, a null flag
// per row, texts in one UTF-16 buffer with each text's end.
struct PlainColumn {
    std::vector<int64_t> i; // integers, dates (days or milliseconds), BCD mantissas, booleans
    std::vector<double> f;
    std::vector<uint8_t> null;
    std::vector<char16_t> text;
    std::vector<uint32_t> end;
};

// UTF-8 to UTF-16 at the end of the buffer, cut to size (fixed-width texts padded).
void appendText(PlainColumn& c, std::string_view s, int size, bool fixed)
{
    const size_t off = c.text.size();
    c.text.resize(off + s.size());
    char16_t* d = c.text.data() + off;
    d = utf8ToUtf16(s, d);
    size_t len = size_t(d - (c.text.data() + off));
    if (size > 0 && len > size_t(size))
        len = size_t(size);
    c.text.resize(off + len);
    if (fixed && len < size_t(size))
        c.text.resize(off + size_t(size), u' ');
    c.end.push_back(uint32_t(c.text.size()));
}

} // namespace

size_t simdjsonDecodePlain(const QVector<TFieldDef>& defs)
{
    std::vector<PlainColumn> cols(size_t(defs.size()));
    size_t rows = 0;
    simdjson::ondemand::document doc = parser.iterate(*json);
    for (simdjson::ondemand::array row : doc["rows"].get_array()) {
        ++rows;
        size_t f = 0;
        for (simdjson::ondemand::value v : row) {
            PlainColumn& c = cols[f];
            const TFieldDef& d = defs[int(f)];
            ++f;
            const bool isNull = v.is_null();
            c.null.push_back(isNull);
            switch (d.type) {
            case FieldType::Integer:
            case FieldType::SmallInt:
                c.i.push_back(isNull ? 0 : int64_t(v.get_int64()));
                break;
            case FieldType::Float:
                c.f.push_back(isNull ? 0.0 : double(v.get_double()));
                break;
            case FieldType::BCD: {
                qint64 m = 0;
                if (!isNull && parseDecimal(std::string_view(v.get_string()), d.scale, m, d.precision) != Decimal::Ok)
                    std::abort();
                c.i.push_back(m);
                break;
            }
            case FieldType::Boolean:
                c.i.push_back(isNull ? 0 : bool(v.get_bool()));
                break;
            case FieldType::Date:
            case FieldType::DateTime: {
                qint64 cell = 0;
                if (!isNull) {
                    const std::string_view s = v.get_string();
                    const bool ok = d.type == FieldType::Date ? parseIsoDate(s.data(), s.size(), cell)
                                                              : parseIsoDateTime(s.data(), s.size(), cell);
                    if (!ok)
                        std::abort();
                }
                c.i.push_back(cell);
                break;
            }
            case FieldType::String:
            case FieldType::FixedChar:
                if (isNull)
                    c.end.push_back(uint32_t(c.text.size()));
                else
                    appendText(c, std::string_view(v.get_string()), d.size, d.type == FieldType::FixedChar);
                break;
            default:
                std::abort();
            }
        }
    }
    return rows;
}

void simdjsonDecodeSetUp(const QByteArray& packet)
{
    if (json)
        return;
    json = std::make_unique<simdjson::padded_string>(packet.constData(), size_t(packet.size()));
    std::printf("simdjson On-Demand kernel: %s\n", SIMDJSON_STRINGIFY(SIMDJSON_BUILTIN_IMPLEMENTATION));
}
