// SPDX-License-Identifier: MIT
// Feeds the clipper segments with arbitrary finite end points. The first byte
// says, for each of the eight coordinates, whether it is a raw double (eight
// bytes, any finite value) or a small one (a 16-bit integer over a power of
// two picked by another byte), so that both extreme and ordinary segments come
// up. The clipper must either throw FloatFault or return a segment whose
// coordinates are all finite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "geometry/numeric.h"
#include "viewing/clipper.h"

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    template <typename T>
    T take()
    {
        T value{};
        const std::size_t n = sizeof(T) < size_ ? sizeof(T) : size_;
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    Bytes bytes(data, size);
    const auto raw_mask = bytes.take<std::uint8_t>();
    double c[8];
    for (int i = 0; i < 8; ++i) {
        if (raw_mask & (1u << i)) {
            c[i] = bytes.take<double>();
            if (!std::isfinite(c[i])) return 0;  // finite inputs only
        } else {
            const auto value = bytes.take<std::int16_t>();
            const auto scale = bytes.take<std::uint8_t>();
            c[i] = std::ldexp(static_cast<double>(value), static_cast<int>(scale % 64) - 32);
        }
    }
    const mirador::Segment segment{{c[0], c[1], c[2], c[3]}, {c[4], c[5], c[6], c[7]}};
    try {
        const std::optional<mirador::Segment> visible = mirador::clip_line(segment);
        if (visible) {
            const double out[8] = {visible->p0.x, visible->p0.y, visible->p0.z, visible->p0.w,
                                   visible->p1.x, visible->p1.y, visible->p1.z, visible->p1.w};
            for (double v : out) {
                if (!std::isfinite(v)) {
                    std::fprintf(stderr, "clip_line returned a visible segment that is not finite\n");
                    for (double x : c) std::fprintf(stderr, "  in  %a\n", x);
                    for (double x : out) std::fprintf(stderr, "  out %a\n", x);
                    std::abort();
                }
            }
        }
    } catch (const mirador::FloatFault&) {
        // The clipper's own answer to extreme input.
    }
    return 0;
}
