/*
 * Turns a template's bar type and a text into plain geometry. The type name is folded to a zint
 * symbology, zint encodes the text into its vector form, and the rectangles and strings of that
 * form are copied into a BarcodeShape. The zint symbol lives only inside makeBarcode(), so the
 * shape holds copies and no pointers into it. Failures come back as false with a text in error.
 */
#include "platform/report/barcode.h"

#include <zint.h>

#include <memory>

namespace qv::report {

namespace {

int symbologyOf(const QString& barType)
{
    // Prefixes and underscores are dropped so that several spellings meet in one comparison:
    // "bcCode_2_5_interleaved" becomes "25interleaved" and "bcCodeUPC_A" becomes "upca". "bccode"
    // has to go before "bc", or the first of these would end as "code25interleaved" and match
    // nothing.
    QString t = barType.toLower();
    t.remove(QLatin1String("bccode"));
    t.remove(QLatin1String("bc"));
    t.remove(QLatin1Char('_'));
    if (t == QLatin1String("128") || t == QLatin1String("code128") || t == QLatin1String("128a")
        || t == QLatin1String("128b") || t == QLatin1String("128c"))
        return BARCODE_CODE128;
    if (t == QLatin1String("25interleaved") || t == QLatin1String("i25") || t == QLatin1String("interleaved25"))
        return BARCODE_C25INTER;
    if (t == QLatin1String("39") || t == QLatin1String("code39"))
        return BARCODE_CODE39;
    if (t == QLatin1String("93") || t == QLatin1String("code93"))
        return BARCODE_CODE93;
    if (t == QLatin1String("ean13") || t == QLatin1String("ean8") || t == QLatin1String("ean"))
        return BARCODE_EANX;
    if (t == QLatin1String("upca"))
        return BARCODE_UPCA;
    if (t == QLatin1String("codabar"))
        return BARCODE_CODABAR;
    if (t == QLatin1String("itf14"))
        return BARCODE_ITF14;
    if (t == QLatin1String("qr") || t == QLatin1String("qrcode"))
        return BARCODE_QRCODE;
    if (t == QLatin1String("pdf417"))
        return BARCODE_PDF417;
    if (t == QLatin1String("datamatrix"))
        return BARCODE_DATAMATRIX;
    // 0 is the answer for an unknown name, which makeBarcode() turns into an error.
    return 0;
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

bool makeBarcode(const QString& barType, const QString& data, bool showText, BarcodeShape& out, QString& error)
{
    const int symbology = symbologyOf(barType);
    if (!symbology) {
        error = QStringLiteral("tipo de código de barras desconhecido \"%1\"").arg(barType);
        return false;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym) {
        error = QStringLiteral("sem memória");
        return false;
    }
    sym->symbology = symbology;
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = showText ? 1 : 0;
    sym->whitespace_width = 0;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), 0);
    // Codes below ZINT_ERROR are warnings: the symbol was encoded all the same and is drawn.
    if (rc >= ZINT_ERROR) {
        error = QString::fromLatin1(sym->errtxt);
        return false;
    }
    const zint_vector* v = sym->vector;
    if (!v) {
        error = QStringLiteral("sem desenho");
        return false;
    }
    // The caller's shape is touched only from here on, so a failed call leaves it as it was.
    out = BarcodeShape();
    out.width = v->width;
    out.height = v->height;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            out.bars.append(QRectF(r->x, r->y, r->width, r->height));
    for (const zint_vector_string* s = v->strings; s; s = s->next)
        out.texts.append({QPointF(s->x, s->y), s->fsize, s->halign,
            QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length)});
    return true;
}

} // namespace qv::report
