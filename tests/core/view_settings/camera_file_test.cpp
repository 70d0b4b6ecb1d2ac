// SPDX-License-Identifier: MIT
// Camera files: the round trip of every double, what a file may hold, and a
// table of files at fault.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "view_settings/camera_file.h"

namespace mirador {
namespace {

// Comparing with == would let a lost minus sign through, since -0.0 == 0.0; as integers the two
// differ in the top bit.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Every parameter of two cameras, bit for bit (so the sign of zero counts).
void expect_same_bits(const ViewParams& a, const ViewParams& b)
{
    // field.value gives access that can be assigned through, as the round-trip test does, so it is
    // handed copies of the const arguments.
    ViewParams x = a;
    ViewParams y = b;
    for (const FieldDescriptor& field : kFields) {
        EXPECT_EQ(bits(field.value(x)), bits(field.value(y))) << field.name;
    }
    // The projection is an enumeration, not one of the doubles reached through kFields, so it
    // needs its own check. The viewport is left out: the file's text has no line for it.
    EXPECT_EQ(a.projection, b.projection);
}

// Puts one value at a time into all the fields, writes the camera as text, parses that and
// compares. A name missing from a file takes its start-up value, so a field the writer dropped
// would come back with the wrong bits.
TEST(CameraFile, EveryDoubleReadsBackBitForBit)
{
    // Values that a shorter or careless conversion would change: 28.284271247461902 has 17
    // significant digits, the most a double can need; denorm_min is the smallest subnormal;
    // 123456789012345678.0 lies beyond 2^53 and is stored as 123456789012345680.
    const double values[] = {-0.0,
                             0.0,
                             28.284271247461902,
                             0.1,
                             1e-300,
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::max(),
                             123456789012345678.0,
                             1.0 / 3.0};
    for (const double value : values) {
        ViewParams p = startup_view_params({0, 400, 0, 400});
        for (const FieldDescriptor& field : kFields) field.value(p) = value;
        // The start-up file says perspective, so a projection line lost on the way would show.
        p.projection = Projection::Parallel;
        const std::string text = camera_file_text(camera_file_of(p));
        const CameraFile parsed = parse_camera_file(text, "x.camera");
        SCOPED_TRACE(text);
        // The viewport comes from the caller, not from the parsed file.
        expect_same_bits(camera_params(parsed, p.viewport), p);
    }
}

// Pins the exact bytes: the comment line first, then the names in the order that also numbers the
// entries of texts, and the projection last.
TEST(CameraFile, TextInReadOrderThenTheProjection)
{
    EXPECT_EQ(camera_file_text(initial_camera_file()),
              "# Mirador 3D camera\n"
              "vrp.x=16\nvrp.y=0\nvrp.z=54\nvpn.x=1\nvpn.y=0\nvpn.z=1\nvup.x=0\nvup.y=1\nvup.z=0\n"
              "prp.x=0\nprp.y=25\nprp.z=28.28\nfront=1\nback=-29\n"
              "umin=-20\numax=20\nvmin=-5\nvmax=35\nprojection=perspective\n");
}

TEST(CameraFile, MissingNamesTakeTheStartUpValues)
{
    EXPECT_EQ(parse_camera_file("", "empty.camera"), initial_camera_file());
    // Indices into texts follow the order of the written file, counted from 0: vrp.x is 0, so
    // vrp.z is 2, front is 12 and vmax is 17.
    CameraFile expected = initial_camera_file();
    expected.texts[2] = " 1e2 ";  // the text as written, blanks and all
    expected.texts[17] = "-.5";
    expected.projection = Projection::Parallel;
    // Covers comments, blank lines, CRLF ends and a last line with no end. Blanks around a name
    // are dropped, as in ' vmax ', and so are those around the projection's value, while a number
    // keeps its blanks in texts.
    EXPECT_EQ(parse_camera_file("# a comment\r\n\r\n  \t\n  # another\nvrp.z= 1e2 \r\n"
                                " vmax =-.5\nprojection= parallel ",
                                "some.camera"),
              expected);
    // The kept text turns into a number here: ' 1e2 ' gives 100 in spite of its blanks, and prp.z,
    // which the file did not name, has its start-up 28.28.
    const ViewParams p = camera_params(expected, {});
    EXPECT_EQ(p.vrp.z, 100);
    EXPECT_EQ(p.window.v_max, -0.5);
    EXPECT_EQ(p.prp.z, 28.28);
}

struct BadFile {
    const char* name;
    const char* bytes;
    CameraFileError::Kind kind;
    std::size_t line;
    const char* english;
    const char* spanish;
};

class BadCameraFile : public testing::TestWithParam<BadFile> {};

TEST_P(BadCameraFile, NamesTheFileAndTheLine)
{
    const BadFile& c = GetParam();
    try {
        (void)parse_camera_file(c.bytes, "c.camera");
        // FAIL records the failure and returns from the test body; it does not throw, so the
        // handler below is not involved.
        FAIL() << "accepted";
    } catch (const CameraFileError& e) {
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.line(), c.line);
        EXPECT_STREQ(e.what(), c.english);
        EXPECT_EQ(e.spanish(), c.spanish);
    }
}

using Kind = CameraFileError::Kind;

// Among the rules pinned here: names and projection words match by case, a repeat is an error even
// with the same value, a # after a value is part of that value, and inf is not accepted as a
// number. A number too large for a double, such as 1e400, has a kind of its own, apart from text
// that is no number.
INSTANTIATE_TEST_SUITE_P(
    Table, BadCameraFile,
    testing::Values(
        BadFile{"unknown", "# x\nvrp.w=1\n", Kind::UnknownName, 2, "c.camera, line 2: 'vrp.w' is not a name of a camera file",
                "c.camera, línea 2: 'vrp.w' no es un nombre de archivo de cámara"},
        BadFile{"upper_case", "VRP.X=1\n", Kind::UnknownName, 1, "c.camera, line 1: 'VRP.X' is not a name of a camera file",
                "c.camera, línea 1: 'VRP.X' no es un nombre de archivo de cámara"},
        BadFile{"empty_name", "=1\n", Kind::UnknownName, 1, "c.camera, line 1: '' is not a name of a camera file",
                "c.camera, línea 1: '' no es un nombre de archivo de cámara"},
        BadFile{"repeated", "front=1\n\nfront=2\n", Kind::RepeatedName, 3,
                "c.camera, line 3: 'front' is given twice, first on line 1",
                "c.camera, línea 3: 'front' aparece dos veces, antes en la línea 1"},
        BadFile{"repeated_projection", "projection=parallel\nprojection=parallel\n", Kind::RepeatedName, 2,
                "c.camera, line 2: 'projection' is given twice, first on line 1",
                "c.camera, línea 2: 'projection' aparece dos veces, antes en la línea 1"},
        BadFile{"decimal_comma", "prp.z=28,28\n", Kind::NotANumber, 1,
                "c.camera, line 1: '28,28' is not a valid floating point value",
                "c.camera, línea 1: '28,28' no es un número válido"},
        BadFile{"empty_value", "back=\n", Kind::NotANumber, 1, "c.camera, line 1: '' is not a valid floating point value",
                "c.camera, línea 1: '' no es un número válido"},
        BadFile{"trailing_comment", "back=1 # B\n", Kind::NotANumber, 1,
                "c.camera, line 1: '1 # B' is not a valid floating point value",
                "c.camera, línea 1: '1 # B' no es un número válido"},
        BadFile{"infinity", "umin=inf\n", Kind::NotANumber, 1, "c.camera, line 1: 'inf' is not a valid floating point value",
                "c.camera, línea 1: 'inf' no es un número válido"},
        BadFile{"beyond_double", "umax=1e400\n", Kind::OutOfRange, 1,
                "c.camera, line 1: '1e400' is beyond the range of numbers",
                "c.camera, línea 1: '1e400' está fuera del rango de los números"},
        BadFile{"no_equals", "vrp.x 16\n", Kind::NoEquals, 1, "c.camera, line 1: expected name=value",
                "c.camera, línea 1: se esperaba nombre=valor"},
        BadFile{"projection", "projection=Parallel\n", Kind::BadProjection, 1,
                "c.camera, line 1: invalid projection 'Parallel': give perspective or parallel",
                "c.camera, línea 1: proyección no válida 'Parallel': use perspective o parallel"},
        BadFile{"last_line_without_end", "vrp.x=1\nvrp.y=x", Kind::NotANumber, 2,
                "c.camera, line 2: 'x' is not a valid floating point value",
                "c.camera, línea 2: 'x' no es un número válido"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// Gives each test a fresh folder under /tmp and removes it afterwards.
class CameraFileOnDisk : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the six X's, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/camera_file_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so the files go first. A test that writes under a
        // new name must add it to this list. Names a test did not create make remove fail, which
        // is ignored.
        for (const char* name : {"/c.camera", "/big.camera", "/fifo.camera"}) std::remove((folder_ + name).c_str());
        ::rmdir(folder_.c_str());
    }
    // The name starts with its own slash, since it is appended directly to the folder. An existing
    // file is replaced, which lets one test write /big.camera twice.
    std::string write(const char* name, const std::string& bytes)
    {
        const std::string path = folder_ + name;
        // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before the path is returned to a reader.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string folder_;
};

// Reduces a failed read to its kind, for the cases where the wording of the message is not under
// test.
CameraFileError::Kind kind_of_reading(const std::string& path, NamedPipes pipes = NamedPipes::Refused)
{
    try {
        (void)read_camera_file(path, pipes);
    } catch (const CameraFileError& e) {
        return e.kind();
    }
    // FAIL cannot be used in a function that returns a value, because it expands to a plain
    // return. The kind returned next just has to differ from the ones the callers expect,
    // Unreadable and TooLarge.
    ADD_FAILURE() << path << " was read";
    return CameraFileError::Kind::NoEquals;
}

TEST_F(CameraFileOnDisk, ReadsAFileAndRefusesWhatIsNone)
{
    // Entry 12 is front, held as the text written and not as a number.
    EXPECT_EQ(read_camera_file(write("/c.camera", "front=2\n")).texts[12], "2");
    try {
        (void)read_camera_file(folder_ + "/missing.camera");
        FAIL();
    } catch (const CameraFileError& e) {
        EXPECT_EQ(e.what(), "Cannot read " + folder_ + "/missing.camera: No such file or directory");
        EXPECT_EQ(e.spanish(), "No se puede leer " + folder_ + "/missing.camera: no existe");
    }
    // The path is the folder itself: it exists, but it is not a regular file.
    EXPECT_EQ(kind_of_reading(folder_), Kind::Unreadable);
    try {
        (void)read_camera_file("/dev/null");
        FAIL();
    } catch (const CameraFileError& e) {
        EXPECT_STREQ(e.what(), "Cannot read /dev/null: not a regular file");
        EXPECT_EQ(e.spanish(), "No se puede leer /dev/null: no es un archivo normal");
    }
    // Devices are refused whatever the mode: /dev/zero never ends.
    EXPECT_EQ(kind_of_reading("/dev/zero", NamedPipes::Read), Kind::Unreadable);
    // A named pipe is refused at once where pipes are not read.
    const std::string fifo = folder_ + "/fifo.camera";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nothing has the pipe open for writing, so an ordinary blocking open for reading would hang
    // the test here.
    EXPECT_EQ(kind_of_reading(fifo), Kind::Unreadable);
    // The limit is inclusive: a file of exactly kMaxCameraFileSize bytes is read, one byte more is
    // refused. A file of # characters is a single comment line, so its size is the one thing that
    // can be at fault.
    EXPECT_EQ(kind_of_reading(write("/big.camera", std::string(kMaxCameraFileSize + 1, '#'))), Kind::TooLarge);
    EXPECT_NO_THROW((void)read_camera_file(write("/big.camera", std::string(kMaxCameraFileSize, '#'))));
}

// A byte-order mark, as some editors write before the first line, is
// skipped; one anywhere else is part of the line it is in.
TEST(CameraFile, AByteOrderMarkBeforeTheFirstLineIsSkipped)
{
    // Parallel differs from the start-up projection, so a first line that was skipped along with
    // the mark would be noticed.
    CameraFile parallel = initial_camera_file();
    parallel.projection = Projection::Parallel;
    EXPECT_EQ(parse_camera_file("\xef\xbb\xbfprojection=parallel\r\n", "bom.camera"), parallel);
    EXPECT_EQ(parse_camera_file("\xef\xbb\xbf# Mirador 3D camera\nprojection=parallel\n", "bom.camera"), parallel);
    // On the second line the mark becomes part of the name, which is then not a known one.
    EXPECT_THROW((void)parse_camera_file("\n\xef\xbb\xbfprojection=parallel\n", "bom.camera"), CameraFileError);
}

// Known by the first line its writers give it, whatever the name: what the
// viewer and the renderer look at before they take a file for a scene.
TEST(CameraFileName, AFileStartingWithTheCameraLineIsOneWhateverItsName)
{
    // The line may end with the text itself, and a trailing blank, a CR or a leading byte-order
    // mark does no harm.
    for (const std::string_view yes : {"# Mirador 3D camera\nvrp.x=1\n", "# Mirador 3D camera", "# Mirador 3D camera \r\n",
                                       "\xef\xbb\xbf# Mirador 3D camera\n"}) {
        EXPECT_TRUE(starts_as_camera_file(yes)) << yes;
    }
    // The whole first line has to match: 'cameras' goes on too long, and a leading blank or an
    // empty line before it rules the file out.
    for (const std::string_view no : {"", "# Mirador 3D", "# Mirador 3D cameras\n", " # Mirador 3D camera\n",
                                      "\n# Mirador 3D camera\n", "vrp.x=1\n", "8 1\n0 0 0\n"}) {
        EXPECT_FALSE(starts_as_camera_file(no)) << no;
    }
    // Ties the check to the writer: the first kCameraFileSignatureSize bytes of a written file are
    // enough to recognise it.
    EXPECT_TRUE(starts_as_camera_file(camera_file_text(initial_camera_file()).substr(0, kCameraFileSignatureSize)));
}

// The ending must come last and have something before it, so '.camera' alone is refused.
TEST(CameraFileName, EndsInDotCameraInAnyCase)
{
    EXPECT_TRUE(is_camera_file_name("/a/b.camera"));
    EXPECT_TRUE(is_camera_file_name("B.CAMERA"));
    EXPECT_FALSE(is_camera_file_name("b.camera.scene"));
    EXPECT_FALSE(is_camera_file_name(".camera"));
    EXPECT_FALSE(is_camera_file_name("camera"));
}

}  // namespace
}  // namespace mirador
