// The real boxes: Qt's file dialog ("OpenDialog1": every file listed, no
// filter, any name accepted, the last name offered again) and a critical
// message box titled with the application's title and one OK button, the
// details as its informative text.
#pragma once

#include <QPointer>
#include <QString>

#include "user_dialogs.h"

class QFileDialog;

namespace mirador::ui {

inline const QString kApplicationTitle = QStringLiteral("Mirador 3D");

class QtUserDialogs : public UserDialogs {
public:
    QtUserDialogs() = default;
    ~QtUserDialogs() override;
    QtUserDialogs(const QtUserDialogs&) = delete;
    QtUserDialogs& operator=(const QtUserDialogs&) = delete;

    std::optional<QString> choose_file_to_open(QWidget* parent) override;
    void show_error(QWidget* parent, const QString& text, const QString& details) override;

private:
    QPointer<QFileDialog> dialog_;
    QString last_name_;
};

}  // namespace mirador::ui
