// SPDX-License-Identifier: MIT
// What each of the eighteen fields holds, in Spanish, for its tooltip.
#pragma once

#include <QString>

namespace mirador::ui {

// The parameter of field `edit` (1 to 18), for example
// "PRP z: punto de referencia de proyección, coordenada n".
QString field_parameter_text(int edit);

// The tooltip of a field: its parameter and, on the lines below, its whole
// text, broken into lines short enough for the screen.
QString field_tooltip(int edit, const QString& text);

}  // namespace mirador::ui
