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
constexpr TColor clWindow = clSystemColor | 0x05;
constexpr TColor clActiveBorder = clSystemColor | 0x0A;
constexpr TColor clBtnFace = clSystemColor | 0x0F;
constexpr TColor clWindowText = clSystemColor | 0x08;

namespace platform {

// The background colours resolve to the light values of the original platform's standard
// scheme (that of Windows XP), the backgrounds against which the program's fixed text colours
// were chosen: a fixed text on one of them reads the same under any desktop palette. Of that
// platform's schemes it is the one on which every such pair keeps its contrast (navy 13:1 on
// the face colour, the scan's pure red 3.3:1 on it where the classic silver face gives 2.2:1,
// blue 5.6:1 on the active border where the later grey gives 4.2:1). The text colour follows
// the desktop's, for a text that has no colour of its own.
inline QColor toQColor(TColor color)
{
    if (color & clSystemColor) {
        switch (color) {
        case clWindow:
            return QColor(0xFF, 0xFF, 0xFF);
        case clActiveBorder:
            return QColor(0xD4, 0xD0, 0xC8);
        case clBtnFace:
            return QColor(0xEC, 0xE9, 0xD8);
        case clWindowText:
            return QPalette().color(QPalette::WindowText);
        default:
            return QColor(Qt::black);
        }
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

} // namespace platform
