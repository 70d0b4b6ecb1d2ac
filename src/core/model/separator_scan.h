// SPDX-License-Identifier: MIT
// The two searches of the scene reader through its buffer: to the end of a
// line, and to the end of a run of separators.
//
// Each looks at 128 bytes at a time with the compiler's portable vector types
// (SSE2 on x86-64, NEON on arm64): first a test of one operation per 16 bytes
// that passes most blocks of a long comment or of a long run of separators,
// then the exact test 16 bytes at a time, and byte by byte only in the first
// 16 bytes, in the 16 bytes that hold the answer and in the last few bytes of
// the buffer. Inline, so that the reading loops that call them stay one piece.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mirador {

// Byte 26 (Ctrl-Z) ends the data; bytes 0 to 32 other than it separate numbers.
inline constexpr unsigned char kEndOfData = 26;
inline constexpr unsigned char kCr = 13;
inline constexpr unsigned char kLf = 10;

namespace scan {

inline constexpr std::size_t kLane = 16;
inline constexpr std::size_t kLanes = 8;
inline constexpr std::size_t kBlock = kLanes * kLane;

typedef unsigned char Lane __attribute__((vector_size(kLane)));

inline Lane load(const unsigned char* p)
{
    Lane lane;
    std::memcpy(&lane, p, sizeof lane);
    return lane;
}

template <typename Mask>
bool any(Mask mask)
{
    std::uint64_t halves[2];
    static_assert(sizeof halves == sizeof mask);
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

inline Lane min(Lane x, Lane y) { return x < y ? x : y; }
inline Lane max(Lane x, Lane y) { return x > y ? x : y; }

// The first byte in [p, end) for which `Stops::byte` holds, or `end`.
// `Stops::may_stop` is false for a block of kBlock bytes that holds none;
// `Stops::lane` is the exact test of 16 bytes, nonzero where one is.
template <typename Stops>
const unsigned char* find(const unsigned char* p, const unsigned char* end)
{
    // Most searches end within a few bytes: between the numbers of a record,
    // or at the line end right after its last number.
    for (const unsigned char* const near = p + std::min<std::size_t>(end - p, kLane); p != near; ++p) {
        if (Stops::byte(*p)) return p;
    }
    for (; static_cast<std::size_t>(end - p) >= kBlock; p += kBlock) {
        if (!Stops::may_stop(p)) continue;
        for (std::size_t i = 0; i < kLanes; ++i, p += kLane) {
            if (any(Stops::lane(load(p)))) {
                while (!Stops::byte(*p)) ++p;
                return p;
            }
        }
        p -= kBlock;
    }
    while (p != end && !Stops::byte(*p)) ++p;
    return p;
}

// Where a line skip stops: a byte 26, a CR or an LF. A block none of whose
// bytes is 26 or less holds none of them.
struct LineStops {
    static bool byte(unsigned char c) { return c == kLf || c == kCr || c == kEndOfData; }
    static auto lane(Lane v) { return (v == kLf) | (v == kCr) | (v == kEndOfData); }
    static bool may_stop(const unsigned char* p)
    {
        Lane least = load(p);
#pragma GCC unroll 8
        for (std::size_t i = 1; i < kLanes; ++i) least = min(least, load(p + i * kLane));
        return any(least <= kEndOfData);
    }
};

// Where a run of separators ends: a byte 26, or one above 32. A block none
// of whose bytes is above 32 or, flipped by 26, zero holds none of them.
struct SeparatorStops {
    static bool byte(unsigned char c) { return c > 32 || c == kEndOfData; }
    static auto lane(Lane v) { return (v > 32) | (v == kEndOfData); }
    static bool may_stop(const unsigned char* p)
    {
        Lane greatest = load(p);
        Lane least_flipped = greatest ^ kEndOfData;
#pragma GCC unroll 8
        for (std::size_t i = 1; i < kLanes; ++i) {
            const Lane v = load(p + i * kLane);
            greatest = max(greatest, v);
            least_flipped = min(least_flipped, v ^ kEndOfData);
        }
        return any((greatest > 32) | (least_flipped == 0));
    }
};

inline const unsigned char* line_stop(const unsigned char* p, const unsigned char* end) { return find<LineStops>(p, end); }

inline const unsigned char* separators_end(const unsigned char* p, const unsigned char* end)
{
    return find<SeparatorStops>(p, end);
}

}  // namespace scan

}  // namespace mirador
