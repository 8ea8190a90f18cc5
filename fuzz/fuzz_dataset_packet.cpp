// A packet as a provider hands it to a client dataset: loaded (JSON or XML, by
// content), every row and field read, then the data taken back as a packet.
#include "fuzz/support.h"
#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/sys/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        qv::data::TClientDataSet cds;
        cds.LoadFromStream(qv::fuzz::bytes(data, size));
        int rows = 0;
        for (cds.First(); !cds.Eof() && rows < 1000; cds.Next(), ++rows)
            for (int i = 0; i < cds.FieldCount(); ++i)
                cds.Field(i)->AsString();
        cds.Data();
    } catch (const qv::data::EDatabaseError&) {
    } catch (const qv::sys::Error&) {
    }
    return 0;
}
