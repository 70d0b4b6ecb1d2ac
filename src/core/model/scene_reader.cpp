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
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    // Closes the file on every way out; a failure to close then goes unseen,
    // because a failure of the load is already on its way.
    ~FileSource() override
    {
        if (fd_ >= 0) ::close(fd_);
    }

    long fill(unsigned char* buffer, std::size_t capacity) override
    {
        const ssize_t n = ::read(fd_, buffer, capacity);
        return n >= 0 ? static_cast<long>(n) : -static_cast<long>(errno);
    }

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

private:
    std::string_view bytes_;
    std::size_t piece_size_;
    std::size_t offset_ = 0;
};

// Reads the numbers of a scene file through one fixed buffer, and keeps the
// failure noted last until the next check.
class SceneParser {
public:
    explicit SceneParser(ByteSource& source) : source_(source), buffer_(new unsigned char[kSceneReadBufferSize]) {}

    // The next integer; 0 at the end of the data, or when it is malformed
    // (which is noted).
    std::int32_t read_integer()
    {
        const std::size_t n = read_run(run_, kIntegerRunLimit);
        if (n == 0) return 0;
        const std::optional<std::int32_t> value = parse_scene_integer({run_, n});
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
        const std::size_t n = read_run(run_, kRealRunLimit);
        if (n == 0) return 0;
        std::optional<double> value;
        try {
            value = parse_scene_real({run_, n});
        } catch (const FloatFault&) {
            throw SceneNumberOverflow(run_position());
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

    // The place and text of the last number read.
    ScenePosition run_position() const
    {
        return {record_, number_, run_line_, run_offset_, std::string(run_, run_size_)};
    }

    // Consumes the rest of the line up to and including its end: a CR with
    // an LF directly after it, a CR alone or an LF alone. Stops early at the
    // end of the data. Both bytes are found with memchr, and each search is
    // kept until the reading has passed it, so a buffer is scanned at most
    // once for each of them whatever its lines look like.
    void skip_line()
    {
        for (;;) {
            if (pos_ == end_ && !refill()) return;
            const std::size_t lf = next_of(lf_at_, kLf);
            const std::size_t cr = next_of(cr_at_, kCr);
            const std::size_t stop = std::min(lf, cr);
            if (stop == end_) {
                pos_ = end_;
                continue;
            }
            pos_ = stop + 1;
            ++lines_;
            after_cr_ = false;
            if (stop == cr) {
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
        if (code == kInvalidNumericInput && !noted_is_system_) throw invalid_numeric_input(noted_at_);
        throw io_error(code, noted_at_);
    }

private:
    static constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();

    // Out of line, so that the reading loops that can note a failure stay
    // as small as they were.
    [[gnu::cold, gnu::noinline]] void note(int code, bool system = false)
    {
        noted_ = code;
        noted_is_system_ = system;
        // A malformed number stands at its run; a failure to read, where
        // reading stopped.
        noted_at_ = system ? ScenePosition{record_, number_, lines_ + 1, consumed_ + pos_, {}}
                           : run_position();
    }

    // Brings the next bytes into the buffer. False at the end of the data: the
    // end of the file, a byte 26, or a failure to read (which is noted).
    bool refill()
    {
        consumed_ += end_;
        pos_ = end_ = 0;
        lf_at_ = cr_at_ = kUnknown;
        while (!ended_) {
            const long n = source_.fill(buffer_.get(), kSceneReadBufferSize);
            if (n == -EINTR) continue;
            if (n <= 0) {
                if (n < 0) note(static_cast<int>(-n), true);
                ended_ = true;
                return false;
            }
            end_ = static_cast<std::size_t>(n);
            if (const void* z = std::memchr(buffer_.get(), kEndOfData, end_)) {
                // Nothing from the byte 26 on is data, and no more is read.
                end_ = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - buffer_.get());
                ended_ = true;
            }
            return end_ > 0;
        }
        return false;
    }

    // The index of the next byte `c` at or after pos_, or end_ if the buffer
    // holds none; `cache` keeps the last answer.
    std::size_t next_of(std::size_t& cache, unsigned char c)
    {
        if (cache == kUnknown || cache < pos_) {
            const void* found = std::memchr(buffer_.get() + pos_, c, end_ - pos_);
            cache = found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - buffer_.get())
                          : end_;
        }
        return cache;
    }

    // Skips separators, then copies the run of a number, at most `limit`
    // bytes, into `out`. The byte that ends the run is not consumed. Returns
    // the run's length, 0 at the end of the data.
    std::size_t read_run(char* out, std::size_t limit)
    {
        for (;;) {
            if (pos_ == end_ && !refill()) {
                // No number before the end of the data: an empty text there.
                run_offset_ = consumed_ + pos_;
                run_line_ = lines_ + 1;
                run_size_ = 0;
                return 0;
            }
            for (; pos_ < end_ && buffer_[pos_] <= 32; ++pos_) {
                // CR LF, CR alone and LF alone each end one line.
                const unsigned char c = buffer_[pos_];
                lines_ += (c == kCr) | (c == kLf && !after_cr_);
                after_cr_ = c == kCr;
            }
            if (pos_ < end_) break;
        }
        after_cr_ = false;
        run_offset_ = consumed_ + pos_;
        run_line_ = lines_ + 1;
        std::size_t n = 0;
        while (n < limit) {
            if (pos_ == end_ && !refill()) break;
            const unsigned char c = buffer_[pos_];
            if (c <= 32) break;
            out[n++] = static_cast<char>(c);
            ++pos_;
        }
        run_size_ = n;
        return n;
    }

    ByteSource& source_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t pos_ = 0;       // next byte to read
    std::size_t end_ = 0;       // end of the data in the buffer (never holds a byte 26)
    std::size_t lf_at_ = kUnknown;
    std::size_t cr_at_ = kUnknown;
    bool ended_ = false;        // the buffer holds the last of the data
    int noted_ = 0;             // code of the failure noted last, 0 for none
    bool noted_is_system_ = false;
    ScenePosition noted_at_;    // where it arose
    // Where the reading stands, for the position of a failure.
    std::uint64_t consumed_ = 0;  // bytes of the buffers before this one
    std::int64_t lines_ = 0;      // line ends passed
    bool after_cr_ = false;       // the last byte passed was a CR
    SceneRecord record_ = SceneRecord::None;
    std::int32_t number_ = 0;
    char run_[kRealRunLimit] = {};  // the last number's bytes
    std::size_t run_size_ = 0;
    std::uint64_t run_offset_ = 0;
    std::int64_t run_line_ = 0;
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
    const ScenePosition vertex_count_at = parser.run_position();
    loaded.vertex_count = vertex_count;
    parser.skip_line();
    parser.check();
    if (vertex_count > kMaxVertices) {
        refuse(kTooManyVertices, "Scene file exceeds the capacity of 100 vertices", vertex_count_at);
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
    const ScenePosition edge_count_at = parser.run_position();
    loaded.edge_count = edge_count;
    parser.skip_line();
    parser.check();
    if (edge_count > kMaxEdges) {
        refuse(kTooManyEdges, "Scene file exceeds the capacity of 100 edges", edge_count_at);
    }
    for (std::int32_t j = 0; j < edge_count; ++j) {
        parser.begin_record(SceneRecord::Edge, j + 1);
        Edge& e = loaded.edges[static_cast<std::size_t>(j)];
        // A vertex number keeps its low 8 bits.
        e.from = static_cast<std::uint8_t>(static_cast<std::uint32_t>(parser.read_integer()) & 0xFFu);
        const ScenePosition from_at = parser.run_position();
        e.to = static_cast<std::uint8_t>(static_cast<std::uint32_t>(parser.read_integer()) & 0xFFu);
        parser.skip_line();
        parser.check();
        if (!refers_to_vertex(e.from, vertex_count) || !refers_to_vertex(e.to, vertex_count)) {
            refuse(kMissingVertex,
                   "Scene file edge " + std::to_string(j + 1) + " refers to a missing vertex",
                   refers_to_vertex(e.from, vertex_count) ? parser.run_position() : from_at);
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
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) refuse_to_open(errno, path);

    FileSource file(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    WireModel loaded = model;
    {
        SceneParser parser(file);
        parse_scene(parser, loaded);
    }
    if (const int code = file.close(); code != 0) throw io_error(code);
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
