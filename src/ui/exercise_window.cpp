// SPDX-License-Identifier: MIT
#include "ui/exercise_window.h"

#include <new>

#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/texts.h"
#include "canvas/image.h"
#include "canvas/image_surface.h"
#include "core/failure.h"

namespace mirador::ui {

namespace {

// Decodes the bytes as UTF-8, as fromStdString() does. Typed answers go back the other way through
// toStdString(), so accented letters survive both trips.
QString text(const std::string& s) { return QString::fromStdString(s); }

// The label belongs to its parent in Qt's object tree, so callers keep plain pointers and never
// delete it on its own.
QLabel* wrapped_label(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // The default, Qt::AutoText, would render a statement that happens to look like HTML as markup
    // instead of showing its characters.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The target picture as the scene window would show it: black lines on
// white; none where its pixels cannot be had.
QPixmap target_pixmap(const app::TargetPicture& target)
try {
    // The pixels are palette indices: 0 is white, 1 is black. The loop below looks each one up to
    // get its colour.
    Image image(target.width, target.height, {0xffffff, 0x000000});
    ImageSurface surface(image);
    target.draw(surface);
    QImage out(target.width, target.height, QImage::Format_RGB32);
    // QImage does not throw when its buffer cannot be allocated; it comes out null, and its scan
    // lines must not be written.
    if (out.isNull()) return {};
    for (std::int32_t y = 0; y < target.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Format_RGB32 wants the top byte of each pixel set to 0xff, and these palette entries
        // carry only red, green and blue. White, 0xffffff, becomes 0xffffffff and black becomes
        // 0xff000000.
        for (std::int32_t x = 0; x < target.width; ++x) line[x] = 0xff000000u | image.palette()[image.at(x, y)];
    }
    return QPixmap::fromImage(out);
} catch (const Failure&) {
    return {};
} catch (const std::bad_alloc&) {
    return {};
}

}  // namespace

// Builds the frame that stays the same for every exercise; show_exercise() then fills the labels
// and question rows. Qt::Window keeps this a window of its own even when it has a parent. Saving
// is left to the `save` callback, which must hold a function, since calling an empty std::function
// throws.
ExerciseWindow::ExerciseWindow(app::Homework& homework, std::function<void()> save, QWidget* parent)
    : QWidget(parent, Qt::Window), homework_(homework)
{
    const app::ExerciseTexts& texts = app::exercise_texts();
    setObjectName(QStringLiteral("Ejercicio1"));
    setWindowTitle(text(texts.window_title));
    auto* layout = new QVBoxLayout(this);
    // Everything but the total and the buttons scrolls: a long statement, the
    // picture to draw and the questions.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("Preguntas"));
    // Lets the content follow the width of the scroll area, so that the wrapped labels break their
    // lines again when the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    questions_ = new QWidget(scroll);
    questions_->setObjectName(QStringLiteral("ListaPreguntas"));
    auto* content = new QVBoxLayout(questions_);
    title_ = wrapped_label(QStringLiteral("TituloEjercicio"), questions_);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    statement_ = wrapped_label(QStringLiteral("Enunciado"), questions_);
    student_ = wrapped_label(QStringLiteral("Alumno"), questions_);
    size_ = wrapped_label(QStringLiteral("TamanoImagen"), questions_);
    target_note_ = wrapped_label(QStringLiteral("NotaImagenObjetivo"), questions_);
    target_ = new QLabel(questions_);
    target_->setObjectName(QStringLiteral("ImagenObjetivo"));
    target_->setFrameShape(QFrame::Box);
    target_->setAccessibleName(text(texts.target_title));
    auto* words = wrapped_label(QStringLiteral("Palabras"), questions_);
    words->setText(text(texts.words));
    for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(statement_),
                       static_cast<QWidget*>(student_), static_cast<QWidget*>(size_),
                       static_cast<QWidget*>(target_note_)}) {
        content->addWidget(w);
    }
    content->addWidget(target_, 0, Qt::AlignLeft);
    content->addWidget(words);
    // The question rows have a layout of their own so that show_exercise() can empty it without
    // touching the labels above.
    question_rows_ = new QVBoxLayout;
    content->addLayout(question_rows_);
    // Takes up the spare height below the last question, so a short exercise stays packed at the
    // top.
    content->addStretch(1);
    scroll->setWidget(questions_);
    layout->addWidget(scroll, 1);

    total_ = wrapped_label(QStringLiteral("Total1"), this);
    layout->addWidget(total_);
    auto* buttons = new QHBoxLayout;
    auto* check = new QPushButton(text(texts.check), this);
    check->setObjectName(QStringLiteral("Comprobar1"));
    auto* save_button = new QPushButton(text(texts.save), this);
    save_button->setObjectName(QStringLiteral("GuardarRespuestas1"));
    buttons->addStretch(1);
    buttons->addWidget(check);
    buttons->addWidget(save_button);
    layout->addLayout(buttons);
    connect(check, &QPushButton::clicked, this, [this] { check_command(); });
    connect(save_button, &QPushButton::clicked, this, [save = std::move(save)] { save(); });
    resize(560, 720);
}

// Replaces whatever the window showed with the exercise now in homework_. It deletes the old
// answer fields at once, so it must not be called from a signal that one of those fields is
// emitting.
void ExerciseWindow::show_exercise()
{
    const app::ExerciseTexts& texts = app::exercise_texts();
    title_->setText(text(app::exercise_title(homework_)));
    QStringList lines;
    for (const std::string& line : app::exercise_statement(homework_)) lines << text(line);
    statement_->setText(lines.join(QLatin1Char('\n')));
    student_->setText(text(app::exercise_student(homework_)));
    size_->setText(text(app::exercise_picture_size(homework_)));
    const std::optional<app::TargetPicture> target = app::target_picture(homework_);
    // The picture and its note appear or vanish together, so an exercise without a target does not
    // keep the previous one's picture.
    target_->setVisible(target.has_value());
    target_note_->setVisible(target.has_value());
    if (target) {
        const QPixmap picture = target_pixmap(*target);
        target_->setPixmap(picture);
        // The picture at its own size, framed.
        const int frame = 2 * target_->frameWidth();
        // The frame takes room on both sides: with a frame width of 1, a 400 by 300 picture needs
        // 402 by 302. A null pixmap leaves just the frame.
        target_->setFixedSize(picture.size() + QSize(frame, frame));
        target_note_->setText(text(texts.target_title) + QStringLiteral(". ") + text(texts.target_note));
    }
    total_->clear();

    // The questions anew.
    while (QLayoutItem* item = question_rows_->takeAt(0)) {
        // takeAt() hands over the layout item, and deleting that does not delete its widget.
        // Deleting the box takes its labels, its field and their connections with it.
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
    // These pointers led into the boxes just deleted, so both lists must be emptied before
    // anything looks up a question.
    answers_.clear();
    marks_.clear();
    for (const app::HomeworkQuestion& q : app::exercise_questions(homework_)) {
        const QString n = QString::number(q.number);
        auto* box = new QFrame(questions_);
        box->setObjectName(QStringLiteral("CuadroPregunta") + n);
        box->setFrameShape(QFrame::StyledPanel);
        auto* rows = new QVBoxLayout(box);
        auto* heading = wrapped_label(QStringLiteral("Pregunta") + n, box);
        heading->setText(text(q.heading));
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        auto* prompt = wrapped_label(QStringLiteral("TextoPregunta") + n, box);
        prompt->setText(text(q.text));
        auto* form = wrapped_label(QStringLiteral("FormaPregunta") + n, box);
        form->setText(text(q.form));
        auto* field = new QLineEdit(box);
        field->setObjectName(QStringLiteral("Respuesta") + n);
        field->setAccessibleName(text(texts.answer_name) + QLatin1Char(' ') + n);
        field->setPlaceholderText(text(q.form));
        auto* mark = wrapped_label(QStringLiteral("Nota") + n, box);
        heading->setBuddy(field);
        for (QWidget* w : {static_cast<QWidget*>(heading), static_cast<QWidget*>(prompt),
                           static_cast<QWidget*>(form), static_cast<QWidget*>(field), static_cast<QWidget*>(mark)}) {
            rows->addWidget(w);
        }
        const int number = q.number;
        // textEdited fires for the user's typing but not for setText(), so text set by code
        // reaches homework_ only through check_command(). The number is captured by value because
        // `q` ends with its loop pass.
        connect(field, &QLineEdit::textEdited, this, [this, number](const QString& typed) {
            app::set_answer(homework_, number, typed.toStdString());
        });
        connect(field, &QLineEdit::returnPressed, this, [this] { check_command(); });
        question_rows_->addWidget(box);
        // Both lists grow in step, one entry per question. Lookups take position i as question i +
        // 1, so the questions must come numbered from 1 without gaps.
        answers_.push_back(field);
        marks_.push_back(mark);
    }
}

// Copies the fields into homework_ first, then marks what it holds and shows each verdict beside
// its question. The button and Enter in a field both end here.
void ExerciseWindow::check_command()
{
    // What the fields hold counts, however it got there.
    for (std::size_t i = 0; i < answers_.size(); ++i) {
        app::set_answer(homework_, static_cast<int>(i) + 1, answers_[i]->text().toStdString());
    }
    const app::HomeworkCheck check = app::check_answers(homework_);
    for (const app::HomeworkMark& m : check.marks) {
        QLabel* label = mark_label(m.question);
        // A mark whose question has no row here is skipped; the total still comes from the whole
        // check.
        if (label == nullptr) continue;
        label->setText(text(m.text));
        // Right or wrong reads in the words; the colour only repeats it.
        label->setStyleSheet(m.right ? QStringLiteral("color: #1a6b1a;") : QStringLiteral("color: #a01010;"));
    }
    total_->setText(text(check.total));
}

// Questions count from 1 and the list from 0: with three questions, 3 gives entry 2, while 0 and 4
// give null. The field lasts only until the next show_exercise().
QLineEdit* ExerciseWindow::answer_field(int number) const
{
    if (number < 1 || number > static_cast<int>(answers_.size())) return nullptr;
    return answers_[static_cast<std::size_t>(number - 1)];
}

QLabel* ExerciseWindow::mark_label(int number) const
{
    // The size is cast to int so that the comparison stays signed and a negative number is not
    // turned into a huge one.
    if (number < 1 || number > static_cast<int>(marks_.size())) return nullptr;
    return marks_[static_cast<std::size_t>(number - 1)];
}

}  // namespace mirador::ui
