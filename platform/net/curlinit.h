#pragma once
// libcurl's global set-up, done once for the whole program before the first
// transfer of any client in this folder (HTTP and SMTP).
#include <curl/curl.h>

#include <mutex>

namespace qv::net::detail {

inline void curlGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace qv::net::detail
