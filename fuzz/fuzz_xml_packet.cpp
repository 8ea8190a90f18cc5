// The XML data packet: parsed, written back, and turned into the JSON packet;
// and the reader's quick pass against the full XML reader alone, which must
// agree on every input: the same packet (as written back) or the same message.
#include "fuzz/support.h"
#include "platform/data/errors.h"
#include "platform/data/xmlpacket.h"
#include "platform/sys/error.h"

#include <cstdlib>
#include <optional>

namespace {

struct Reading {
    std::optional<QString> written;
    QString error;
};

template <class Text> Reading read(qv::data::DataPacket (*reader)(const Text&), const Text& text)
{
    Reading r;
    try {
        r.written = qv::data::toXmlPacket(reader(text));
    } catch (const qv::sys::Error& e) {
        r.error = e.message();
    }
    return r;
}

template <class Text> void compare(const Text& text)
{
    const Reading quick = read<Text>(qv::data::parseXmlPacket, text);
    const Reading full = read<Text>(qv::data::detail::parseXmlPacketFull, text);
    if (quick.written != full.written || quick.error != full.error)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml = qv::fuzz::bytes(data, size);
    try {
        const qv::data::DataPacket packet = qv::data::parseXmlPacket(xml);
        qv::data::parseXmlPacket(qv::data::toXmlPacketUtf8(packet));
        qv::data::toJsonPacket(packet);
    } catch (const qv::data::EDatabaseError&) {
    } catch (const qv::sys::Error&) {
    }
    compare(xml);
    compare(QString::fromUtf8(xml));
    return 0;
}
