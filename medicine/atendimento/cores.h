#pragma once
// The colours of the attendance screens, kept as the system writes them: Windows
// colour values 0x00BBGGRR (blue in the high byte), turned into Qt colours here
// and nowhere else.
#include <QColor>
#include <QVariant>

namespace qv::medicine {

// A Windows colour value (0x00BBGGRR) as a Qt colour.
inline QColor CorWindows(unsigned bgr)
{
    return QColor::fromRgb(int(bgr & 0xFFu), int((bgr >> 8) & 0xFFu), int((bgr >> 16) & 0xFFu));
}

// The system's named colours the screens use.
inline constexpr unsigned clSilver = 0x00C0C0C0u;
inline constexpr unsigned clBlack = 0x00000000u;
inline constexpr unsigned clWhite = 0x00FFFFFFu;
inline constexpr unsigned clRed = 0x000000FFu;
inline constexpr unsigned clGreen = 0x00008000u;
inline constexpr unsigned corAvulsa = 0x00E80000u; // blue
inline constexpr unsigned corVermelhoClaro = 0x006666FFu; // light red
inline constexpr unsigned corExameEmpresa = 0x00BCCCFFu; // needed exam with no company register
inline constexpr unsigned corExameNaoCadastrado = 0x004242F4u;
// The system colour of tooltip backgrounds (COLOR_INFOBK) as Windows ships it.
inline constexpr unsigned clInfoBk = 0x00E1FFFFu;

// How a row of the day book is drawn.
struct CorAgendamento {
    QColor fundo; // invalid: unchanged
    QColor texto; // invalid: unchanged
    bool negrito = false;
};

// The colours of a scheduling by its company type (TPEEMPRESA 1 Administrada,
// 2 Avulsa, 3 Balcão, 4 Terceira), whether its employee has a pending
// expectant clinical exam, and its status (9, cancelled, is red whatever the type).
CorAgendamento CorDoAgendamento(const QVariant& tipoEmpresa, const QVariant& expectante, const QVariant& status);

} // namespace qv::medicine
