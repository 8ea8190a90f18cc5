#pragma once
#include "platform/sys/error.h"

namespace qv::io {

// A file, archive or spreadsheet that cannot be read or written; the message is
// the text shown to the user.
class IoError : public qv::sys::Error {
public:
    using qv::sys::Error::Error;
};

} // namespace qv::io
