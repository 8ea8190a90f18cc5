// The XML data packet: parsed, written back, and turned into the JSON packet.
#include "fuzz/support.h"
#include "platform/data/errors.h"
#include "platform/data/xmlpacket.h"
#include "platform/sys/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const QByteArray xml = qv::fuzz::bytes(data, size);
        const qv::data::DataPacket packet = qv::data::parseXmlPacket(xml);
        qv::data::parseXmlPacket(qv::data::toXmlPacketUtf8(packet));
        qv::data::toJsonPacket(packet);
    } catch (const qv::data::EDatabaseError&) {
    } catch (const qv::sys::Error&) {
    }
    return 0;
}
