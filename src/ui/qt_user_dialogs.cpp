// SPDX-License-Identifier: MIT
#include "ui/qt_user_dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>

namespace mirador::ui {

// Asks the user for file names and shows errors through Qt dialogs that block until they are
// closed. Each of the four file dialogs is built on first use and then kept, so later calls run
// the same object under the parent it was first given; a cancelled dialog or an empty selection
// comes back as nullopt. A dialog's parent also owns it: if the parent deletes it first, the
// QPointer member turns null and the delete here does nothing. The error box is built anew for
// each message, with over-long words shortened before it is shown.
QtUserDialogs::~QtUserDialogs()
{
    delete dialog_;
    delete save_dialog_;
    delete camera_dialog_;
    delete camera_save_dialog_;
}

std::optional<QString> QtUserDialogs::choose_file_to_open(QWidget* parent)
{
    // Null on the first call, and again if the earlier parent has been destroyed and took the
    // dialog with it; both cases build a new one.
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
    // Set only on acceptance, so cancelling keeps the previously accepted name as the next
    // suggestion.
    last_name_ = chosen.front();
    return last_name_;
}

std::optional<QString> QtUserDialogs::choose_file_to_save(QWidget* parent)
{
    if (save_dialog_ == nullptr) {
        save_dialog_ = new QFileDialog(parent);
        save_dialog_->setObjectName(QStringLiteral("SaveDialog1"));
        save_dialog_->setWindowTitle(QStringLiteral("Guardar imagen"));
        save_dialog_->setAcceptMode(QFileDialog::AcceptSave);
        save_dialog_->setFileMode(QFileDialog::AnyFile);
        const QString png = QStringLiteral("Imagen PNG (*.png)");
        const QString svg = QStringLiteral("Imagen SVG (*.svg)");
        save_dialog_->setNameFilters({png, svg});
        // Matches the PNG filter, which is listed first and so is the one selected at the start.
        save_dialog_->setDefaultSuffix(QStringLiteral("png"));
        QFileDialog* dialog = save_dialog_;
        // Qt appends the default suffix to a name typed without an extension, so it has to follow
        // the filter: "casa" becomes "casa.svg" under the SVG filter and "casa.png" under the
        // other. picture_format_for() goes by that ending, not by the filter.
        QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, svg](const QString& f) {
            dialog->setDefaultSuffix(f == svg ? QStringLiteral("svg") : QStringLiteral("png"));
        });
    }
    if (save_dialog_->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = save_dialog_->selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return std::nullopt;
    }
    return chosen.front();
}

namespace {

// The chosen name of a dialog that ran, or nothing.
std::optional<QString> chosen_file(QFileDialog& dialog)
{
    const int result = dialog.exec();
    // As in choose_file_to_open(), the completer's list can stay on the screen after the dialog
    // closes, so it is hidden before the result is looked at.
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

QFileDialog* camera_dialog(QWidget* parent, const char* name, const QString& title,
                           QFileDialog::AcceptMode mode)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setAcceptMode(mode);
    // Opening needs a file that exists, while saving must also accept a name that is still new.
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilters({QStringLiteral("Cámaras (*.camera)"), QStringLiteral("Todos los archivos (*)")});
    dialog->setDefaultSuffix(QStringLiteral("camera"));
    dialog->setSizeGripEnabled(true);
    return dialog;
}

}  // namespace

std::optional<QString> QtUserDialogs::choose_camera_to_open(QWidget* parent)
{
    if (camera_dialog_ == nullptr) {
        camera_dialog_ = camera_dialog(parent, "AbrirCamaraDialog1", QStringLiteral("Abrir cámara"),
                                       QFileDialog::AcceptOpen);
    }
    return chosen_file(*camera_dialog_);
}

std::optional<QString> QtUserDialogs::choose_camera_to_save(QWidget* parent)
{
    if (camera_save_dialog_ == nullptr) {
        camera_save_dialog_ = camera_dialog(parent, "GuardarCamaraDialog1", QStringLiteral("Guardar cámara"),
                                            QFileDialog::AcceptSave);
    }
    return chosen_file(*camera_save_dialog_);
}

// Splits at each single blank and joins with the same, so runs of blanks keep their length. With a
// `max_width` of 400, a word 1000 pixels wide is elided to fit 400 and a neighbour of 60 stays as
// it is.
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
    // Half the available width, for example 960 pixels on a screen 1920 wide; 400 when no screen
    // is known.
    const int max_width = screen != nullptr ? screen->availableGeometry().width() / 2 : 400;
    const QString shown = shortened_to_width(text, box.fontMetrics(), max_width);
    // The text differs only if a word was shortened, so the details button appears just when there
    // is something more to read.
    if (shown != text) {
        box.setText(shown);
        box.setDetailedText(text);
    }
    box.exec();
}

}  // namespace mirador::ui
