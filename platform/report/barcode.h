#pragma once
// Barcodes of report templates, drawn from libzint's vector output.
#include "platform/report/prepared.h"

#include <QString>

namespace qv::report {

// Encodes data as the template's bar type ("bcCode128", "bcCode_2_5_interleaved",
// "bcCode39", "bcCode93", "bcCodeEAN13", "bcCodeEAN8", "bcCodeUPC_A",
// "bcCodeCodabar", "bcCodeITF14", "bcCodeQR", "bcCodePDF417", "bcCodeDataMatrix";
// "QR", "Code128", ... also do). False with the reason when it cannot be encoded.
bool makeBarcode(const QString& barType, const QString& data, bool showText, BarcodeShape& out, QString& error);

} // namespace qv::report
