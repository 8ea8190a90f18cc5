#pragma once
// Amounts of money in words.
#include <QString>

// Mixed case with "Reais"/"Centavos" and a final full stop (0 to 999.999,99;
// outside that range the information box explains it and the text is empty).
QString NumeroExtenso(double valor);
// Capitals with their accents (TRÊS, MILHÃO, BILHÕES); with `moeda` the words REAL/REAIS/CENTAVO/CENTAVOS.
// 0 gives "ZERO"; the sign is not written.
QString ExtensoReais(double valor, bool moeda);
