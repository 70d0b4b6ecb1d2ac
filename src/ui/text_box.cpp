// SPDX-License-Identifier: MIT
#include "ui/text_box.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QTextLayout>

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
    // The box keeps the most lines it has needed: texts that alternate
    // between a short and a long one (a warning that comes and goes) never
    // lay the window out again, nor resize the pictures beside them.
    const int lines = std::max({least_lines_, static_cast<int>(lines_.size()), shown_lines_});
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
    // Texts come back (a status with and without its warning): each text
    // is wrapped once for a width.
    for (const Wrapped& w : cache_) {
        if (w.width == width && w.text == text_) return w.lines;
    }
    const QFontMetrics metrics(font());
    // A text with no line wider than the box is kept as it is: a line is
    // laid out only when it may be too wide.
    const int room = std::max(1, width - 4);
    QStringList out;
    for (const QString& line : text_.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(line) <= room) {
            out.push_back(line);
            continue;
        }
        // Broken at a space where one fits, else anywhere; the lines after
        // the first keep the line's own indent.
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == QLatin1Char(' ')) ++indent;
        const QString lead(std::min<qsizetype>(indent, 8), QLatin1Char(' '));
        const int lead_width = metrics.horizontalAdvance(lead);
        QTextLayout layout(line, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool first = true;
        for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
            piece.setLineWidth(std::max(1, first ? room : room - lead_width));
            QString text = line.mid(piece.textStart(), piece.textLength());
            while (text.endsWith(QLatin1Char(' '))) text.chop(1);
            if (!first) {
                while (text.startsWith(QLatin1Char(' '))) text.remove(0, 1);
                text.prepend(lead);
            }
            out.push_back(text);
            first = false;
        }
        layout.endLayout();
    }
    cache_.push_front({text_, width, out});
    if (cache_.size() > 4) cache_.pop_back();
    return out;
}

int TextBox::lines_at(int width) const
{
    return std::max({least_lines_, static_cast<int>(wrapped(width).size()), shown_lines_});
}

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

void TextBox::resizeEvent(QResizeEvent* event)
{
    // The most lines shown are kept at one width: a wider box (the window
    // laid out at last at its real size) needs fewer.
    if (event->size().width() != event->oldSize().width()) shown_lines_ = -1;
    rewrap();
}

void TextBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        shown_lines_ = -1;
        cache_.clear();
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
