// SPDX-License-Identifier: MIT
// The scene file reader: the grammar of its numbers, the layout of its
// records, its line ends, its failures and what they leave in the model, and
// the way it reads the file.
#include "model/scene_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <exception>

#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../fault_expect.h"

namespace mirador {
namespace {

using namespace std::string_literals;

// ---------------------------------------------------------------------------
// Helpers

// A folder of its own for each test, removed afterwards.
class TempDir {
public:
    // mkdtemp replaces the six X in the string's own buffer, so the pattern holds the real folder
    // name once the call has succeeded. Without a folder no test can go on, hence the abort.
    TempDir()
    {
        std::string pattern = ::testing::TempDir() + "mirador-scene-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    // Its entries are files, never folders.
    ~TempDir()
    {
        // rmdir removes only an empty folder, so the entries go first. unlink takes away a
        // symbolic link itself and not its target, which lets tests leave loops, dangling links,
        // FIFOs and sockets here.
        if (DIR* dir = ::opendir(path_.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") ::unlink((path_ + "/" + name).c_str());
            }
            ::closedir(dir);
        }
        ::rmdir(path_.c_str());
    }
    // A copy would hold the same path, and the first of the two to be destroyed would remove the
    // folder under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

    // Gives back the full path. The stream closes on the way out, so the bytes are in the file by
    // the time the caller opens it, and a name used before is overwritten.
    std::string write(const std::string& name, std::string_view bytes) const
    {
        const std::string file = path_ + "/" + name;
        std::ofstream out(file, std::ios::binary);
        // The length is passed along, so NUL bytes in a test's data reach the file like the
        // others.
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::string path_;
};

// Binary mode keeps CR and LF as they stand in the file, which the line end tests depend on. A
// file that cannot be opened gives an empty string.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folder comes from a macro that the build defines, so the tests can run from any working
// directory.
std::string example(const char* name) { return std::string(MIRADOR_EXAMPLES_DIR) + "/" + name; }

// What a load did: the model it left, and the failure if there was one.
struct Outcome {
    WireModel model;
    // load_in_child sends a kind through a pipe as its number and casts it back, so parent and
    // child must agree on the order of these values.
    enum Kind { Loaded, FileError, Overflow, Other } kind = Loaded;
    // The code of a SceneFileError; it stays 0 after a successful load and after any other
    // failure.
    int code = 0;
    std::string message;

    // Compares the whole model along with kind, code and message, so one EXPECT_EQ checks both how
    // a load ended and what it wrote.
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Lets a failed expectation print an outcome. Of the model only the counts appear, so two outcomes
// that differ in a single vertex or edge print alike.
std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "kind " << o.kind << " code " << o.code << " \"" << o.message << "\" vertex_count "
               << o.model.vertex_count << " edge_count " << o.model.edge_count;
}

// Turns a load into a value that can be compared. The load works directly on the copy in the
// outcome, so whatever it wrote before throwing stays visible there, while the caller's `start` is
// left alone.
Outcome run_load(const WireModel& start, const std::function<void(WireModel&)>& load)
{
    Outcome o;
    o.model = start;
    try {
        load(o.model);
    } catch (const SceneFileError& e) {
        o.kind = Outcome::FileError;
        o.code = e.code();
        o.message = e.what();
    } catch (const FloatFault& f) {
        // The only floating point fault a test expects from a load is an overflow. Another kind
        // becomes Other, which matches none of the expected outcomes and so fails the test.
        o.kind = f.kind() == FaultKind::Overflow ? Outcome::Overflow : Outcome::Other;
        o.message = f.what();
    } catch (const std::exception& e) {
        o.kind = Outcome::Other;
        o.message = e.what();
    }
    return o;
}

// A model that differs from anything a test file gives, entries beyond its
// counts included, so that whatever a load changes shows.
WireModel prior_model()
{
    WireModel m;
    // A w of 7 is a value no load writes, since a vertex that is read gets w = 1. Vertex 3, for
    // example, starts as (3.25, -3.5, 1003, 7).
    for (int i = 0; i < kMaxVertices; ++i) m.vertices[i] = {i + 0.25, -i - 0.5, 1000.0 + i, 7};
    // From numbers run from 200 to 249 and To is 99, so a stale edge cannot be mistaken for one a
    // test expects.
    for (int j = 0; j < kMaxEdges; ++j) m.edges[j] = {static_cast<std::uint8_t>(200 + j % 50), 99};
    // This has to come last: it lays the house over the first entries and sets the counts, while
    // the filler stays in the entries beyond them.
    load_house_model(m);
    return m;
}

// False where a test's child processes never run: an emulator that cannot
// start them sets MIRADOR_TEST_NO_CHILD_PROCESSES.
bool child_processes_run() { return std::getenv("MIRADOR_TEST_NO_CHILD_PROCESSES") == nullptr; }

// Loads `bytes` from the reading end of a pipe that a child process fills.
Outcome run_pipe_load(const WireModel& start, std::string_view bytes)
{
    // The writer is a separate process because a pipe holds a limited number of bytes. One process
    // that wrote a megabyte before reading would block for ever.
    int ends[2];
    if (::pipe(ends) != 0) std::abort();
    const pid_t writer = ::fork();
    if (writer < 0) std::abort();
    if (writer == 0) {
        ::close(ends[0]);
        // A write to a pipe may take part of the data, so the loop goes on from where the last one
        // stopped. The child has closed its own reading end first; otherwise the pipe would still
        // have a reader after the parent stopped, and the write would block instead of failing.
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(ends[1], bytes.data() + done, bytes.size() - done);
            if (n <= 0) ::_exit(0);  // the reader has stopped
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    // The parent has to give up its writing end before this, or the load would never see the end
    // of the data. Afterwards the reading end is closed before the wait: a load that stopped early
    // may leave the writer blocked on a full pipe, and only losing its reader releases it.
    const Outcome o = run_load(start, [&](WireModel& m) { load_scene_descriptor(ends[0], m); });
    ::close(ends[0]);
    ::waitpid(writer, nullptr, 0);
    return o;
}

// Loads `bytes` from a real file, from memory in pieces of many sizes, so
// that runs and line ends straddle refills, and through a pipe, expects the
// same outcome every way, expects a failed load to leave the model exactly as
// it was, and returns the outcome.
Outcome load_bytes(std::string_view bytes, const WireModel& start = prior_model())
{
    TempDir dir;
    const std::string path = dir.write("test.scene", bytes);
    // This outcome is the reference for the other ways of loading, which are compared with it down
    // to the message and each entry of the model.
    const Outcome from_file = run_load(start, [&](WireModel& m) { load_scene_file(path, m); });
    // A piece of 1 puts a refill between any two bytes. The sizes 64 and 65 lie around the longest
    // run of a real, and 127 to 129 around a block of 128 bytes, where an error of one would show.
    for (std::size_t piece : {kSceneReadBufferSize, std::size_t{1}, std::size_t{2}, std::size_t{3},
                              std::size_t{7}, std::size_t{31}, std::size_t{64}, std::size_t{65},
                              std::size_t{127}, std::size_t{128}, std::size_t{129}, std::size_t{1000}}) {
        EXPECT_EQ(run_load(start, [&](WireModel& m) { load_scene_text(bytes, m, piece); }), from_file)
            << "in pieces of " << piece;
    }
    if (child_processes_run()) {
        EXPECT_EQ(run_pipe_load(start, bytes), from_file) << "through a pipe";
    }
    // The check sits here so that each malformed input in the tests below also proves that the
    // load is all or nothing.
    if (from_file.kind != Outcome::Loaded) {
        EXPECT_EQ(from_file.model, start) << "a failed load changed the model";
    }
    return from_file;
}

Outcome loaded(const WireModel& model) { return Outcome{model, Outcome::Loaded, 0, ""}; }

Outcome file_error(const WireModel& model, int code, const std::string& message)
{
    return Outcome{model, Outcome::FileError, code, message};
}

// A float fault carries no code of its own in an outcome, so the code is 0 and the message tells
// it apart.
Outcome overflow(const WireModel& model) { return Outcome{model, Outcome::Overflow, 0, "Floating point overflow"}; }

Outcome invalid_numeric_input(const WireModel& model)
{
    return file_error(model, kInvalidNumericInput, "Invalid numeric input");
}

// `start` with the counts, vertices (w = 1) and edges given; the entries
// beyond them keep their contents.
WireModel with(WireModel start, std::int32_t vertex_count, const std::vector<Vec4>& vertices,
               std::int32_t edge_count, const std::vector<Edge>& edges)
{
    // The count is set apart from the list, so an expected model can have a count of -5 with no
    // vertices. `start` is a copy, and the caller's model keeps its contents.
    start.vertex_count = vertex_count;
    for (std::size_t i = 0; i < vertices.size(); ++i) start.vertices[i] = vertices[i];
    start.edge_count = edge_count;
    for (std::size_t j = 0; j < edges.size(); ++j) start.edges[j] = edges[j];
    return start;
}

// Expects text with LF alone: "1\n2\n" becomes "1\r\n2\r\n", but a CR LF already present would
// turn into CR CR LF.
std::string crlf(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The expected model after loading the house file over `start`: entries beyond the house's counts
// come from `start`.
WireModel house_over(WireModel start)
{
    load_house_model(start);
    return start;
}

// The count includes the entries "." and ".." and the descriptor that opendir itself uses. These
// are the same in each call, so only the difference between two calls has a meaning.
int open_descriptors()
{
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
    return count;
}

// ---------------------------------------------------------------------------
// Numbers

struct IntegerCase {
    // A C string ends at its first NUL, so a run with a NUL inside cannot be a case here and is
    // checked apart from the table.
    const char* run;
    std::optional<std::int32_t> value;  // nothing: malformed
};

TEST(SceneInteger, RunsReadAsTheirValues)
{
    // Decimal and hexadecimal runs have different limits. 2147483648 is one too many in decimal,
    // while $80000000 names 32 bits and reads as the lowest integer, just as $FFFFFFFF reads as
    // -1. Leading zeros do not count towards the limit, and a sign cannot stand before a
    // hexadecimal prefix.
    const IntegerCase cases[] = {
        {"10", 10},
        {"+10", 10},
        {"010", 10},
        {"$A", 10},
        {"x0a", 10},
        {"0X0A", 10},
        {"$FFFFFFFF", -1},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"10.0", std::nullopt},
        {"1e1", std::nullopt},
        {"-$A", std::nullopt},
        // Decimal.
        {"0", 0},
        {"-0", 0},
        {"+0", 0},
        {"2147483647", 2147483647},
        {"+2147483647", 2147483647},
        {"-2147483649", std::nullopt},
        {"00000000000000000000000000000042", 42},
        {"99999999999999999999", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"1-", std::nullopt},
        {"1a", std::nullopt},
        {",5", std::nullopt},
        {"\xEF\xBB\xBF" "1", std::nullopt},
        // Hexadecimal, every prefix, both cases of digit.
        {"$0", 0},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", std::numeric_limits<std::int32_t>::min()},
        {"$fffffffe", -2},
        {"X7f", 127},
        {"x7F", 127},
        {"0x7f", 127},
        {"0Xabcdef", 0xABCDEF},
        {"$00000000000000000000000000000FF", 255},
        {"$100000000", std::nullopt},
        {"$", std::nullopt},
        {"x", std::nullopt},
        {"X", std::nullopt},
        {"0x", std::nullopt},
        {"0X", std::nullopt},
        {"+$A", std::nullopt},
        {"+0x1", std::nullopt},
        {"$-1", std::nullopt},
        {"$+1", std::nullopt},
        {"$G", std::nullopt},
        {"0x0x1", std::nullopt},
        {"00x1", std::nullopt},
        {"$$1", std::nullopt},
        {"h1", std::nullopt},
        {"1h", std::nullopt},
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(parse_scene_integer(c.run), c.value) << c.run;
    }
    // The explicit length 2 keeps the NUL in the run. It is not a digit, so the run is malformed
    // and does not read as 1.
    EXPECT_EQ(parse_scene_integer(std::string_view("1\0", 2)), std::nullopt);
}

// The written forms of a count, read through a file: each gives the house's
// ten vertices.
TEST(SceneInteger, CountFormsInAFile)
{
    // Cuts off the two digits of the count "10" and keeps the rest of the file, so that each other
    // form can take their place.
    const std::string rest = read_file(example("house.scene")).substr(2);
    for (const char* count : {"10", "+10", "010", "$A", "x0a", "X0A", "0x0a", "0X0A", "$0000000a"}) {
        EXPECT_EQ(load_bytes(count + rest), loaded(house_over(prior_model()))) << count;
    }
}

// There is no kind for underflow: a number too small for double is a Value of 0 that keeps its
// sign.
enum class RealKind { Value, Malformed, Overflow };

struct RealCase {
    std::string run;
    RealKind kind;
    // Read only for the kind Value; the other kinds leave it at 0.
    double value = 0;
};

// Each run stands as X of the one vertex of a file.
TEST(SceneReal, RunsReadAsTheirValues)
{
    // A mantissa without digits counts as 0, so ".", "-." and "e5" are numbers, while a lone sign
    // is not. An exponent must have digits, which makes "1e" and "1E-" malformed. Long fractions
    // balance their exponents: 53 zeros after the point and a 1 make 1e-54, and with e362 that is
    // 1e308, well inside the range.
    const RealCase cases[] = {
        {"0.5", RealKind::Value, 0.5},
        {"0,5", RealKind::Malformed},
        {"1.5E+3", RealKind::Value, 1500},
        {"5.", RealKind::Value, 5},
        {".5", RealKind::Value, 0.5},
        {".", RealKind::Value, 0},
        {"-.", RealKind::Value, -0.0},
        {"e5", RealKind::Value, 0},
        {"-", RealKind::Malformed},
        {"1e", RealKind::Malformed},
        {"1e400", RealKind::Overflow},
        {"1e-400", RealKind::Value, 0},
        // Signs, points and exponents.
        {"+", RealKind::Malformed},
        {"+1", RealKind::Value, 1},
        {"-1", RealKind::Value, -1},
        {"-0", RealKind::Value, -0.0},
        {"-e5", RealKind::Value, -0.0},
        {"E", RealKind::Malformed},
        {"1E-", RealKind::Malformed},
        {"1e+", RealKind::Malformed},
        {"1e+2", RealKind::Value, 100},
        {"1e-2", RealKind::Value, 0.01},
        {"2.5e-1", RealKind::Value, 0.25},
        {".e1", RealKind::Value, 0},
        {"1.e1", RealKind::Value, 10},
        {"12.34e1", RealKind::Value, 123.4},
        {"1.2.3", RealKind::Malformed},
        {"1e2.5", RealKind::Malformed},
        {"1e2e3", RealKind::Malformed},
        {"1..", RealKind::Malformed},
        {"1+", RealKind::Malformed},
        {"++1", RealKind::Malformed},
        {"inf", RealKind::Malformed},
        {"nan", RealKind::Malformed},
        {"0x10", RealKind::Malformed},
        {"$10", RealKind::Malformed},
        {"1,000", RealKind::Malformed},
        {"1d5", RealKind::Malformed},
        {"\xEF\xBB\xBF" "1", RealKind::Malformed},
        // Correctly rounded to double.
        {"0.1", RealKind::Value, 0.1},
        {"0.3", RealKind::Value, 0.3},
        {"9007199254740993", RealKind::Value, 9007199254740992.0},  // a tie, to even
        {"9007199254740995", RealKind::Value, 9007199254740996.0},  // a tie, to even
        {"9007199254740993.00000000000000000000000000001", RealKind::Value, 9007199254740994.0},
        {"0.1000000000000000055511151231257827021181583404541015625", RealKind::Value, 0.1},
        {"1.7976931348623157e308", RealKind::Value, DBL_MAX},
        {"1.7976931348623158e308", RealKind::Value, DBL_MAX},
        {"-1.7976931348623158e308", RealKind::Value, -DBL_MAX},
        {"1.7976931348623159e308", RealKind::Overflow},
        {"-1e400", RealKind::Overflow},
        {"2.2250738585072014e-308", RealKind::Value, DBL_MIN},
        // Subnormals are exact; below half the smallest one, zero.
        {"4.9406564584124654e-324", RealKind::Value, 0x1p-1074},
        {"2.4703282292062328e-324", RealKind::Value, 0x1p-1074},
        {"2.4703282292062327e-324", RealKind::Value, 0},
        {"1.1125369292536007e-308", RealKind::Value, 0x1p-1023},
        {"-4.9406564584124654e-324", RealKind::Value, -0x1p-1074},
        {"-1e-400", RealKind::Value, -0.0},
        // Decimal exponents far out: overflow or zero, never anything else.
        {"1e5120", RealKind::Overflow},
        {"1e-5120", RealKind::Value, 0},
        {"0e5120", RealKind::Value, 0},
        {"1e9999999999999999999999999999999999999999", RealKind::Overflow},
        {"1e-9999999999999999999999999999999999999999", RealKind::Value, 0},
        {"-1e-9999999999999999999999999999999999999999", RealKind::Value, -0.0},
        {"0.0e9999999999999999999999999999999999999999", RealKind::Value, 0},
        {"0." + std::string(53, '0') + "1e362", RealKind::Value, 1e308},
        {"1" + std::string(54, '0') + "e-362", RealKind::Value, 1e-308},
        // A run of 64 bytes is one number.
        {"0." + std::string(60, '0') + "25", RealKind::Value, 2.5e-61},
    };
    for (const RealCase& c : cases) {
        // The reader takes at most 64 bytes as one real and would split a longer run into two
        // numbers, so such a case would test something else.
        ASSERT_LE(c.run.size(), 64u) << c.run;
        const WireModel start = prior_model();
        // The 2 and 3 after the run show that the reader stopped exactly at its end: a run that
        // took too much or too little would shift Y and Z.
        const Outcome o = load_bytes("1\r\n" + c.run + " 2 3\r\n0\r\n", start);
        switch (c.kind) {
        case RealKind::Value: {
            ASSERT_EQ(o.kind, Outcome::Loaded) << c.run << ": " << o;
            const Vec4& v = o.model.vertices[0];
            EXPECT_EQ(v.x, c.value) << c.run;
            // -0 equals +0 in a comparison, so cases such as "-0" and "-1e-400" need the sign
            // checked too.
            EXPECT_EQ(std::signbit(v.x), std::signbit(c.value)) << c.run;
            EXPECT_EQ(v.y, 2) << c.run;
            EXPECT_EQ(v.z, 3) << c.run;
            EXPECT_EQ(v.w, 1) << c.run;
            break;
        }
        case RealKind::Malformed:
            // The whole outcome is compared, with `start` as the model, so a vertex stored before
            // the failure would show.
            EXPECT_EQ(o, invalid_numeric_input(start)) << c.run;
            break;
        case RealKind::Overflow:
            EXPECT_EQ(o, overflow(start)) << c.run;
            break;
        }
    }
}

// Through the function alone, a run may be longer than a file ever gives.
TEST(SceneReal, LongRunsThroughTheFunction)
{
    // The digits alone stand for 1e500 and would overflow a double; only together with the
    // exponent do they give 1. The next line does the same from below, with 1e-401 times 1e401.
    EXPECT_EQ(parse_scene_real("1" + std::string(500, '0') + "e-500"), 1.0);
    EXPECT_EQ(parse_scene_real("0." + std::string(400, '0') + "1e401"), 1.0);
    // An empty run is 0, the value that a file ending inside a vertex gives to the coordinates it
    // lacks.
    EXPECT_EQ(parse_scene_real(""), 0.0);
    EXPECT_TRUE(testing::raises(FaultKind::Overflow, [] { parse_scene_real("1" + std::string(400, '0')); }));
}

// ---------------------------------------------------------------------------
// Records, line ends and the end of the data

TEST(SceneFile, TheHouseExampleIsTheBuiltInHouse)
{
    const std::string bytes = read_file(example("house.scene"));
    // Its lines end in CR LF, and only so.
    std::size_t lf_count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++lf_count;
            // Guards the look at the byte before: an LF as the very first byte would have none.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(bytes[i - 1], '\r') << "at " << i;
        }
        if (bytes[i] == '\r') {
            // For a CR in last place, bytes[i + 1] is the string's terminating NUL, so the check
            // fails there without reading past the end.
            EXPECT_EQ(bytes[i + 1], '\n') << "at " << i;
        }
    }
    EXPECT_EQ(lf_count, 27u);

    WireModel house;
    load_house_model(house);
    WireModel model;
    load_scene_file(example("house.scene"), model);
    // Both models start out fresh, so the entries that neither load touched are compared as well.
    EXPECT_EQ(model, house);

    // Over another model, the entries beyond the counts stay.
    EXPECT_EQ(load_bytes(bytes), loaded(house_over(prior_model())));
}

TEST(SceneFile, TheOtherExamplesLoad)
{
    WireModel cube;
    load_scene_file(example("cube.scene"), cube);
    EXPECT_EQ(cube.vertex_count, 8);
    EXPECT_EQ(cube.edge_count, 12);
    // Vertices are numbered from 1 in a file and indexed from 0 in the model, so this is vertex 7.
    // Edges keep the numbers of the file, and {4, 8} joins vertices[3] and vertices[7].
    EXPECT_EQ(cube.vertices[6], (Vec4{10, 10, 10, 1}));
    EXPECT_EQ(cube.edges[11], (Edge{4, 8}));

    WireModel grid;
    load_scene_file(example("grid100.scene"), grid);
    EXPECT_EQ(grid.vertex_count, 100);
    EXPECT_EQ(grid.edge_count, 100);
    EXPECT_EQ(grid.vertices[0], (Vec4{20, 0, 0, 1}));
    EXPECT_EQ(grid.vertices[99].z, 36);
    EXPECT_EQ(grid.edges[99], (Edge{100, 91}));
    // The grid fills the model to its capacity of 100 vertices, so the loop meets no entry that
    // the load left untouched.
    for (const Vec4& v : grid.vertices) EXPECT_EQ(v.w, 1);
}

struct LayoutCase {
    const char* name;
    // A std::string, since some cases hold NUL bytes; their literals carry the suffix s to keep
    // them.
    std::string bytes;
    Outcome expected;
};

// Numbers are read one after another wherever they stand, and what is left of the line after a
// count or a complete record is skipped. That lets a record spread over several lines and lets
// words follow it. A file that ends early is no error in itself: the numbers it lacks read as 0.
TEST(SceneFile, Layouts)
{
    // With a count of 3 but two vertex records, the third vertex takes the next three numbers: the
    // edge count 1 and the edge "1 2", giving (1, 1, 2). The line "1 2 more" then serves as the
    // edge count 1, with the rest skipped, and "1 3" is the edge.
    const WireModel p = prior_model();
    // An integer run is cut at 32 bytes and a real at 64. So 31 zeros and "12" read as 1 and 2,
    // and "0.", 61 zeros and "15" as 1e-62 and 5. Vertex numbers keep 8 bits: 257 is 1, and -254
    // is 2. A malformed number is reported after its record has been read, so an overflow later in
    // the same record comes first.
    const LayoutCase cases[] = {
        {"text after a count", crlf("2 vertices, and more words\n1 2 3\n4 5 6\n0\n"),
         loaded(with(p, 2, {{1, 2, 3, 1}, {4, 5, 6, 1}}, 0, {}))},
        {"text after a vertex and an edge", crlf("2\n1 2 3 first\n4 5 6 7 8\n1\n1 2 3 4 5 words\n"),
         loaded(with(p, 2, {{1, 2, 3, 1}, {4, 5, 6, 1}}, 1, {{1, 2}}))},
        {"a record spread over two lines", crlf("1\n1 2\n3 9\n0\n"), loaded(with(p, 1, {{1, 2, 3, 1}}, 0, {}))},
        {"an edge spread over lines", crlf("2\n0 0 0\n1 1 1\n1\n\n1\n\n2\n"),
         loaded(with(p, 2, {{0, 0, 0, 1}, {1, 1, 1, 1}}, 1, {{1, 2}}))},
        {"blank lines before and between records", crlf("\n\n  \n2\n\n\n1 2 3\n\t\n4 5 6\n\n1\n\n1 2\n"),
         loaded(with(p, 2, {{1, 2, 3, 1}, {4, 5, 6, 1}}, 1, {{1, 2}}))},
        {"lines after the last edge are never read", crlf("1\n1 2 3\n1\n1 1\nnot a number\n1e400\n"),
         loaded(with(p, 1, {{1, 2, 3, 1}}, 1, {{1, 1}}))},
        {"separators are bytes 0 to 32 but 26", "1\r\n\x01" "1\x1f" "2\0" "3\r\n0"s,
         loaded(with(p, 1, {{1, 2, 3, 1}}, 0, {}))},
        {"bytes 128 to 255 are no separators", "1\r\n1\xA0" "2 3\r\n0\r\n", invalid_numeric_input(p)},
        {"an empty file", "", loaded(with(p, 0, {}, 0, {}))},
        {"only separators", " \r\n\t\n", loaded(with(p, 0, {}, 0, {}))},
        {"a file that stops after its vertices", crlf("1\n1 2 3\n"), loaded(with(p, 1, {{1, 2, 3, 1}}, 0, {}))},
        {"a file that stops inside a vertex", "2\r\n1 2 3\r\n4", loaded(with(p, 2, {{1, 2, 3, 1}, {4, 0, 0, 1}}, 0, {}))},
        {"a vertex count of 3 with two vertex records",
         crlf("3\n0 0 0\n1 1 1\n1\n1 2\n1 2 more\n1 3\n"),
         loaded(with(p, 3, {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 2, 1}}, 1, {{1, 3}}))},
        {"a vertex count of 0", crlf("0\n0\n"), loaded(with(p, 0, {}, 0, {}))},
        {"a negative vertex count means none", crlf("-5\n-1\n1 1 1\n"), loaded(with(p, -5, {}, -1, {}))},
        {"a count in hexadecimal two's complement", crlf("$FFFFFFFF\n$80000000\n"),
         loaded(with(p, -1, {}, std::numeric_limits<std::int32_t>::min(), {}))},
        {"vertex numbers keep their low 8 bits", crlf("2\n0 0 0\n1 1 1\n2\n257 258\n$102 -254\n"),
         loaded(with(p, 2, {{0, 0, 0, 1}, {1, 1, 1, 1}}, 2, {{1, 2}, {2, 2}}))},
        {"33 digits are two numbers", crlf("2\n0 0 0\n1 1 1\n1\n" + std::string(31, '0') + "12\n"),
         loaded(with(p, 2, {{0, 0, 0, 1}, {1, 1, 1, 1}}, 1, {{1, 2}}))},
        {"a count cut at 32 bytes leaves its rest to the line skip",
         crlf(std::string(31, '0') + "1999\n1 2 3\n0\n"), loaded(with(p, 1, {{1, 2, 3, 1}}, 0, {}))},
        {"65 bytes are two reals",
         crlf("1\n0." + std::string(61, '0') + "15 3\n0\n"), loaded(with(p, 1, {{1e-62, 5, 3, 1}}, 0, {}))},
        {"a count written with a decimal point", crlf("10.0\n"), invalid_numeric_input(p)},
        {"a byte-order mark", "\xEF\xBB\xBF" + read_file(example("house.scene")), invalid_numeric_input(p)},
        {"a decimal comma is reported after the rest of its record",
         crlf("1\n1,5 2 1e400\n0\n"), overflow(p)},
        {"a number in the skipped rest of a line is not read", crlf("1\n1,5 2 3 1e400\n0\n"),
         invalid_numeric_input(p)},
        {"an overflow stops the load at once", crlf("1\n1e400 x y\n0\n"), overflow(p)},
        {"a malformed vertex number", crlf("2\n0 0 0\n1 1 1\n1\n1 2.0\n"), invalid_numeric_input(p)},
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(load_bytes(c.bytes), c.expected) << c.name;
    }
}

// Byte 26 ends the data wherever it stands; nothing after it is read.
TEST(SceneFile, CtrlZEndsTheData)
{
    // What was read before the byte 26 counts. "1", byte 26, "7" is a count of 1 and not 17, and
    // the one vertex it announces gets zeros for its coordinates.
    const WireModel p = prior_model();
    // Some literals are split after \x1a because a hexadecimal escape takes in all the hex digits
    // that follow: "\x1a7" would be one escape and not a byte 26 and a 7.
    const LayoutCase cases[] = {
        {"after a digit", "1\x1a" "7", loaded(with(p, 1, {{0, 0, 0, 1}}, 0, {}))},
        {"inside a comment", "1 comment\x1a\r\n1 2 3\r\n", loaded(with(p, 1, {{0, 0, 0, 1}}, 0, {}))},
        {"between numbers", "1\r\n1 2\x1a 3\r\n0\r\n", loaded(with(p, 1, {{1, 2, 0, 1}}, 0, {}))},
        {"before a malformed number", "1\r\n1 2 3\r\n\x1a" "garbage", loaded(with(p, 1, {{1, 2, 3, 1}}, 0, {}))},
        {"at the start", "\x1a" "5\r\n", loaded(with(p, 0, {}, 0, {}))},
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(load_bytes(c.bytes), c.expected) << c.name;
    }
}

// CR LF, a CR alone and an LF alone each end a line.
TEST(SceneFile, LineEnds)
{
    const WireModel p = prior_model();
    // The lambda is called on the spot, so the string can be const although it is made by erasing
    // from a copy of the file.
    const std::string house_lf = [] {
        std::string s = read_file(example("house.scene"));
        std::erase(s, '\r');
        return s;
    }();
    std::string house_cr = read_file(example("house.scene"));
    std::erase(house_cr, '\n');

    // A second line end right after the first leaves an empty line, which counts as separators
    // before the next number. That is why LF CR does no harm where no number is missing.
    const LayoutCase cases[] = {
        {"the house with LF alone", house_lf, loaded(house_over(p))},
        {"the house with CR alone", house_cr, loaded(house_over(p))},
        {"an LF alone ends a vertex's line", "2\n1 2 3 9\n4 5 6\n0\n",
         loaded(with(p, 2, {{1, 2, 3, 1}, {4, 5, 6, 1}}, 0, {}))},
        {"a CR alone ends a vertex's line", "2\r1 2 3 9\r4 5 6\r0\r",
         loaded(with(p, 2, {{1, 2, 3, 1}, {4, 5, 6, 1}}, 0, {}))},
        {"LF CR is two line ends", "1 x\n\r1 2 3\n\r0\n\r", loaded(with(p, 1, {{1, 2, 3, 1}}, 0, {}))},
        {"a line skip ends at the first of CR and LF", "1 a\rb\nc\r\n4 5 6\r\n",
         invalid_numeric_input(p)},  // "b" is the next number
        {"the comment of a count ends at an LF", "1 comment\n7 8 9 comment\n0\n",
         loaded(with(p, 1, {{7, 8, 9, 1}}, 0, {}))},
        {"the rest of a line with both ends", "1 tail \t\x01 ?\r\n7 8 9 tail\n0 tail\r",
         loaded(with(p, 1, {{7, 8, 9, 1}}, 0, {}))},
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(load_bytes(c.bytes), c.expected) << c.name;
    }
}

// Long lines cross the buffer: the line end is found wherever it falls,
// a CR LF split between two buffers included.
TEST(SceneFile, LongLines)
{
    const WireModel p = prior_model();
    const std::string body = crlf("1 2 3\n1\n1 1\n");
    // The comment starts at offset 2, so its line end stands at offset length + 2. With a buffer
    // of N bytes filled from the start of the file, a length of N - 3 puts the CR in the last byte
    // of the first buffer and the LF in the first byte of the second. The lengths around it move
    // the pair across that border byte by byte.
    for (std::size_t length : {std::size_t{0}, kSceneReadBufferSize - 4, kSceneReadBufferSize - 3,
                               kSceneReadBufferSize - 2, kSceneReadBufferSize - 1, 3 * kSceneReadBufferSize + 11,
                               std::size_t{1} << 20}) {
        const std::string count_line = "1 " + std::string(length, 'x');
        EXPECT_EQ(load_bytes(count_line + "\r\n" + body), loaded(with(p, 1, {{1, 2, 3, 1}}, 1, {{1, 1}})))
            << "CR LF after " << length;
        EXPECT_EQ(load_bytes(count_line + "\n" + body), loaded(with(p, 1, {{1, 2, 3, 1}}, 1, {{1, 1}})))
            << "LF after " << length;
        EXPECT_EQ(load_bytes(count_line + "\r" + body), loaded(with(p, 1, {{1, 2, 3, 1}}, 1, {{1, 1}})))
            << "CR after " << length;
    }
    // A comment made only of separators but line ends, and the numbers of a
    // record far apart.
    EXPECT_EQ(load_bytes("1" + std::string(200000, ' ') + "\r\n1" + std::string(100000, '\t') + "2" +
                         std::string(100000, '\n') + "3\r\n0\r\n"),
              loaded(with(p, 1, {{1, 2, 3, 1}}, 0, {})));
}

// The searches look at many bytes at once: whatever ends a comment or a run
// of separators is found at every offset from where the search starts, and
// bytes that look like one but are not (a tab in a comment, a byte 26 past a
// number) do not stop it.
TEST(SceneFile, LongCommentsAndSeparatorsEndAtEveryOffset)
{
    const WireModel p = prior_model();
    const WireModel one_vertex = with(p, 1, {{1, 2, 3, 1}}, 0, {});
    // A byte 26 in the comment of the count ends the data before the vertex, whose coordinates
    // then read as 0.
    const WireModel lost_vertex = with(p, 1, {{0, 0, 0, 1}}, 0, {});
    // Every offset within a block of 128 bytes and its lanes of 16, and a few
    // lengths of more than one block.
    std::vector<std::size_t> lengths;
    // 144 is one block of 128 bytes and one lane of 16 more, so the end also falls at each place
    // in the lane after a full block.
    for (std::size_t length = 0; length <= 144; ++length) lengths.push_back(length);
    // These lie just below, at and just above two and three blocks.
    for (std::size_t length : {255, 256, 257, 383, 384, 385}) lengths.push_back(length);
    for (const std::size_t length : lengths) {
        const std::string comment(length, 'x');
        const std::string blanks = [&] {
            std::string s;
            // Goes round NUL, space, tab and byte 31, so the separators are not all alike. The
            // suffix s is needed because the literal starts with a NUL.
            for (std::size_t i = 0; i < length; ++i) s += "\0 \t\x1f"s[i % 4];
            return s;
        }();
        // At length 0 the cases still hold, because a space or a line end of their own stands
        // between the numbers wherever `blanks` may be empty.
        const struct {
            const char* name;
            std::string bytes;
            Outcome expected;
        } cases[] = {
            {"a comment ended by CR LF", "1 " + comment + "\r\n1 2 3\r\n0\r\n", loaded(one_vertex)},
            {"a comment ended by LF", "1 " + comment + "\n1 2 3\n0\n", loaded(one_vertex)},
            {"a comment ended by CR", "1 " + comment + "\r1 2 3\r0\r", loaded(one_vertex)},
            {"a comment ended by a byte 26", "1 " + comment + "\x1a\r\n1 2 3\r\n", loaded(lost_vertex)},
            {"a comment with blanks and tabs", "1 " + blanks + comment + "\t\0\r\n1 2 3\r\n0\r\n"s,
             loaded(one_vertex)},
            {"separators before a number", "1\r\n" + blanks + "1 " + blanks + "2 3\r\n0\r\n",
             loaded(one_vertex)},
            {"separators before a byte 26", "1\r\n1 2" + blanks + "\x1a 3\r\n", loaded(with(p, 1, {{1, 2, 0, 1}}, 0, {}))},
            {"separators before a byte above 127", "1\r\n" + blanks + "\x80 2 3\r\n0\r\n",
             invalid_numeric_input(p)},
            {"separators to the end", "1\r\n1 2 3\r\n" + blanks, loaded(one_vertex)},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(load_bytes(c.bytes), c.expected) << c.name << ", " << length << " bytes";
        }
    }
    // A run of separators and a comment across many buffers.
    const std::string long_blanks(2 * kSceneReadBufferSize + 77, '\0');
    EXPECT_EQ(load_bytes("1\r\n" + long_blanks + "1" + long_blanks + "2 3 " + long_blanks + "x\r\n0\r\n"),
              loaded(one_vertex));
}

// ---------------------------------------------------------------------------
// The model's limits and the atomic load

TEST(SceneFile, Capacity)
{
    const WireModel p = prior_model();
    // Vertex i lies at (i, 0, 0), which makes the last one recognizable: with 100 vertices,
    // vertices[99] has x = 99.
    auto vertices = [](int n) {
        std::string s = std::to_string(n) + " vertices\r\n";
        for (int i = 0; i < n; ++i) s += std::to_string(i) + " 0 0\r\n";
        return s;
    };
    // Writes the same edge m times; the numbers go into the text as given, so they can lie outside
    // the range that the model stores.
    auto edges = [](int m, int from, int to) {
        std::string s = std::to_string(m) + " edges\r\n";
        for (int j = 0; j < m; ++j) s += std::to_string(from) + " " + std::to_string(to) + "\r\n";
        return s;
    };
    const std::string too_many_vertices = "Scene file exceeds the capacity of 100 vertices";
    const std::string too_many_edges = "Scene file exceeds the capacity of 100 edges";

    // Exactly at both limits the load succeeds, and vertex 100 can be referred to. One more of
    // either kind fails below.
    const Outcome full = load_bytes(vertices(100) + edges(100, 100, 1));
    ASSERT_EQ(full.kind, Outcome::Loaded);
    EXPECT_EQ(full.model.vertex_count, 100);
    EXPECT_EQ(full.model.edge_count, 100);
    EXPECT_EQ(full.model.vertices[99], (Vec4{99, 0, 0, 1}));
    EXPECT_EQ(full.model.edges[99], (Edge{100, 1}));

    // Vertex numbers are checked after they are cut to 8 bits: 256 becomes 0, which is no vertex,
    // while 266 and 522 both become 10. An edge missing at the end of the file reads as 0 and 0
    // and is refused in the same way. A count that is malformed is reported as that before its
    // size is looked at: "101x" is not too many vertices.
    const LayoutCase cases[] = {
        {"101 vertices", vertices(101) + edges(0, 0, 0), file_error(p, kTooManyVertices, too_many_vertices)},
        {"a vertex count of 2147483647", "2147483647\r\n", file_error(p, kTooManyVertices, too_many_vertices)},
        {"a vertex count above 100 with nothing after it", "101", file_error(p, kTooManyVertices, too_many_vertices)},
        {"101 edges", vertices(2) + edges(101, 1, 2), file_error(p, kTooManyEdges, too_many_edges)},
        {"an edge count of $7FFFFFFF", vertices(2) + "$7FFFFFFF\r\n", file_error(p, kTooManyEdges, too_many_edges)},
        {"edge 1 from vertex 0", vertices(2) + edges(1, 0, 1),
         file_error(p, kMissingVertex, "Scene file edge 1 refers to a missing vertex")},
        {"edge 3 to a vertex above the count", vertices(2) + "3\r\n1 2\r\n2 1\r\n1 3\r\n",
         file_error(p, kMissingVertex, "Scene file edge 3 refers to a missing vertex")},
        {"a stored vertex number of 0 (256)", vertices(2) + edges(1, 256, 1),
         file_error(p, kMissingVertex, "Scene file edge 1 refers to a missing vertex")},
        {"an edge missing from a short file", vertices(2) + "2\r\n1 2\r\n",
         file_error(p, kMissingVertex, "Scene file edge 2 refers to a missing vertex")},
        {"an edge of a model without vertices", "0\r\n1\r\n1 1\r\n",
         file_error(p, kMissingVertex, "Scene file edge 1 refers to a missing vertex")},
        {"an edge of a model with a negative vertex count", "-3\r\n1\r\n1 1\r\n",
         file_error(p, kMissingVertex, "Scene file edge 1 refers to a missing vertex")},
        {"edge 100 refers to vertex 101", vertices(100) + "100\r\n" + [] {
             // 99 valid edges come first, so the message has to name edge 100; edges are counted
             // from 1 there.
             std::string s;
             for (int j = 0; j < 99; ++j) s += "1 2\r\n";
             return s + "101 1\r\n";
         }(),
         file_error(p, kMissingVertex, "Scene file edge 100 refers to a missing vertex")},
        // A record with a malformed number fails with that, whatever else it holds.
        {"a malformed count above 100", "101x\r\n", invalid_numeric_input(p)},
        {"a malformed edge count above 100", vertices(1) + "1000.\r\n", invalid_numeric_input(p)},
        {"an edge with a malformed From and a To of 0", vertices(2) + "1\r\n1.5 0\r\n", invalid_numeric_input(p)},
        // The stored number counts: 266 is vertex 10.
        {"vertex numbers beyond 255 wrap", vertices(10) + edges(1, 266, 522), loaded(with(p, 10, {}, 1, {{10, 10}}))},
    };
    for (const LayoutCase& c : cases) {
        Outcome o = load_bytes(c.bytes);
        if (c.expected.kind == Outcome::Loaded) {
            // Only the counts and the edges matter here.
            EXPECT_EQ(o.kind, Outcome::Loaded) << c.name << ": " << o;
            // The whole array is compared, entries beyond the count included. The vertices are
            // left out because the expected model does not list the ten that the file gives.
            EXPECT_EQ(o.model.edges, c.expected.model.edges) << c.name;
        } else {
            EXPECT_EQ(o, c.expected) << c.name;
        }
    }
}

// Whatever fails, and wherever, the model is exactly as it was: the house
// loaded before, with the entries beyond its counts.
TEST(SceneFile, AFailedLoadChangesNothing)
{
    const WireModel before = prior_model();
    // Each text fails at another point, most of them after records have been read, so a load that
    // wrote straight into the model would leave traces.
    const char* failing[] = {
        "3 vertices\r\n1 2 3\r\n4 5 6\r\n7 8 9,0\r\n0\r\n",   // at the last vertex
        "2\r\n1 2 3\r\n4 5 6\r\n1\r\n1 x\r\n",                  // at an edge
        "2\r\n1 2 3\r\n4 5 6\r\n2\r\n1 2\r\n2 3\r\n",           // a missing vertex at the last edge
        "2\r\n1 2 3\r\n4 5 1e999\r\n0\r\n",                     // an overflow
        "2\r\n1 2 3\r\n4 5 6\r\n200\r\n",                       // too many edges
        "-\r\n",                                                // the count
    };
    for (const char* bytes : failing) {
        const Outcome o = load_bytes(bytes, before);
        EXPECT_NE(o.kind, Outcome::Loaded) << bytes;
        EXPECT_EQ(o.model, before) << bytes;
    }
}

// A load writes only the counts, the vertices and the edges it reads; w is 1
// for each vertex read; entries beyond keep whatever they held.
TEST(SceneFile, ALoadWritesOnlyWhatItReads)
{
    const WireModel before = prior_model();
    // The new counts are smaller than those of the filled model, so a load that cleared the
    // remaining entries would be noticed.
    const Outcome o = load_bytes(crlf("2\n1 2 3\n4 5 6\n1\n2 1\n"), before);
    ASSERT_EQ(o.kind, Outcome::Loaded);
    WireModel expected = before;
    expected.vertex_count = 2;
    expected.vertices[0] = {1, 2, 3, 1};
    expected.vertices[1] = {4, 5, 6, 1};
    expected.edge_count = 1;
    expected.edges[0] = {2, 1};
    EXPECT_EQ(o.model, expected);
}

// ---------------------------------------------------------------------------
// The file

TEST(SceneFileOpen, Failures)
{
    TempDir dir;
    const std::string file = dir.write("plain.scene", "0\r\n0\r\n");
    // The targets are relative, so the system looks for them in the folder of the link. The first
    // two links point at each other and can never be resolved.
    ASSERT_EQ(::symlink("loop-b", (dir.path() + "/loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", (dir.path() + "/loop-b").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir.path() + "/dangling").c_str()), 0);

    struct OpenCase {
        std::string path;
        int code;
        std::string message;
    };
    // The code is the errno value, but the message depends on more: ENOENT is "File not found"
    // when the folder exists and "Invalid filename" when a folder on the way is missing. The
    // numbers 40, 36 and 21 are the Linux values of ELOOP, ENAMETOOLONG and EISDIR. A path with a
    // NUL inside is refused whole; cut at the NUL, it would name plain.scene, which exists.
    const OpenCase cases[] = {
        {dir.path() + "/absent.scene", ENOENT, "File not found"},
        {dir.path() + "/dangling", ENOENT, "File not found"},
        {"", ENOENT, "File not found"},
        {dir.path() + "/absent-folder/absent.scene", ENOENT, "Invalid filename"},
        {dir.path() + "/absent-folder/deeper/absent.scene", ENOENT, "Invalid filename"},
        {file + "/absent.scene", ENOTDIR, "Invalid filename"},
        {file + "/", ENOTDIR, "Invalid filename"},
        {dir.path() + "/loop-a", ELOOP, "I/O error 40"},
        {dir.path() + "/" + std::string(300, 'n'), ENAMETOOLONG, "I/O error 36"},
        {std::string(file).append(1, '\0').append("more"), EINVAL, "Invalid filename"},
        // A folder opens, and the first read fails.
        {dir.path(), EISDIR, "I/O error 21"},
        {dir.path() + "/", EISDIR, "I/O error 21"},
    };
    const WireModel before = prior_model();
    for (const OpenCase& c : cases) {
        const Outcome o = run_load(before, [&](WireModel& m) { load_scene_file(c.path, m); });
        // The path is shortened because one case has a file name of 300 characters.
        EXPECT_EQ(o, file_error(before, c.code, c.message)) << c.path.substr(0, 120);
    }
}

TEST(SceneFileOpen, AccessDenied)
{
    TempDir dir;
    std::string path;
    // Mode 0 shuts out even the owner of a file, but not root, for whom the other branch has to
    // find a file that still refuses reading.
    if (::geteuid() != 0) {
        path = dir.write("locked.scene", "0\r\n0\r\n");
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    } else {
        // Root reads every plain file; a write-only control file still refuses it.
        path = "/proc/sys/vm/compact_memory";
        const int fd = ::open(path.c_str(), O_RDONLY);
        // Whether the control file exists and refuses with EACCES depends on the system. If it
        // does not, the test has nothing to check and is skipped.
        if (fd >= 0 || errno != EACCES) {
            if (fd >= 0) ::close(fd);
            GTEST_SKIP() << "no file denies reading to this user";
        }
    }
    const WireModel before = prior_model();
    EXPECT_EQ(run_load(before, [&](WireModel& m) { load_scene_file(path, m); }),
              file_error(before, EACCES, "File access denied"));
}

TEST(SceneFileOpen, TooManyOpenFiles)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit is lowered. A process may raise it again up to its hard limit without
    // special rights, so the old value can be restored below.
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    // Opens files until the limit is reached, so that not one descriptor is left for the load.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
    const WireModel before = prior_model();
    // The failure is looked at only once the descriptors are back: the
    // sanitizers' own checks need descriptors of their own.
    WireModel loaded = before;
    std::exception_ptr failure;
    try {
        load_scene_file(example("house.scene"), loaded);
    } catch (...) {
        // Holds the exception until the limit is back. Nothing between here and there may return
        // early, or the test program would go on without free descriptors.
        failure = std::current_exception();
    }
    for (int fd : taken) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    // Starts from the model the load has already worked on and throws its exception again.
    // run_load then sorts the failure as usual, and a change to the model would show against
    // `before`.
    const Outcome o = run_load(loaded, [&](WireModel&) {
        if (failure) std::rethrow_exception(failure);
    });
    EXPECT_EQ(o, file_error(before, EMFILE, "Too many open files"));
}

// The file is closed on every way out.
TEST(SceneFileOpen, TheFileIsClosedOnEveryWayOut)
{
    TempDir dir;
    // One file for each way out: success, a malformed number, an overflow, a count above the
    // capacity, an edge without its vertices, and a folder that opens but cannot be read.
    const std::string files[] = {
        example("house.scene"),
        dir.write("malformed.scene", "x\r\n"),
        dir.write("overflow.scene", "1\r\n1e999 0 0\r\n"),
        dir.write("capacity.scene", "101\r\n"),
        dir.write("missing.scene", "0\r\n1\r\n1 2\r\n"),
        dir.path(),
    };
    const int before = open_descriptors();
    for (const std::string& file : files) {
        WireModel model;
        run_load(model, [&](WireModel& m) { load_scene_file(file, m); });
        // Checked after each file and not once at the end, so a leak is reported with the file
        // that caused it.
        EXPECT_EQ(open_descriptors(), before) << file;
    }
}

// The reader stops after the last record: of a pipe holding the house and a
// long tail, it leaves the tail but for what one buffer took; the pipe stays
// open.
TEST(SceneDescriptor, ReadingStopsAfterTheLastRecord)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string tail(512 * 1024, 'x');
    const std::string bytes = read_file(example("house.scene")) + tail;
    // All the bytes are written before anything reads, so the pipe must hold them at once or the
    // write would block. The call returns the capacity it has set, which is compared with what is
    // needed.
    ASSERT_GE(::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20), static_cast<int>(bytes.size()));
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);

    WireModel model;
    load_scene_descriptor(ends[0], model);
    WireModel house;
    load_house_model(house);
    EXPECT_EQ(model, house);
    int left = 0;
    // FIONREAD gives the number of bytes still waiting in the pipe.
    ASSERT_EQ(::ioctl(ends[0], FIONREAD, &left), 0);
    ::close(ends[0]);
    // At most one buffer may be gone, although the tail is much longer. A reader that looked for
    // the end of the data would leave 0.
    EXPECT_GE(static_cast<std::size_t>(left), bytes.size() - kSceneReadBufferSize);
}

// A descriptor is read from where it stands, as a file of the bytes that
// follow; it stays open after a load, whether it succeeds or fails.
TEST(SceneDescriptor, ReadsFromItsPositionAndStaysOpen)
{
    TempDir dir;
    // Read as a scene this would be a malformed count, so a load that went back to the start of
    // the file would fail.
    const std::string prefix = "this is not read\r\n";
    const std::string house = read_file(example("house.scene"));
    const struct {
        const char* name;
        std::string bytes;
        Outcome expected;
    } cases[] = {
        {"the house", house, loaded(house_over(prior_model()))},
        {"a malformed number", "1\r\n1,5 2 3\r\n", invalid_numeric_input(prior_model())},
        {"too many vertices", "101\r\n", file_error(prior_model(), kTooManyVertices,
                                                    "Scene file exceeds the capacity of 100 vertices")},
    };
    for (const auto& c : cases) {
        // The same file is written anew for each case, and the descriptor is opened after that.
        const std::string path = dir.write("positioned.scene", prefix + c.bytes);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::lseek(fd, static_cast<off_t>(prefix.size()), SEEK_SET), static_cast<off_t>(prefix.size()));
        EXPECT_EQ(run_load(prior_model(), [&](WireModel& m) { load_scene_descriptor(fd, m); }), c.expected)
            << c.name;
        // fcntl fails with -1 on a closed descriptor, so this shows that it is still open and that
        // its close-on-exec flag was left as it was.
        EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC) << c.name;
        ::close(fd);
    }
    // A descriptor that does not read.
    const int out = ::open(dir.write("write-only.scene", house).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(out, 0);
    // The descriptor is valid but opened for writing, so the first read fails with EBADF, which is
    // 9 on Linux.
    EXPECT_EQ(run_load(prior_model(), [&](WireModel& m) { load_scene_descriptor(out, m); }),
              file_error(prior_model(), EBADF, "I/O error 9"));
    ::close(out);
}

// What a load of `path` in a child process gave, or nothing if the child had
// not finished within `limit`: so a load that waits for ever fails the test
// instead of hanging it.
std::optional<Outcome> load_in_child(const std::string& path, std::chrono::milliseconds limit)
{
    int ends[2];
    if (::pipe(ends) != 0) std::abort();
    const pid_t child = ::fork();
    if (child < 0) std::abort();
    if (child == 0) {
        ::close(ends[0]);
        // The parent cannot stop a load that waits inside its own process, but it can kill a
        // child, so the load runs here.
        const Outcome o = run_load(prior_model(), [&](WireModel& m) { load_scene_file(path, m); });
        const std::string report = std::to_string(o.kind) + " " + std::to_string(o.code) + " " + o.message;
        // The model itself is not sent. The child compares it and reports one word, from which the
        // parent builds either the same prior model or an empty one that fails the comparison.
        const bool unchanged = o.model == prior_model();
        // The message comes last because it contains spaces, as in "unchanged 1 21 I/O error 21";
        // the parent takes the rest of the line for it.
        const std::string line = (unchanged ? "unchanged " : "changed ") + report;
        if (::write(ends[1], line.data(), line.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(ends[1]);
    pollfd waiting{ends[0], POLLIN, 0};
    // Also returns 1 when the child ends without writing, since the pipe then hangs up. The read
    // gives 0 bytes, and the outcome built from the empty line has an empty model.
    const int ready = ::poll(&waiting, 1, static_cast<int>(limit.count()));
    std::optional<Outcome> result;
    // If the time runs out, the result stays empty. The child is killed in either case before it
    // is waited for, so a load that is stuck does not hold up the parent.
    if (ready == 1) {
        std::string line(512, '\0');
        const ssize_t n = ::read(ends[0], line.data(), line.size());
        line.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        std::istringstream in(line);
        std::string unchanged;
        int kind = 0;
        Outcome o;
        in >> unchanged >> kind >> o.code;
        o.kind = static_cast<Outcome::Kind>(kind);
        // std::ws drops the space between the code and the message, which getline would otherwise
        // keep.
        std::getline(in >> std::ws, o.message);
        o.model = unchanged == "unchanged" ? prior_model() : WireModel{};
        result = o;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ends[0]);
    return result;
}

// A device, a FIFO without a writer and a socket are refused at once, and
// the model stays as it was; a folder fails at its first read.
TEST(SceneFileOpen, WhatIsNoRegularFileIsRefusedAtOnce)
{
    TempDir dir;
    const std::string fifo = dir.path() + "/fifo.scene";
    // Opening a FIFO for reading normally waits until a writer comes, and none ever does here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string socket_path = dir.path() + "/socket.scene";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short array of fixed size, and the copy below adds the terminating NUL, so the
    // path must be strictly shorter.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The two links are regular entries to look at but lead to a device and a FIFO: what counts is
    // the file behind the link.
    ASSERT_EQ(::symlink("/dev/zero", (dir.path() + "/zero-link.scene").c_str()), 0);
    ASSERT_EQ(::symlink("fifo.scene", (dir.path() + "/fifo-link.scene").c_str()), 0);

    const Outcome refused = file_error(prior_model(), kNotRegularFile, "Not a regular file");
    const struct {
        std::string path;
        Outcome expected;
    } cases[] = {
        {"/dev/zero", refused},
        {"/dev/null", refused},
        {"/dev/tty", refused},
        {fifo, refused},
        {socket_path, refused},
        {dir.path() + "/zero-link.scene", refused},
        {dir.path() + "/fifo-link.scene", refused},
        {dir.path(), file_error(prior_model(), EISDIR, "I/O error 21")},
    };
    for (const auto& c : cases) {
        struct stat info {};
        // stat follows links as opening does. A path that is absent on this machine is passed
        // over, since its failure would be another one.
        if (::stat(c.path.c_str(), &info) != 0) continue;  // no terminal device here
        const std::optional<Outcome> o = load_in_child(c.path, std::chrono::seconds(1));
        // No outcome means that the load was still waiting, for example for a writer to the FIFO
        // or for /dev/zero to end.
        if (!o) {
            ADD_FAILURE() << c.path << " was not refused within a second";
            continue;
        }
        EXPECT_EQ(*o, c.expected) << c.path;
    }
    ::close(listener);
}

}  // namespace
}  // namespace mirador
