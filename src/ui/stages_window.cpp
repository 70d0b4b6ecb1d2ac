// SPDX-License-Identifier: MIT
#include "ui/stages_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "canvas/image_surface.h"
#include "canvas/stage_palette.h"
#include "core/failure.h"
#include "diagnosis/diagnosis.h"
#include "core/report.h"
#include "ui/viewer_messages.h"
#include "viewing/stages.h"
#include "viewing/steps.h"
#include "viewing/trace_text.h"

namespace mirador::ui {

namespace {

// Draws each stage segment with its kind's colour.
class PenTarget : public StageTarget {
public:
    explicit PenTarget(Image& image) : image_(image), surface_(image) {}
    void stage_line(SegmentKind kind, std::int32_t, Pixel from, Pixel to) override
    {
        surface_.set_pen(stage_pen(kind));
        surface_.move_to(from);
        surface_.line_to(to);
    }
    std::int32_t client_height() const override { return image_.height(); }

private:
    Image& image_;
    ImageSurface surface_;
};

QString kind_label(SegmentKind kind) { return QString::fromUtf8(segment_kind_row(kind).spanish); }

QString fate_label(EdgeFate fate)
{
    switch (fate) {
    case EdgeFate::Inside: return QStringLiteral("dentro");
    case EdgeFate::Clipped: return QStringLiteral("recortada");
    case EdgeFate::Rejected: return QStringLiteral("rechazada");
    case EdgeFate::Skipped: return QStringLiteral("omitida");
    }
    return {};
}

QString boundary_label(Boundary b)
{
    switch (b) {
    case Boundary::None: return QStringLiteral("ninguno");
    case Boundary::Left: return QStringLiteral("izquierdo x=-w");
    case Boundary::Right: return QStringLiteral("derecho x=w");
    case Boundary::Bottom: return QStringLiteral("inferior y=-w");
    case Boundary::Top: return QStringLiteral("superior y=w");
    case Boundary::Front: return QStringLiteral("frontal z=0");
    case Boundary::Back: return QStringLiteral("trasero z=-w");
    }
    return {};
}

QString text(const std::string& s) { return QString::fromStdString(s); }

// The fault that ended a trace, in Spanish words.
QString fault_words(const TracedFault& fault)
{
    if (fault.kind) return failure_in_words(FloatFault(*fault.kind));
    return text(fault.message);
}

// Where the fault arose, as the pane names the steps.
QString step_label(FaultSite site) { return QString::fromStdString(mirador::step_label(site, Language::Spanish)); }

QString point(const Vec4& p) { return text(point_text(p, NumberForm::Shortest)); }

QString number(double v) { return text(number_text(v, NumberForm::Shortest)); }

}  // namespace

// The vertex or the edge table of a trace; cells are written when shown.
class TraceTableModel : public QAbstractTableModel {
public:
    enum class Table { Matrices, Vertices, Edges };
    TraceTableModel(Table table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

    bool shows(const std::shared_ptr<const Trace>& trace) const { return trace_ == trace; }

    // A trace of the same shape only repaints the rows that changed: a new
    // number in one field changes a few rows of a few matrices.
    void set_trace(std::shared_ptr<const Trace> trace)
    {
        const std::shared_ptr<const Trace> old = std::move(trace_);
        const int old_rows = old ? rows_of(*old) : -1;
        if (!trace || old_rows != rows_of(*trace)) {
            beginResetModel();
            trace_ = std::move(trace);
            endResetModel();
            return;
        }
        trace_ = std::move(trace);
        for (int r = 0; r < old_rows; ++r) {
            if (!same_row(*old, *trace_, static_cast<std::size_t>(r))) {
                emit dataChanged(index(r, 0), index(r, columnCount({}) - 1));
            }
        }
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() || !trace_ ? 0 : rows_of(*trace_);
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : table_ == Table::Edges ? 6 : 5 - (table_ == Table::Vertices);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        static const char* const matrix_headers[] = {"Matriz", "Columna 1", "Columna 2", "Columna 3",
                                                     "Columna 4"};
        if (table_ == Table::Matrices) return QString::fromUtf8(matrix_headers[section]);
        static const char* const vertex_headers[] = {"Nº", "Mundo", "Coordenadas de visión (u, v, n, w)",
                                                     "Normalizadas (x, y, z, w)"};
        static const char* const edge_headers[] = {"Nº", "Vértices", "Resultado", "t entrada (plano)",
                                                   "t salida (plano)", "Píxeles"};
        return QString::fromUtf8(table_ == Table::Vertices ? vertex_headers[section] : edge_headers[section]);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !trace_ || !index.isValid()) return {};
        const auto row = static_cast<std::size_t>(index.row());
        if (table_ == Table::Matrices) {
            if (row / 4 >= trace_->matrices.size()) {  // the fault's row
                return index.column() == 0 ? QStringLiteral("FALLO") : index.column() == 1 ? fault_words(*trace_->fault) : QString();
            }
            const TracedMatrix& m = trace_->matrices[row / 4];
            if (index.column() == 0) return row % 4 == 0 ? QString::fromLatin1(matrix_step_label(m.step)) : QString();
            return number(m.m[static_cast<int>(row % 4)][index.column() - 1]);
        }
        if (table_ == Table::Vertices) {
            const VertexStages& v = trace_->vertices[row];
            switch (index.column()) {
            case 0: return v.number;
            case 1: return point(v.world);
            case 2: return v.view_reference ? point(*v.view_reference) : QStringLiteral("-");
            default: return point(v.normalized);
            }
        }
        const TracedEdge& e = trace_->edges[row];
        const EdgeOutcome& o = e.outcome;
        const bool clipped = o.fate == EdgeFate::Inside || o.fate == EdgeFate::Clipped;
        switch (index.column()) {
        case 0: return o.number;
        case 1: return QStringLiteral("%1-%2").arg(o.from).arg(o.to);
        case 2:
            return o.fate == EdgeFate::Rejected
                       ? fate_label(o.fate) + QStringLiteral(" por el plano ") + boundary_label(o.clip.rejected_by)
                       : fate_label(o.fate);
        case 3:
            return clipped ? number(o.clip.t_enter) + QStringLiteral(" (") + boundary_label(o.clip.enter_by) +
                                 QStringLiteral(")")
                           : QString();
        case 4:
            return clipped ? number(o.clip.t_leave) + QStringLiteral(" (") + boundary_label(o.clip.leave_by) +
                                 QStringLiteral(")")
                           : QString();
        default:
            if (!e.from_pixel || !e.to_pixel) return QString();
            return QStringLiteral("(%1, %2) → (%3, %4)")
                .arg(e.from_pixel->x)
                .arg(e.from_pixel->y)
                .arg(e.to_pixel->x)
                .arg(e.to_pixel->y);
        }
    }

private:
    int rows_of(const Trace& t) const
    {
        switch (table_) {
        case Table::Matrices: return static_cast<int>(4 * t.matrices.size() + (t.fault ? 1 : 0));
        case Table::Vertices: return static_cast<int>(t.vertices.size());
        case Table::Edges: return static_cast<int>(t.edges.size());
        }
        return 0;
    }

    // Whether row `r` shows the same in both traces, bit for bit.
    bool same_row(const Trace& a, const Trace& b, std::size_t r) const
    {
        const auto bits = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
        switch (table_) {
        case Table::Matrices:
            if (r / 4 >= a.matrices.size()) return a.fault->message == b.fault->message;
            return a.matrices[r / 4].step == b.matrices[r / 4].step &&
                   bits(a.matrices[r / 4].m[static_cast<int>(r % 4)], b.matrices[r / 4].m[static_cast<int>(r % 4)]);
        case Table::Vertices: {
            const VertexStages& x = a.vertices[r];
            const VertexStages& y = b.vertices[r];
            return x.number == y.number && bits(x.world, y.world) && bits(x.normalized, y.normalized) &&
                   x.view_reference.has_value() == y.view_reference.has_value() &&
                   (!x.view_reference || bits(*x.view_reference, *y.view_reference));
        }
        case Table::Edges: {
            const EdgeOutcome& x = a.edges[r].outcome;
            const EdgeOutcome& y = b.edges[r].outcome;
            return x.number == y.number && x.from == y.from && x.to == y.to && x.fate == y.fate &&
                   bits(x.clip.t_enter, y.clip.t_enter) && bits(x.clip.t_leave, y.clip.t_leave) &&
                   x.clip.enter_by == y.clip.enter_by && x.clip.leave_by == y.clip.leave_by &&
                   x.clip.rejected_by == y.clip.rejected_by && a.edges[r].from_pixel == b.edges[r].from_pixel &&
                   a.edges[r].to_pixel == b.edges[r].to_pixel;
        }
        }
        return false;
    }

    Table table_;
    std::shared_ptr<const Trace> trace_;
};

StageViewWidget::StageViewWidget(const QString& object_name, StageView start, bool fit_canonical, QWidget* parent)
    : QWidget(parent), start_(start), view_(start), fit_canonical_(fit_canonical),
      image_(kSide, kSide, stage_palette())
{
    setObjectName(object_name);
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
}

void StageViewWidget::set_segments(std::vector<StageSegment> segments, QString failure)
{
    // A redraw of the same camera (a repaint) changes nothing here.
    if (segments == segments_ && failure == failure_ && !shown_.isNull()) return;
    segments_ = std::move(segments);
    failure_ = std::move(failure);
    render();
}

void StageViewWidget::render()
{
    image_.fill(0);
    if (failure_.isEmpty()) {
        try {
            const ViewParams camera = stage_camera(segments_, view_, {0, kSide, 0, kSide}, fit_canonical_);
            PenTarget target(image_);
            draw_stage(camera, segments_, target);
        } catch (const Failure& f) {
            failure_ = failure_in_words(f);
        }
    }
    // The palette's indices become the screen's colours once here, so that
    // painting only copies.
    if (shown_.isNull()) shown_ = QImage(image_.width(), image_.height(), QImage::Format_RGB32);
    QRgb colours[256] = {};
    for (std::size_t i = 0; i < image_.palette().size(); ++i) colours[i] = 0xff000000u | image_.palette()[i];
    for (int y = 0; y < image_.height(); ++y) {
        const ColourIndex* from = image_.row(y);
        auto* to = reinterpret_cast<QRgb*>(shown_.scanLine(y));
        for (int x = 0; x < image_.width(); ++x) to[x] = colours[from[x]];
    }
    update();
}

void StageViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), shown_, event->rect());
    if (!failure_.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("No se puede dibujar esta etapa: %1.").arg(failure_));
    }
}

void StageViewWidget::mousePressEvent(QMouseEvent* event) { last_ = event->position().toPoint(); }

void StageViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    const QPoint d = at - last_;
    last_ = at;
    view_.azimuth -= d.x() * 0.5;
    view_.elevation = std::clamp(view_.elevation + d.y() * 0.5, -89.0, 89.0);
    render();
}

void StageViewWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    view_ = start_;
    render();
}

void StageViewWidget::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / 120.0;
    view_.zoom = std::clamp(view_.zoom * std::pow(1.2, steps), 1e-3, 1e3);
    render();
}

StagesWindow::StagesWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Etapas"));
    setWindowTitle(QStringLiteral("Etapas"));
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* layout = new QVBoxLayout(this);
    auto* views = new QHBoxLayout;
    const auto column = [&](const QString& title, StageViewWidget* view) {
        auto* box = new QVBoxLayout;
        auto* label = new QLabel(title, this);
        box->addWidget(label);
        box->addWidget(view);
        views->addLayout(box);
    };
    world_ = new StageViewWidget(QStringLiteral("EtapaMundo"), kWorldStageView, false, this);
    normalized_ = new StageViewWidget(QStringLiteral("EtapaNormalizada"), kNormalizedStageView, true, this);
    column(QStringLiteral("Mundo: modelo y cámara"), world_);
    column(QStringLiteral("Volumen canónico: modelo normalizado"), normalized_);
    layout->addLayout(views);

    // The legend, in the pictures' own colours.
    QString legend;
    for (int k = 0; k < kSegmentKindCount; ++k) {
        const auto kind = static_cast<SegmentKind>(k);
        legend += QStringLiteral("<span style=\"color:#%1\">&#9644; %2</span>&nbsp;&nbsp; ")
                      .arg(stage_colour(kind), 6, 16, QLatin1Char('0'))
                      .arg(kind_label(kind));
    }
    auto* legend_label = new QLabel(legend, this);
    legend_label->setObjectName(QStringLiteral("Leyenda"));
    legend_label->setWordWrap(true);
    layout->addWidget(legend_label);
    auto* usage = new QLabel(QStringLiteral("Arrastre para girar, rueda para acercar, doble clic para volver "
                                            "a la vista inicial. Los campos de la cámara no cambian."),
                             this);
    usage->setWordWrap(true);
    layout->addWidget(usage);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("EstadoEtapas"));
    status_->setWordWrap(true);
    layout->addWidget(status_);

    auto* pane = new QTabWidget(this);
    pane->setObjectName(QStringLiteral("Matrices"));
    pane->setMinimumHeight(130);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const auto table = [&](TraceTableModel::Table kind, const QString& name, const QString& title) {
        auto* model = new TraceTableModel(kind, this);
        auto* view = new QTableView(pane);
        view->setObjectName(name);
        view->setModel(model);
        view->setFont(fixed);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        view->horizontalHeader()->setDefaultSectionSize(kind == TraceTableModel::Table::Matrices ? 150 : 200);
        view->horizontalHeader()->resizeSection(0, kind == TraceTableModel::Table::Edges ? 40 : 130);
        pane->addTab(view, title);
        return model;
    };
    matrices_ = table(TraceTableModel::Table::Matrices, QStringLiteral("TablaMatrices"), QStringLiteral("Matrices"));
    vertices_ = table(TraceTableModel::Table::Vertices, QStringLiteral("TablaVertices"), QStringLiteral("Vértices"));
    edges_ = table(TraceTableModel::Table::Edges, QStringLiteral("TablaAristas"), QStringLiteral("Aristas"));
    // Only the tab in view follows each redraw; another takes the last
    // trace when it is chosen.
    pane_ = pane;
    connect(pane, &QTabWidget::currentChanged, this, [this] { update_pane(); });
    layout->addWidget(new QLabel(QStringLiteral("Matrices, vértices y aristas del último redibujado"), this));
    layout->addWidget(pane, 1);
}

void StagesWindow::show_trace(const ViewParams& camera, const WireModel& model, const Trace& trace,
                              const std::vector<std::string>& hints)
{
    QString world_failure;
    std::vector<StageSegment> world;
    try {
        world = world_stage(camera, model, trace);
    } catch (const Failure& f) {
        world_failure = failure_in_words(f);
    }
    world_->set_segments(std::move(world), world_failure);
    normalized_->set_segments(normalized_stage(trace), {});
    if (trace.fault) {
        QString status = QStringLiteral("El último redibujado se detuvo por %1 (el mensaje «%2»).")
                             .arg(fault_words(*trace.fault), text(report_text(trace.fault->message)));
        const QString step = step_label(trace.fault->site);
        if (!step.isEmpty()) status += QStringLiteral(" Paso: %1.").arg(step);
        for (const std::string& hint : hints) status += QStringLiteral("\n") + text(as_sentence(hint));
        status_->setText(status);
    } else {
        QString status = QStringLiteral("Redibujado completo: %1, %2.")
                             .arg(counted(static_cast<long long>(trace.vertices.size()), "vértice", "vértices"),
                                  counted(static_cast<long long>(trace.edges.size()), "arista", "aristas"));
        // A drawing without a fault comes with its warnings.
        for (const std::string& hint : hints) status += QStringLiteral("\nAviso: ") + text(hint) + u'.';
        status_->setText(status);
    }
    trace_ = std::make_shared<const Trace>(trace);
    update_pane();
}

void StagesWindow::show_failure_before_drawing(const QString& failure, const QString& message,
                                               const std::vector<std::string>& hints)
{
    const QString nothing = QStringLiteral("nada que mostrar, el último redibujado no llegó a dibujar");
    world_->set_segments({}, nothing);
    normalized_->set_segments({}, nothing);
    QString status = QStringLiteral("El último redibujado se detuvo antes de dibujar, al leer los campos, "
                                    "por %1 (el mensaje «%2»).")
                         .arg(failure, text(report_text(message.toStdString())));
    for (const std::string& hint : hints) status += QStringLiteral("\n") + text(as_sentence(hint));
    status_->setText(status);
    trace_ = std::make_shared<const Trace>();
    update_pane();
}

void StagesWindow::update_pane()
{
    TraceTableModel* const models[] = {matrices_, vertices_, edges_};
    const int current = pane_->currentIndex();
    if (current >= 0 && current < 3 && !models[current]->shows(trace_)) models[current]->set_trace(trace_);
}

void StagesWindow::show_tab(int index) { pane_->setCurrentIndex(index); }

const QAbstractItemModel& StagesWindow::matrix_table() const { return *matrices_; }

const QAbstractItemModel& StagesWindow::vertex_table() const { return *vertices_; }

const QAbstractItemModel& StagesWindow::edge_table() const { return *edges_; }

}  // namespace mirador::ui
