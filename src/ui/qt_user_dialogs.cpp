// SPDX-License-Identifier: MIT
#include "ui/qt_user_dialogs.h"

#include <algorithm>

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>

#include "app/texts.h"

namespace mirador::ui {
namespace {

// Asks the user for files, a number or a name through modal Qt boxes, and reports errors in
// another. Each question blocks in exec() and returns an optional, empty when the user cancels or
// a file dialog yields no name. The open, picture, camera, exercise and answers dialogs are built
// on first use and kept in members, so they carry their state from one call to the next; the
// others live on the stack for one call. Camera, exercise and answers dialogs share chosen_file to
// run and read the result.
QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::optional<QString> existing_special_file(const QString& folder, const QString& typed)
{
    if (typed.isEmpty()) {
        return std::nullopt;
    }
    // absoluteFilePath leaves an absolute name alone and joins a relative one to the folder:
    // "foto" typed in "/tmp" becomes "/tmp/foto".
    const QString path = QDir(folder).absoluteFilePath(typed);
    struct stat info {};
    // stat follows links, so a link to a device is judged as the device, while lstat would see
    // only the link. A name that does not exist makes stat fail and returns nothing, which leaves
    // it to the usual suffix handling.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return path;
}

namespace {

// Qt's dialog adds the default suffix to every name without a dot, and takes
// a link to a device for its folder: a name typed for a device, a FIFO or a
// link to one is taken as it stands.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    std::optional<QString> special;  // the name taken as it stands, if any

    // Looks at the name as typed before QFileDialog can alter it. `special` is cleared first
    // because the dialog is reused, and a device chosen last time must not be returned for this
    // name. When no child named "fileNameEdit" is found, the plain QFileDialog path runs.
    void accept() override
    {
        special.reset();
        if (const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            special = existing_special_file(directory().absolutePath(), edit->text());
        }
        if (special) {
            // QDialog::accept closes the box directly, passing over QFileDialog's own handling of
            // the name; the caller then reads `special` instead of selectedFiles().
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

}  // namespace

QtUserDialogs::~QtUserDialogs()
{
    delete dialog_;
    delete save_dialog_;
    delete camera_dialog_;
    delete camera_save_dialog_;
}

std::optional<QString> QtUserDialogs::choose_file_to_open(QWidget* parent)
{
    // The parent counts only on the call that builds the dialog; later calls reuse it under that
    // first parent. If that parent is destroyed it deletes the dialog, the QPointer turns null,
    // and the next call builds a new one.
    if (dialog_ == nullptr) {
        dialog_ = new QFileDialog(parent);
        dialog_->setObjectName(QStringLiteral("OpenDialog1"));
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile accepts a name that does not exist; the load then reports it.
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setSizeGripEnabled(true);
    }
    if (!last_name_.isEmpty()) {
        dialog_->selectFile(last_name_);
    }
    const int result = dialog_->exec();
    // Return pressed in the name completer's list accepts the dialog but
    // leaves the list on the screen, over the panel; take it down.
    for (QCompleter* completer : dialog_->findChildren<QCompleter*>()) {
        completer->popup()->hide();
    }
    if (result != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog_->selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return std::nullopt;
    }
    // Stored only after an accepted, non-empty choice, so cancelling keeps the earlier name to
    // offer next time.
    last_name_ = chosen.front();
    return last_name_;
}

std::optional<QString> QtUserDialogs::choose_file_to_save(QWidget* parent)
{
    if (save_dialog_ == nullptr) {
        save_dialog_ = new SaveDialog(parent);
        save_dialog_->setObjectName(QStringLiteral("SaveDialog1"));
        const app::SaveDialogTexts& texts = app::save_dialog(app::SaveDialog::Picture);
        save_dialog_->setWindowTitle(text(texts.title));
        save_dialog_->setAcceptMode(QFileDialog::AcceptSave);
        save_dialog_->setFileMode(QFileDialog::AnyFile);
        const QString png = text(texts.filters[0].first);
        const QString svg = text(texts.filters[1].first);
        save_dialog_->setNameFilters({png, svg});
        const QString png_suffix = text(texts.filters[0].second);
        const QString svg_suffix = text(texts.filters[1].second);
        // The suffix must match the filter selected at the start, the first one, since
        // filterSelected fires only when the user picks a filter.
        save_dialog_->setDefaultSuffix(png_suffix);
        QFileDialog* dialog = save_dialog_;
        QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                         [dialog, svg, png_suffix, svg_suffix](const QString& f) {
                             dialog->setDefaultSuffix(f == svg ? svg_suffix : png_suffix);
                         });
    }
    if (save_dialog_->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The member is typed as a plain QFileDialog, so the cast is needed to reach `special`. It is
    // tested before selectedFiles(), whose names may carry the default suffix.
    if (const auto* dialog = dynamic_cast<SaveDialog*>(save_dialog_.data()); dialog != nullptr && dialog->special) {
        return dialog->special;
    }
    const QStringList chosen = save_dialog_->selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return std::nullopt;
    }
    return chosen.front();
}

std::optional<QString> QtUserDialogs::choose_stage_file_to_save(QWidget* parent, StageFile kind)
{
    // Any kind other than Picture gets the trace dialog's name and texts.
    const bool picture = kind == StageFile::Picture;
    QFileDialog dialog(parent);
    dialog.setObjectName(picture ? QStringLiteral("GuardarEtapaDialogo") : QStringLiteral("GuardarTrazaDialogo"));
    const app::SaveDialogTexts& texts = app::save_dialog(picture ? app::SaveDialog::Stage : app::SaveDialog::Trace);
    dialog.setWindowTitle(text(texts.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString first = text(texts.filters[0].first);
    const QString second = text(texts.filters[1].first);
    const QString first_suffix = text(texts.filters[0].second);
    const QString second_suffix = text(texts.filters[1].second);
    dialog.setNameFilters({first, second});
    dialog.setDefaultSuffix(first_suffix);
    // Capturing by reference works here, unlike in choose_file_to_save, because the dialog is a
    // local destroyed before the strings the lambda reads.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& f) {
        dialog.setDefaultSuffix(f == second ? second_suffix : first_suffix);
    });
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return chosen.front();
}

std::optional<int> QtUserDialogs::choose_stage_side(QWidget* parent, int proposed)
{
    const app::StageSideTexts& texts = app::stage_side_dialog();
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("LadoEtapaDialogo"));
    dialog.setWindowTitle(text(texts.title));
    dialog.setLabelText(text(texts.label));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(16, 4096);
    // A proposal outside the range is moved to its nearest end: 8 becomes 16 and 10000 becomes
    // 4096.
    dialog.setIntValue(std::clamp(proposed, 16, 4096));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.intValue();
}



namespace {

// The chosen name of a dialog that ran, or nothing.
std::optional<QString> chosen_file(QFileDialog& dialog)
{
    const int result = dialog.exec();
    // Done before the result is looked at, so a completer list left open is taken down after a
    // cancel too.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        completer->popup()->hide();
    }
    if (result != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return std::nullopt;
    }
    return chosen.front();
}

// Builds a dialog without running it; the caller keeps the pointer and passes it to chosen_file.
// Opening demands a file that exists, while saving accepts a new name.
QFileDialog* camera_dialog(QWidget* parent, const char* name, const QString& title,
                           QFileDialog::AcceptMode mode)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const app::CameraDialogTexts& texts = app::camera_dialogs();
    dialog->setNameFilters({text(texts.filters[0]), text(texts.filters[1])});
    dialog->setDefaultSuffix(text(texts.suffix));
    dialog->setSizeGripEnabled(true);
    return dialog;
}

}  // namespace

std::optional<QString> QtUserDialogs::choose_camera_to_open(QWidget* parent)
{
    if (camera_dialog_ == nullptr) {
        camera_dialog_ = camera_dialog(parent, "AbrirCamaraDialog1", text(app::camera_dialogs().open_title),
                                       QFileDialog::AcceptOpen);
    }
    return chosen_file(*camera_dialog_);
}

std::optional<QString> QtUserDialogs::choose_camera_to_save(QWidget* parent)
{
    if (camera_save_dialog_ == nullptr) {
        camera_save_dialog_ = camera_dialog(parent, "GuardarCamaraDialog1", text(app::camera_dialogs().save_title),
                                            QFileDialog::AcceptSave);
    }
    return chosen_file(*camera_save_dialog_);
}

std::optional<QString> QtUserDialogs::choose_exercise_to_open(QWidget* parent)
{
    const app::ExerciseTexts& texts = app::exercise_texts();
    if (exercise_dialog_ == nullptr) {
        exercise_dialog_ = new QFileDialog(parent);
        exercise_dialog_->setObjectName(QStringLiteral("AbrirEjercicioDialog1"));
        exercise_dialog_->setWindowTitle(text(texts.open_title));
        exercise_dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        exercise_dialog_->setFileMode(QFileDialog::ExistingFile);
        exercise_dialog_->setNameFilters({text(texts.open_filters[0]), text(texts.open_filters[1])});
        exercise_dialog_->setSizeGripEnabled(true);
    }
    return chosen_file(*exercise_dialog_);
}

std::optional<QString> QtUserDialogs::ask_student(QWidget* parent)
{
    const app::ExerciseTexts& texts = app::exercise_texts();
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AlumnoDialogo"));
    dialog.setWindowTitle(text(texts.student_title));
    dialog.setLabelText(text(texts.student_label));
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // An empty text accepted with OK comes back as an empty string, which callers can tell from
    // the nullopt of a cancel.
    return dialog.textValue();
}

std::optional<QString> QtUserDialogs::choose_answers_to_save(QWidget* parent, const QString& proposed)
{
    const app::ExerciseTexts& texts = app::exercise_texts();
    if (answers_dialog_ == nullptr) {
        answers_dialog_ = new QFileDialog(parent);
        answers_dialog_->setObjectName(QStringLiteral("GuardarRespuestasDialog1"));
        answers_dialog_->setWindowTitle(text(texts.save_title));
        answers_dialog_->setAcceptMode(QFileDialog::AcceptSave);
        answers_dialog_->setFileMode(QFileDialog::AnyFile);
        answers_dialog_->setNameFilters({text(texts.save_filters[0]), text(texts.save_filters[1])});
        answers_dialog_->setDefaultSuffix(text(texts.save_suffix));
        answers_dialog_->setSizeGripEnabled(true);
    }
    // Set on every call, not only when the dialog is built, since a reused dialog would otherwise
    // still offer the name from the time before.
    answers_dialog_->selectFile(proposed);
    return chosen_file(*answers_dialog_);
}

// Measures each word alone and cuts only those that are too wide. With max_width 400 and words 50,
// 900 and 30 wide, only the second is elided, to at most 400. Only the space character splits, so
// a tab or line break stays inside its word; repeated spaces give empty words, and the join puts
// them back.
QString shortened_to_width(const QString& text, const QFontMetrics& metrics, int max_width)
{
    QStringList words = text.split(u' ');
    bool shortened = false;
    for (QString& word : words) {
        if (metrics.horizontalAdvance(word) > max_width) {
            word = metrics.elidedText(word, Qt::ElideMiddle, max_width);
            shortened = true;
        }
    }
    return shortened ? words.join(u' ') : text;
}

void QtUserDialogs::show_error(QWidget* parent, const QString& text, const QString& details)
{
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    // What the failure means, below the message.
    box.setInformativeText(details);
    // A message quotes what the user typed, which is never markup.
    box.setTextFormat(Qt::PlainText);
    // A long word (a bad text of thousands of digits, a deep path) cannot be
    // wrapped: it is shortened to half the screen's width, and the whole
    // message is kept under the details button.
    const QScreen* screen = parent != nullptr ? parent->screen() : box.screen();
    // On a screen with 1920 available pixels a word may take 960; 400 serves when no screen is
    // known.
    const int max_width = screen != nullptr ? screen->availableGeometry().width() / 2 : 400;
    const QString shown = shortened_to_width(text, box.fontMetrics(), max_width);
    // The details button appears only when something was cut, as a message shown whole has nothing
    // more to reveal.
    if (shown != text) {
        box.setText(shown);
        box.setDetailedText(text);
    }
    box.exec();
}

}  // namespace mirador::ui
