// SPDX-License-Identifier: MIT
// The drawing built with the portable extended type, in a shared library of
// its own: its copy of the core stays hidden inside, so one benchmark program
// can hold both builds of the pipeline.
#include "portable_redraw.h"

#include "viewing/drawing.h"

namespace mirador {

void portable_redraw(const ViewParams& params, const WireModel& model, Surface& surface)
{
    redraw(params, model, surface);
}

}  // namespace mirador
