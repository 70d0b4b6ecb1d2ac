// SPDX-License-Identifier: MIT
// A surface that remembers each call, for tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "viewing/drawing.h"

namespace mirador::testing {

// Remembers every move_to and line_to in order.
class RecordingSurface : public Surface {
public:
    struct Call {
        enum Kind { MoveTo, LineTo } kind;
        Pixel at;
        friend bool operator==(const Call&, const Call&) = default;
    };

    explicit RecordingSurface(std::int32_t client_height) : height_(client_height) {}
    void move_to(Pixel p) override { calls_.push_back({Call::MoveTo, p}); }
    void line_to(Pixel p) override { calls_.push_back({Call::LineTo, p}); }
    std::int32_t client_height() const override { return height_; }
    void set_client_height(std::int32_t height) { height_ = height; }

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    std::int32_t height_;
    std::vector<Call> calls_;
};

}  // namespace mirador::testing
