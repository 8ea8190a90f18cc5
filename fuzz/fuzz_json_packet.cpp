// The JSON data packet: parsed, written back and parsed again.
#include "fuzz/support.h"
#include "platform/data/errors.h"
#include "platform/data/xmlpacket.h"
#include "platform/sys/error.h"

// A packet that parses is also written as XML. Nothing is compared, so a run fails only on a crash
// or an exception other than the two caught.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const qv::data::DataPacket packet = qv::data::parseJsonPacket(qv::fuzz::bytes(data, size));
        qv::data::parseJsonPacket(qv::data::toJsonPacket(packet));
        qv::data::toXmlPacket(packet);
    } catch (const qv::data::EDatabaseError&) {
    } catch (const qv::sys::Error&) {
    }
    return 0;
}
