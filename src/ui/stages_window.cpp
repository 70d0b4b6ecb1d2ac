// SPDX-License-Identifier: MIT
#include "ui/stages_window.h"

#include <algorithm>
#include <sstream>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>


#include "canvas/image_surface.h"
#include "canvas/png_writer.h"
#include "canvas/stage_palette.h"
#include "canvas/step_png.h"
#include "canvas/step_svg.h"
#include "canvas/svg_surface.h"
#include "core/failure.h"
#include "diagnosis/diagnosis.h"
#include "io/output_file.h"
#include "app/texts.h"
#include "ui/stage_view_widget.h"
#include "ui/text_box.h"
#include "ui/trace_table_model.h"
#include "core/report.h"
#include "ui/user_dialogs.h"
#include "viewing/stages.h"
#include "viewing/steps.h"
#include "viewing/trace_json.h"
#include "viewing/trace_text.h"

namespace mirador::ui {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The tables' cells: one line of plain text each, drawn as it is. The
// style's own delegate lays every cell's text out again for each paint,
// which costs more than the rest of a redraw when every number changes.
class PlainCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Active) != 0 ? QPalette::Active : QPalette::Inactive;
        if (selected) painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        const QVariant align = index.data(Qt::TextAlignmentRole);
        const int flags = (align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextSingleLine;
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(3, 0, -3, 0), flags, index.data(Qt::DisplayRole).toString());
    }
};

}  // namespace

StagesWindow::StagesWindow(UserDialogs& dialogs, const QString& decimal_separator, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs),
      view_(decimal_separator.isEmpty() ? std::string(".") : QString(decimal_separator.front()).toStdString())
{
    const app::StagesControlTexts& texts = app::stages_controls();
    setObjectName(QStringLiteral("Etapas"));
    setWindowTitle(text(texts.window_title));
    setAttribute(Qt::WA_QuitOnClose, false);

    // The pictures, what explains them, then the tables: narrow enough to
    // stand beside the scene window.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    world_ = new StageViewWidget(QStringLiteral("EtapaMundo"), kStepStageView, this);
    step_view_ = new StageViewWidget(QStringLiteral("EtapaPaso"), kStepStageView, this);
    // A picture turned, zoomed or resized is laid out again from its view.
    world_->on_view_changed([this] { show_world(false); });
    step_view_->on_view_changed([this] {
        if (move_) return;  // the next frame shows the new view
        show_step();
    });
    step_ = new QSlider(Qt::Horizontal, this);
    step_->setObjectName(QStringLiteral("PasoEtapa"));
    step_->setAccessibleName(text(texts.step_name));
    step_->setTickPosition(QSlider::TicksBelow);
    step_->setPageStep(1);
    step_->setFocusPolicy(Qt::StrongFocus);
    step_caption_ = new TextBox(QStringLiteral("TituloPaso"), this);
    step_caption_->set_least_lines(2);
    // The step's caption across the window; the world's title beside the
    // slider, over the world.
    layout->addWidget(step_caption_);
    auto* slider_row = slider_row_ = new QHBoxLayout;
    world_title_ = new QLabel(text(texts.world_title), this);
    auto* world_title = world_title_;
    world_title->setMinimumWidth(StageViewWidget::kLeastSide);
    auto* slider_label = new QLabel(text(texts.step_label), this);
    slider_label->setBuddy(step_);
    slider_row->addWidget(world_title);
    slider_row->addWidget(slider_label);
    slider_row->addWidget(step_, 1);
    layout->addLayout(slider_row);
    auto* views = new QHBoxLayout;
    // The pictures share what the window has beside each other, square.
    views->addWidget(world_, 1);
    views->addWidget(step_view_, 1);
    layout->addLayout(views, 1);
    // The factor's matrix in columns; a row too wide for the window wraps,
    // so that every digit shows.
    factor_ = new TextBox(QStringLiteral("FactorPaso"), this);
    factor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    factor_->set_least_lines(4);
    // The factor's matrix, and beside it the numbers' form and the saving.
    factor_row_ = new QBoxLayout(QBoxLayout::LeftToRight);
    auto* factor_row = factor_row_;
    factor_row->addWidget(factor_, 1);
    // "Copiar como LaTeX" and "Copiar como CSV" in the factor's menu.
    factor_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(factor_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const app::StagesControlTexts& t = app::stages_controls();
        QMenu menu(this);
        QAction* latex = menu.addAction(text(t.copy_latex));
        QAction* tabbed = menu.addAction(text(t.copy_csv));
        const bool has = view_.factor_matrix().has_value();
        latex->setEnabled(has);
        tabbed->setEnabled(has);
        QAction* chosen = menu.exec(factor_->mapToGlobal(at));
        if (chosen == latex) copy_factor(MatrixCopy::Latex);
        if (chosen == tabbed) copy_factor(MatrixCopy::Tabbed);
    });
    auto* actions = new QVBoxLayout;
    factor_row->addLayout(actions);
    layout->addLayout(factor_row);
    connect(step_, &QSlider::valueChanged, this, [this](int position) {
        view_.move_to(position, static_cast<double>(clock_.elapsed()));
        show_step();
        // A move starts from the step before, at once.
        if (view_.moving()) tick();
        follow_motion();
    });
    // A move to the next or the previous step shows the volume deforming
    // and the observer following: the layer says which frame, the timer
    // only asks it at the screen's rate.
    clock_.start();
    motion_timer_.setInterval(app::kTickMilliseconds);
    connect(&motion_timer_, &QTimer::timeout, this, [this] { tick(); });

    // The legend, in the pictures' own colours.
    QString legend;
    for (int k = 0; k < kSegmentKindCount; ++k) {
        const auto kind = static_cast<SegmentKind>(k);
        // An entry never breaks across lines.
        QString name = text(app::legend_name(kind));
        name.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        legend += QStringLiteral("<span style=\"color:#%1\">&#9644;&nbsp;%2</span>&nbsp;&nbsp; ")
                      .arg(stage_colour(kind), 6, 16, QLatin1Char('0'))
                      .arg(name);
    }
    auto* legend_label = new QLabel(legend, this);
    legend_label->setObjectName(QStringLiteral("Leyenda"));
    legend_label->setWordWrap(true);
    layout->addWidget(legend_label);
    // How the pictures are turned, in their tooltip: a line of its own would
    // cost a line the screen does not have beside the scene window.
    const QString usage = text(texts.usage);
    world_->setToolTip(usage);
    step_view_->setToolTip(usage);

    // Every line of the status, each warning wrapped whole.
    status_ = new TextBox(QStringLiteral("EstadoEtapas"), this);
    status_->set_least_lines(2);
    layout->addWidget(status_);

    exact_ = new QCheckBox(text(texts.exact), this);
    exact_->setObjectName(QStringLiteral("NumerosExactos"));
    exact_->setToolTip(text(texts.exact_help));
    auto* save_stage = save_stage_ = new QPushButton(text(texts.save_stage), this);
    save_stage->setObjectName(QStringLiteral("GuardarEtapa"));
    auto* save_trace = save_trace_ = new QPushButton(text(texts.save_trace), this);
    save_trace->setObjectName(QStringLiteral("GuardarTraza"));
    play_ = new QPushButton(text(texts.play), this);
    play_->setObjectName(QStringLiteral("Reproducir"));
    play_->setToolTip(text(texts.play_help));
    reduced_motion_ = new QCheckBox(text(texts.reduced_motion), this);
    reduced_motion_->setObjectName(QStringLiteral("SinAnimacion"));
    reduced_motion_->setToolTip(text(texts.reduced_motion_help));
    connect(play_, &QPushButton::clicked, this, [this] { play_command(); });
    connect(reduced_motion_, &QCheckBox::toggled, this, [this](bool on) { set_reduced_motion(on); });
    // "Reproducir" beside the slider it moves.
    slider_row_->addWidget(play_);
    actions->addWidget(reduced_motion_);
    actions->addWidget(exact_);
    actions->addWidget(save_stage);
    actions->addWidget(save_trace);
    actions->addStretch(1);
    connect(exact_, &QCheckBox::toggled, this, [this] { update_number_form(); });
    connect(save_stage, &QPushButton::clicked, this, [this] { save_stage_command(); });
    connect(save_trace, &QPushButton::clicked, this, [this] { save_trace_command(); });

    auto* pane = new QTabWidget(this);
    pane->setObjectName(QStringLiteral("Matrices"));
    pane->setMinimumHeight(110);
    // The widest texts the edge table's columns hold, as the tables write them.
    EdgeOutcome rejected;
    rejected.fate = EdgeFate::Rejected;
    rejected.clip.rejected_by = Boundary::Top;
    const QString widest_result = text(app::edge_result(rejected));
    const QString widest_end = text(app::clip_end("0,9367", Boundary::Left));
    const auto table = [&](TraceTableModel::Table kind, const QString& name, const QString& title) {
        auto* model = new TraceTableModel(kind, this);
        auto* view = new QTableView(pane);
        view->setObjectName(name);
        view->setItemDelegate(new PlainCells(view));
        view->setModel(model);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setWordWrap(false);
        // The number columns share the width; the first fits its contents
        // and no header is ever cut.
        QHeaderView* header = view->horizontalHeader();
        // The first column is as wide as its longest text can be, measured
        // once: fitting it to its contents would lay out every row's text
        // again on every redraw.
        const QFontMetrics cells = view->fontMetrics();
        const QFontMetrics headers = header->fontMetrics();
        header->setMinimumSectionSize(cells.horizontalAdvance(QStringLiteral("Nº")) + 16);
        if (kind == TraceTableModel::Table::Matrices) {
            header->setSectionResizeMode(QHeaderView::Stretch);
            header->setSectionResizeMode(0, QHeaderView::Fixed);
            int widest_name = 0;
            for (const MatrixStepRow& row : kMatrixSteps) {
                widest_name = std::max(widest_name, cells.horizontalAdvance(text(row.formula)));
            }
            header->resizeSection(0, widest_name + 16);
        } else {
            // Each column as wide as its widest likely text and its whole
            // header, the last taking what is left; a narrow window
            // scrolls.
            const QStringList widest =
                kind == TraceTableModel::Table::Vertices
                    ? QStringList{"100", "(-0,7071; -0,7071; -0,7071; 1)", "(-0,7071; -0,7071; -0,7071; 1)",
                                  "(-0,7071; -0,7071; -0,7071; 1)"}
                    : QStringList{"100", "100-100", widest_result, widest_end, widest_end,
                                  QStringLiteral("(400, 188) → (257, 225)")};
            header->setSectionResizeMode(QHeaderView::Interactive);
            header->setStretchLastSection(true);
            for (int c = 0; c < widest.size(); ++c) {
                const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                header->resizeSection(c, std::max(cells.horizontalAdvance(widest[c]),
                                                  headers.horizontalAdvance(title) + 8) + 16);
            }
        }
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        pane->addTab(view, title);
        return std::make_pair(model, view);
    };
    const std::array<std::string, 3> titles = app::table_titles();
    std::tie(matrices_, matrix_view_) =
        table(TraceTableModel::Table::Matrices, QStringLiteral("TablaMatrices"), text(titles[0]));
    std::tie(vertices_, vertex_view_) =
        table(TraceTableModel::Table::Vertices, QStringLiteral("TablaVertices"), text(titles[1]));
    std::tie(edges_, edge_view_) =
        table(TraceTableModel::Table::Edges, QStringLiteral("TablaAristas"), text(titles[2]));
    // A picked vertex or edge is marked in both pictures.
    connect(vertex_view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { update_selection(); });
    connect(edge_view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { update_selection(); });
    // Only the tab in view follows each redraw; another takes the last
    // trace when it is chosen.
    pane_ = pane;
    connect(pane, &QTabWidget::currentChanged, this, [this] {
        update_pane();
        update_selection();
    });
    // The pane names itself: a caption over it would cost a line the
    // screen does not have.
    pane->setToolTip(text(texts.pane));
    pane->setAccessibleName(text(texts.pane));
    layout->addWidget(pane, 1);
    pane_->setMaximumHeight(QWIDGETSIZE_MAX);
    update_number_form();
    refresh_timer_.setSingleShot(true);
    connect(&refresh_timer_, &QTimer::timeout, this, [this] { refresh(); });
}

void StagesWindow::copy_factor(MatrixCopy form)
{
    const std::optional<Matrix4> m = view_.factor_matrix();
    if (!m) return;
    const std::string out =
        form == MatrixCopy::Latex ? app::matrix_latex(*m, view_.numbers()) : app::matrix_tabbed(*m, view_.numbers());
    QGuiApplication::clipboard()->setText(QString::fromStdString(out));
}

void StagesWindow::set_layout(Layout layout)
{
    if (layout == layout_) return;
    layout_ = layout;
    const bool full = layout == Layout::Full;
    const bool presentation = layout == Layout::Presentation;
    // Narrow: the step picture alone, the factor over its controls.
    world_->setVisible(full);
    world_title_->setVisible(full);
    pane_->setVisible(!presentation);
    save_stage_->setVisible(!presentation);
    save_trace_->setVisible(!presentation);
    factor_row_->setDirection(full ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // For the back of a room: larger text, thicker lines.
    QFont larger = QApplication::font();
    if (presentation) larger.setPointSizeF(larger.pointSizeF() * 1.4);
    setFont(larger);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (presentation) fixed.setPointSizeF(fixed.pointSizeF() * 1.4);
    factor_->setFont(fixed);
    // Lines one pixel heavier than the pictures' own for the back of a room.
    for (StageViewWidget* picture : {world_, step_view_}) picture->set_line_width(presentation ? 3 : 1);
    // Labels as large as the presentation's text, laid out again at that
    // size.
    label_font_size_ = presentation ? QFontInfo(larger).pixelSize() : 0;
    if (view_.drawn()) show_step();
    // The world, hidden while the window was narrow, follows again.
    if (full) show_world(false);
}

// Takes copies of the model and the trace, so the caller may change or drop its own while a
// refresh is waiting. The copies are shared and const: refresh hands the same objects on to the
// window's fields instead of copying them again.
void StagesWindow::show_trace(const ViewParams& camera, const WireModel& model, const Trace& trace,
                              const std::vector<std::string>& hints)
{
    // Replaces whatever was waiting, so a timer already running will show this newer drawing and
    // the one before it is skipped.
    pending_ = Pending{camera, std::make_shared<const WireModel>(model), std::make_shared<const Trace>(trace), hints};
    // At most one refresh a frame: a burst of redraws (a held key, a
    // dragged value) shows its last one at the end of the frame, and a
    // single redraw at once.
    if (refresh_timer_.isActive()) return;
    if (last_refresh_.isValid() && last_refresh_.elapsed() < kFrameMilliseconds) {
        // Waits only for what is left of the frame: if the last refresh began 5 ms ago, the timer
        // runs for kFrameMilliseconds less 5.
        refresh_timer_.start(static_cast<int>(kFrameMilliseconds - last_refresh_.elapsed()));
        return;
    }
    refresh();
}

// Brings the window up to date at once, for callers that need the final picture, such as the save
// functions. The move is ended even if no trace is waiting, since otherwise an in-between frame
// could be taken for the step.
void StagesWindow::flush()
{
    end_move();
    if (!pending_) return;
    refresh_timer_.stop();
    refresh();
}

void StagesWindow::refresh()
{
    if (!pending_) return;
    Pending next = std::move(*pending_);
    pending_.reset();
    last_refresh_.start();
    view_.show(next.camera, std::move(next.model), std::move(next.trace), std::move(next.hints));
    {
        const QSignalBlocker quiet(step_);
        step_->setRange(0, view_.position_count() - 1);
        step_->setValue(view_.position());
    }
    show_world(true);
    show_step();

    const QString status = text(view_.status());
    // The same text is not laid out again.
    status_->set_text(status);
    matrices_->set_client_height(view_.camera().viewport.y_max);
    update_pane();
    update_selection();
}

// Asks for at most one text line more than the minimum height and leaves the width alone. With a
// preferred height of 900, a minimum of 700 and a line of 16, the result is 716.
QSize StagesWindow::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    return {hint.width(), std::min(hint.height(), minimumSizeHint().height() + fontMetrics().height())};
}

void StagesWindow::show_failure_before_drawing(const QString& failure, const QString& message,
                                               const std::vector<std::string>& hints)
{
    refresh_timer_.stop();
    pending_.reset();
    end_move();
    view_.show_stopped({failure.toStdString(), message.toStdString(), hints});
    const QString nothing = text(app::nothing_to_show());
    world_->set_failure(nothing, view_.camera().projection);
    step_view_->set_failure(nothing, view_.camera().projection);
    const QString status = text(view_.status());
    status_->set_text(status);
    update_pane();
    update_selection();
}

void StagesWindow::show_redraw(const app::LastRedraw& redraw)
{
    if (redraw.stopped) {
        show_failure_before_drawing(QString::fromStdString(redraw.stopped->in_words),
                                    QString::fromStdString(redraw.stopped->message), redraw.stopped->hints);
    } else {
        show_trace(redraw.params, redraw.model, redraw.trace, redraw.hints);
    }
}

std::optional<StageStep> StagesWindow::current_step() const { return view_.step_at(step_->value()); }

void StagesWindow::end_move()
{
    const bool drawing_frame = move_.has_value();
    move_.reset();
    view_.end_move();
    if (drawing_frame) show_step();
    if (!view_.moving()) motion_timer_.stop();
}

void StagesWindow::follow_motion()
{
    if (view_.moving() && !motion_timer_.isActive()) motion_timer_.start();
    const app::StagesControlTexts& texts = app::stages_controls();
    play_->setText(text(view_.playing() ? texts.stop : texts.play));
}

void StagesWindow::play_command()
{
    view_.play(static_cast<double>(clock_.elapsed()));
    move_.reset();
    sync_slider();
    show_step();
    follow_motion();
    if (!view_.moving()) motion_timer_.stop();
}

void StagesWindow::set_reduced_motion(bool reduced)
{
    if (reduced_motion_->isChecked() != reduced) reduced_motion_->setChecked(reduced);
    view_.set_reduced_motion(reduced);
    end_move();
}

void StagesWindow::sync_slider()
{
    if (step_->value() == view_.position()) return;
    const QSignalBlocker quiet(step_);
    step_->setValue(view_.position());
}

void StagesWindow::tick()
{
    const int before = view_.position();
    const std::optional<app::StageMotion> frame = view_.tick(static_cast<double>(clock_.elapsed()));
    if (view_.position() != before) {
        move_.reset();
        sync_slider();
        show_step();
    }
    if (frame && isVisible()) {
        show_frame(*frame);
    } else if (move_) {
        // The move's end: the step itself, through its own observer.
        move_.reset();
        show_step();
    }
    follow_motion();
    if (!view_.moving()) motion_timer_.stop();
}

void StagesWindow::show_frame(const app::StageMotion& frame)
{
    // The two steps' pictures in between, through the observer between
    // their steady observers: the move ends on the step's own picture.
    const int side = step_view_->side();
    try {
        std::optional<app::ShownStepPicture> shown = observers_.frame(
            view_, *view_.step_at(frame.from), *view_.step_at(frame.to), frame.t, step_view_->view(), side, side,
            label_font_size_);
        if (!shown) return;
        move_ = std::make_pair(frame.from, frame.to);
        step_view_->set_picture(std::move(*shown), view_.camera().projection);
    } catch (const Failure&) {
        return;
    }
}

void StagesWindow::show_world(bool following)
{
    // The world is the first step; hidden (a narrow window), it waits for
    // the window to show it, or for its own view to change.
    if (following && layout_ != Layout::Full) return;
    const Projection projection = view_.camera().projection;
    if (!view_.drawn()) {
        world_->set_failure(text(app::nothing_to_show()), projection);
        return;
    }
    const int side = world_->side();
    try {
        world_->set_picture(observers_.picture(view_, StageStep::Camera, world_->view(), side, side,
                                               Language::Spanish, label_font_size_),
                            projection);
    } catch (const Failure& f) {
        world_->set_failure(text(app::failure_in_words(f)), projection);
    }
}

void StagesWindow::show_step()
{
    view_.set_position(step_->value());
    if (!view_.drawn()) {
        const QString nothing = text(app::nothing_to_show());
        step_view_->set_failure(nothing, view_.camera().projection);
        return;
    }
    const std::optional<StageStep> step = view_.step();
    const Projection projection = view_.camera().projection;
    if (step) {
        const int side = step_view_->side();
        try {
            step_view_->set_picture(
                observers_.picture(view_, *step, step_view_->view(), side, side, Language::Spanish, label_font_size_),
                projection);
        } catch (const Failure& f) {
            step_view_->set_failure(text(app::failure_in_words(f)), projection);
        }
    } else {
        step_view_->set_device(view_.trace(), view_.camera().viewport);
    }
    const QString caption = text(view_.caption());
    step_caption_->set_text(caption);
    // The factor the step applies, as the trace holds it.
    const QString matrix = text(view_.factor());
    factor_->set_text(matrix);
    update_selection();
}

void StagesWindow::update_number_form()
{
    view_.set_exact(exact_->isChecked());
    for (TraceTableModel* model : {matrices_, vertices_, edges_}) {
        model->set_number_form(exact_->isChecked(), view_.numbers().separator);
    }
    fit_number_columns();
    show_step();
}

void StagesWindow::fit_number_columns()
{
    // Every digit shows: each number column at least as wide as the widest
    // number of the form shown (exact numbers widen the table, which then
    // scrolls), never an ellipsis.
    const bool exact = exact_->isChecked();
    const std::string& separator = view_.numbers().separator;
    const QString widest_number = exact ? QStringLiteral("-1.2345678901234567e-300") : QStringLiteral("-1.2346e+07");
    const QFontMetrics cells = matrix_view_->fontMetrics();
    const int number = cells.horizontalAdvance(widest_number) + 16;
    QHeaderView* header = matrix_view_->horizontalHeader();
    for (int c = 1; c < matrices_->columnCount({}); ++c) {
        header->setSectionResizeMode(c, exact ? QHeaderView::Interactive : QHeaderView::Stretch);
        if (exact) header->resizeSection(c, number);
    }
    header->setMinimumSectionSize(std::min(number, cells.horizontalAdvance(QStringLiteral("-1.2346e+07")) + 16));
    const QString comma = QString::fromStdString(separator == "," ? "; " : ", ");
    const QString point = QStringLiteral("(") + widest_number + comma + widest_number + comma + widest_number + comma +
                          widest_number + QStringLiteral(")");
    QHeaderView* vertices = vertex_view_->horizontalHeader();
    for (int c = 1; c < vertices_->columnCount({}); ++c) {
        vertices->resizeSection(c, vertex_view_->fontMetrics().horizontalAdvance(point) + 16);
    }
    for (QTableView* view : {matrix_view_, vertex_view_, edge_view_}) view->setTextElideMode(Qt::ElideNone);
}

void StagesWindow::update_selection()
{
    const int current = pane_->currentIndex();
    if (current == 1) {
        view_.pick(app::StageTable::Vertices, vertex_view_->currentIndex().isValid() ? vertex_view_->currentIndex().row() : -1);
    } else if (current == 2) {
        view_.pick(app::StageTable::Edges, edge_view_->currentIndex().isValid() ? edge_view_->currentIndex().row() : -1);
    } else {
        view_.pick_nothing();
    }
    world_->set_selection(view_.selection());
    step_view_->set_selection(view_.selection());
}

void StagesWindow::update_pane()
{
    TraceTableModel* const models[] = {matrices_, vertices_, edges_};
    const int current = pane_->currentIndex();
    const std::shared_ptr<const Trace> trace = view_.drawn() ? view_.shared_trace() : std::make_shared<const Trace>();
    if (current >= 0 && current < 3 && !models[current]->shows(trace)) models[current]->set_trace(trace);
    // The pixel's row reads across the number columns, whole.
    const int pixel = view_.drawn() ? app::pixel_row_index(view_.trace()) : -1;
    if (pixel != spanned_row_) {
        matrix_view_->clearSpans();
        if (pixel >= 0) matrix_view_->setSpan(pixel, 2, 1, 3);
        spanned_row_ = pixel;
    }
}

void StagesWindow::show_tab(int index) { pane_->setCurrentIndex(index); }

// The tab is changed first, since that hands its model the current trace, and only then is the row
// looked up. `tab` must be 0, 1 or 2, as it indexes the array of views directly.
void StagesWindow::select_row(int tab, int row)
{
    show_tab(tab);
    QTableView* const views[] = {matrix_view_, vertex_view_, edge_view_};
    QTableView* view = views[tab];
    view->setCurrentIndex(view->model()->index(row, 0));
}

// Goes through the slider, so it behaves like a move by the user: the value is kept within range,
// a step to a neighbour may be animated, and setting the present position does nothing.
void StagesWindow::set_step(int position) { step_->setValue(position); }

// The slider starts at 0 and its last position is the device picture, so a maximum of 5 means six
// positions.
int StagesWindow::step_count() const { return step_->maximum() + 1; }

// These three return the window's own models, valid as long as the window is. A table whose tab is
// not in view may still hold an earlier trace until its tab is chosen.
const QAbstractItemModel& StagesWindow::matrix_table() const { return *matrices_; }

const QAbstractItemModel& StagesWindow::vertex_table() const { return *vertices_; }

const QAbstractItemModel& StagesWindow::edge_table() const { return *edges_; }

namespace {

// The encoder hands over its bytes in pieces. Each is written to the stream as char, and the file
// is checked after every piece instead of once at the end.
void write_png_file(const Image& image, io::OutputFile& file)
{
    write_png(image, [&file](const unsigned char* bytes, std::size_t count) {
        file.stream().write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
        file.check();
    });
}


}  // namespace

void StagesWindow::save_stage(const QString& file_name, int side)
{
    flush();
    const StageViewWidget& view = *step_view_;
    if (!view.failure().isEmpty()) throw Failure("Cannot save a stage that cannot be drawn");
    const bool svg = file_name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    std::string bytes;
    if (view.shows_device()) {
        // The device picture at the viewport's size, as the renderer draws
        // the scene.
        if (svg) {
            std::ostringstream out;
            SvgSurface picture(out, view.picture().width(), view.picture().height());
            for (const StageLine& l : view.lines()) {
                picture.move_to(l.from);
                picture.line_to(l.to);
            }
            picture.close();
            bytes = out.str();
        }
    } else {
        // A handout: the step at the side asked for, through the picture's
        // observer, with the window's own Spanish labels and legend.
        side = std::clamp(side > 0 ? side : view.side(), kLeastStageSide, kGreatestStageSide);
        // Laid out once, as the renderer lays out its step pictures (the
        // steady observer, the same label boxes), then written as SVG or
        // drawn into a PNG with the same boxes.
        app::SteadyObservers observers;
        const StepPicture picture =
            observers.picture(view_, view.stage().step, view.view(), side, side, Language::Spanish).picture;
        if (svg) {
            bytes = step_svg(picture);
        } else {
            write_png(step_image(picture), [&bytes](const unsigned char* data, std::size_t count) {
                bytes.append(reinterpret_cast<const char*>(data), count);
            });
        }
    }
    io::OutputFile file(QFile::encodeName(file_name).toStdString());
    try {
        if (view.shows_device() && !svg) {
            write_png_file(view.picture(), file);
        } else {
            file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            file.check();
        }
        file.commit();
    } catch (...) {
        file.abandon();
        throw;
    }
}

void StagesWindow::save_trace(const QString& file_name)
{
    flush();
    if (!view_.drawn()) throw Failure("There is no trace to save");
    io::OutputFile file(QFile::encodeName(file_name).toStdString());
    try {
        // JSON for a ".json" name (the dialog's first filter), text otherwise:
        // the renderer's --format json and --format trace.
        if (file_name.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) {
            file.stream() << trace_json(view_.camera(), view_.trace());
        } else {
            file.stream() << trace_text(view_.camera(), view_.trace(), NumberForm::Shortest);
        }
        file.commit();
    } catch (...) {
        file.abandon();
        throw;
    }
}

void StagesWindow::save_stage_command()
{
    const std::optional<QString> name = dialogs_.choose_stage_file_to_save(this, UserDialogs::StageFile::Picture);
    if (!name) return;
    // A step's picture at the side the user picks; the device picture at
    // the viewport's size.
    int side = 0;
    if (!step_view_->shows_device()) {
        const std::optional<int> chosen = dialogs_.choose_stage_side(this, step_view_->side());
        if (!chosen) return;
        side = *chosen;
    }
    try {
        save_stage(*name, side);
    } catch (const Failure& f) {
        dialogs_.show_error(this, text(app::box_message(f)), {});
    } catch (const std::bad_alloc& f) {
        dialogs_.show_error(this, text(app::box_message(f)), {});
    }
}

void StagesWindow::set_mask(app::StageMask mask)
{
    view_.set_mask(std::move(mask));
    for (TraceTableModel* model : {matrices_, vertices_, edges_}) model->set_mask(view_.mask());
    save_trace_->setEnabled(view_.trace_savable());
    show_step();
}

void StagesWindow::save_trace_command()
{
    if (!view_.trace_savable()) return;
    const std::optional<QString> name = dialogs_.choose_stage_file_to_save(this, UserDialogs::StageFile::Trace);
    if (!name) return;
    try {
        save_trace(*name);
    } catch (const Failure& f) {
        dialogs_.show_error(this, text(app::box_message(f)), {});
    } catch (const std::bad_alloc& f) {
        dialogs_.show_error(this, text(app::box_message(f)), {});
    }
}

}  // namespace mirador::ui
