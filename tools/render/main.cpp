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
// file's lines) and the usage text after a usage error. With --batch each
// job runs as a single run does, and what a single run would write to
// standard error goes to the job's result line on standard output.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/descriptors.h"
#include "diagnosis/diagnosis.h"
#include "core/failure.h"
#include "model/scene_reader.h"
#include "core/open_scene.h"
#include "render/batch.h"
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

// Where a run's words go besides its output: standard error for a single
// run, the job's result line in a batch. Texts come as the run has them;
// each report makes them printable.
class Report {
public:
    virtual ~Report() = default;
    // The fitted texts of --fit, camera file lines.
    virtual void fitted(const std::string& lines) = 0;
    // Warnings: a camera that drew but is most likely a mistake.
    virtual void warnings(const std::vector<std::string>& texts) = 0;
    // A usage error, exit status 2, and a failure, exit status 1: the hints
    // (printable already), then the message. Each returns the status.
    virtual int usage(const std::vector<std::string>& hints, std::string_view message) = 0;
    virtual int failure(const std::vector<std::string>& hints, std::string_view message) = 0;
};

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

// Makes the moves of the options, in their order, on the camera in effect:
// a preset fitted to the model's box on the picture's viewport, an orbit
// about its centre, a zoom. A model without vertices has nothing to fit a
// preset to: the camera stays, as with --fit, and its orbit turns about the
// world's origin. A fault of a move leaves the state's camera as it was, the
// camera the document of the fault shows.
void move_camera(const Options& o, ViewerState& state, Report& report)
{
    if (o.moves.empty()) return;
    const bool empty = state.model.vertex_count <= 0;
    const BoundingBox box = empty ? BoundingBox{} : state.box;
    ViewParams camera = state.params;
    std::vector<std::string> warnings;
    for (const CameraMove& move : o.moves) {
        if (const Preset* preset = std::get_if<Preset>(&move)) {
            if (empty) {
                warnings.push_back("the model has no vertices: the camera is not set to the preset " +
                                   std::string(preset_row(*preset).key));
                continue;
            }
            camera = preset_view(*preset, box, camera.viewport);
        } else if (const OrbitAngles* angles = std::get_if<OrbitAngles>(&move)) {
            camera = orbit(camera, box, angles->azimuth_degrees, angles->elevation_degrees);
        } else {
            camera = zoom(camera, std::get<ZoomBy>(move).factor);
        }
    }
    state.params = camera;
    if (!warnings.empty()) report.warnings(warnings);
}

// Sets up the model and the camera in effect. A scene file is read into the
// state's model and its box; with --fit the camera comes from its extent, and
// the fitted texts go to standard error in the order the fields are read.
void load_model(const Options& o, ViewerState& state, Report& report)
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
        state.box = compute_bounding_box(state.model);
        return;
    }
    const std::optional<FieldTexts> texts =
        fd >= 0 ? open_scene_descriptor(state, fd, ".") : open_scene(state, *o.scene, ".");
    if (!texts) {
        // A model without vertices has nothing to frame: the camera stays.
        report.warnings({"the model has no vertices: the camera is not fitted"});
        return;
    }
    std::string fitted;
    for (const int edit : kFieldReadOrder) {
        fitted += field_descriptor(edit).name;
        fitted += '=';
        fitted += (*texts)[static_cast<std::size_t>(edit - 1)];
        fitted += '\n';
    }
    report.fitted(fitted);
}

// Sets up the model and the camera the options ask for: the model and the
// camera in effect (load_model), then the moves.
void prepare(const Options& o, ViewerState& state, Report& report)
{
    load_model(o, state, report);
    move_camera(o, state, report);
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
void write_warnings(const ViewerState& state, const EdgeTally& edges, Report& report)
{
    DiagnosisContext context;
    context.params = &state.params;
    context.model = &state.model;
    const std::vector<std::string> warnings = warn(context, edges).hints;
    if (!warnings.empty()) report.warnings(warnings);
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

// A single run's words: on standard error, each line with the program's
// name but the fitted texts.
class StandardErrorReport final : public Report {
public:
    void fitted(const std::string& lines) override { write_to_standard_error(lines); }
    void warnings(const std::vector<std::string>& texts) override
    {
        std::string text;
        for (const std::string& warning : texts) text += std::string(kPrefix) + "warning: " + warning + "\n";
        write_to_standard_error(text);
    }
    int usage(const std::vector<std::string>& hints, std::string_view message) override
    {
        io::write_standard_error(hint_lines(hints));
        return usage_error(message);
    }
    int failure(const std::vector<std::string>& hints, std::string_view message) override
    {
        try {
            io::write_standard_error(hint_lines(hints) + std::string(kPrefix) + report_text(printable(message)) +
                                     "\n");
        } catch (const std::bad_alloc&) {
            return report_no_memory();
        }
        return kFailure;
    }

private:
    static std::string hint_lines(const std::vector<std::string>& hints)
    {
        std::string text;
        for (const std::string& hint : hints) text += std::string(kPrefix) + "hint: " + hint + "\n";
        return text;
    }
};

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

// Reads the options of one run; false after a usage error, which `report`
// has been told. A value that is not a number, or beyond the range of
// numbers, is a usage error too, with what the value means.
bool parse(const std::vector<std::string_view>& args, Options& options, Report& report, int& status)
{
    try {
        options = parse_options(args);
        return true;
    } catch (const UsageError& e) {
        status = report.usage({}, e.what());
    } catch (const Failure& e) {
        status = report.usage(diagnose(e, {}).hints, report_text(e.message()));
    }
    return false;
}

// Draws what `options` ask for (a render, not --help) and reports it;
// returns the exit status.
int render(const Options& options, Report& report)
{
    // PNG bytes would garble a terminal, by whatever name it is reached
    // (standard output, /dev/tty, /dev/stdout, a link to one); a pipe or a
    // file takes them.
    if (options.format == Format::Png) {
        const std::string output = options.output.value_or("-");
        if (output == "-" && ::isatty(STDOUT_FILENO)) {
            return report.usage({}, "standard output is a terminal: give --output FILE for png, or redirect it");
        }
        if (output != "-" && names_a_terminal(output)) {
            return report.usage({}, output + " is a terminal: give --output a file for png");
        }
    }
    // One file cannot take both the picture and the camera.
    if (options.camera_output && same_output(*options.camera_output, options.output.value_or("-"))) {
        return report.usage({}, "--save-camera and --output name the same file");
    }

    // The files are read once every option is understood, and written in
    // order: the output opens once the camera and the scene have been read,
    // so that its temporary exists only while the picture is drawn and
    // written; the camera is saved once the picture is drawn, and the
    // picture committed after it.
    const auto state = std::make_unique<ViewerState>();
    try {
        refuse_output_over_scene(options, options.output.value_or("-"));
        if (options.camera_output) refuse_output_over_scene(options, *options.camera_output);
        try {
            prepare(options, *state, report);
        } catch (const Failure& e) {
            write_failure_trace(options, *state, e);
            throw;
        }
        io::OutputFile file(options.output.value_or("-"));
        const EdgeTally edges = draw(options, *state, file);
        save_camera(options, *state);
        file.commit();
        write_warnings(*state, edges, report);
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
        std::vector<std::string> hints;
        try {
            hints = diagnose(e, context).hints;
        } catch (const std::bad_alloc&) {
        }
        return report.failure(hints, e.message());
    }
    return 0;
}

// A job's words, kept for its result line.
class JobReport final : public Report {
public:
    void fitted(const std::string& lines) override { fitted_ += lines; }
    void warnings(const std::vector<std::string>& texts) override
    {
        warnings_.insert(warnings_.end(), texts.begin(), texts.end());
    }
    int usage(const std::vector<std::string>& hints, std::string_view message) override
    {
        hints_ = hints;
        message_ = printable(message);
        return kUsageError;
    }
    int failure(const std::vector<std::string>& hints, std::string_view message) override
    {
        hints_ = hints;
        message_ = report_text(printable(message));
        return kFailure;
    }

    // {"job": N, "status": S, ...}: the output, the fitted texts and the
    // warnings of a job that drew; the hints and the message of one that
    // did not.
    std::string line(std::size_t job, int status, const std::optional<std::string>& output) const
    {
        std::string out = "{\"job\": " + std::to_string(job) + ", \"status\": " + std::to_string(status);
        if (status == 0 && output) out += ", \"output\": " + json_quoted(printable(*output));
        if (!fitted_.empty()) {
            // The camera file lines as an object: {"vrp.x": "0", ...}.
            out += ", \"fitted\": {";
            std::string_view rest = fitted_;
            for (bool first = true; !rest.empty(); first = false) {
                const std::string_view line = rest.substr(0, rest.find('\n'));
                rest.remove_prefix(std::min(rest.size(), line.size() + 1));
                const std::size_t equals = line.find('=');
                out += (first ? "" : ", ") + json_quoted(line.substr(0, equals)) + ": " +
                       json_quoted(line.substr(equals + 1));
            }
            out += "}";
        }
        const auto list = [&](const char* name, const std::vector<std::string>& texts) {
            if (texts.empty()) return;
            out += std::string(", \"") + name + "\": [";
            for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + json_quoted(texts[i]);
            out += "]";
        };
        list("warnings", warnings_);
        list("hints", hints_);
        if (status != 0) out += ", \"message\": " + json_quoted(message_);
        return out + "}\n";
    }

private:
    std::string fitted_;
    std::vector<std::string> warnings_;
    std::vector<std::string> hints_;
    std::string message_;
};

// One job of a batch: its options, the checks a job needs besides a single
// run's, and its drawing. Returns its status; `report` has its words.
int run_job(std::string_view line, JobReport& report, std::optional<std::string>& output)
{
    std::vector<std::string> words;
    try {
        words = job_arguments(line);
    } catch (const JobError& e) {
        return report.usage({}, e.what());
    }
    const std::vector<std::string_view> args(words.begin(), words.end());
    Options options;
    int status = 0;
    if (!parse(args, options, report, status)) return status;
    // Standard output carries the result lines, and standard input the jobs
    // or nothing: each job names its files.
    if (!options.output || *options.output == "-") return report.usage({}, "a job needs \"output\": a file");
    if (options.scene == "-" || options.camera_file == "-" || options.camera_output == "-") {
        return report.usage({}, "a job reads and writes files, not standard input or output");
    }
    output = options.output;
    try {
        return render(options, report);
    } catch (const std::bad_alloc&) {
        return report.failure({}, kNotEnoughMemory);
    }
}

// --batch: each line of `path` ("-" standard input) a job, in order as they
// come; a result line for each on standard output as it ends. Blank lines
// are no jobs. Exit status 1 if any job failed.
int run_batch(const std::string& path)
{
    // Each job allocates and frees the same large blocks (the PNG encoder's
    // state, the output's buffer): kept in the heap rather than mapped and
    // unmapped each time, they are not faulted in and zeroed again for every
    // job.
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
    int fd = STDIN_FILENO;
    if (path != "-") {
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) throw Failure("Cannot read " + path + ": " + std::strerror(errno));
    }
    const Descriptor owned{path == "-" ? -1 : fd};
    const std::string name = path == "-" ? "standard input" : path;
    io::OutputFile results("-");
    std::string pending;
    std::size_t number = 0;
    bool failed = false;
    const auto job = [&](std::string_view line) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
        JobReport report;
        std::optional<std::string> output;
        const int status = run_job(line, report, output);
        failed = failed || status != 0;
        results.stream() << report.line(number, status, output) << std::flush;
        results.check();
    };
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Failure("Cannot read " + name + ": " + std::strerror(errno));
        }
        if (got == 0) break;
        pending.append(buffer, std::size_t(got));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            job(std::string_view(pending).substr(start, end - start));
        }
        pending.erase(0, start);
    }
    if (!pending.empty()) job(pending);
    results.commit();
    return failed ? kFailure : 0;
}

int run(const std::vector<std::string_view>& args)
{
    StandardErrorReport report;
    Options options;
    int status = 0;
    if (!parse(args, options, report, status)) return status;
    switch (options.action) {
    case Options::Action::Help: print(kHelp); return 0;
    case Options::Action::Version: print(kVersion); return 0;
    case Options::Action::Render: break;
    }
    if (options.batch) return run_batch(*options.batch);
    return render(options, report);
}

}  // namespace

int main(int argc, char** argv)
{
    io::reserve_standard_descriptors();
    std::set_terminate(on_terminate);
    try {
        return run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const Failure& e) {
        return StandardErrorReport().failure(diagnose(e, {}).hints, e.message());
    } catch (const std::bad_alloc&) {
        return report_no_memory();
    }
}
