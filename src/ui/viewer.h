// SPDX-License-Identifier: MIT
// The viewer's start-up: one state, the control panel first (its creation
// sets up the house and the start-up camera), the scene window second (it
// shows itself), then the panel is shown and its first repaint draws.
#pragma once

#include <memory>

#include <QString>

class QTranslator;

#include "core/viewer_state.h"

namespace mirador::ui {

class ControlPanel;
class SceneWindow;
class UserDialogs;

// The decimal separator of the user's locale, "." where it sets none.
QString locale_decimal_separator();

// Loads Qt's own Spanish texts (the file dialog, the buttons of message
// boxes) into `translator` and installs it in the application, whatever the
// user's locale, since the whole interface is Spanish. False when the
// translations are not installed; Qt's English texts then stay.
bool install_spanish_qt_texts(QTranslator& translator);

class Viewer {
public:
    Viewer(UserDialogs& dialogs, const QString& decimal_separator);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // Shows the control panel; its first repaint makes the first drawing.
    void show();

    ViewerState& state();
    ControlPanel& panel() { return *panel_; }
    SceneWindow& scene() { return *scene_; }

private:
    std::unique_ptr<ControlPanel> panel_;
    std::unique_ptr<SceneWindow> scene_;
};

}  // namespace mirador::ui
