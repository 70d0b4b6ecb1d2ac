// SPDX-License-Identifier: MIT
#include "ui/field_help.h"

#include <array>
#include <cassert>

#include "view_settings/fields.h"

namespace mirador::ui {

namespace {

// By edit number, as the core's field table; VRP, VPN and VUP are in world
// coordinates, PRP, the planes and the window in view coordinates (u, v, n).
constexpr std::array<const char*, kFieldCount> kParameters = {
    "VRP x: punto de referencia de la vista, coordenada x",
    "VRP y: punto de referencia de la vista, coordenada y",
    "VRP z: punto de referencia de la vista, coordenada z",
    "VPN x: normal del plano de vista, coordenada x",
    "VPN y: normal del plano de vista, coordenada y",
    "VPN z: normal del plano de vista, coordenada z",
    "VUP x: vector hacia arriba de la vista, coordenada x",
    "VUP y: vector hacia arriba de la vista, coordenada y",
    "VUP z: vector hacia arriba de la vista, coordenada z",
    "PRP x: punto de referencia de proyección, coordenada u",
    "PRP y: punto de referencia de proyección, coordenada v",
    "PRP z: punto de referencia de proyección, coordenada n",
    "F: plano de recorte delantero, coordenada n",
    "B: plano de recorte trasero, coordenada n",
    "u-min: ventana en el plano de vista, coordenada u mínima",
    "v-min: ventana en el plano de vista, coordenada v mínima",
    "u-max: ventana en el plano de vista, coordenada u máxima",
    "v-max: ventana en el plano de vista, coordenada v máxima",
};

// A tooltip wider or taller than the screen shows nothing useful: the text is
// broken every kLineLength characters, and past kMaxLines lines its middle is
// left out (the field itself holds all of it).
constexpr qsizetype kLineLength = 64;
constexpr qsizetype kMaxLines = 16;

}  // namespace

QString field_parameter_text(int edit)
{
    assert(edit >= 1 && edit <= kFieldCount);
    return QString::fromUtf8(kParameters[static_cast<std::size_t>(edit - 1)]);
}

QString field_tooltip(int edit, const QString& text)
{
    QString tip = field_parameter_text(edit);
    if (text.isEmpty()) {
        return tip;
    }
    const qsizetype lines = (text.size() + kLineLength - 1) / kLineLength;
    for (qsizetype line = 0; line < lines; ++line) {
        if (lines > kMaxLines && line == kMaxLines / 2) {
            tip += QStringLiteral("\n…");
            line = lines - kMaxLines / 2;
        }
        tip += u'\n';
        tip += text.mid(line * kLineLength, kLineLength);
    }
    return tip;
}

}  // namespace mirador::ui
