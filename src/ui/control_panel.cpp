// SPDX-License-Identifier: MIT
#include "ui/control_panel.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <string_view>

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QWindow>

#include "app/texts.h"
#include "core/printable.h"
#include "ui/scene_surface.h"
#include "core/failure.h"
#include "ui/field_help.h"
#include "core/open_scene.h"
#include "io/output_file.h"
#include "view_settings/camera_file.h"
#include "ui/picture_file.h"
#include "ui/scene_loader.h"
#include "core/report.h"
#include "ui/scene_window.h"
#include "ui/stages_window.h"
#include "ui/user_dialogs.h"
#include "viewing/drawing.h"
#include "viewing/trace.h"

namespace mirador::ui {

namespace {

struct LabelLayout {
    const char* name;
    int left, top, width, height;
    const char* caption;
};

constexpr LabelLayout kLabels[] = {
    {"Label1", 88, 24, 81, 13, "X          Y          Z"},
    {"Label2", 40, 40, 22, 13, "VRP"},
    {"Label3", 40, 64, 22, 13, "VPN"},
    {"Label4", 40, 88, 22, 13, "VUP"},
    {"Label5", 40, 112, 22, 13, "PRP"},
    {"Label6", 56, 140, 6, 13, "F"},
    {"Label7", 136, 140, 7, 13, "B"},
    {"Label8", 48, 168, 130, 13, "(u-min, u-max, v-min, v-max)"},
};

// Where Edit1 to Edit18 stand, by edit number; their names and initial
// texts come from the core's field table.
constexpr QPoint kFieldPositions[kFieldCount] = {
    {72, 40},  {112, 40},  {152, 40},                // VRP
    {72, 64},  {112, 64},  {152, 64},                // VPN
    {72, 88},  {112, 88},  {152, 88},                // VUP
    {72, 112}, {112, 112}, {152, 112},               // PRP
    {72, 136}, {152, 136},                           // F, B
    {40, 184}, {120, 184}, {80, 184}, {160, 184},    // u-min, v-min, u-max, v-max
};
constexpr int kFieldWidth = 33;
constexpr int kFieldHeight = 21;

// The first local file among the dragged URLs, as the bytes the system names
// it by: the URL's path is percent-encoded bytes, decoded without a detour
// through text, so names that are not valid in the locale's encoding stay
// whole.
std::optional<std::string> dropped_file(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls()) {
        return std::nullopt;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            const QByteArray path =
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
            if (!path.isEmpty()) {
                return path.toStdString();
            }
        }
    }
    return std::nullopt;
}

// A camera file by its name's extension, or by the MIME type the system's
// database gives a regular file (its content is read only then: a FIFO would
// hold the panel up).
bool is_camera_path(const std::string& path)
{
    if (is_camera_file_name(path)) {
        return true;
    }
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    if (!QFileInfo(name).isFile()) {
        return false;
    }
    return QMimeDatabase().mimeTypeForFile(name).inherits(QStringLiteral("application/x-mirador3d-camera"));
}

// Sets a field's text and shows its start, so that a long number shows its
// sign and first digits.
void set_field_text(QLineEdit* edit, const std::string& text)
{
    edit->setText(QString::fromStdString(text));
    edit->setCursorPosition(0);
}

}  // namespace

ControlPanel::ControlPanel(ViewerState& state, UserDialogs& dialogs,
                           const QString& decimal_separator, QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      dialogs_(dialogs),
      decimal_separator_(decimal_separator.toStdString())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Mirador 3D"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);

    build_controls();
    add_stages_entry();
    move(kLeft, kTop);
    resize(kOuterWidth, kOuterHeight);

    // Repaints that the platform asks for arrive as expose events of the
    // window; internal repaints of single controls (a blinking cursor) do not.
    create();
    windowHandle()->installEventFilter(this);

    initialize_viewer_state(state_);
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::build_controls()
{
    QMenuBar* menu_bar = menuBar();
    menu_bar->setObjectName(QStringLiteral("MainMenu1"));
    menu_bar->setNativeMenuBar(false);
    QMenu* file_menu = menu_bar->addMenu(QStringLiteral("&Archivo"));
    file_menu->setObjectName(QStringLiteral("Archivo1"));
    file_menu->menuAction()->setObjectName(QStringLiteral("Archivo1"));
    QAction* open_action = file_menu->addAction(QStringLiteral("&Abrir..."));
    open_action->setObjectName(QStringLiteral("Abrir1"));
    QAction* separator = file_menu->addSeparator();
    separator->setObjectName(QStringLiteral("N1"));
    QAction* exit_action = file_menu->addAction(QStringLiteral("&Salir"));
    exit_action->setObjectName(QStringLiteral("Salir1"));
    // The picture's and the camera's entries come after the menu's own three,
    // set apart by a second separator.
    QAction* files_separator = file_menu->addSeparator();
    files_separator->setObjectName(QStringLiteral("N2"));
    QAction* save_picture_action = file_menu->addAction(QStringLiteral("&Guardar imagen..."));
    save_picture_action->setObjectName(QStringLiteral("GuardarImagen1"));
    QAction* open_camera_action = file_menu->addAction(QStringLiteral("Abrir &cámara..."));
    open_camera_action->setObjectName(QStringLiteral("AbrirCamara1"));
    QAction* save_camera_action = file_menu->addAction(QStringLiteral("Guardar cá&mara..."));
    save_camera_action->setObjectName(QStringLiteral("GuardarCamara1"));
    connect(open_camera_action, &QAction::triggered, this, &ControlPanel::open_camera_command);
    connect(save_camera_action, &QAction::triggered, this, &ControlPanel::save_camera_command);
    connect(open_action, &QAction::triggered, this, &ControlPanel::open_command);
    connect(save_picture_action, &QAction::triggered, this, &ControlPanel::save_picture_command);
    connect(exit_action, &QAction::triggered, this, &ControlPanel::exit_command);

    QMenu* view_menu = menu_bar->addMenu(QStringLiteral("&Ver"));
    view_menu->setObjectName(QStringLiteral("Ver1"));
    view_menu->menuAction()->setObjectName(QStringLiteral("Ver1"));
    QAction* fit_action = view_menu->addAction(QStringLiteral("&Ajustar al modelo"));
    fit_action->setObjectName(QStringLiteral("AjustarAlModelo1"));
    QAction* initial_camera_action = view_menu->addAction(QStringLiteral("&Cámara inicial"));
    initial_camera_action->setObjectName(QStringLiteral("CamaraInicial1"));
    connect(fit_action, &QAction::triggered, this, &ControlPanel::fit_command);
    connect(initial_camera_action, &QAction::triggered, this, &ControlPanel::initial_camera_command);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    for (const LabelLayout& spec : kLabels) {
        auto* label = new QLabel(QString::fromUtf8(spec.caption), client);
        label->setObjectName(QString::fromLatin1(spec.name));
        // Labels size themselves to their text, never smaller than laid out.
        const QSize text = label->sizeHint();
        label->setGeometry(spec.left, spec.top, std::max(spec.width, text.width()),
                           std::max(spec.height, text.height()));
    }

    const FieldTexts initial = initial_field_texts(decimal_separator_);
    for (const FieldDescriptor& descriptor : kFields) {
        const auto i = static_cast<std::size_t>(descriptor.edit - 1);
        auto* edit = new QLineEdit(client);
        edit->setObjectName(QString::fromLatin1(descriptor.control.data(),
                                                static_cast<qsizetype>(descriptor.control.size())));
        edit->setGeometry(QRect(kFieldPositions[i], QSize(kFieldWidth, kFieldHeight)));
        // The fields are narrow: give the text the style's inner margins, so
        // that five characters such as 28.28 show whole.
        edit->setTextMargins(-1, 0, -2, 0);
        const int number = descriptor.edit;
        connect(edit, &QLineEdit::textChanged, this, [this, edit, number](const QString& text) {
            shown_since_change_.clear();
            edit->setToolTip(field_tooltip(number, text));
        });
        connect(edit, &QLineEdit::returnPressed, this, &ControlPanel::redraw_command);
        set_field_text(edit, initial[i]);
        edit->installEventFilter(this);
        fields_[i] = edit;
    }

    redraw_button_ = new QPushButton(QStringLiteral("Redibujar"), client);
    redraw_button_->setObjectName(QStringLiteral("Button1"));
    redraw_button_->setGeometry(72, 296, 75, 25);
    redraw_button_->setAutoDefault(false);
    connect(redraw_button_, &QPushButton::clicked, this, &ControlPanel::redraw_command);

    auto* group = new QGroupBox(QStringLiteral("Tipo de proyección"), client);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    group->setGeometry(56, 216, 121, 65);
    perspective_ = new QRadioButton(QStringLiteral("Perspectiva"), group);
    perspective_->setObjectName(QStringLiteral("RadioGroup1Item0"));
    perspective_->setGeometry(8, 18, 105, 17);
    auto* parallel = new QRadioButton(QStringLiteral("Paralela"), group);
    parallel->setObjectName(QStringLiteral("RadioGroup1Item1"));
    parallel->setGeometry(8, 40, 105, 17);
    projection_ = new QButtonGroup(this);
    projection_->addButton(perspective_, 0);
    projection_->addButton(parallel, 1);
    perspective_->setChecked(true);
    connect(projection_, &QButtonGroup::idToggled, this, &ControlPanel::projection_toggled);
    perspective_->installEventFilter(this);
    parallel->installEventFilter(this);

    exit_button_ = new QPushButton(QStringLiteral("Salir"), client);
    exit_button_->setObjectName(QStringLiteral("Button2"));
    exit_button_->setGeometry(72, 336, 75, 25);
    exit_button_->setAutoDefault(false);
    connect(exit_button_, &QPushButton::clicked, this, &ControlPanel::exit_command);

    // Tab order: Button1, the projection choice, Edit1 to Edit18, Button2.
    QWidget* previous = redraw_button_;
    const auto chain = [&previous](QWidget* next) {
        setTabOrder(previous, next);
        previous = next;
    };
    chain(perspective_);
    chain(parallel);
    for (QLineEdit* edit : fields_) {
        chain(edit);
    }
    chain(exit_button_);
    redraw_button_->setFocus();

    setAcceptDrops(true);
    installEventFilter(this);
}

void ControlPanel::attach_scene_window(SceneWindow& scene)
{
    scene_ = &scene;
    scene.setAcceptDrops(true);
    scene.installEventFilter(this);
}

QLineEdit* ControlPanel::field(int number) const
{
    assert(number >= 1 && number <= kFieldCount);
    return fields_[static_cast<std::size_t>(number - 1)];
}

void ControlPanel::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!outer_size_fitted_) {
        // The outer size includes the frame, which is known once shown.
        outer_size_fitted_ = true;
        const QSize frame = frameGeometry().size() - size();
        const QSize laid_out(kOuterWidth - frame.width(), kOuterHeight - frame.height());
        resize(laid_out);
        // The controls stand where they are laid out: a smaller window would
        // hide some of them.
        setMinimumSize(laid_out);
    }
}

bool ControlPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        // An expose that hides the window (isExposed false) paints nothing.
        if (windowHandle()->isExposed()) {
            schedule_redraw();
        }
    } else if (handle_file_drag(event)) {
        return true;
    } else if (qobject_cast<QRadioButton*>(watched) != nullptr) {
        // The projection group is one stop of the tab order, and Tab into it
        // lands on the checked button (Qt would pick the one focused last).
        auto* button = static_cast<QRadioButton*>(watched);
        QAbstractButton* checked = projection_->checkedButton();
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (checked != nullptr && checked != button &&
                (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
                checked->setFocus(reason);
            }
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool back = key->key() == Qt::Key_Backtab ||
                              (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier);
            if (key->key() == Qt::Key_Tab || back) {
                QWidget* next = back ? static_cast<QWidget*>(redraw_button_) : fields_[0];
                next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool ControlPanel::handle_file_drag(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    auto* drag = static_cast<QDropEvent*>(event);
    std::optional<std::string> path = dropped_file(drag->mimeData());
    if (!path) {
        return false;
    }
    drag->acceptProposedAction();
    if (type == QEvent::Drop) {
        // Opened once the drop is over, so that an error box does not hold
        // up the program the file came from.
        QMetaObject::invokeMethod(
            this, [this, file = std::move(*path)] { open_path(file); }, Qt::QueuedConnection);
    }
    return true;
}

void ControlPanel::schedule_redraw()
{
    // The redraw runs right after the repaint, never inside it, so that no
    // box opens inside a paint; repaints before it runs make one redraw.
    if (redraw_scheduled_) {
        return;
    }
    redraw_scheduled_ = true;
    QMetaObject::invokeMethod(this, &ControlPanel::run_scheduled_redraw, Qt::QueuedConnection);
}

void ControlPanel::run_scheduled_redraw()
{
    redraw_scheduled_ = false;
    run_redraw(Origin::Repaint);
}

void ControlPanel::redraw_command()
{
    run_redraw(Origin::Command);
}

void ControlPanel::projection_toggled(int id, bool checked)
{
    if (!checked) {
        return;
    }
    state_.params.projection = id != 0 ? Projection::Parallel : Projection::Perspective;
    run_redraw(Origin::Command);
}

void ControlPanel::run_redraw(Origin origin)
{
    if (scene_ == nullptr) {
        return;
    }
    bool drawing = false;
    const std::optional<FailureReport> failure = attempt([&] {
        // The scene window comes to the front but never takes the keyboard;
        // while a modal box is open (a repaint behind the file dialog or an
        // error box) it is not put over the box either.
        scene_->show_without_activating(QApplication::activeModalWidget() == nullptr);
        state_.params.viewport = {0, scene_->client_width(), 0, scene_->client_height()};
        FieldTexts texts;
        FieldTextViews views;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i] = fields_[i]->text().toStdString();
            views[i] = texts[i];
        }
        read_fields(state_.params, views, decimal_separator_);
        drawing = true;
        unread_failure_.reset();
        erase_scene();
        draw_scene();
    });
    if (!failure) {
        shown_since_change_.clear();
    } else if (!drawing) {
        // Nothing is drawn; but a picture of the other projection does not
        // stay beside the projection chosen.
        if (scene_projection_ != state_.params.projection) {
            erase_scene();
            scene_->present();
        }
        unread_failure_ = *failure;
        if (stages_ && stages_->isVisible()) {
            show_last_redraw_in_stages();
        }
    }
    if (failure) {
        report(*failure, origin);
    }
    emit redraw_command_finished();
    if (open_after_start_) {
        const std::string path = std::move(*open_after_start_);
        open_after_start_.reset();
        open_path(path);
    }
}

void ControlPanel::open_after_start(const std::string& path)
{
    open_after_start_ = path;
}

void ControlPanel::open_command()
{
    if (scene_ == nullptr) {
        return;
    }
    const std::optional<QString> name = dialogs_.choose_file_to_open(this);
    if (!name) {
        return;
    }
    open_file(QFile::encodeName(*name).toStdString());
}

void ControlPanel::open_file(const std::string& path)
{
    if (scene_ == nullptr) {
        return;
    }
    // A second open while one is loading (a drop queued meanwhile) is dropped.
    if (loading_) {
        return;
    }
    loading_ = true;
    const std::optional<FailureReport> failure = attempt(
        [&] {
            const OpenOutcome opened = open_scene_with_progress(this, state_, path, decimal_separator_);
            if (opened.cancelled) {
                return;  // nothing changed
            }
            show_fitted(opened.texts);
            unread_failure_.reset();
            erase_scene();
            draw_scene();
        },
        path);
    loading_ = false;
    if (failure) {
        report(*failure, Origin::Command);
    }
}

void ControlPanel::save_picture_command()
{
    if (scene_ == nullptr) {
        return;
    }
    const std::optional<QString> name = dialogs_.choose_file_to_save(this);
    if (!name) {
        return;
    }
    if (const auto failure = attempt([&] { save_scene_picture(*scene_, *name); })) {
        report(*failure, Origin::Command);
    }
}

void ControlPanel::open_path(const std::string& path)
{
    if (is_camera_path(path)) {
        open_camera_file(path);
    } else {
        open_file(path);
    }
}

void ControlPanel::open_camera_command()
{
    const std::optional<QString> name = dialogs_.choose_camera_to_open(this);
    if (name) {
        open_camera_file(QFile::encodeName(*name).toStdString());
    }
}

void ControlPanel::save_camera_command()
{
    const std::optional<QString> name = dialogs_.choose_camera_to_save(this);
    if (name) {
        save_camera_file(QFile::encodeName(*name).toStdString());
    }
}

void ControlPanel::open_camera_file(const std::string& path)
{
    CameraFile camera;
    if (const auto failure = attempt([&] { camera = read_camera_file(path); })) {
        report(*failure, Origin::Command);
        return;
    }
    const FieldTexts texts = field_texts_of(camera, decimal_separator_);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        set_field_text(fields_[i], texts[i]);
    }
    {
        const QSignalBlocker quiet(projection_);
        projection_->button(camera.projection == Projection::Parallel ? 1 : 0)->setChecked(true);
    }
    state_.params.projection = camera.projection;
    run_redraw(Origin::Command);
}

void ControlPanel::save_camera_file(const std::string& path)
{
    const auto failure = attempt([&] {
        FieldTexts texts;
        FieldTextViews views;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i] = fields_[i]->text().toStdString();
            views[i] = texts[i];
        }
        // Only texts that read are saved; the parameters stay as they are.
        ViewParams scratch = state_.params;
        read_fields(scratch, views, decimal_separator_);
        const CameraFile camera = camera_file_of_fields(texts, state_.params.projection, decimal_separator_);
        io::OutputFile file(path);
        file.stream() << camera_file_text(camera);
        file.commit();
    });
    if (failure) {
        report(*failure, Origin::Command);
    }
}

void ControlPanel::fit_command()
{
    if (scene_ == nullptr) {
        return;
    }
    const std::optional<FailureReport> failure = attempt([&] {
        show_fitted(refit_scene(state_, decimal_separator_));
        scene_->show_without_activating();
        unread_failure_.reset();
        erase_scene();
        draw_scene();
    });
    if (failure) {
        report(*failure, Origin::Command);
    }
}

void ControlPanel::initial_camera_command()
{
    const FieldTexts texts = initial_field_texts(decimal_separator_);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        set_field_text(fields_[i], texts[i]);
    }
    {
        const QSignalBlocker quiet(projection_);
        perspective_->setChecked(true);
    }
    state_.params.projection = Projection::Perspective;
    run_redraw(Origin::Command);
}

void ControlPanel::show_fitted(const std::optional<FieldTexts>& texts)
{
    // A model without vertices has nothing to frame: the fields stay.
    if (!texts) {
        return;
    }
    for (std::size_t i = 0; i < texts->size(); ++i) {
        set_field_text(fields_[i], (*texts)[i]);
    }
    // The fit is a perspective view; the choice follows it without running
    // a second redraw.
    const QSignalBlocker quiet(projection_);
    perspective_->setChecked(true);
}

void ControlPanel::exit_command()
{
    QCoreApplication::quit();
}

void ControlPanel::erase_scene()
{
    scene_->erase();
    scene_projection_ = state_.params.projection;
}

void ControlPanel::draw_scene()
{
    // The trace is recorded only while "Etapas" is open to show it.
    if (!stages_ || !stages_->isVisible()) {
        SceneSurface surface(*scene_);
        redraw(state_.params, state_.model, surface);
        return;
    }
    TraceRecorder recorder;
    try {
        SceneSurface surface(*scene_);
        redraw(state_.params, state_.model, surface, &recorder);
    } catch (const Failure& failure) {
        stages_->show_trace(state_.params, state_.model, recorder.trace(),
                            diagnose(failure, diagnosis_context()).hints);
        throw;
    }
    stages_->show_trace(state_.params, state_.model, recorder.trace(),
                        warn(diagnosis_context(), tally_edges(recorder.trace())).hints);
}

void ControlPanel::add_stages_entry()
{
    // After the entries of "&Ver", set apart from them.
    QMenu* view_menu = menuBar()->findChild<QMenu*>(QStringLiteral("Ver1"));
    assert(view_menu != nullptr);
    view_menu->addSeparator();
    QAction* stages_action = view_menu->addAction(QStringLiteral("&Etapas del proceso"));
    stages_action->setObjectName(QStringLiteral("EtapasDelProceso1"));
    connect(stages_action, &QAction::triggered, this, &ControlPanel::stages_command);
}

void ControlPanel::stages_command()
{
    const bool first = !stages_;
    if (first) {
        stages_ = std::make_unique<StagesWindow>(dialogs_, QString::fromStdString(decimal_separator_));
        stages_->setWindowIcon(windowIcon());
    }
    show_last_redraw_in_stages();
    if (first || !stages_->isVisible()) {
        place_stages_window();
    }
    stages_->show();
    stages_->raise();
    stages_->activateWindow();
}

void ControlPanel::place_stages_window()
{
    // Beside the scene window, on the side with more room, never over it,
    // and within the screen: a redraw brings the scene window to the front,
    // which would cover it. Its frame is taken to be as wide as the scene
    // window's.
    const QRect screen = this->screen()->availableGeometry();
    const QRect scene = scene_ != nullptr ? scene_->frameGeometry() : frameGeometry();
    // Some window managers tell the frame only later: allow for a title
    // bar and borders at least.
    const QSize reported = scene_ != nullptr ? scene_->frameGeometry().size() - scene_->size() : QSize();
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QSize frame = reported.expandedTo(QSize(8, title + 8));
    const QSize room = screen.size() - frame;
    QSize size = stages_->sizeHint().expandedTo(stages_->minimumSizeHint()).boundedTo(room);
    const int gap = 8;
    const int right_room = screen.right() - scene.right() - gap - frame.width();
    const int left_room = scene.left() - screen.left() - gap - frame.width();
    const int minimum = stages_->minimumSizeHint().width();
    int x = 0;
    if (right_room >= size.width() || right_room >= left_room) {
        size.setWidth(std::max(std::min(size.width(), right_room), minimum));
        x = scene.right() + 1 + gap;
    } else {
        size.setWidth(std::max(std::min(size.width(), left_room), minimum));
        x = scene.left() - gap - frame.width() - size.width();
    }
    // Level with the scene window, shorter if need be (the tables scroll).
    const int least = stages_->minimumSizeHint().height();
    const int below = screen.bottom() + 1 - scene.top() - frame.height();
    size.setHeight(std::min(std::max(std::min(size.height(), below), least), room.height()));
    const int outer_width = size.width() + frame.width();
    const int outer_height = size.height() + frame.height();
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - outer_width));
    const int y = std::clamp(scene.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - outer_height));
    stages_->resize(size);
    stages_->move(x, y);
}

void ControlPanel::show_last_redraw_in_stages()
{
    if (unread_failure_) {
        // The last redraw stopped reading the fields: it computed nothing.
        stages_->show_failure_before_drawing(unread_failure_->in_words, unread_failure_->message,
                                             unread_failure_->diagnosis.hints);
        return;
    }
    // The last redraw again, with the parameters it drew with, onto no
    // picture: the scene window keeps what it shows.
    NoPicture surface(scene_ ? scene_->client_height() : state_.params.viewport.y_max);
    TraceRecorder recorder;
    std::vector<std::string> hints;
    try {
        redraw(state_.params, state_.model, surface, &recorder);
        hints = warn(diagnosis_context(), tally_edges(recorder.trace())).hints;
    } catch (const Failure& failure) {
        // Reported when that redraw ran; the trace ends with it.
        hints = diagnose(failure, diagnosis_context()).hints;
    } catch (const std::bad_alloc&) {
    }
    stages_->show_trace(state_.params, state_.model, recorder.trace(), hints);
}

DiagnosisContext ControlPanel::diagnosis_context() const
{
    DiagnosisContext context;
    context.language = Language::Spanish;
    context.decimal_separator = decimal_separator_;
    context.params = &state_.params;
    context.model = &state_.model;
    context.client_height = scene_ != nullptr ? scene_->client_height() : 0;
    return context;
}

std::optional<ControlPanel::FailureReport> ControlPanel::attempt(const std::function<void()>& command,
                                                                 std::string_view scene_path)
{
    try {
        command();
        return std::nullopt;
    } catch (const Failure& failure) {
        DiagnosisContext context = diagnosis_context();
        context.scene_path = scene_path;
        return FailureReport{QString::fromStdString(app::box_message(failure)),
                             QString::fromStdString(app::failure_in_words(failure)), diagnose(failure, context),
                             printable(scene_path)};
    } catch (const std::bad_alloc& failure) {
        return FailureReport{QString::fromStdString(app::box_message(failure)),
                             QString::fromStdString(app::failure_in_words(failure)), {}, {}};
    }
}

void ControlPanel::report(const FailureReport& failure, Origin origin)
{
    if (origin == Origin::Repaint && shown_since_change_.count(failure.message) != 0) {
        // Shown already, and nothing has changed since: the repaint is most
        // likely the one that closing its box caused.
        return;
    }
    if (box_open_) {
        // Never two boxes at once: it waits for the open one to close, once.
        const bool waiting = std::any_of(waiting_reports_.begin(), waiting_reports_.end(),
                                         [&](const FailureReport& r) { return r.message == failure.message; });
        if (!waiting && (origin == Origin::Command || shown_since_change_.count(failure.message) == 0)) {
            waiting_reports_.push_back(failure);
        }
        return;
    }
    box_open_ = true;
    show_report(failure);
    while (!waiting_reports_.empty()) {
        const FailureReport next = std::move(waiting_reports_.front());
        waiting_reports_.pop_front();
        if (shown_since_change_.count(next.message) == 0) {
            show_report(next);
        }
    }
    box_open_ = false;
}

void ControlPanel::show_report(const FailureReport& failure)
{
    shown_since_change_.insert(failure.message);
    QStringList details;
    for (const std::string& hint : failure.diagnosis.hints) {
        details << QString::fromStdString(app::detail_line(hint, failure.file));
    }
    dialogs_.show_error(this, QString::fromStdString(report_text(failure.message.toStdString())),
                        details.join(QLatin1Char('\n')));
    // The fields the diagnosis names, ready to be corrected: the first has
    // the focus, and each has its whole text selected with the cursor at its
    // start, so that it still shows its start. The selections follow the
    // focus, since a field that loses the focus loses its selection.
    const std::vector<int>& named = failure.diagnosis.fields;
    if (!named.empty()) {
        field(named.front())->setFocus(Qt::OtherFocusReason);
    }
    for (const int n : named) {
        QLineEdit* edit = field(n);
        const auto length = static_cast<int>(edit->text().size());
        edit->setSelection(length, -length);
    }
}

}  // namespace mirador::ui
