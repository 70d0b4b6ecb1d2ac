// SPDX-License-Identifier: MIT
#include "ui/text_box.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace mirador::ui {

TextBox::TextBox(const QString& object_name, QWidget* parent) : QWidget(parent)
{
    setObjectName(object_name);
    // It paints its own ground: a new text never repaints the window
    // behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TextBox::set_text(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    rewrap();
    update();
}

void TextBox::rewrap()
{
    lines_ = wrapped(width());
    const int lines = std::max<int>(least_lines_, static_cast<int>(lines_.size()));
    if (lines != shown_lines_) {
        shown_lines_ = lines;
        updateGeometry();
    }
}

void TextBox::set_least_lines(int lines)
{
    least_lines_ = std::max(1, lines);
    updateGeometry();
}

QStringList TextBox::wrapped(int width) const
{
    const QFontMetrics metrics(font());
    // A text with no line wider than the box is kept as it is: a line is
    // measured only when it may be too wide.
    const int room = std::max(1, width - 4);
    QStringList out;
    for (const QString& line : text_.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(line) <= room) {
            out.push_back(line);
            continue;
        }
        // Broken at the last space that fits, else where the box ends;
        // the rest keeps the line's own indent.
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == QLatin1Char(' ')) ++indent;
        const QString lead(std::min<qsizetype>(indent, 8), QLatin1Char(' '));
        QString rest = line;
        bool first = true;
        while (!rest.isEmpty()) {
            const QString prefix = first ? QString() : lead;
            QString piece = prefix + rest;
            if (metrics.horizontalAdvance(piece) <= room) {
                out.push_back(piece);
                break;
            }
            qsizetype fit = prefix.size() + 1;
            while (fit < piece.size() && metrics.horizontalAdvance(piece.left(fit + 1)) <= room) ++fit;
            qsizetype cut = piece.lastIndexOf(QLatin1Char(' '), fit);
            if (cut <= prefix.size() + indent * (first ? 1 : 0)) cut = fit;
            out.push_back(piece.left(cut));
            rest = piece.mid(cut);
            // The space a line broke at does not start the next one.
            while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
            first = false;
        }
    }
    return out;
}

int TextBox::lines_at(int width) const { return std::max<int>(least_lines_, static_cast<int>(wrapped(width).size())); }

int TextBox::heightForWidth(int width) const
{
    return lines_at(width) * fontMetrics().lineSpacing() + 4;
}

QSize TextBox::sizeHint() const
{
    int widest = 0;
    for (const QString& line : text_.split(QLatin1Char('\n'))) widest = std::max(widest, fontMetrics().horizontalAdvance(line));
    const int w = std::max(widest + 4, 80);
    return {w, heightForWidth(w)};
}

QSize TextBox::minimumSizeHint() const { return {40, least_lines_ * fontMetrics().lineSpacing() + 4}; }

void TextBox::resizeEvent(QResizeEvent*) { rewrap(); }

void TextBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        shown_lines_ = -1;
        rewrap();
    }
    QWidget::changeEvent(event);
}

void TextBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    const int spacing = fontMetrics().lineSpacing();
    int y = 2 + fontMetrics().ascent();
    for (const QString& line : lines_) {
        painter.drawText(2, y, line);
        y += spacing;
    }
}

}  // namespace mirador::ui
