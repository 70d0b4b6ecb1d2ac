// SPDX-License-Identifier: MIT
#include "ui/viewer.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/control_panel.h"
#include "ui/scene_window.h"
#include "ui/window_icon.h"

namespace mirador::ui {

// Builds the viewer from its two windows and supplies two start-up helpers for the locale and Qt's
// texts. The constructor ties the panel to the scene window, and the drawing state stays with the
// panel's own viewer.
QString locale_decimal_separator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QStringLiteral(".") : point;
}

bool install_spanish_qt_texts(QTranslator& translator)
{
    if (!translator.load(QStringLiteral("qtbase_es"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    // Qt keeps just the pointer, so `translator` must outlive its use by the application.
    return QCoreApplication::installTranslator(&translator);
}

Viewer::Viewer(UserDialogs& dialogs, const QString& decimal_separator)
    : panel_(std::make_unique<ControlPanel>(dialogs, decimal_separator)),
      scene_(std::make_unique<SceneWindow>())
{
    panel_->attach_scene_window(*scene_);
    const QIcon icon = window_icon();
    panel_->setWindowIcon(icon);
    scene_->setWindowIcon(icon);
}

// Defined here because unique_ptr needs the complete window types, which the header only declares.
Viewer::~Viewer() = default;

ViewerState& Viewer::state()
{
    return panel_->viewer().state();
}

void Viewer::show()
{
    panel_->show();
}

}  // namespace mirador::ui
