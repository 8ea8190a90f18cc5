// libxlsxwriter, opened when the first spreadsheet is written
// (platform/sys/biblioteca.h): the functions export.cpp calls, each forwarding
// to the library's own. A signature that differs from the library's header does
// not compile (two C functions of one name).
#include "platform/sys/biblioteca.h"

#include <xlsxwriter.h>

namespace {

// One shared object serves the forwarders below, so they all go through the same handle and mutex:
// whichever runs first opens the library, and the others look up their own name in the handle
// already open.
qv::sys::BibliotecaSobDemanda& bibliotecaXlsx()
{
    // Built at the first call, with the language making sure that two threads arriving together
    // build it once. Construction stores just the file name; the opening happens in funcao, so a
    // failure surfaces there as an Error, not here.
    static qv::sys::BibliotecaSobDemanda b(QUILVANE_XLSXWRITER_SONAME);
    return b;
}

} // namespace

// A function of the library: its return type, name, parameters and the names
// passed on.
#define QV_XLSX(tipo, nome, parametros, argumentos)                                                                    \
    tipo nome parametros                                                                                               \
    {                                                                                                                  \
        static auto* const f = bibliotecaXlsx().funcao<decltype(nome)>(#nome);                                         \
        return f argumentos;                                                                                           \
    }

extern "C" {

// The first call to workbook_new_opt fills its static f through funcao with the text
// "workbook_new_opt", then calls f(filename, options); later calls skip the lookup and its lock.
// When funcao throws, f stays uninitialised and the next call repeats the lookup, so a caller must
// be ready for a qv::sys::Error from what looks like a plain C function. In a new entry, keep the
// last list in the order of the parameters: two of the same type, such as first_col and last_col,
// would compile swapped.
QV_XLSX(lxw_workbook*, workbook_new_opt, (const char* filename, lxw_workbook_options* options), (filename, options))
QV_XLSX(lxw_worksheet*, workbook_add_worksheet, (lxw_workbook * workbook, const char* sheetname), (workbook, sheetname))
QV_XLSX(lxw_format*, workbook_add_format, (lxw_workbook * workbook), (workbook))
QV_XLSX(lxw_error, workbook_close, (lxw_workbook * workbook), (workbook))
QV_XLSX(lxw_error, worksheet_write_number,
    (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format),
    (worksheet, row, col, number, format))
QV_XLSX(lxw_error, worksheet_write_string,
    (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char* string, lxw_format* format),
    (worksheet, row, col, string, format))
QV_XLSX(lxw_error, worksheet_set_row_pixels,
    (lxw_worksheet * worksheet, lxw_row_t row, uint32_t pixels, lxw_format* format), (worksheet, row, pixels, format))
QV_XLSX(lxw_error, worksheet_set_column_pixels,
    (lxw_worksheet * worksheet, lxw_col_t first_col, lxw_col_t last_col, uint32_t pixels, lxw_format* format),
    (worksheet, first_col, last_col, pixels, format))
QV_XLSX(lxw_error, worksheet_insert_image_buffer_opt,
    (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const unsigned char* image_buffer, size_t image_size,
        lxw_image_options* user_options),
    (worksheet, row, col, image_buffer, image_size, user_options))
QV_XLSX(lxw_error, worksheet_set_h_pagebreaks, (lxw_worksheet * worksheet, lxw_row_t breaks[]), (worksheet, breaks))
QV_XLSX(char*, lxw_strerror, (lxw_error error_num), (error_num))
QV_XLSX(void, format_set_font_name, (lxw_format * format, const char* font_name), (format, font_name))
QV_XLSX(void, format_set_font_size, (lxw_format * format, double size), (format, size))
QV_XLSX(void, format_set_font_color, (lxw_format * format, lxw_color_t color), (format, color))
QV_XLSX(void, format_set_bold, (lxw_format * format), (format))
QV_XLSX(void, format_set_italic, (lxw_format * format), (format))
QV_XLSX(void, format_set_underline, (lxw_format * format, uint8_t style), (format, style))
QV_XLSX(void, format_set_font_strikeout, (lxw_format * format), (format))
QV_XLSX(void, format_set_num_format, (lxw_format * format, const char* num_format), (format, num_format))
QV_XLSX(void, format_set_align, (lxw_format * format, uint8_t alignment), (format, alignment))
QV_XLSX(void, format_set_text_wrap, (lxw_format * format), (format))

} // extern "C"

#undef QV_XLSX
