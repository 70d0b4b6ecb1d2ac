// SPDX-License-Identifier: MIT
#include "render/traced_outputs.h"

#include <exception>
#include <string>
#include <vector>

#include "app/texts.h"
#include "canvas/label_layout.h"
#include "canvas/line.h"
#include "canvas/png_writer.h"
#include "canvas/stage_palette.h"
#include "canvas/stage_svg.h"
#include "canvas/step_png.h"
#include "canvas/step_picture.h"
#include "canvas/step_svg.h"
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

// stage_fault_step() adds a StageStep's number to CameraStage, which needs the two enumerations to
// run in parallel. The assertion compares only the distance between the first and last stage
// faults, so a change of order within them must be made in both enumerations by hand.
static_assert(static_cast<int>(FaultStep::CanonicalStage) - static_cast<int>(FaultStep::CameraStage) ==
                  kStageStepCount - 1,
              "a step stage's fault step for each step, in the order of StageStep");

std::string stage_key(const Options& o)
{
    switch (o.stage) {
    case Stage::World: return "world";
    case Stage::Normalized: return "normalized";
    case Stage::Step: return std::string(stage_step_row(o.step).key);
    case Stage::Device: break;
    }
    return "device";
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

    // Null until finish() catches a failure of the stage and enters it in a trace that had none,
    // so it tells something only after finish().
    std::exception_ptr recorded_fault() const override { return recorded_fault_; }

    void finish() override
    {
        const Trace& trace = recorder_.trace();
        // Taken before the stage is worked out, so it must be made again if a stage fault is added
        // to the recorder below. For a picture format it is empty.
        std::string out = trace_document();

        if (o_.stage != Stage::Device) {
            // Written even when the stage cannot be drawn: the trace first.
            ViewParams camera;
            std::vector<StageLine> lines;
            std::vector<SvgLabel> labels;
            StepPicture picture;
            try {
                const DeviceViewport viewport{0, o_.width, 0, o_.height};
                if (o_.stage == Stage::Step) {
                    const StepStage stage = step_stage(o_.step, state_.params, state_.model, trace);
                    const StageView view = o_.observer.value_or(kStepStageView);
                    // With fit_step the camera comes from this step's stage alone; otherwise it is
                    // worked out from the parameters, model and trace.
                    camera = o_.fit_step ? step_camera(stage, view, viewport)
                                         : steady_step_camera(o_.step, state_.params, state_.model, trace, view,
                                                              viewport);
                    lines = stage_lines(camera, stage.segments, o_.height);
                    for (const PlacedLabel& l : place_labels(camera, stage.labels, o_.height)) {
                        labels.push_back(
                            {std::string(app::picture_label(l.kind, o_.step, state_.params.projection, o_.language)),
                             l.at});
                    }
                    picture = step_picture(o_.width, o_.height, lines, labels, app::stage_legend(o_.language));
                    // Labels are dropped only from pictures: a text or JSON trace of the step
                    // still lists them with no_labels set.
                    if (o_.no_labels && (o_.format == Format::Svg || o_.format == Format::Png)) {
                        picture.labels.clear();
                        picture.legend.clear();
                        picture.band = 0;
                    }
                } else {
                    const bool world = o_.stage == Stage::World;
                    const std::vector<StageSegment> segments =
                        world ? world_stage(state_.params, state_.model, trace) : normalized_stage(trace);
                    camera = stage_camera(segments, o_.observer.value_or(world ? kWorldStageView : kNormalizedStageView),
                                          viewport, !world);
                    lines = stage_lines(camera, segments, o_.height);
                }
            } catch (const Failure&) {
                // A fault while drawing the stage ends a trace that has none
                // yet; the trace is written then, whole, without the stage.
                const std::exception_ptr fault = stage_fault(std::current_exception());
                // Nothing has been written by this point, so a picture format fails without
                // leaving part of a picture from here.
                if (!whole_after_fault()) std::rethrow_exception(fault);
                // The first fault wins: if the drawing already ended the trace with one, the
                // stage's is dropped and recorded_fault_ stays null.
                if (!trace.fault) {
                    try {
                        // Thrown again only to get at the Failure inside the exception_ptr, which
                        // the recorder takes by reference.
                        std::rethrow_exception(fault);
                    } catch (const Failure& f) {
                        recorder_.fault(f);
                        recorder_.name_fault_step(stage_fault_step());
                    }
                    recorded_fault_ = fault;
                    out = trace_document();
                }
                // The stage's own part was never begun, so only the document's end is added for
                // JSON.
                write_text(out + (o_.format == Format::Json ? trace_json_end() : ""));
                return;
            }
            // For the world and normalized stages the picture stays empty, so the label loop of
            // the text trace writes nothing.
            const bool step = o_.stage == Stage::Step;
            switch (o_.format) {
            case Format::Trace:
                out += "stage " + stage_key(o_) + "\n";
                for (const StageLine& l : lines) out += stage_line_text(l);
                for (const PictureLabel& l : picture.labels) {
                    out += "label " + std::to_string(l.at.x) + " " + std::to_string(l.at.y) + " " + l.text + "\n";
                }
                break;
            case Format::Json: {
                out += trace_json_stage(stage_key(o_), step ? stage_step_row(o_.step).factor().data() : nullptr, camera, lines);
                if (step) {
                    std::vector<TraceJsonLabel> texts;
                    for (const PictureLabel& l : picture.labels) {
                        const LabelBox& b = l.box;
                        // The box goes from corner and size to two corners: x 10, y 20, width 30,
                        // height 8 becomes 10, 20, 40, 28.
                        texts.push_back({l.text, l.at, {b.x, b.y, b.x + b.width, b.y + b.height}, b.leader});
                    }
                    out += trace_json_stage_labels(texts);
                }
                // Closes the stage, which stays open until here so that a step's labels can go
                // inside it; the document itself is closed after the switch.
                out += "}";
                break;
            }
            case Format::Lines:
                for (const StageLine& l : lines) out += stage_line_text(l);
                break;
            case Format::Svg:
                out = step ? step_svg(picture)
                           : overview_stage_svg(o_.stage == Stage::World ? OverviewStage::World : OverviewStage::Normalized,
                                                o_.width, o_.height, lines,
                                                app::stage_legend(o_.language));
                break;
            case Format::Png: {
                if (step) {
                    write_image(step_image(picture));
                    // The image bytes are already in the file, so the text path at the end is
                    // skipped.
                    return;
                }
                Image image(o_.width, o_.height, stage_palette(kOverviewSegmentKindCount));
                const int wide = stage_line_width(o_.width, o_.height);
                for (const StageLine& l : lines) draw_wide_line(image, l.from, l.to, stage_pen(l.kind), wide);
                write_image(image);
                return;
            }
            }
        }
        // Reached with a stage or without one, so the JSON document is closed exactly once on this
        // path.
        if (o_.format == Format::Json) out += trace_json_end();
        write_text(out);
    }

private:
    // The trace alone, in the format asked for (a JSON document still open
    // for a stage); empty for a picture.
    std::string trace_document() const
    {
        const Trace& trace = recorder_.trace();
        if (o_.format == Format::Trace) {
            // The exact option changes the numbers of the text trace only; the JSON form does not
            // consult it.
            return trace_text(state_.params, trace, o_.exact ? NumberForm::Hexadecimal : NumberForm::Shortest);
        }
        if (o_.format == Format::Json) return trace_json_open(state_.params, trace);
        return {};
    }

    // The step that names a fault of the stage's own picture.
    FaultStep stage_fault_step() const
    {
        switch (o_.stage) {
        case Stage::World: return FaultStep::WorldStage;
        case Stage::Normalized: return FaultStep::NormalizedStage;
        case Stage::Step:
            // A step numbered 2 gives the fault step two after CameraStage, and the last step
            // lands on CanonicalStage.
            return static_cast<FaultStep>(static_cast<int>(FaultStep::CameraStage) + static_cast<int>(o_.step));
        case Stage::Device: break;
        }
        return FaultStep::Unknown;
    }

    // A failure while drawing the stage. An arithmetic fault is the stage's
    // own, whatever step of the observer camera's drawing raised it (those
    // are not steps of the user's camera): the stage's step.
    std::exception_ptr stage_fault(std::exception_ptr raised) const
    {
        try {
            std::rethrow_exception(raised);
        } catch (const FloatFault& f) {
            // Only the kind is carried over; the step that the raised fault may have named is left
            // behind.
            FloatFault named(f.kind());
            named.set_step(stage_fault_step());
            return std::make_exception_ptr(named);
        } catch (...) {
            return raised;
        }
    }

    // An edge 3 from (10, 20) to (30, 40) gives "3 10 20 30 40", then the key of its segment kind.
    static std::string stage_line_text(const StageLine& l)
    {
        return std::to_string(l.edge) + " " + std::to_string(l.from.x) + " " + std::to_string(l.from.y) + " " +
               std::to_string(l.to.x) + " " + std::to_string(l.to.y) + " " + segment_kind_key(l.kind) + "\n";
    }

    void write_image(const Image& image)
    {
        // The encoder hands over its bytes in pieces, and checking after each one lets a failed
        // write stop the encoding there.
        write_png(image, [&](const unsigned char* bytes, std::size_t count) {
            file_.stream().write(reinterpret_cast<const char*>(bytes), std::streamsize(count));
            file_.check();
        });
    }

    void write_text(const std::string& s)
    {
        file_.stream() << s;
        file_.check();
    }

    // The options, state and file are borrowed, and finish() reads them again, so the state must
    // still be the one that was drawn.
    const Options& o_;
    const ViewerState& state_;
    io::OutputFile& file_;
    NoPicture surface_;
    TraceRecorder recorder_;
    std::exception_ptr recorded_fault_;
};

}  // namespace

// All three arguments are kept by reference and must outlive the returned output; a temporary
// Options or ViewerState would be gone before finish() reads it.
std::unique_ptr<Output> make_traced_output(const Options& o, const ViewerState& state, io::OutputFile& file)
{
    return std::make_unique<TracedOutput>(o, state, file);
}

}  // namespace mirador::render
