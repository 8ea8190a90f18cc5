// Proxy method bodies, expanded from platform/remote/servermethods.def: each
// writes its parameters in declared order, calls, and reads back.
#include "core/remote/proxies.h"

// These must be defined before the .def is included, since its entries expand through them, and
// are undefined afterwards so that they don't leak.
#define QV_IN QV_REMOTE_TUPLE_IN
#define QV_VAR QV_REMOTE_TUPLE_VAR
// #S and #M turn the class and method names into the command's text, so renaming either changes
// what is asked of the server. The null pointer is never data: its type alone tells finish which
// result to give back.
#define QV_METHOD(S, M, R, P)                                                                                          \
    QV_REMOTE_RESULT(R) S##Client::M(QV_REMOTE_SEQ_ARGS(P))                                                            \
    {                                                                                                                  \
        qv::remote::TMethodCall _call(*this, Command(#S, #M));                                                         \
        QV_REMOTE_SEQ_CALL(P)                                                                                          \
        return _call.finish(static_cast<::qv::remote::wt::R*>(nullptr));                                               \
    }
#include "platform/remote/servermethods.def"
#undef QV_METHOD
#undef QV_VAR
#undef QV_IN
