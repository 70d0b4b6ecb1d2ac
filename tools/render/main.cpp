// SPDX-License-Identifier: MIT
// mirador3d-render: draws a model through the synthetic camera into a file or
// onto standard output, exactly as the viewer's scene window draws it.
//
// Every write is checked, standard output and standard error included, as
// the GNU tools check theirs: a failure is a message and exit status 1. A
// closed pipe on standard output ends the program by SIGPIPE as it ends them,
// quietly, unless SIGPIPE is ignored: then it is the failure "Cannot write
// standard output: Broken pipe".
//
// Every line it writes to standard error starts with "mirador3d-render: ",
// as the GNU tools' do, but for the fitted parameters of --fit (a camera
// file's lines) and the usage text after a usage error.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/descriptors.h"
#include "diagnosis/diagnosis.h"
#include "core/failure.h"
#include "model/scene_reader.h"
#include "core/open_scene.h"
#include "render/options.h"
#include "io/output_file.h"
#include "render/outputs.h"
#include "core/printable.h"
#include "render/traced_outputs.h"
#include "core/report.h"
#include "view_settings/camera_file.h"
#include "view_settings/fields.h"
#include "core/viewer_state.h"
#include "viewing/drawing.h"
#include "viewing/trace.h"

#ifndef MIRADOR_VERSION
#define MIRADOR_VERSION "unknown"
#endif

namespace {

using namespace mirador;
using namespace mirador::render;

constexpr int kFailure = 1;
constexpr int kUsageError = 2;
constexpr std::string_view kPrefix = "mirador3d-render: ";

constexpr std::string_view kVersion =
    "mirador3d-render " MIRADOR_VERSION "\n"
    "Copyright (c) 2026 The Mirador 3D developers\n"
    "License: MIT (Expat). This is free software: you are free to change and\n"
    "redistribute it. There is NO WARRANTY, to the extent permitted by law.\n";

// The file a path names, "-" standard input or output (`standard` its
// descriptor); false if there is none.
bool identify(const std::string& path, int standard, struct stat& st)
{
    return path == "-" ? ::fstat(standard, &st) == 0 : ::stat(path.c_str(), &st) == 0;
}

// Refuses to write `output` (the picture's or the camera's, "-" standard
// output) over the scene file being read, by whatever name (a link, standard
// input or output): it would replace the scene. Only a regular file counts,
// so that a terminal or /dev/null may be both.
void refuse_output_over_scene(const Options& o, const std::string& output)
{
    if (!o.scene) return;
    struct stat scene {};
    struct stat out {};
    if (identify(*o.scene, STDIN_FILENO, scene) && identify(output, STDOUT_FILENO, out) &&
        S_ISREG(out.st_mode) && scene.st_dev == out.st_dev && scene.st_ino == out.st_ino) {
        throw Failure("Cannot write " + (output == "-" ? std::string("standard output") : output) +
                      ": it is the scene file");
    }
}

// What a name of an output stands for: the file it names once links are
// followed (its device and inode), or for a name not yet in use the folder
// it would be made in and its last part. "-" is standard output's file.
struct OutputKey {
    bool exists = false;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string last;  // for a name not in use
};

std::optional<OutputKey> output_key(std::string path)
{
    struct stat st {};
    if (path == "-") {
        if (::fstat(STDOUT_FILENO, &st) != 0) return std::nullopt;
        return OutputKey{true, S_ISREG(st.st_mode), st.st_dev, st.st_ino, {}};
    }
    // A link to a name not in use yet stands for that name.
    for (int links = 0; links < 40 && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++links) {
        std::string target(std::size_t(st.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || std::size_t(length) >= target.size()) return std::nullopt;
        target.resize(std::size_t(length));
        const std::size_t slash = path.rfind('/');
        path = target.starts_with('/') || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
    if (::stat(path.c_str(), &st) == 0) return OutputKey{true, S_ISREG(st.st_mode), st.st_dev, st.st_ino, {}};
    if (errno != ENOENT || path.ends_with('/')) return std::nullopt;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
    return OutputKey{false, true, st.st_dev, st.st_ino, slash == std::string::npos ? path : path.substr(slash + 1)};
}

// True when `a` and `b` name one regular file (or one name not yet in use):
// by links, "./", another folder's name for the same folder, standard output.
bool same_output(const std::string& a, const std::string& b)
{
    const std::optional<OutputKey> x = output_key(a);
    const std::optional<OutputKey> y = output_key(b);
    return x && y && x->regular && y->regular && x->exists == y->exists && x->device == y->device &&
           x->inode == y->inode && x->last == y->last;
}

// Writes `text` to standard error, every byte, or fails.
void write_to_standard_error(std::string_view text)
{
    if (const int error = io::write_all(STDERR_FILENO, text)) {
        throw Failure(std::string("Cannot write standard error: ") + std::strerror(error));
    }
}

// Sets up the model and the camera the options ask for. A scene file is read
// into the state's model; with --fit the camera comes from its extent, and
// the fitted texts go to standard error in the order the fields are read.
// A descriptor of the named pipe at `path` (also /dev/stdin or /dev/fd/N of
// a pipe, as a shell's process substitution gives), opened for reading, which
// waits for its writer as cat does; -1 for anything else, which the scene
// reader opens or refuses itself.
int open_named_pipe(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) return -1;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Closes a descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
};

// Refuses a scene file named by the user that is a camera file, whatever its
// name, before the scene reader fails on it line by line.
void refuse_camera_as_scene(const std::string& scene)
{
    if (scene != "-" && starts_as_camera_file(camera_signature_of(scene))) {
        throw Failure("Cannot read " + scene + " as a scene: it is a camera file, which --camera reads");
    }
}

void prepare(const Options& o, ViewerState& state)
{
    initialize_viewer_state(state);
    const DeviceViewport viewport{0, o.width, 0, o.height};
    // The camera of the options stands until the camera file is read, so
    // that a document of its failure has a camera.
    state.params = o.camera;
    state.params.viewport = viewport;
    state.params = camera_in_effect(o);
    state.params.viewport = viewport;
    if (!o.scene) return;
    refuse_camera_as_scene(*o.scene);
    const Descriptor pipe{*o.scene == "-" ? -1 : open_named_pipe(*o.scene)};
    const int fd = *o.scene == "-" ? STDIN_FILENO : pipe.fd;
    if (!o.fit) {
        if (fd >= 0) {
            load_scene_descriptor(fd, state.model);
        } else {
            load_scene_file(*o.scene, state.model);
        }
        return;
    }
    const std::optional<FieldTexts> texts =
        fd >= 0 ? open_scene_descriptor(state, fd, ".") : open_scene(state, *o.scene, ".");
    if (!texts) {
        // A model without vertices has nothing to frame: the camera stays.
        write_to_standard_error(std::string(kPrefix) +
                                "warning: the model has no vertices: the camera is not fitted\n");
        return;
    }
    std::string fitted;
    for (const int edit : kFieldReadOrder) {
        fitted += field_descriptor(edit).name;
        fitted += '=';
        fitted += (*texts)[static_cast<std::size_t>(edit - 1)];
        fitted += '\n';
    }
    write_to_standard_error(fitted);
}

// Writes the camera in effect as a camera file, whole or not at all.
void save_camera(const Options& o, const ViewerState& state)
{
    if (!o.camera_output) return;
    io::OutputFile file(*o.camera_output);
    file.stream() << camera_file_text(camera_file_of(state.params));
    file.commit();
}

// With --format trace or json, a failure before the drawing (a scene file
// that cannot be read, a fit that overflows) is a trace too: the camera, no
// matrices, and the failure, as a fault of the camera is.
void write_failure_trace(const Options& o, const ViewerState& state, const Failure& failure)
{
    if (o.format != Format::Trace && o.format != Format::Json) return;
    Options device = o;
    device.stage = Stage::Device;
    try {
        io::OutputFile file(o.output.value_or("-"));
        const std::unique_ptr<Output> output = make_traced_output(device, state, file);
        output->observer()->fault(failure);
        output->finish();
        file.commit();
    } catch (const Failure&) {
        // The failure to report is the one before.
    }
}

// Tells `next` (if any) every step, and counts what the drawing does with
// each edge, for the warnings.
class EdgeCounter : public DrawingObserver {
public:
    explicit EdgeCounter(DrawingObserver* next) : next_(next) {}
    void matrix(MatrixStep step, const Matrix4& m) override
    {
        if (next_) next_->matrix(step, m);
    }
    void vertex(const VertexStages& v) override
    {
        if (next_) next_->vertex(v);
    }
    void edge(const EdgeOutcome& e) override
    {
        tally.count(e);
        if (next_) next_->edge(e);
    }
    void segment(std::int32_t edge, Pixel from, Pixel to) override
    {
        if (next_) next_->segment(edge, from, to);
    }
    void fault(const Failure& failure) override
    {
        if (next_) next_->fault(failure);
    }
    EdgeTally tally;

private:
    DrawingObserver* next_;
};

// Draws onto `file` in the format the options ask for and finishes it, and
// returns what the drawing did with the edges; the caller commits the file.
// After a fault the file is committed (a trace, whole with its fault) or
// abandoned here, and the fault is raised: the drawing's fault is the one
// reported, even when finishing a streamed output fails too.
EdgeTally draw(const Options& o, const ViewerState& state, io::OutputFile& file)
{
    const std::unique_ptr<Output> output =
        needs_trace(o) ? make_traced_output(o, state, file) : make_output(o, file);

    std::exception_ptr fault;
    EdgeCounter counter(output->observer());
    try {
        redraw(state.params, state.model, output->surface(), &counter);
    } catch (const Failure&) {
        fault = std::current_exception();
    }
    // A file is finished only after the whole drawing; a streamed output
    // also after a fault, so that its reader gets what was drawn before it,
    // and so is a trace, which ends with the fault.
    const bool whole = output->whole_after_fault();
    if (!fault || !file.replaces() || whole) {
        try {
            output->finish();
        } catch (const Failure&) {
            if (!fault) throw;
            file.abandon();
            std::rethrow_exception(fault);
        }
    }
    if (!fault) fault = output->recorded_fault();
    if (fault) {
        if (whole) {
            try {
                file.commit();
            } catch (const Failure&) {
            }
        } else {
            file.abandon();
        }
        std::rethrow_exception(fault);
    }
    return counter.tally;
}

// A camera that drew but is most likely a mistake: "mirador3d-render:
// warning: " lines.
void write_warnings(const ViewerState& state, const EdgeTally& edges)
{
    DiagnosisContext context;
    context.params = &state.params;
    context.model = &state.model;
    std::string text;
    for (const std::string& warning : warn(context, edges).hints) {
        text += std::string(kPrefix) + "warning: " + warning + "\n";
    }
    if (!text.empty()) write_to_standard_error(text);
}

// Writes `text` to standard output and closes it, every error reported.
// (A failure is reported with the prefix by main.)
void print(std::string_view text)
{
    io::OutputFile out("-");
    out.stream() << text;
    out.commit();
}

// Reports that memory ran out, without asking for any.
int report_no_memory()
{
    io::write_standard_error(kPrefix);
    io::write_standard_error(kNotEnoughMemory);
    io::write_standard_error(".\n");
    return kFailure;
}

// The diagnosis as "hint: " lines (their texts escape what they quote
// already), then the message with its full stop on the last line.
int report_failure(const std::exception& failure, std::string_view message,
                   const DiagnosisContext& context = {})
{
    try {
        std::string text;
        for (const std::string& hint : diagnose(failure, context).hints) {
            text += std::string(kPrefix) + "hint: " + hint + "\n";
        }
        io::write_standard_error(text + std::string(kPrefix) + report_text(printable(message)) + "\n");
    } catch (const std::bad_alloc&) {
        return report_no_memory();
    }
    return kFailure;
}

// With too little memory for even an exception, the C++ library ends the
// program through std::terminate with no exception active. Nothing else in
// this program calls terminate without one, so that too is a lack of memory:
// the temporary goes and the message says so. Anything else is reported as
// the library reports it.
[[noreturn]] void on_terminate()
{
    if (!std::current_exception()) {
        io::remove_temporaries();
        report_no_memory();
        std::_Exit(kFailure);
    }
    __gnu_cxx::__verbose_terminate_handler();
    std::abort();
}

int usage_error(std::string_view message)
{
    io::write_standard_error(std::string(kPrefix) + printable(message) + "\n" + std::string(kUsage) +
                             "Try 'mirador3d-render --help' for more information.\n");
    return kUsageError;
}

// True when `path` opens on a terminal. Only a character device is opened
// to find out, without waiting and without making it the controlling
// terminal; nothing is written.
bool names_a_terminal(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

// An option's value that does not read: the hints, the message, and the
// usage, exit 2.
int value_error(const Failure& failure)
{
    std::string text;
    for (const std::string& hint : diagnose(failure, {}).hints) {
        text += std::string(kPrefix) + "hint: " + hint + "\n";
    }
    io::write_standard_error(text);
    return usage_error(report_text(failure.message()));
}

int run(const std::vector<std::string_view>& args)
{
    Options options;
    try {
        options = parse_options(args);
    } catch (const UsageError& e) {
        return usage_error(e.what());
    } catch (const Failure& e) {
        // A value that is not a number, or beyond the range of numbers: a
        // usage error too, with what the value means.
        return value_error(e);
    }
    // PNG bytes would garble a terminal, by whatever name it is reached
    // (standard output, /dev/tty, /dev/stdout, a link to one); a pipe or a
    // file takes them.
    if (options.action == Options::Action::Render && options.format == Format::Png) {
        const std::string output = options.output.value_or("-");
        if (output == "-" && ::isatty(STDOUT_FILENO)) {
            return usage_error("standard output is a terminal: give --output FILE for png, or redirect it");
        }
        if (output != "-" && names_a_terminal(output)) {
            return usage_error(output + " is a terminal: give --output a file for png");
        }
    }

    switch (options.action) {
    case Options::Action::Help: print(kHelp); return 0;
    case Options::Action::Version: print(kVersion); return 0;
    case Options::Action::Render: break;
    }

    // One file cannot take both the picture and the camera.
    if (options.camera_output && same_output(*options.camera_output, options.output.value_or("-"))) {
        return usage_error("--save-camera and --output name the same file");
    }

    // The files are read once every option is understood, and written in
    // order: the output opens once the camera and the scene have been read,
    // so that its temporary exists only while the picture is drawn and
    // written; the camera is saved once the picture is drawn, and the
    // picture committed after it.
    refuse_output_over_scene(options, options.output.value_or("-"));
    if (options.camera_output) refuse_output_over_scene(options, *options.camera_output);
    const auto state = std::make_unique<ViewerState>();
    try {
        try {
            prepare(options, *state);
        } catch (const Failure& e) {
            write_failure_trace(options, *state, e);
            throw;
        }
        io::OutputFile file(options.output.value_or("-"));
        const EdgeTally edges = draw(options, *state, file);
        save_camera(options, *state);
        file.commit();
        write_warnings(*state, edges);
    } catch (const Failure& e) {
        // What the camera, the model and the scene file show of the failure.
        DiagnosisContext context;
        context.params = &state->params;
        context.model = &state->model;
        if (options.scene) {
            context.scene_path = *options.scene == "-" ? std::string_view("standard input")
                                                       : std::string_view(*options.scene);
        }
        context.client_height = options.height;
        return report_failure(e, e.message(), context);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    io::reserve_standard_descriptors();
    std::set_terminate(on_terminate);
    try {
        return run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const Failure& e) {
        return report_failure(e, e.message());
    } catch (const std::bad_alloc&) {
        return report_no_memory();
    }
}
