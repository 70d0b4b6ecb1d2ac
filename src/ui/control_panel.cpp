// SPDX-License-Identifier: MIT
#include "ui/control_panel.h"

#include <algorithm>
#include <cassert>
#include <memory>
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
#include <QMetaObject>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QWindow>

#include "ui/scene_surface.h"
#include "core/failure.h"
#include "ui/field_help.h"
#include "ui/field_style.h"
#include "core/open_scene.h"
#include "io/output_file.h"
#include "view_settings/camera_file.h"
#include "ui/picture_file.h"
#include "ui/scene_loader.h"
#include "core/report.h"
#include "ui/scene_window.h"
#include <QTimer>

#include "app/texts.h"
#include "exercise/exercise.h"
#include "ui/exercise_window.h"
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

// A camera file by its name's extension or by its first line, whatever its
// name (only a regular file's first bytes are read: a FIFO would hold the
// panel up).
bool is_camera_path(const std::string& path)
{
    return is_camera_file_name(path) || starts_as_camera_file(camera_signature_of(path));
}

// An exercise file or a student's variant, by its name's extension.
bool is_exercise_name(std::string_view path) { return path.ends_with(".exercise"); }

// Sets a field's text and shows its start, so that a long number shows its
// sign and first digits.
void set_field_text(QLineEdit* edit, const std::string& text)
{
    edit->setText(QString::fromStdString(text));
    edit->setCursorPosition(0);
}

}  // namespace

ControlPanel::ControlPanel(UserDialogs& dialogs, const QString& decimal_separator, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      decimal_separator_(decimal_separator.toStdString()),
      viewer_(*this, decimal_separator_),
      homework_(decimal_separator_)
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
    add_presets_entry();
    add_presentation_entry();
    add_edit_menu();
    add_exercise_entry();
    move(kLeft, kTop);
    resize(kOuterWidth, kOuterHeight);

    // Repaints that the platform asks for arrive as expose events of the
    // window; internal repaints of single controls (a blinking cursor) do not.
    create();
    windowHandle()->installEventFilter(this);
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
        edit->setStyle(field_style());
        // The field paints its own background in the panel's colour, the
        // pixels the panel would paint behind its frame: a field whose text
        // changes then repaints alone, not the panel and its client area
        // under it.
        edit->setBackgroundRole(QPalette::Window);
        edit->setAutoFillBackground(true);
        const int number = descriptor.edit;
        connect(edit, &QLineEdit::textChanged, this, [this, edit, number](const QString& text) {
            std::string& shown = shown_texts_[static_cast<std::size_t>(number - 1)];
            shown = text.toStdString();
            viewer_.set_field_text(number, shown);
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
    SceneWindow::Gestures gestures;
    gestures.drag_began = [this] { viewer_.begin_gesture(); };
    gestures.dragged = [this](double dx, double dy, bool panning) { viewer_.drag(dx, dy, panning); };
    gestures.drag_ended = [this] { viewer_.end_gesture(); };
    gestures.zoomed = [this](int notches) { viewer_.wheel(notches); };
    gestures.arrow = [this](ArrowKey key, bool panning) { viewer_.arrow_key(key, panning); };
    scene.set_gestures(std::move(gestures));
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
    } else if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched) != nullptr) {
        // The fields have no undo of their own: Ctrl+Z is the camera's, which
        // brings back their texts exactly.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier)) {
            return true;
        }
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
    if (scene_ != nullptr) viewer_.redraw(app::Origin::Repaint);
}

void ControlPanel::redraw_command()
{
    if (scene_ != nullptr) viewer_.redraw(app::Origin::Command);
}

void ControlPanel::projection_toggled(int id, bool checked)
{
    if (!checked || scene_ == nullptr) {
        return;
    }
    viewer_.choose_projection(id != 0 ? Projection::Parallel : Projection::Perspective);
}

void ControlPanel::open_after_start(const std::string& path)
{
    if (!is_exercise_name(path)) {
        viewer_.open_after_start(path);
        return;
    }
    // An exercise once the first redraw has ended, outside it: its dialog
    // and boxes never open within a redraw.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(this, &ControlPanel::redraw_command_finished, this, [this, path, once] {
        disconnect(*once);
        QMetaObject::invokeMethod(this, [this, path] { open_exercise_file(path); }, Qt::QueuedConnection);
    });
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
    // A camera file chosen here is taken as "Abrir cámara..." takes it, an
    // exercise as "Abrir ejercicio..." opens it.
    if (is_exercise_name(path)) {
        open_exercise_file(path);
    } else if (scene_ != nullptr) {
        viewer_.open_path(path);
    }
}

void ControlPanel::save_picture_command()
{
    if (scene_ == nullptr) {
        return;
    }
    const std::optional<QString> name = dialogs_.choose_file_to_save(this);
    if (name) {
        viewer_.save_picture(QFile::encodeName(*name).toStdString());
    }
}

void ControlPanel::open_path(const std::string& path)
{
    if (is_exercise_name(path)) {
        open_exercise_file(path);
    } else if (scene_ != nullptr) {
        viewer_.open_path(path);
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
    if (scene_ != nullptr) viewer_.open_camera_file(path);
}

void ControlPanel::save_camera_file(const std::string& path)
{
    viewer_.save_camera_file(path);
}

void ControlPanel::fit_command()
{
    if (scene_ != nullptr) viewer_.fit();
}

void ControlPanel::initial_camera_command()
{
    if (scene_ != nullptr) viewer_.initial_camera();
}

void ControlPanel::exit_command()
{
    QCoreApplication::quit();
}

// ---- The viewer's face ----

void ControlPanel::show_scene()
{
    // The scene window comes to the front but never takes the keyboard;
    // while a modal box is open (a repaint behind the file dialog or an
    // error box) it is not put over the box either.
    scene_->show_without_activating(QApplication::activeModalWidget() == nullptr);
}

DeviceViewport ControlPanel::scene_viewport()
{
    return {0, scene_->client_width(), 0, scene_->client_height()};
}

void ControlPanel::erase_scene()
{
    scene_->erase();
}

void ControlPanel::draw_scene(const std::function<void(Surface&)>& drawing)
{
    SceneSurface surface(*scene_);
    drawing(surface);
}

void ControlPanel::present_scene()
{
    scene_->present();
}

void ControlPanel::show_field_texts(const FieldTexts& texts)
{
    // Compared with the texts as the fields hold them, kept as they change:
    // the fields' own texts need not be converted for each comparison.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (shown_texts_[i] != texts[i]) set_field_text(fields_[i], texts[i]);
    }
}

void ControlPanel::show_projection(Projection projection)
{
    // The choice follows the viewer's without running a second redraw.
    const QSignalBlocker quiet(projection_);
    projection_->button(projection == Projection::Parallel ? 1 : 0)->setChecked(true);
}

void ControlPanel::show_box(const app::Box& box)
{
    QStringList details;
    for (const std::string& line : box.details) {
        details << QString::fromStdString(line);
    }
    dialogs_.show_error(this, QString::fromStdString(box.text), details.join(QLatin1Char('\n')));
    // The fields the diagnosis names, ready to be corrected: the first has
    // the focus, and each has its whole text selected with the cursor at its
    // start, so that it still shows its start. The selections follow the
    // focus, since a field that loses the focus loses its selection.
    if (!box.fields.empty()) {
        field(box.fields.front())->setFocus(Qt::OtherFocusReason);
    }
    for (const int n : box.fields) {
        QLineEdit* edit = field(n);
        const auto length = static_cast<int>(edit->text().size());
        edit->setSelection(length, -length);
    }
    viewer_.box_closed();
}

void ControlPanel::load_scene(const std::string& path)
{
    app::SceneLoad load;
    try {
        ViewerState loaded = viewer_.state();
        const OpenOutcome opened = open_scene_with_progress(this, loaded, path, decimal_separator_);
        load.cancelled = opened.cancelled;
        if (!opened.cancelled) {
            load.loaded = std::move(loaded);
            load.texts = opened.texts;
        }
    } catch (...) {
        load.failure = std::current_exception();
    }
    viewer_.scene_loaded(path, std::move(load));
}

bool ControlPanel::is_camera_file(const std::string& path)
{
    return is_camera_path(path);
}

void ControlPanel::write_file(const std::string& path, std::string_view bytes)
{
    io::OutputFile file(path);
    file.stream() << bytes;
    file.commit();
}

void ControlPanel::save_scene_picture(const std::string& path)
{
    ui::save_scene_picture(*scene_, QFile::decodeName(QByteArray::fromStdString(path)));
}

bool ControlPanel::stages_shown() const
{
    return stages_ && stages_->isVisible();
}

void ControlPanel::show_last_redraw(const app::LastRedraw& last)
{
    if (stages_) stages_->show_redraw(last);
}

void ControlPanel::redraw_finished()
{
    emit redraw_command_finished();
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

void ControlPanel::add_presets_entry()
{
    // After "Etapas del proceso": the classic projections of the model.
    QMenu* view_menu = menuBar()->findChild<QMenu*>(QStringLiteral("Ver1"));
    QMenu* presets = view_menu->addMenu(QString::fromStdString(app::camera_menus().presets));
    presets->setObjectName(QStringLiteral("ProyeccionesClasicas1"));
    presets->menuAction()->setObjectName(QStringLiteral("ProyeccionesClasicas1"));
    for (const PresetRow& row : kPresets) {
        QAction* action = presets->addAction(QString::fromUtf8(row.spanish.data(), static_cast<qsizetype>(row.spanish.size())));
        action->setObjectName(QStringLiteral("Proyeccion_") + QString::fromLatin1(row.key.data(), static_cast<qsizetype>(row.key.size())));
        const Preset preset = row.preset;
        connect(action, &QAction::triggered, this, [this, preset] {
            if (scene_ != nullptr) viewer_.preset(preset);
        });
    }
}

void ControlPanel::add_presentation_entry()
{
    // The last entry of "Ver".
    QMenu* view_menu = menuBar()->findChild<QMenu*>(QStringLiteral("Ver1"));
    presentation_action_ = view_menu->addAction(QString::fromStdString(app::stages_controls().presentation));
    presentation_action_->setObjectName(QStringLiteral("ModoPresentacion1"));
    presentation_action_->setCheckable(true);
    connect(presentation_action_, &QAction::toggled, this, &ControlPanel::presentation_command);
}

void ControlPanel::presentation_command(bool on)
{
    if (presentation_action_->isChecked() != on) presentation_action_->setChecked(on);  // toggles back here
    if (!on) {
        if (stages_) {
            stages_->set_layout(StagesWindow::Layout::Full);
            place_stages_window();
        }
        return;
    }
    stages_command();
    stages_->set_layout(StagesWindow::Layout::Presentation);
    arrange_in_columns();
    // Again once the window manager has framed a window just shown: its
    // title bar then counts.
    QTimer::singleShot(300, this, [this] {
        if (stages_ && stages_->layout() == StagesWindow::Layout::Presentation) arrange_in_columns();
    });
}

void ControlPanel::arrange_in_columns()
{
    const QRect screen = this->screen()->availableGeometry();
    // Frames the window manager may report only later: a title bar and
    // borders at least.
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const auto frame_of = [&](const QWidget& w) {
        return (w.frameGeometry().size() - w.size()).expandedTo(QSize(8, title + 8));
    };
    const QSize panel_frame = frame_of(*this);
    move(screen.topLeft());
    int x = screen.left() + width() + panel_frame.width();
    if (scene_ != nullptr) {
        scene_->move(x, screen.top());
        x += scene_->width() + frame_of(*scene_).width();
    }
    const QSize frame = frame_of(*stages_);
    const int w = std::max(screen.right() + 1 - x - frame.width(), 1);
    const int h = std::max(screen.height() - frame.height(), 1);
    stages_->resize(w, h);
    stages_->move(x, screen.top());
}

void ControlPanel::add_edit_menu()
{
    // After the menus of the window's first design.
    QMenu* edit_menu = menuBar()->addMenu(QString::fromStdString(app::camera_menus().edit));
    edit_menu->setObjectName(QStringLiteral("Editar1"));
    edit_menu->menuAction()->setObjectName(QStringLiteral("Editar1"));
    undo_action_ = edit_menu->addAction(QString::fromStdString(app::camera_menus().undo));
    undo_action_->setObjectName(QStringLiteral("Deshacer1"));
    undo_action_->setShortcuts(QKeySequence::Undo);
    redo_action_ = edit_menu->addAction(QString::fromStdString(app::camera_menus().redo));
    redo_action_->setObjectName(QStringLiteral("Rehacer1"));
    redo_action_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Also while the scene window has the keyboard.
    for (QAction* action : {undo_action_, redo_action_}) action->setShortcutContext(Qt::ApplicationShortcut);
    connect(undo_action_, &QAction::triggered, this, [this] {
        if (scene_ != nullptr) viewer_.undo();
    });
    connect(redo_action_, &QAction::triggered, this, [this] {
        if (scene_ != nullptr) viewer_.redo();
    });
    connect(edit_menu, &QMenu::aboutToShow, this, [this] {
        undo_action_->setEnabled(viewer_.can_undo());
        redo_action_->setEnabled(viewer_.can_redo());
    });
}

void ControlPanel::stages_command()
{
    const bool first = !stages_;
    if (first) {
        stages_ = std::make_unique<StagesWindow>(dialogs_, QString::fromStdString(decimal_separator_));
        stages_->setWindowIcon(windowIcon());
    }
    if (first) stages_->set_mask(app::stage_mask(homework_));
    show_last_redraw(viewer_.last_redraw());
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
    int minimum = stages_->minimumSizeHint().width();
    if (stages_->layout() != StagesWindow::Layout::Presentation &&
        std::max(right_room, left_room) < minimum) {
        // No room beside the scene window for the whole "Etapas": the
        // narrow one in a column of its own beside the panel and the
        // scene, so that a redraw's scene window covers none of it.
        stages_->set_layout(StagesWindow::Layout::Narrow);
        arrange_in_columns();
        QTimer::singleShot(300, this, [this] {
            if (stages_ && stages_->isVisible() && stages_->layout() == StagesWindow::Layout::Narrow) arrange_in_columns();
        });
        return;
    }
    if (stages_->layout() == StagesWindow::Layout::Narrow) {
        stages_->set_layout(StagesWindow::Layout::Full);
        size = stages_->sizeHint().expandedTo(stages_->minimumSizeHint()).boundedTo(room);
        minimum = stages_->minimumSizeHint().width();
    }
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

}  // namespace mirador::ui

namespace mirador::ui {

void ControlPanel::add_exercise_entry()
{
    // The last entry of "&Archivo", set apart from the others.
    QMenu* file_menu = menuBar()->findChild<QMenu*>(QStringLiteral("Archivo1"));
    assert(file_menu != nullptr);
    QAction* separator = file_menu->addSeparator();
    separator->setObjectName(QStringLiteral("N3"));
    QAction* open_exercise = file_menu->addAction(QString::fromStdString(app::exercise_texts().open_menu));
    open_exercise->setObjectName(QStringLiteral("AbrirEjercicio1"));
    connect(open_exercise, &QAction::triggered, this, &ControlPanel::open_exercise_command);
}

void ControlPanel::show_error_text(const std::string& text)
{
    QWidget* parent = exercise_ && exercise_->isVisible() ? static_cast<QWidget*>(exercise_.get()) : this;
    dialogs_.show_error(parent, QString::fromStdString(text), {});
}

void ControlPanel::open_exercise_command()
{
    const std::optional<QString> name = dialogs_.choose_exercise_to_open(this);
    if (name) open_exercise_file(QFile::encodeName(*name).toStdString());
}

void ControlPanel::open_exercise_file(const std::string& path)
{
    // A scene still loading would be adopted over the exercise's model.
    if (scene_ == nullptr || viewer_.loading()) return;
    if (!answers_may_be_lost()) return;
    const auto read = [](const std::string& file, std::string& bytes) -> std::optional<std::string> {
        try {
            bytes = exercise::read_exercise_bytes(file);
        } catch (const exercise::ExerciseError& e) {
            return app::detail_line(e.spanish(), e.file());
        }
        return std::nullopt;
    };
    std::string bytes;
    if (const std::optional<std::string> error = read(path, bytes)) {
        show_error_text(*error);
        return;
    }
    app::HomeworkStep step = app::open_exercise(homework_, viewer_, path, bytes);
    for (;;) {
        switch (step.kind) {
        case app::HomeworkStep::Kind::AskStudent: {
            const std::optional<QString> student = dialogs_.ask_student(this);
            if (!student) {
                app::cancel_opening(homework_);
                return;
            }
            step = app::give_student(homework_, viewer_, student->toStdString());
            break;
        }
        case app::HomeworkStep::Kind::ReadScene:
            if (const std::optional<std::string> error = read(step.scene_path, bytes)) {
                step = app::scene_unreadable(homework_, *error);
            } else {
                step = app::give_scene(homework_, viewer_, bytes);
            }
            break;
        case app::HomeworkStep::Kind::Failed:
            show_error_text(step.error);
            return;
        case app::HomeworkStep::Kind::Ready:
            if (!exercise_) {
                exercise_ = std::make_unique<ExerciseWindow>(homework_, [this] { save_answers_command(); });
                exercise_->setWindowIcon(windowIcon());
            }
            exercise_->show_exercise();
            if (stages_) stages_->set_mask(app::stage_mask(homework_));
            exercise_->show();
            exercise_->raise();
            exercise_->activateWindow();
            if (QLineEdit* first = exercise_->answer_field(1)) first->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool ControlPanel::answers_may_be_lost()
{
    if (!app::answers_unsaved(homework_)) return true;
    QWidget* parent = exercise_ && exercise_->isVisible() ? static_cast<QWidget*>(exercise_.get()) : this;
    return dialogs_.confirm_discard_answers(
        parent, QString::fromStdString(app::discard_answers_question(app::exercise_title(homework_))));
}

void ControlPanel::closeEvent(QCloseEvent* event)
{
    if (answers_may_be_lost()) {
        QMainWindow::closeEvent(event);
    } else {
        event->ignore();
    }
}

void ControlPanel::save_answers_command()
{
    if (!app::exercise_open(homework_)) return;
    const std::optional<QString> name = dialogs_.choose_answers_to_save(
        exercise_.get(), QString::fromStdString(app::answer_file_name(homework_)));
    if (name) save_answers_file(QFile::encodeName(*name).toStdString());
}

void ControlPanel::save_answers_file(const std::string& path)
{
    if (exercise_) exercise_->check_command();  // the fields as they stand
    const std::string error = app::save_answers(homework_, *this, path);
    if (!error.empty()) show_error_text(error);
}

}  // namespace mirador::ui
