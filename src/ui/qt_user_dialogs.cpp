#include "qt_user_dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QMessageBox>

namespace mirador::ui {

QtUserDialogs::~QtUserDialogs()
{
    delete dialog_;
}

std::optional<QString> QtUserDialogs::choose_file_to_open(QWidget* parent)
{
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
    last_name_ = chosen.front();
    return last_name_;
}

void QtUserDialogs::show_error(QWidget* parent, const QString& text, const QString& details)
{
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setInformativeText(details);
    box.exec();
}

}  // namespace mirador::ui
