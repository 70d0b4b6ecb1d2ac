// SPDX-License-Identifier: MIT
#include "ui/field_help.h"

#include <cassert>

#include "view_settings/fields.h"

namespace mirador::ui {

namespace {

// A tooltip wider or taller than the screen shows nothing useful: the text is
// broken every kLineLength characters, and past kMaxLines lines its middle is
// left out (the field itself holds all of it).
constexpr qsizetype kLineLength = 64;
constexpr qsizetype kMaxLines = 16;

}  // namespace

QString field_parameter_text(int edit)
{
    assert(edit >= 1 && edit <= kFieldCount);
    const std::string_view text = field_descriptor(edit).description;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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
