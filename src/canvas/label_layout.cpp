// SPDX-License-Identifier: MIT
#include "canvas/label_layout.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace mirador {

namespace {

// DejaVu Sans's advance widths in units of 1/2048 em: U+0020..U+007E and
// U+00A0..U+00FF.
constexpr std::array<std::uint16_t, 95> kAscii = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,  1303, 1303, 1303,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087, 2048, 1401, 1405, 1430, 1577, 1294,
    1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612, 1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403,
    1251, 1403, 799,  690,  799,  1716, 1024, 1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186,
    569,  1995, 1298, 1253, 1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
constexpr std::array<std::uint16_t, 96> kLatin1 = {
    651,  821,  1303, 1303, 1303, 1303, 690,  1024, 1024, 2048, 965,  1253, 1716, 739,  2048, 1024, 1024, 1716, 821,
    821,  1024, 1303, 1303, 651,  1024, 821,  965,  1253, 1985, 1985, 1985, 1087, 1401, 1401, 1401, 1401, 1401, 1401,
    1995, 1430, 1294, 1294, 1294, 1294, 604,  604,  604,  604,  1587, 1532, 1612, 1612, 1612, 1612, 1612, 1716, 1612,
    1499, 1499, 1499, 1499, 1251, 1239, 1290, 1255, 1255, 1255, 1255, 1255, 1255, 2011, 1126, 1260, 1260, 1260, 1260,
    569,  569,  569,  569,  1253, 1298, 1253, 1253, 1253, 1253, 1253, 1716, 1253, 1298, 1298, 1298, 1298, 1212, 1300,
    1212};
constexpr int kWidest = 2048;  // any other character: an em
constexpr int kAscent = 1901;
constexpr int kDescent = 483;

// The code points of UTF-8 text; a byte that starts no character counts as one.
template <class F>
void each_code_point(std::string_view s, F&& f)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (more < 0 || i + static_cast<std::size_t>(more) >= s.size()) {
            f(0xfffdU);
            ++i;
            continue;
        }
        std::uint32_t c = more == 0 ? b : b & (0x3fU >> more);
        bool ok = true;
        for (int k = 1; k <= more; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n >> 6) != 2) ok = false;
            c = (c << 6) | (n & 0x3fU);
        }
        if (!ok) {
            f(0xfffdU);
            ++i;
            continue;
        }
        f(c);
        i += static_cast<std::size_t>(more) + 1;
    }
}

int advance(std::uint32_t c)
{
    if (c >= 0x20 && c <= 0x7e) return kAscii[c - 0x20];
    if (c >= 0xa0 && c <= 0xff) return kLatin1[c - 0xa0];
    return kWidest;
}

// Whether the segment a-b passes through the box grown by `margin`
// (Liang and Barsky's test against the four sides).
bool crosses(const LabelBox& b, Pixel a, Pixel c, int margin)
{
    // Most lines miss the box's extent altogether.
    if (std::max(a.x, c.x) < std::int64_t(b.x) - margin || std::min(a.x, c.x) > std::int64_t(b.x) + b.width + margin ||
        std::max(a.y, c.y) < std::int64_t(b.y) - margin || std::min(a.y, c.y) > std::int64_t(b.y) + b.height + margin) {
        return false;
    }
    const double x0 = b.x - margin;
    const double y0 = b.y - margin;
    const double x1 = b.x + b.width + margin;
    const double y1 = b.y + b.height + margin;
    const double dx = double(c.x) - a.x;
    const double dy = double(c.y) - a.y;
    double t0 = 0;
    double t1 = 1;
    const auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    return clip(-dx, a.x - x0) && clip(dx, x1 - a.x) && clip(-dy, a.y - y0) && clip(dy, y1 - a.y) && t0 <= t1;
}

bool holds(const LabelBox& b, Pixel p, int margin)
{
    return p.x >= b.x - margin && p.x < b.x + b.width + margin && p.y >= b.y - margin && p.y < b.y + b.height + margin;
}

// What covering another label's point costs: more than any lines do.
constexpr std::int64_t kOnAPoint = std::int64_t(1) << 40;

// What a line through a box costs, in pixels of distance from its point:
// the model's most, then the frame's axes, then the camera's parts.
constexpr std::int64_t kCheapestLine = 60;
std::int64_t line_cost(SegmentKind kind)
{
    switch (kind) {
    case SegmentKind::Model: return 300;
    case SegmentKind::AxisX:
    case SegmentKind::AxisY:
    case SegmentKind::AxisZ: return 150;
    default: return kCheapestLine;
    }
}

// How far the box lies from the point.
std::int64_t distance(const LabelBox& b, Pixel p)
{
    const Pixel q = leader_end(b, p);
    return std::abs(std::int64_t(q.x) - p.x) + std::abs(std::int64_t(q.y) - p.y);
}

}  // namespace

int label_font_size(int width, int height) { return std::max(11, std::min(width, height) / 40); }

int stage_line_width(int width, int height) { return std::max(2, std::min(width, height) / 400); }

int text_width(std::string_view text, int font_size)
{
    std::int64_t sum = 0;
    each_code_point(text, [&](std::uint32_t c) { sum += (std::int64_t(advance(c)) * font_size + 2047) / 2048; });
    return static_cast<int>(std::min<std::int64_t>(sum, std::numeric_limits<int>::max() / 2));
}

int text_height(int font_size) { return ((kAscent + kDescent) * font_size + 2047) / 2048; }

std::pair<int, int> label_size(std::string_view text, int font_size)
{
    return {text_width(text, font_size) + 2, text_height(font_size) + 2};
}

Pixel leader_end(const LabelBox& box, Pixel at)
{
    return {std::clamp(at.x, box.x, box.x + std::max(0, box.width - 1)),
            std::clamp(at.y, box.y, box.y + std::max(0, box.height - 1))};
}

std::vector<LabelBox> lay_out_labels(const std::vector<Pixel>& points, const std::vector<std::pair<int, int>>& sizes,
                                     const std::vector<StageLine>& lines, int width, int height)
{
    std::vector<LabelBox> placed;
    // The whole picture's places' distances, their order by distance and
    // where each distance starts in it, kept for every label's search.
    std::vector<std::int64_t> distances;
    std::vector<std::uint32_t> order;
    std::vector<std::size_t> starts;
    std::vector<const StageLine*> every;
    for (const StageLine& l : lines) every.push_back(&l);
    const std::size_t count = std::min(points.size(), sizes.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int w = sizes[i].first;
        const int h = sizes[i].second;
        const Pixel p = points[i];
        if (w <= 0 || h <= 0 || w > width - 2 || h > height - 2) {
            placed.push_back({});
            continue;
        }
        const auto at = [&](std::int64_t x, std::int64_t y) {
            LabelBox b;
            b.width = w;
            b.height = h;
            b.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 1, width - w - 1));
            b.y = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, 1, height - h - 1));
            return b;
        };
        // What a box costs: another label's point under it rules it out,
        // as does another box; lines crossing it cost (the model's most).
        // The lines that may pass through a box beside the point: those
        // whose extent meets the reach of the places tried near it; the
        // search of the whole picture looks at every line.
        const int unit = std::max(1, h / 15);
        const std::int64_t reach = 44 * std::int64_t(unit) + std::max(w, h) + 2;
        std::vector<const StageLine*> near;
        for (const StageLine& l : lines) {
            if (std::max(l.from.x, l.to.x) >= p.x - reach && std::min(l.from.x, l.to.x) <= p.x + reach &&
                std::max(l.from.y, l.to.y) >= p.y - reach && std::min(l.from.y, l.to.y) <= p.y + reach) {
                near.push_back(&l);
            }
        }
        const std::vector<const StageLine*>* in_reach = &near;
        LabelBox best;
        std::int64_t best_cost = -1;
        // Every term of a cost is positive, so a box is given up (as one
        // ruled out) as soon as its cost so far reaches the best found: it
        // could not have been chosen.
        const auto cost = [&](const LabelBox& b) -> std::int64_t {
            std::int64_t c = distance(b, p);
            if (best_cost >= 0 && c >= best_cost) return -1;
            for (const LabelBox& o : placed) {
                if (boxes_overlap(b, o)) return -1;
            }
            for (std::size_t k = 0; k < count; ++k) {
                if (k != i && points[k] != p && holds(b, points[k], 2)) c += kOnAPoint;
            }
            if (best_cost >= 0 && c >= best_cost) return -1;
            for (const StageLine* l : *in_reach) {
                if (crosses(b, l->from, l->to, 1)) {
                    c += line_cost(l->kind);
                    if (best_cost >= 0 && c >= best_cost) return -1;
                }
            }
            return c;
        };
        const auto consider = [&](const LabelBox& b) {
            const std::int64_t c = cost(b);
            if (c >= 0 && (best_cost < 0 || c < best_cost)) {
                best = b;
                best_cost = c;
            }
        };
        const std::int64_t px = p.x;
        const std::int64_t py = p.y;
        // Distances in steps of the text's size (a 15-pixel box at 11 px).
        for (const int step : {3, 8, 16, 28, 44}) {
            const int d = step * unit;
            consider(at(px + d, py - d - h));
            consider(at(px + d, py + d));
            consider(at(px - d - w, py - d - h));
            consider(at(px - d - w, py + d));
            consider(at(px + d, py - h / 2));
            consider(at(px - d - w, py - h / 2));
            consider(at(px - w / 2, py - d - h));
            consider(at(px - w / 2, py + d));
            // Near and clear of lines: no need to look farther.
            if (best_cost >= 0 && best_cost < kCheapestLine) break;
        }
        if (best_cost < 0 || best_cost >= kOnAPoint) {
            // No room near the point: the free place nearest to it.
            // Places in order of distance: none costs less than its
            // distance, so the search ends at the first one farther than
            // the best cost found (the order of equal distances as found).
            // The places, row by row, are put in that order by a count of
            // each distance (they span no more than the picture's width and
            // height): a stable sort's order without its comparisons, in
            // buffers kept for every label.
            in_reach = &every;
            const int step = std::max(2, h / 2);
            const std::int64_t columns = (width - w - 2) / step + 1;
            const std::int64_t rows = height - h - 2 >= 0 ? (height - h - 2) / step + 1 : 0;
            const auto place = [&](std::size_t n) {
                return at(1 + std::int64_t(n) % columns * step, 1 + std::int64_t(n) / columns * step);
            };
            const auto count_of_places = static_cast<std::size_t>(columns * rows);
            distances.resize(count_of_places);
            std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
            std::int64_t farthest = std::numeric_limits<std::int64_t>::min();
            for (std::size_t n = 0; n < count_of_places; ++n) {
                distances[n] = distance(place(n), p);
                nearest = std::min(nearest, distances[n]);
                farthest = std::max(farthest, distances[n]);
            }
            if (count_of_places > 0) {
                starts.assign(static_cast<std::size_t>(farthest - nearest) + 2, 0);
                for (const std::int64_t d : distances) ++starts[static_cast<std::size_t>(d - nearest) + 1];
                for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
                order.resize(count_of_places);
                for (std::size_t n = 0; n < count_of_places; ++n) {
                    order[starts[static_cast<std::size_t>(distances[n] - nearest)]++] = static_cast<std::uint32_t>(n);
                }
            }
            for (std::size_t k = 0; k < count_of_places; ++k) {
                const std::uint32_t n = order[k];
                if (best_cost >= 0 && distances[n] >= best_cost) break;
                consider(place(n));
            }
        }
        if (best_cost < 0) {
            placed.push_back({});
            continue;
        }
        best.leader = distance(best, p) > 12 * unit;
        placed.push_back(best);
    }
    return placed;
}

std::vector<LabelBox> place_label_boxes(const std::vector<Pixel>& points, const std::vector<std::pair<int, int>>& sizes,
                                        int width, int height)
{
    return lay_out_labels(points, sizes, {}, width, height);
}

}  // namespace mirador
