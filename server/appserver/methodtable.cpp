// The signatures of the server methods, from the table the client's proxies are
// expanded from (platform/remote/servermethods.def): both sides read the same
// file, so a signature cannot differ between them.
#include "server/appserver/methods.h"

#include "platform/remote/servermethods.h"

namespace qv::appserver {

namespace {

ArgType fromWire(qv::remote::WireType t)
{
    using W = qv::remote::WireType;
    switch (t) {
    case W::Void:
        return ArgType::None;
    case W::Integer:
        return ArgType::Integer;
    case W::Text:
        return ArgType::Text;
    case W::DateTime:
        return ArgType::DateTime;
    case W::Double:
        return ArgType::Double;
    case W::Boolean:
        return ArgType::Boolean;
    case W::JSONValue:
    case W::JSONObject:
    case W::JSONArray:
        return ArgType::Json;
    case W::Stream:
        return ArgType::Stream;
    case W::Object:
        return ArgType::Object;
    }
    return ArgType::None;
}

} // namespace

void declareMethodTable(MethodRegistry& r)
{
    for (const qv::remote::MethodInfo& m : qv::remote::methodTable()) {
        MethodSignature s;
        s.serverClass = QString::fromLatin1(m.serverClass);
        s.name = QString::fromLatin1(m.name);
        s.result = fromWire(m.result);
        for (const qv::remote::ParamInfo& p : m.params)
            s.params.append({QString::fromLatin1(p.name), fromWire(p.type), p.isVar});
        r.declare(s);
    }
}

} // namespace qv::appserver
