// libzint, opened when the first bar code is drawn (platform/sys/biblioteca.h):
// the functions barcode.cpp calls, each forwarding to the library's own.
#include "platform/sys/biblioteca.h"

#include <zint.h>

namespace {

qv::sys::BibliotecaSobDemanda& bibliotecaZint()
{
    static qv::sys::BibliotecaSobDemanda b(QUILVANE_ZINT_SONAME);
    return b;
}

} // namespace

extern "C" {

struct zint_symbol* ZBarcode_Create(void)
{
    static auto* const f = bibliotecaZint().funcao<decltype(ZBarcode_Create)>("ZBarcode_Create");
    return f();
}

void ZBarcode_Delete(struct zint_symbol* symbol)
{
    static auto* const f = bibliotecaZint().funcao<decltype(ZBarcode_Delete)>("ZBarcode_Delete");
    f(symbol);
}

int ZBarcode_Encode_and_Buffer_Vector(
    struct zint_symbol* symbol, const unsigned char* source, int length, int rotate_angle)
{
    static auto* const f
        = bibliotecaZint().funcao<decltype(ZBarcode_Encode_and_Buffer_Vector)>("ZBarcode_Encode_and_Buffer_Vector");
    return f(symbol, source, length, rotate_angle);
}

} // extern "C"
