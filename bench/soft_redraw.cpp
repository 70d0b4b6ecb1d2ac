// SPDX-License-Identifier: MIT
// The drawing built with a software extended type, in a shared library of
// its own: its copy of the core stays hidden inside, so one benchmark program
// can hold every build of the pipeline. MIRADOR_SOFT_REDRAW names the
// function this library defines.
#include "soft_redraw.h"

#include "viewing/drawing.h"

namespace mirador {

void MIRADOR_SOFT_REDRAW(const ViewParams& params, const WireModel& model, Surface& surface)
{
    redraw(params, model, surface);
}

}  // namespace mirador
