// libcurl, opened at the first transfer (platform/sys/biblioteca.h) rather than
// at start-up with the some twenty libraries it pulls in (TLS, LDAP, Kerberos,
// SSH, IDN, HTTP/2): the functions the HTTP and SMTP clients and the HTTP
// transport call, each forwarding to the library's own. The names are in
// parentheses, as curl.h may define the option setter as a checking macro.
#include "platform/sys/biblioteca.h"

#include <curl/curl.h>

#include <cstdarg>

namespace {

qv::sys::BibliotecaSobDemanda& bibliotecaCurl()
{
    static qv::sys::BibliotecaSobDemanda b(QUILVANE_CURL_SONAME);
    return b;
}

} // namespace

#define QV_CURL(tipo, nome, parametros, argumentos)                                                                    \
    tipo(nome) parametros                                                                                              \
    {                                                                                                                  \
        static auto* const f = bibliotecaCurl().funcao<decltype(nome)>(#nome);                                         \
        return f argumentos;                                                                                           \
    }

extern "C" {

QV_CURL(CURLcode, curl_global_init, (long flags), (flags))
QV_CURL(CURL*, curl_easy_init, (void), ())
QV_CURL(CURLcode, curl_easy_perform, (CURL * curl), (curl))
QV_CURL(void, curl_easy_cleanup, (CURL * curl), (curl))
QV_CURL(void, curl_easy_reset, (CURL * curl), (curl))
QV_CURL(const char*, curl_easy_strerror, (CURLcode code), (code))
QV_CURL(struct curl_slist*, curl_slist_append, (struct curl_slist * list, const char* string), (list, string))
QV_CURL(void, curl_slist_free_all, (struct curl_slist * list), (list))

// The option's one value passed on with the type its number says
// (CURLOPTTYPE_*: long, pointer, function, curl_off_t, blob).
CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...)
{
    static auto* const f = bibliotecaCurl().funcao<decltype(curl_easy_setopt)>("curl_easy_setopt");
    va_list valores;
    va_start(valores, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        const long v = va_arg(valores, long);
        rc = f(curl, option, v);
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        void* const v = va_arg(valores, void*);
        rc = f(curl, option, v);
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Funcao = void (*)();
        const Funcao v = va_arg(valores, Funcao);
        rc = f(curl, option, v);
    } else if (option < CURLOPTTYPE_BLOB) {
        const curl_off_t v = va_arg(valores, curl_off_t);
        rc = f(curl, option, v);
    } else {
        void* const v = va_arg(valores, void*);
        rc = f(curl, option, v);
    }
    va_end(valores);
    return rc;
}

// Every item's answer is written through a pointer.
CURLcode(curl_easy_getinfo)(CURL* curl, CURLINFO info, ...)
{
    static auto* const f = bibliotecaCurl().funcao<decltype(curl_easy_getinfo)>("curl_easy_getinfo");
    va_list valores;
    va_start(valores, info);
    void* const destino = va_arg(valores, void*);
    va_end(valores);
    return f(curl, info, destino);
}

} // extern "C"

#undef QV_CURL
