// SPDX-License-Identifier: MIT
#include "render/traced_outputs.h"

#include <exception>
#include <string>
#include <vector>

#include "canvas/png_writer.h"
#include "canvas/stage_palette.h"
#include "canvas/svg_surface.h"
#include "core/failure.h"
#include "geometry/numeric.h"
#include "viewing/stages.h"
#include "viewing/trace.h"
#include "viewing/trace_json.h"
#include "viewing/trace_text.h"

namespace mirador::render {

bool needs_trace(const Options& o)
{
    return o.format == Format::Trace || o.format == Format::Json || o.stage != Stage::Device;
}

namespace {

const char* stage_key(Stage s)
{
    return s == Stage::World ? "world" : s == Stage::Normalized ? "normalized" : "device";
}

// The kinds a stage's legend names, in its order.
std::vector<SegmentKind> legend_kinds(Stage stage)
{
    return stage == Stage::World
               ? std::vector<SegmentKind>{SegmentKind::Model, SegmentKind::ClippedAway, SegmentKind::AxisU,
                                          SegmentKind::AxisV, SegmentKind::AxisN, SegmentKind::Window,
                                          SegmentKind::Projector, SegmentKind::ViewVolume}
               : std::vector<SegmentKind>{SegmentKind::Model, SegmentKind::ClippedAway, SegmentKind::CanonicalVolume};
}

class TracedOutput final : public Output {
public:
    TracedOutput(const Options& o, const ViewerState& state, io::OutputFile& file)
        : o_(o), state_(state), file_(file), surface_(o.height)
    {
    }
    Surface& surface() override { return surface_; }
    DrawingObserver* observer() override { return &recorder_; }
    bool whole_after_fault() const override { return o_.format == Format::Trace || o_.format == Format::Json; }

    std::exception_ptr recorded_fault() const override { return recorded_fault_; }

    void finish() override
    {
        if (o_.stage == Stage::Device) {
            write_text(trace_document());
            return;
        }
        // The stage is drawn from the trace; a fault while drawing it ends
        // a trace that has none yet, and the trace is written then, whole.
        std::vector<StageSegment> segments;
        ViewParams camera;
        StageRecorder lines(o_.height);
        try {
            segments = o_.stage == Stage::World ? world_stage(state_.params, state_.model, trace())
                                                : normalized_stage(trace());
            camera = stage_camera(segments, o_.stage == Stage::World ? kWorldStageView : kNormalizedStageView,
                                  {0, o_.width, 0, o_.height}, o_.stage == Stage::Normalized);
            draw_stage(camera, segments, lines);
        } catch (const Failure&) {
            const std::exception_ptr fault = stage_fault(std::current_exception());
            if (!whole_after_fault()) std::rethrow_exception(fault);
            if (!trace().fault) {
                try {
                    std::rethrow_exception(fault);
                } catch (const Failure& f) {
                    recorder_.fault(f);
                }
                recorded_fault_ = fault;
            }
            write_text(trace_document());
            return;
        }
        std::string out = trace_document();
        switch (o_.format) {
        case Format::Trace:
            out += "stage " + std::string(stage_key(o_.stage)) + "\n";
            for (const StageLine& l : lines.lines) out += stage_line_text(l);
            break;
        case Format::Json: {
            const JsonStage stage{stage_key(o_.stage), camera, lines.lines};
            out = trace_json(state_.params, trace(), &stage);
            break;
        }
        case Format::Lines:
            for (const StageLine& l : lines.lines) out += stage_line_text(l);
            break;
        case Format::Svg: out = stage_svg(o_.width, o_.height, lines.lines, legend_kinds(o_.stage)); break;
        case Format::Png: {
            Image image(o_.width, o_.height, stage_palette());
            ImageSurface pen(image);
            for (const StageLine& l : lines.lines) {
                pen.set_pen(stage_pen(l.kind));
                pen.move_to(l.from);
                pen.line_to(l.to);
            }
            write_png(image, [&](const unsigned char* bytes, std::size_t count) {
                file_.stream().write(reinterpret_cast<const char*>(bytes), std::streamsize(count));
                file_.check();
            });
            return;
        }
        }
        write_text(out);
    }

private:
    const Trace& trace() const { return recorder_.trace(); }

    // The trace alone, in the format asked for; empty for a picture.
    std::string trace_document() const
    {
        if (o_.format == Format::Trace) {
            return trace_text(state_.params, trace(), o_.exact ? NumberForm::Hexadecimal : NumberForm::Shortest);
        }
        if (o_.format == Format::Json) return trace_json(state_.params, trace());
        return {};
    }

    // A failure while drawing the stage. An arithmetic fault is the stage's
    // own, whatever step of the observer camera's drawing raised it (those
    // are not steps of the user's camera): the world stage's step, or none.
    std::exception_ptr stage_fault(std::exception_ptr raised) const
    {
        try {
            std::rethrow_exception(raised);
        } catch (const FloatFault& f) {
            FloatFault named(f.kind());
            if (o_.stage == Stage::World) named.set_step(FaultStep::WorldStage);
            return std::make_exception_ptr(named);
        } catch (...) {
            return raised;
        }
    }

    static std::string stage_line_text(const StageLine& l)
    {
        return std::to_string(l.edge) + " " + std::to_string(l.from.x) + " " + std::to_string(l.from.y) + " " +
               std::to_string(l.to.x) + " " + std::to_string(l.to.y) + " " + segment_kind_key(l.kind) + "\n";
    }

    void write_text(const std::string& s)
    {
        file_.stream() << s;
        file_.check();
    }

    const Options& o_;
    const ViewerState& state_;
    io::OutputFile& file_;
    NoPicture surface_;
    TraceRecorder recorder_;
    std::exception_ptr recorded_fault_;
};

}  // namespace

std::unique_ptr<Output> make_traced_output(const Options& o, const ViewerState& state, io::OutputFile& file)
{
    return std::make_unique<TracedOutput>(o, state, file);
}

}  // namespace mirador::render
