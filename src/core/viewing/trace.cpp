// SPDX-License-Identifier: MIT
#include "viewing/trace.h"

namespace mirador {

const char* matrix_step_key(MatrixStep step) noexcept
{
    switch (step) {
    case MatrixStep::TranslateVrp: return "translate_vrp";
    case MatrixStep::Rotation: return "rotation";
    case MatrixStep::ViewOrientation: return "view_orientation";
    case MatrixStep::Shear: return "shear";
    case MatrixStep::T1: return "t1";
    case MatrixStep::T2: return "t2";
    case MatrixStep::Scale: return "scale";
    case MatrixStep::PerspectiveToParallel: return "perspective_to_parallel";
    case MatrixStep::ShearT1: return "shear_t1";
    case MatrixStep::T2ShearT1: return "t2_shear_t1";
    case MatrixStep::ScaleT2ShearT1: return "scale_t2_shear_t1";
    case MatrixStep::Normalizing: return "normalizing";
    case MatrixStep::Total: return "total";
    case MatrixStep::Viewport: return "viewport";
    }
    return "?";
}

const char* matrix_step_label(MatrixStep step) noexcept
{
    switch (step) {
    case MatrixStep::TranslateVrp: return "T(-VRP)";
    case MatrixStep::Rotation: return "R";
    case MatrixStep::ViewOrientation: return "VO = R T(-VRP)";
    case MatrixStep::Shear: return "SH";
    case MatrixStep::T1: return "T1";
    case MatrixStep::T2: return "T2";
    case MatrixStep::Scale: return "S";
    case MatrixStep::PerspectiveToParallel: return "Mpp";
    case MatrixStep::ShearT1: return "SH T1";
    case MatrixStep::T2ShearT1: return "T2 SH T1";
    case MatrixStep::ScaleT2ShearT1: return "S T2 SH T1";
    case MatrixStep::Normalizing: return "N = Mpp S T2 SH T1";
    case MatrixStep::Total: return "N VO";
    case MatrixStep::Viewport: return "Viewport";
    }
    return "?";
}

const char* edge_fate_key(EdgeFate fate) noexcept
{
    switch (fate) {
    case EdgeFate::Inside: return "inside";
    case EdgeFate::Clipped: return "clipped";
    case EdgeFate::Rejected: return "rejected";
    case EdgeFate::Skipped: return "skipped";
    }
    return "?";
}

const char* boundary_key(Boundary boundary) noexcept
{
    switch (boundary) {
    case Boundary::None: return "none";
    case Boundary::Left: return "left";
    case Boundary::Right: return "right";
    case Boundary::Bottom: return "bottom";
    case Boundary::Top: return "top";
    case Boundary::Front: return "front";
    case Boundary::Back: return "back";
    }
    return "?";
}

const char* fault_step_key(FaultStep step) noexcept
{
    switch (step) {
    case FaultStep::Unknown: return "unknown";
    case FaultStep::RotationRz: return "rotation_rz";
    case FaultStep::RotationRx: return "rotation_rx";
    case FaultStep::RotationRy: return "rotation_ry";
    case FaultStep::ViewOrientationProduct: return "view_orientation_product";
    case FaultStep::WindowCentre: return "window_centre";
    case FaultStep::DirectionOfProjection: return "direction_of_projection";
    case FaultStep::ShearX: return "shear_x";
    case FaultStep::ShearY: return "shear_y";
    case FaultStep::ScaleX: return "scale_x";
    case FaultStep::ScaleY: return "scale_y";
    case FaultStep::ScaleZ: return "scale_z";
    case FaultStep::FrontDepth: return "front_depth";
    case FaultStep::MppZZ: return "mpp_zz";
    case FaultStep::MppZW: return "mpp_zw";
    case FaultStep::NormalizingProduct: return "normalizing_product";
    case FaultStep::TotalProduct: return "total_product";
    case FaultStep::VertexTransform: return "vertex_transform";
    case FaultStep::Viewport: return "viewport";
    case FaultStep::Clip: return "clip";
    case FaultStep::DevicePoint: return "device_point";
    case FaultStep::PixelRange: return "pixel_range";
    case FaultStep::FitStore: return "fit_store";
    case FaultStep::FieldValue: return "field_value";
    case FaultStep::SceneCoordinate: return "scene_coordinate";
    case FaultStep::WorldStage: return "world_stage";
    }
    return "unknown";
}

const Matrix4* Trace::find(MatrixStep step) const
{
    for (const TracedMatrix& m : matrices) {
        if (m.step == step) return &m.m;
    }
    return nullptr;
}

void TraceRecorder::matrix(MatrixStep step, const Matrix4& m) { trace_.matrices.push_back({step, m}); }

void TraceRecorder::vertex(const VertexStages& v) { trace_.vertices.push_back(v); }

void TraceRecorder::edge(const EdgeOutcome& e) { trace_.edges.push_back({e, {}, {}}); }

void TraceRecorder::segment(std::int32_t edge, Pixel from, Pixel to)
{
    if (!trace_.edges.empty() && trace_.edges.back().outcome.number == edge) {
        trace_.edges.back().from_pixel = from;
        trace_.edges.back().to_pixel = to;
    }
}

void TraceRecorder::fault(const Failure& failure)
{
    TracedFault f{failure.what(), {}, {}};
    if (const auto* arithmetic = dynamic_cast<const FloatFault*>(&failure)) {
        f.kind = arithmetic->kind();
        f.site = arithmetic->site();
    }
    trace_.fault = std::move(f);
}

}  // namespace mirador
