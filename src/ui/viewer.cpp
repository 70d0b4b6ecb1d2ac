#include "viewer.h"

#include <QLocale>

#include "control_panel.h"
#include "scene_window.h"

namespace mirador::ui {

QString locale_decimal_separator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QStringLiteral(".") : point;
}

Viewer::Viewer(UserDialogs& dialogs, const QString& decimal_separator)
    : panel_(std::make_unique<ControlPanel>(state_, dialogs, decimal_separator)),
      scene_(std::make_unique<SceneWindow>())
{
    panel_->attach_scene_window(*scene_);
}

Viewer::~Viewer() = default;

void Viewer::show()
{
    panel_->show();
}

}  // namespace mirador::ui
