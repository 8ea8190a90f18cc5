#pragma once
// Brazilian registration numbers: CPF, CNPJ and the state registrations.
#include <QString>

bool ValidaCPF(const QString& texto);
// Mask characters "/", "-" and "." are allowed; any other non-digit raises
// qv::sys::Error (a conversion error); anything but 14 digits is false.
bool ValidaCNPJ(const QString& texto);
// 14 digits are checked as a CNPJ, anything else as a CPF.
bool ValidaDocumento(const QString& texto);
QString FormataCPF(const QString& digitos); // 999.999.999-99
QString FormataCNPJ(const QString& digitos); // 99.999.999/9999-99
// True for "ISENTO"/"EM BRANCO" in any state; false for an unknown state.
bool ValidaInscricaoEstadual(const QString& uf, const QString& inscricao);
