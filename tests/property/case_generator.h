// SPDX-License-Identifier: MIT
// Generated cameras and models for the property tests, and the seed that
// makes every generated case replayable.
//
// Each case draws from its own std::mt19937_64, seeded from the run's seed,
// the property and the case's index, so one case can be replayed alone:
//   MIRADOR_PROPERTY_SEED=<seed>   the run's seed (decimal or 0x hex)
//   MIRADOR_PROPERTY_CASE=<index>  run only that case
//   MIRADOR_PROPERTY_CASES=<n>     run n cases per property instead of the default
// Values are drawn with our own bounded draws, not the standard
// distributions, whose results differ between standard libraries.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "model/wire_model.h"
#include "view_settings/fields.h"
#include "view_settings/view_params.h"

namespace mirador::property
{

using Rng = std::mt19937_64;

// The run's replay settings, read once from the environment.
struct Replay {
    std::uint64_t seed = 0;
    int first_case = 0;
    int case_count = 0;  // cases from first_case on
};
Replay replay_settings(int default_case_count);

// The seed of case `index` of the property named `property`.
std::uint64_t case_seed(std::uint64_t run_seed, const std::string& property, int index);

// A uniform integer in [lo, hi].
std::int64_t uniform(Rng& rng, std::int64_t lo, std::int64_t hi);
// True with probability 1/n.
bool one_in(Rng& rng, int n);
// k / 2^frac_bits for a uniform integer k in [-max_units, max_units]. Sums
// and differences of a few such numbers are exact in double.
double dyadic(Rng& rng, std::int64_t max_units, int frac_bits);

// One drawing problem: the parameter set (with its viewport), the model and
// the scene window's client height.
struct Case {
    ViewParams params;
    WireModel model;
    std::int32_t client_height = 0;
};

// A camera that can be drawn through: VPN non-zero, VUP well away from
// parallel to it, a window of positive width and height, PRP.z != 0, F > B
// and, for perspective, PRP.z > F > B, so the volume is a proper frustum in
// front of the eye. All its numbers are small dyadic numbers. The viewport is
// (0, W, 0, H) for W and H in 1..2000, and the client height is H.
Case sensible_camera(Rng& rng, bool parallel);

// Fills the model with up to 100 vertices around the camera's VRP and up to
// 100 edges between them, each end a valid vertex number. Entries beyond the
// counts are filled with other finite values that no drawing may use.
void fill_model(Rng& rng, const Vec3& around, WireModel& model);

// A sensible case whose camera, model or viewport has then been damaged:
// zero or parallel vectors, PRP on the view plane, a window of zero size,
// F = B, B = PRP.z, numbers near the largest or smallest double, edges that
// name no vertex, counts beyond the capacity, a huge client height.
Case degenerate_case(Rng& rng);

// The parameter set in a form that can be typed back in (hex floats).
std::string describe(const ViewParams& params, std::int32_t client_height);

}  // namespace mirador::property
