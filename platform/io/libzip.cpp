// libzip, opened at the first archive read or written (platform/sys/biblioteca.h)
// rather than at start-up with libbz2, which it pulls in: the functions zip.cpp
// calls, each forwarding to the library's own.
#include "platform/sys/biblioteca.h"

#include <zip.h>

namespace {

// The one library object all the forwarding functions share. As a function-local static it is
// constructed on the first call, and C++ guarantees a single construction even when threads arrive
// together.
qv::sys::BibliotecaSobDemanda& bibliotecaZip()
{
    static qv::sys::BibliotecaSobDemanda b(QUILVANE_LIBZIP_SONAME);
    return b;
}

} // namespace

// Defines a function with the library's own name that looks up the real one by that name on its
// first call and keeps the pointer in a static. decltype takes the pointer's type from zip.h. The
// parentheses around the name prevent expansion of a function-like macro of the same name, and the
// parenthesised lists pass through as single macro arguments despite their commas. "return f" also
// serves the void functions, since C++ allows returning a void expression.
#define QV_ZIP(tipo, nome, parametros, argumentos)                                                                     \
    tipo(nome) parametros                                                                                              \
    {                                                                                                                  \
        static auto* const f = bibliotecaZip().funcao<decltype(nome)>(#nome);                                          \
        return f argumentos;                                                                                           \
    }

extern "C" {

// Each signature must agree with its declaration in zip.h, and C linkage lets callers bind to
// these definitions by the plain name. A call such as zip_fread(a, b, c) thus arrives here and
// goes on with the same arguments. A further libzip function needs its own line in this list to be
// forwarded in this way.
QV_ZIP(int, zip_close, (zip_t * a), (a))
QV_ZIP(zip_int64_t, zip_dir_add, (zip_t * a, const char* b, zip_flags_t c), (a, b, c))
QV_ZIP(void, zip_discard, (zip_t * a), (a))
QV_ZIP(int, zip_error_code_zip, (const zip_error_t* a), (a))
QV_ZIP(void, zip_error_fini, (zip_error_t * a), (a))
QV_ZIP(void, zip_error_init, (zip_error_t * a), (a))
QV_ZIP(void, zip_error_init_with_code, (zip_error_t * a, int b), (a, b))
QV_ZIP(const char*, zip_error_strerror, (zip_error_t * a), (a))
QV_ZIP(int, zip_fclose, (zip_file_t * a), (a))
QV_ZIP(zip_int64_t, zip_file_add, (zip_t * a, const char* b, zip_source_t* c, zip_flags_t d), (a, b, c, d))
QV_ZIP(zip_error_t*, zip_file_get_error, (zip_file_t * a), (a))
QV_ZIP(zip_file_t*, zip_fopen_index, (zip_t * a, zip_uint64_t b, zip_flags_t c), (a, b, c))
QV_ZIP(zip_int64_t, zip_fread, (zip_file_t * a, void* b, zip_uint64_t c), (a, b, c))
QV_ZIP(zip_error_t*, zip_get_error, (zip_t * a), (a))
QV_ZIP(const char*, zip_get_name, (zip_t * a, zip_uint64_t b, zip_flags_t c), (a, b, c))
QV_ZIP(zip_int64_t, zip_get_num_entries, (zip_t * a, zip_flags_t b), (a, b))
QV_ZIP(zip_int64_t, zip_name_locate, (zip_t * a, const char* b, zip_flags_t c), (a, b, c))
QV_ZIP(zip_t*, zip_open, (const char* a, int b, int* c), (a, b, c))
QV_ZIP(zip_t*, zip_open_from_source, (zip_source_t * a, int b, zip_error_t* c), (a, b, c))
QV_ZIP(int, zip_set_file_compression, (zip_t * a, zip_uint64_t b, zip_int32_t c, zip_uint32_t d), (a, b, c, d))
QV_ZIP(zip_source_t*, zip_source_buffer, (zip_t * a, const void* b, zip_uint64_t c, int d), (a, b, c, d))
QV_ZIP(zip_source_t*, zip_source_buffer_create, (const void* a, zip_uint64_t b, int c, zip_error_t* d), (a, b, c, d))
QV_ZIP(
    zip_source_t*, zip_source_file_create, (const char* a, zip_uint64_t b, zip_int64_t c, zip_error_t* d), (a, b, c, d))
QV_ZIP(void, zip_source_free, (zip_source_t * a), (a))
QV_ZIP(int, zip_stat_index, (zip_t * a, zip_uint64_t b, zip_flags_t c, zip_stat_t* d), (a, b, c, d))

} // extern "C"

#undef QV_ZIP
