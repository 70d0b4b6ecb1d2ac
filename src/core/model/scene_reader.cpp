// SPDX-License-Identifier: MIT
#include "model/scene_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include "geometry/decimal.h"

namespace mirador {

namespace {

// The longest run of bytes that makes one integer, and one real; a longer run
// is cut there and its rest starts the next number.
constexpr std::size_t kIntegerRunLimit = 32;
constexpr std::size_t kRealRunLimit = 64;

// Byte 26 (Ctrl-Z) ends the data; bytes 0 to 32 other than it separate numbers.
constexpr unsigned char kEndOfData = 26;
constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;

int hex_value(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

SceneFileError io_error(int code, ScenePosition position = {})
{
    return SceneFileError(code, "I/O error " + std::to_string(code), std::move(position));
}

SceneFileError invalid_numeric_input(ScenePosition position)
{
    return SceneFileError(kInvalidNumericInput, "Invalid numeric input", std::move(position));
}

// Where the bytes come from: a file, or bytes in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Puts up to `capacity` bytes into `buffer`. Returns how many, 0 at the
    // end of the file, or minus the system's error number.
    virtual long fill(unsigned char* buffer, std::size_t capacity) = 0;
    // Puts up to `capacity` of the bytes already filled, from `offset` on,
    // into `buffer` again, as fill does; only the position of a failure
    // needs them. A source that cannot go back returns minus ESPIPE.
    virtual long refill_from(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) = 0;
};

// Reads an open descriptor; whoever opened it closes it.
class DescriptorSource final : public ByteSource {
public:
    explicit DescriptorSource(int fd) : fd_(fd) {}

    long fill(unsigned char* buffer, std::size_t capacity) override
    {
        const ssize_t n = ::read(fd_, buffer, capacity);
        if (n > 0) filled_ += static_cast<std::uint64_t>(n);
        return n >= 0 ? static_cast<long>(n) : -static_cast<long>(errno);
    }

    long refill_from(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) override
    {
        // Reading started where the descriptor now stands, less what it read.
        const off_t now = ::lseek(fd_, 0, SEEK_CUR);
        if (now < 0) return -static_cast<long>(errno);
        const auto start = static_cast<std::uint64_t>(now) - filled_;
        const ssize_t n = ::pread(fd_, buffer, capacity, static_cast<off_t>(start + offset));
        return n >= 0 ? static_cast<long>(n) : -static_cast<long>(errno);
    }

private:
    int fd_;
    std::uint64_t filled_ = 0;
};

// A file opened by the reader.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // Closes the file on every way out; a failure to close then goes unseen,
    // because a failure of the load is already on its way.
    ~OpenFile()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    int fd() const { return fd_; }

    // Closes the file; 0, or the system's error number.
    int close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(std::string_view bytes, std::size_t piece_size)
        : bytes_(bytes), piece_size_(std::max<std::size_t>(piece_size, 1))
    {
    }

    long fill(unsigned char* buffer, std::size_t capacity) override
    {
        const std::size_t n = std::min({capacity, piece_size_, bytes_.size() - offset_});
        if (n > 0) std::memcpy(buffer, bytes_.data() + offset_, n);
        offset_ += n;
        return static_cast<long>(n);
    }

    long refill_from(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) override
    {
        if (offset > bytes_.size()) return 0;
        const std::size_t n = std::min<std::size_t>(capacity, bytes_.size() - offset);
        std::memcpy(buffer, bytes_.data() + offset, n);
        return static_cast<long>(n);
    }

private:
    std::string_view bytes_;
    std::size_t piece_size_;
    std::size_t offset_ = 0;
};

// The two searches through the buffer. Each looks at 128 bytes at a time with
// the compiler's portable vector types (SSE2 on x86-64, NEON on arm64): first
// a test of one operation per 16 bytes that passes most blocks of a long
// comment or of a long run of separators, then the exact test 16 bytes at a
// time, and byte by byte only in the first 16 bytes, in the 16 bytes that
// hold the answer and in the last few bytes of the buffer.
namespace scan {

constexpr std::size_t kLane = 16;
constexpr std::size_t kLanes = 8;
constexpr std::size_t kBlock = kLanes * kLane;

typedef unsigned char Lane __attribute__((vector_size(kLane)));

Lane load(const unsigned char* p)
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

Lane min(Lane x, Lane y) { return x < y ? x : y; }
Lane max(Lane x, Lane y) { return x > y ? x : y; }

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

const unsigned char* line_stop(const unsigned char* p, const unsigned char* end) { return find<LineStops>(p, end); }

const unsigned char* separators_end(const unsigned char* p, const unsigned char* end)
{
    return find<SeparatorStops>(p, end);
}

}  // namespace scan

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

// The folder that should hold `path`: everything before its last "/", after
// trailing ones are dropped; "." for a bare name.
std::string folder_of(const std::string& path)
{
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return "/";
    const std::size_t slash = path.rfind('/', end);
    if (slash == std::string::npos) return ".";
    const std::size_t folder_end = path.find_last_not_of('/', slash);
    return folder_end == std::string::npos ? "/" : path.substr(0, folder_end + 1);
}

[[noreturn]] void refuse_to_open(int code, const std::string& path)
{
    switch (code) {
    case ENOENT: {
        struct stat info {};
        const bool folder_exists = ::stat(folder_of(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        throw SceneFileError(code, folder_exists ? "File not found" : "Invalid filename");
    }
    case ENOTDIR:
        throw SceneFileError(code, "Invalid filename");
    case EMFILE:
    case ENFILE:
        throw SceneFileError(code, "Too many open files");
    case EACCES:
    case EPERM:
        throw SceneFileError(code, "File access denied");
    default:
        throw io_error(code);
    }
}

// A regular file, or a folder (which opens, and fails at the first read).
bool is_file_or_folder(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

[[noreturn]] void refuse_not_regular()
{
    throw SceneFileError(kNotRegularFile, "Not a regular file");
}

}  // namespace

std::optional<std::int32_t> parse_scene_integer(std::string_view run)
{
    const auto* p = reinterpret_cast<const unsigned char*>(run.data());
    const auto* const end = p + run.size();
    if (p == end) return std::nullopt;

    std::size_t prefix = 0;
    if (*p == '$' || *p == 'x' || *p == 'X') {
        prefix = 1;
    } else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        prefix = 2;
    }
    if (prefix > 0) {
        p += prefix;
        if (p == end) return std::nullopt;
        std::uint64_t value = 0;
        for (; p != end; ++p) {
            const int digit = hex_value(*p);
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > 0xFFFFFFFFu) return std::nullopt;
        }
        // Two's complement: $FFFFFFFF is -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (p == end) return std::nullopt;
    std::int64_t magnitude = 0;
    for (; p != end; ++p) {
        if (!is_decimal_digit(*p)) return std::nullopt;
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > std::int64_t{1} << 31) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<double> parse_scene_real(std::string_view run)
{
    // A written exponent beyond this magnitude changes nothing: with the few
    // digits of a run the value has long overflowed or become zero.
    constexpr std::int64_t kExponentCap = 1'000'000'000;

    const auto* p = reinterpret_cast<const unsigned char*>(run.data());
    const auto* const end = p + run.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
        if (p == end) return std::nullopt;  // a sign alone
    }

    // The digits before and after the point, side by side. A run no longer
    // than a real's limit fits the small buffer; a longer one (only through
    // this function, never from a file) goes to a string.
    std::string long_digits;
    char short_digits[kRealRunLimit];
    char* digits = short_digits;
    if (run.size() > kRealRunLimit) {
        long_digits.resize(run.size());
        digits = long_digits.data();
    }
    std::size_t digit_count = 0;
    std::int64_t fraction_digits = 0;
    for (; p != end && is_decimal_digit(*p); ++p) digits[digit_count++] = static_cast<char>(*p);
    if (p != end && *p == '.') {
        for (++p; p != end && is_decimal_digit(*p); ++p) {
            digits[digit_count++] = static_cast<char>(*p);
            ++fraction_digits;
        }
    }
    std::int64_t exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponent_negative = false;
        if (p != end && (*p == '+' || *p == '-')) {
            exponent_negative = *p == '-';
            ++p;
        }
        if (p == end || !is_decimal_digit(*p)) return std::nullopt;
        for (; p != end && is_decimal_digit(*p); ++p) {
            exponent = std::min(exponent * 10 + (*p - '0'), kExponentCap);
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (p != end) return std::nullopt;

    // May throw FloatFault(Overflow).
    return decimal_to_double({negative, std::string_view(digits, digit_count), exponent - fraction_digits});
}

void load_scene_file(const std::string& path, WireModel& model)
{
    if (path.find('\0') != std::string::npos) throw SceneFileError(EINVAL, "Invalid filename");
    // A device, a FIFO or a socket is refused before it is opened, since
    // opening some devices acts on them; a name that cannot be looked at is
    // left to the open, which reports why.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !is_file_or_folder(info.st_mode)) refuse_not_regular();
    // Opening never waits, not even for the writer of a FIFO put in the
    // file's place since the look above; what was opened is checked again.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) refuse_to_open(errno, path);

    OpenFile file(fd);
    if (::fstat(fd, &info) != 0) throw io_error(errno);
    if (!is_file_or_folder(info.st_mode)) refuse_not_regular();
    if (S_ISREG(info.st_mode)) {
        if (::fcntl(fd, F_SETFL, 0) != 0) throw io_error(errno);  // reads may wait again
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    WireModel loaded = model;
    {
        DescriptorSource source(fd);
        SceneParser parser(source);
        parse_scene(parser, loaded);
    }
    if (const int code = file.close(); code != 0) throw io_error(code);
    model = loaded;
}

void load_scene_descriptor(int fd, WireModel& model)
{
    DescriptorSource source(fd);
    WireModel loaded = model;
    SceneParser parser(source);
    parse_scene(parser, loaded);
    model = loaded;
}

void load_scene_text(std::string_view bytes, WireModel& model, std::size_t piece_size)
{
    MemorySource source(bytes, piece_size);
    WireModel loaded = model;
    SceneParser parser(source);
    parse_scene(parser, loaded);
    model = loaded;
}

}  // namespace mirador
