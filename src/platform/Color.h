// TColor values (0x00BBGGRR) and their conversion to Qt colours.
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;

// System colours carry the top bit; the platform resolves them when drawing.
constexpr TColor clSystemColor = 0x80000000;
constexpr TColor clActiveBorder = clSystemColor | 0x0A;
constexpr TColor clBtnFace = clSystemColor | 0x0F;
constexpr TColor clWindowText = clSystemColor | 0x08;

namespace platform {

inline QColor toQColor(TColor color)
{
    if (color & clSystemColor) {
        switch (color) {
        case clActiveBorder:
            return QColor(0xB4, 0xB4, 0xB4); // the classic active-border grey
        case clBtnFace:
            return QPalette().color(QPalette::Button);
        case clWindowText:
            return QPalette().color(QPalette::WindowText);
        default:
            return QColor(Qt::black);
        }
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

} // namespace platform
