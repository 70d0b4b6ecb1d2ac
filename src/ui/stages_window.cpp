#include "stages_window.h"

#include <algorithm>
#include <cmath>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "failure.h"
#include "image_surface.h"
#include "stage_palette.h"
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

QString kind_label(SegmentKind kind)
{
    switch (kind) {
    case SegmentKind::Model: return QStringLiteral("modelo");
    case SegmentKind::ClippedAway: return QStringLiteral("recortado");
    case SegmentKind::AxisU: return QStringLiteral("eje u");
    case SegmentKind::AxisV: return QStringLiteral("eje v");
    case SegmentKind::AxisN: return QStringLiteral("eje n");
    case SegmentKind::Window: return QStringLiteral("ventana");
    case SegmentKind::Projector: return QStringLiteral("proyectores");
    case SegmentKind::ViewVolume: return QStringLiteral("volumen de visión");
    case SegmentKind::CanonicalVolume: return QStringLiteral("volumen canónico");
    }
    return {};
}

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

QString point(const Vec4& p) { return text(point_text(p, NumberForm::Shortest)); }

// The "Matrices" pane: matrices, then the vertex and edge tables.
QString pane_text(const Trace& t)
{
    QString out = QStringLiteral("MATRICES\n");
    for (const TracedMatrix& m : t.matrices) {
        out += QStringLiteral("\n") + QString::fromLatin1(matrix_step_label(m.step)) + QStringLiteral("\n");
        out += text(matrix_text(m.m, NumberForm::Shortest));
    }
    out += QStringLiteral("\nVÉRTICES (mundo | coordenadas de visión | normalizadas)\n");
    for (const VertexStages& v : t.vertices) {
        out += QString::number(v.number) + QStringLiteral("  ") + point(v.world) + QStringLiteral("  ") +
               (v.view_reference ? point(*v.view_reference) : QStringLiteral("-")) + QStringLiteral("  ") +
               point(v.normalized) + QStringLiteral("\n");
    }
    out += QStringLiteral("\nARISTAS\n");
    for (const TracedEdge& e : t.edges) {
        const EdgeOutcome& o = e.outcome;
        out += QString::number(o.number) + QStringLiteral("  ") + QString::number(o.from) + QStringLiteral("-") +
               QString::number(o.to) + QStringLiteral("  ") + fate_label(o.fate);
        if (o.fate == EdgeFate::Clipped) {
            out += QStringLiteral("  t entrada ") + text(number_text(o.clip.t_enter, NumberForm::Shortest)) +
                   QStringLiteral(" (") + boundary_label(o.clip.enter_by) + QStringLiteral("), t salida ") +
                   text(number_text(o.clip.t_leave, NumberForm::Shortest)) + QStringLiteral(" (") +
                   boundary_label(o.clip.leave_by) + QStringLiteral(")");
        }
        if (o.fate == EdgeFate::Rejected) {
            out += QStringLiteral("  por el plano ") + boundary_label(o.clip.rejected_by);
        }
        if (e.from_pixel && e.to_pixel) {
            out += QStringLiteral("  píxeles (%1, %2) → (%3, %4)")
                       .arg(e.from_pixel->x)
                       .arg(e.from_pixel->y)
                       .arg(e.to_pixel->x)
                       .arg(e.to_pixel->y);
        }
        out += QStringLiteral("\n");
    }
    if (t.fault) out += QStringLiteral("\nFALLO: ") + text(t.fault->message) + QStringLiteral("\n");
    return out;
}

}  // namespace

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
            failure_ = QString::fromStdString(f.what());
        }
    }
    update();
}

void StageViewWidget::paintEvent(QPaintEvent*)
{
    QImage picture(image_.width(), image_.height(), QImage::Format_RGB32);
    QRgb colours[256] = {};
    for (std::size_t i = 0; i < image_.palette().size(); ++i) colours[i] = 0xff000000u | image_.palette()[i];
    for (int y = 0; y < image_.height(); ++y) {
        const ColourIndex* from = image_.row(y);
        auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < image_.width(); ++x) to[x] = colours[from[x]];
    }
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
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
    layout->addWidget(new QLabel(QStringLiteral("Arrastre para girar, rueda para acercar, doble clic para volver "
                                                "a la vista inicial. La cámara del usuario no cambia."),
                                 this));

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("EstadoEtapas"));
    status_->setWordWrap(true);
    layout->addWidget(status_);

    layout->addWidget(new QLabel(QStringLiteral("Matrices"), this));
    matrices_ = new QPlainTextEdit(this);
    matrices_->setObjectName(QStringLiteral("Matrices"));
    matrices_->setReadOnly(true);
    matrices_->setLineWrapMode(QPlainTextEdit::NoWrap);
    matrices_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    matrices_->setMinimumHeight(220);
    layout->addWidget(matrices_, 1);
}

void StagesWindow::show_trace(const ViewParams& camera, const WireModel& model, const Trace& trace)
{
    QString world_failure;
    std::vector<StageSegment> world;
    try {
        world = world_stage(camera, model, trace);
    } catch (const Failure& f) {
        world_failure = QString::fromStdString(f.what());
    }
    world_->set_segments(std::move(world), world_failure);
    normalized_->set_segments(normalized_stage(trace), {});
    if (trace.fault) {
        status_->setText(QStringLiteral("El redibujado se detuvo con un fallo: %1.")
                             .arg(QString::fromStdString(trace.fault->message)));
    } else {
        status_->setText(QStringLiteral("Redibujado completo: %1 vértices, %2 aristas.")
                             .arg(trace.vertices.size())
                             .arg(trace.edges.size()));
    }
    // Following redraws keeps the reader's place in the pane.
    const int at = matrices_->verticalScrollBar()->value();
    matrices_->setPlainText(pane_text(trace));
    matrices_->verticalScrollBar()->setValue(at);
}

QString StagesWindow::matrices_text() const { return matrices_->toPlainText(); }

}  // namespace mirador::ui
