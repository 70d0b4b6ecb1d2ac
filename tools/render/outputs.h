// SPDX-License-Identifier: MIT
// The renderer's three outputs. Each is a drawing surface and a finish step
// that completes the picture on the output file (see output_file.h) once the
// drawing has ended. After a fault only a streamed output (standard output,
// a FIFO) is finished, so that its reader gets what was drawn before it; a
// file stays as it was.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "canvas/image_surface.h"
#include "canvas/svg_surface.h"
#include "io/output_file.h"
#include "render/options.h"
#include "viewing/drawing.h"

namespace mirador::render {

class Output {
public:
    virtual ~Output() = default;
    virtual Surface& surface() = 0;
    // What the drawing tells step by step, for outputs that need the trace.
    virtual DrawingObserver* observer() { return nullptr; }
    // True for an output that is complete after a fault too (a trace ends
    // with the fault): it is finished and committed, and the fault is still
    // reported.
    virtual bool whole_after_fault() const { return false; }
    // Writes the rest of the picture (an SVG's end, a PNG's encoding) to the
    // output file; a failure to write raises Failure. The caller commits.
    virtual void finish() = 0;
};

// One text line "N X0 Y0 X1 Y1" per drawn edge, onto a stream or straight
// into an output file's buffer (which then needs no stream).
class LinesSurface : public Surface {
public:
    LinesSurface(std::ostream& out, std::int32_t client_height);
    LinesSurface(io::OutputFile& file, std::int32_t client_height);
    void begin_edge(std::int32_t number) override { edge_ = number; }
    void move_to(Pixel p) override { from_ = p; }
    void line_to(Pixel p) override;
    std::int32_t client_height() const override { return height_; }

private:
    std::ostream* out_ = nullptr;
    io::OutputFile* file_ = nullptr;
    std::int32_t height_;
    std::int32_t edge_ = 0;
    Pixel from_;
};

// The output the options ask for, written to `file` as it is drawn (lines,
// SVG) or when it is finished (PNG).
std::unique_ptr<Output> make_output(const Options& options, io::OutputFile& file);

}  // namespace mirador::render
