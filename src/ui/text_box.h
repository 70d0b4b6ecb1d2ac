// SPDX-License-Identifier: MIT
// A block of plain text that a redraw changes often: the step's caption,
// its factor's matrix, the status line. Unlike a label, a new text is only
// painted: the window is laid out again only when the text needs more or
// fewer lines, never for new digits in the same lines. Lines too wide for
// the box wrap at a space (or anywhere in a word longer than the box), so
// every character always shows; nothing is ever elided. The box keeps the
// height of the most lines it has shown.
#pragma once

#include <deque>

#include <QString>
#include <QStringList>
#include <QWidget>

namespace mirador::ui {

class TextBox : public QWidget {
public:
    explicit TextBox(const QString& object_name, QWidget* parent);

    void set_text(const QString& text);
    const QString& text() const { return text_; }
    // The lines as painted at the box's width.
    const QStringList& shown_lines() const { return lines_; }
    // At least this many lines, so that a short text does not shrink the
    // window.
    void set_least_lines(int lines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList wrapped(int width) const;
    int lines_at(int width) const;
    // Wraps the text at the box's width again, and asks for a new layout
    // only when the line count changed.
    void rewrap();

    QString text_;
    int least_lines_ = 1;
    QStringList lines_;     // the text wrapped at the box's width
    struct Wrapped {
        QString text;
        int width;
        QStringList lines;
    };
    mutable std::deque<Wrapped> cache_;
    int shown_lines_ = -1;  // the line count the layout last saw
};

}  // namespace mirador::ui
