// SPDX-License-Identifier: MIT
#include "model/scene_parser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "model/scene_numbers.h"
#include "model/separator_scan.h"

namespace mirador::scene_reading {

namespace {

SceneFileError invalid_numeric_input(ScenePosition position)
{
    return SceneFileError(kInvalidNumericInput, "Invalid numeric input", std::move(position));
}

// Reads the numbers of a scene file through one fixed buffer, and keeps the
// failure noted last until the next check.
class SceneParser {
public:
    explicit SceneParser(ByteSource& source) : source_(source) {}
    SceneParser(const SceneParser&) = delete;
    SceneParser& operator=(const SceneParser&) = delete;

    // The next integer; 0 at the end of the data, or when it is malformed
    // (which is noted).
    std::int32_t read_integer()
    {
        Run& run = next_run();
        const std::size_t n = read_run(run, kIntegerRunLimit);
        if (n == 0) return 0;
        const std::optional<std::int32_t> value = parse_scene_integer({run.text, n});
        if (!value) {
            note(kInvalidNumericInput);
            return 0;
        }
        return *value;
    }

    // The next real; 0 at the end of the data, or when it is malformed
    // (which is noted). A magnitude beyond the range of a double throws at once.
    double read_real()
    {
        Run& run = next_run();
        const std::size_t n = read_run(run, kRealRunLimit);
        if (n == 0) return 0;
        std::optional<double> value;
        try {
            value = parse_scene_real({run.text, n});
        } catch (const FloatFault&) {
            throw SceneNumberOverflow(position(run));
        }
        if (!value) {
            note(kInvalidNumericInput);
            return 0;
        }
        return *value;
    }

    // Names the record that the next numbers belong to.
    void begin_record(SceneRecord record, std::int32_t number)
    {
        record_ = record;
        number_ = number;
    }

    // The bytes of one number as read, and their offset; empty at the end
    // of the data.
    struct Run {
        std::uint64_t offset = 0;
        std::size_t size = 0;
        char text[kRealRunLimit] = {};
    };

    // The last number read (back 0), or the one before it (back 1).
    const Run& run(unsigned back = 0) const { return runs_[last_run_ ^ (back & 1)]; }

    // The position of a failure at `run` in the current record, with its
    // line, which is counted only now: the bytes of the buffers before this
    // one are read again from the source, so that reading pays nothing for
    // it. The line is 0 when the source cannot go back (a pipe).
    [[gnu::cold, gnu::noinline]] ScenePosition position(const Run& run) const
    {
        return {record_, number_, line_at(run.offset), run.offset, std::string(run.text, run.size)};
    }

    // Consumes the rest of the line up to and including its end: a CR with
    // an LF directly after it, a CR alone or an LF alone. Stops early at the
    // end of the data.
    void skip_line()
    {
        for (;;) {
            if (pos_ == end_ && !refill()) return;
            const unsigned char* const stop = scan::line_stop(at(pos_), at(end_));
            pos_ = static_cast<std::size_t>(stop - at(0));
            if (pos_ == end_) continue;
            if (*stop == kEndOfData) {
                end_data();
                return;
            }
            ++pos_;
            if (*stop == kCr) {
                if (pos_ == end_ && !refill()) return;
                if (buffer_[pos_] == kLf) ++pos_;
            }
            return;
        }
    }

    // Stops the load with the failure noted last, if any since the last check.
    void check()
    {
        if (noted_ == 0) return;
        const int code = noted_;
        noted_ = 0;
        if (code == kInvalidNumericInput && !noted_is_system_) {
            throw invalid_numeric_input(position(noted_at_));
        }
        throw io_error(code, position(noted_at_));
    }

private:
    // Out of line, so that the reading loops that can note a failure stay
    // as small as they were.
    [[gnu::cold, gnu::noinline]] void note(int code, bool system = false)
    {
        noted_ = code;
        noted_is_system_ = system;
        // A malformed number stands at its run; a failure to read, where
        // reading stopped.
        noted_at_ = run();
        if (system) {
            noted_at_.offset = consumed_ + pos_;
            noted_at_.size = 0;
        }
    }

    // The line of the byte at `offset`: 1 + the line ends before it.
    std::int64_t line_at(std::uint64_t offset) const
    {
        std::int64_t ends = 0;
        bool after_cr = false;
        const std::uint64_t earlier = std::min(offset, consumed_);
        if (earlier > 0) {
            const std::unique_ptr<unsigned char[]> chunk(new unsigned char[kSceneReadBufferSize]);
            for (std::uint64_t at = 0; at < earlier;) {
                const long n = source_.refill_from(
                    at, chunk.get(), static_cast<std::size_t>(std::min<std::uint64_t>(kSceneReadBufferSize, earlier - at)));
                if (n == -EINTR) continue;
                if (n <= 0) return 0;
                ends += line_ends(chunk.get(), static_cast<std::size_t>(n), after_cr);
                at += static_cast<std::uint64_t>(n);
            }
        }
        if (offset > consumed_) {
            ends += line_ends(buffer_, static_cast<std::size_t>(std::min<std::uint64_t>(offset - consumed_, end_)),
                              after_cr);
        }
        return ends + 1;
    }

    // The line ends in `n` bytes: CR LF, CR alone and LF alone each end one.
    // `after_cr` says whether the byte before them was a CR, and becomes
    // whether their last one is.
    static std::int64_t line_ends(const unsigned char* p, std::size_t n, bool& after_cr)
    {
        std::int64_t ends = 0;
        for (std::size_t i = 0; i < n; ++i) {
            ends += (p[i] == kCr) | (p[i] == kLf && !after_cr);
            after_cr = p[i] == kCr;
        }
        return ends;
    }

    // Brings the next bytes into the buffer. False at the end of the data: the
    // end of the file, a byte 26 met before, or a failure to read (which is
    // noted). A byte 26 in the new bytes is found by the searches that reach
    // it, and nothing after it is read.
    bool refill()
    {
        consumed_ += end_;
        pos_ = end_ = 0;
        while (!ended_) {
            const long n = source_.fill(buffer_, kSceneReadBufferSize);
            if (n == -EINTR) continue;
            if (n <= 0) {
                if (n < 0) note(static_cast<int>(-n), true);
                ended_ = true;
                return false;
            }
            end_ = static_cast<std::size_t>(n);
            return true;
        }
        return false;
    }

    // Ends the data at pos_, where a byte 26 stands: no more is read.
    void end_data()
    {
        end_ = pos_;
        ended_ = true;
    }

    const unsigned char* at(std::size_t index) const { return buffer_ + index; }

    // The run the next number is read into; the last one is kept beside it.
    Run& next_run()
    {
        last_run_ ^= 1;
        return runs_[last_run_];
    }

    // Skips separators, then copies the run of a number, at most `limit`
    // bytes, into `run`. The byte that ends the run is not consumed. Returns
    // the run's length, 0 at the end of the data.
    std::size_t read_run(Run& run, std::size_t limit)
    {
        for (;;) {
            if (pos_ == end_ && !refill()) return no_run(run);
            pos_ = static_cast<std::size_t>(scan::separators_end(at(pos_), at(end_)) - at(0));
            if (pos_ == end_) continue;
            if (buffer_[pos_] == kEndOfData) {
                end_data();
                return no_run(run);
            }
            break;
        }
        run.offset = consumed_ + pos_;
        std::size_t n = 0;
        while (n < limit) {
            if (pos_ == end_ && !refill()) break;
            const unsigned char c = buffer_[pos_];
            if (c <= 32) break;  // a separator, or a byte 26 that the next search finds
            run.text[n++] = static_cast<char>(c);
            ++pos_;
        }
        run.size = n;
        return n;
    }

    // No number before the end of the data: an empty run where it ends.
    std::size_t no_run(Run& run) const
    {
        run.offset = consumed_ + pos_;
        run.size = 0;
        return 0;
    }

    ByteSource& source_;
    // The system copies into a buffer that starts on a page several times
    // faster than into one that starts inside a cache line. The buffer lives
    // with the parser on the stack: on the heap a buffer of this size would
    // be mapped and unmapped, and its pages faulted in, on every load.
    alignas(4096) unsigned char buffer_[kSceneReadBufferSize];
    std::size_t pos_ = 0;       // next byte to read
    std::size_t end_ = 0;       // end of the bytes in the buffer
    bool ended_ = false;        // the buffer holds the last of the data
    int noted_ = 0;             // code of the failure noted last, 0 for none
    bool noted_is_system_ = false;
    Run noted_at_;              // where it arose
    // Where the reading stands, for the position of a failure.
    std::uint64_t consumed_ = 0;  // bytes of the buffers before this one
    SceneRecord record_ = SceneRecord::None;
    std::int32_t number_ = 0;
    Run runs_[2];               // the last two numbers read
    unsigned last_run_ = 0;
};

// A file that breaks the model's limits is refused at the check of the
// record that breaks them, once that record has been read cleanly: a
// malformed number or a failure to read, noted in the same record, is
// reported instead.
[[noreturn]] void refuse(int code, const std::string& message, ScenePosition position)
{
    throw SceneFileError(code, message, std::move(position));
}

bool refers_to_vertex(std::uint8_t number, std::int32_t vertex_count)
{
    return number >= 1 && number <= vertex_count;
}

// Reads the whole model into `loaded`, which starts as a copy of the
// caller's model so that entries beyond the new counts keep their contents.
void parse_scene(SceneParser& parser, WireModel& loaded)
{
    parser.begin_record(SceneRecord::VertexCount, 0);
    const std::int32_t vertex_count = parser.read_integer();
    loaded.vertex_count = vertex_count;
    parser.skip_line();
    parser.check();
    if (vertex_count > kMaxVertices) {
        refuse(kTooManyVertices, "Scene file exceeds the capacity of 100 vertices",
               parser.position(parser.run()));
    }
    for (std::int32_t i = 0; i < vertex_count; ++i) {
        parser.begin_record(SceneRecord::Vertex, i + 1);
        Vec4& v = loaded.vertices[static_cast<std::size_t>(i)];
        v.x = parser.read_real();
        v.y = parser.read_real();
        v.z = parser.read_real();
        parser.skip_line();
        parser.check();
        v.w = 1;
    }

    parser.begin_record(SceneRecord::EdgeCount, 0);
    const std::int32_t edge_count = parser.read_integer();
    loaded.edge_count = edge_count;
    parser.skip_line();
    parser.check();
    if (edge_count > kMaxEdges) {
        refuse(kTooManyEdges, "Scene file exceeds the capacity of 100 edges",
               parser.position(parser.run()));
    }
    for (std::int32_t j = 0; j < edge_count; ++j) {
        parser.begin_record(SceneRecord::Edge, j + 1);
        Edge& e = loaded.edges[static_cast<std::size_t>(j)];
        // A vertex number keeps its low 8 bits.
        e.from = static_cast<std::uint8_t>(static_cast<std::uint32_t>(parser.read_integer()) & 0xFFu);
        e.to = static_cast<std::uint8_t>(static_cast<std::uint32_t>(parser.read_integer()) & 0xFFu);
        parser.skip_line();
        parser.check();
        if (!refers_to_vertex(e.from, vertex_count) || !refers_to_vertex(e.to, vertex_count)) {
            refuse(kMissingVertex,
                   "Scene file edge " + std::to_string(j + 1) + " refers to a missing vertex",
                   parser.position(parser.run(refers_to_vertex(e.from, vertex_count) ? 0 : 1)));
        }
    }
}

}  // namespace

void parse_scene(ByteSource& source, WireModel& loaded)
{
    SceneParser parser(source);
    parse_scene(parser, loaded);
}

}  // namespace mirador::scene_reading
