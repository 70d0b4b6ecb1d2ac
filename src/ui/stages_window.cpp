// SPDX-License-Identifier: MIT
#include "stages_window.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "diagnosis/diagnosis.h"
#include "failure.h"
#include "stage_palette.h"
#include "stage_view_widget.h"
#include "trace_table_model.h"

namespace mirador::ui {

namespace {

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
    case SegmentKind::AxisX: return QStringLiteral("eje x");
    case SegmentKind::AxisY: return QStringLiteral("eje y");
    case SegmentKind::AxisZ: return QStringLiteral("eje z");
    case SegmentKind::Projection: return QStringLiteral("dirección de proyección");
    case SegmentKind::Highlight: return QStringLiteral("seleccionado");
    }
    return {};
}

QString text(const std::string& s) { return QString::fromStdString(s); }

// Where the fault arose, as the pane names the steps.
QString step_label(FaultSite site)
{
    QString step;
    switch (site.step) {
    case FaultStep::RotationRz: step = QStringLiteral("R: n = VPN / |VPN|"); break;
    case FaultStep::RotationRx: step = QStringLiteral("R: u = VUP × n normalizado"); break;
    case FaultStep::RotationRy: step = QStringLiteral("R: v = n × u"); break;
    case FaultStep::ViewOrientationProduct: step = QStringLiteral("VO = R T(-VRP)"); break;
    case FaultStep::WindowCentre: step = QStringLiteral("centro de la ventana CW"); break;
    case FaultStep::DirectionOfProjection: step = QStringLiteral("dirección de proyección DOP = CW - PRP"); break;
    case FaultStep::ShearX: step = QStringLiteral("SH: shx = -DOP.x / DOP.z"); break;
    case FaultStep::ShearY: step = QStringLiteral("SH: shy = -DOP.y / DOP.z"); break;
    case FaultStep::ScaleX: step = QStringLiteral("S: factor x"); break;
    case FaultStep::ScaleY: step = QStringLiteral("S: factor y"); break;
    case FaultStep::ScaleZ: step = QStringLiteral("S: factor z"); break;
    case FaultStep::FrontDepth: step = QStringLiteral("Mpp: z_min"); break;
    case FaultStep::MppZZ: step = QStringLiteral("Mpp[3,3] = 1 / (1 + z_min)"); break;
    case FaultStep::MppZW: step = QStringLiteral("Mpp[3,4] = -z_min / (1 + z_min)"); break;
    case FaultStep::NormalizingProduct: step = QStringLiteral("N = Mpp S T2 SH T1"); break;
    case FaultStep::TotalProduct: step = QStringLiteral("N VO"); break;
    case FaultStep::VertexTransform: step = QStringLiteral("transformación del vértice %1").arg(site.number); break;
    case FaultStep::Viewport: step = QStringLiteral("matriz de la ventana de dispositivo"); break;
    case FaultStep::Clip: step = QStringLiteral("recorte de la arista %1").arg(site.number); break;
    case FaultStep::DevicePoint: step = QStringLiteral("píxeles de la arista %1").arg(site.number); break;
    case FaultStep::PixelRange: step = QStringLiteral("píxel de la arista %1 fuera de 32 bits").arg(site.number); break;
    default: break;
    }
    return step;
}

}  // namespace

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

    auto* pane = new QTabWidget(this);
    pane->setObjectName(QStringLiteral("Matrices"));
    pane->setMinimumHeight(240);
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
        world_failure = QString::fromStdString(f.what());
    }
    world_->set_segments(std::move(world), world_failure);
    normalized_->set_segments(normalized_stage(trace), {});
    if (trace.fault) {
        QString status = QStringLiteral("El redibujado se detuvo con un fallo: %1.")
                             .arg(QString::fromStdString(trace.fault->message));
        const QString step = step_label(trace.fault->site);
        if (!step.isEmpty()) status += QStringLiteral(" Paso: %1.").arg(step);
        for (const std::string& hint : hints) status += QStringLiteral("\n") + text(as_sentence(hint));
        status_->setText(status);
    } else {
        status_->setText(QStringLiteral("Redibujado completo: %1 vértices, %2 aristas.")
                             .arg(trace.vertices.size())
                             .arg(trace.edges.size()));
    }
    trace_ = std::make_shared<const Trace>(trace);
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
