// SPDX-License-Identifier: MIT
// mirador3d-exercise: the teacher's side of exercise files.
//
//   make EXERCISE --student ID [-o FILE]    the student's variant, camera drawn
//   key EXERCISE --student ID [-o FILE]     the right answers as an answer file
//   grade EXERCISE ANSWERS... [--format csv|json] [-o FILE]
//
// Every output is written whole or not at all (io/output_file.h). Exit
// status: 0 when everything was done, 1 when a file could not be read or
// graded (the others are graded all the same), 2 for a usage error. Every
// line on standard error starts with "mirador3d-exercise: ".
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/printable.h"
#include "core/report.h"
#include "exercise/answer_file.h"
#include "exercise/exercise_file.h"
#include "exercise/grading.h"
#include "exercise/key.h"
#include "exercise/variant.h"
#include "exercise_tool/grade_report.h"
#include "io/descriptors.h"
#include "io/output_file.h"

#ifndef MIRADOR_VERSION
// Stands in when the build defines no version. It has to be a string literal, since kVersion joins
// it to its neighbours by literal concatenation.
#define MIRADOR_VERSION "unknown"
#endif

namespace {

using namespace mirador;
using namespace mirador::exercise;

// Returned when at least one answer file could not be graded, and by main for a failure that ended
// the whole run.
constexpr int kFailure = 1;
constexpr int kUsageError = 2;
constexpr std::string_view kPrefix = "mirador3d-exercise: ";

constexpr std::string_view kUsage =
    "Usage: mirador3d-exercise make EXERCISE --student ID [-o FILE]\n"
    "       mirador3d-exercise key EXERCISE --student ID [-o FILE]\n"
    "       mirador3d-exercise grade EXERCISE ANSWERS... [--format csv|json] [-o FILE]\n";

constexpr std::string_view kHelp =
    "Sets the exercises of an exercise file, one variant per student, and grades\n"
    "the students' answer files.\n"
    "\n"
    "Commands:\n"
    "  make EXERCISE --student ID   write the student's variant of the exercise:\n"
    "                               the camera drawn from ID, ready to open\n"
    "  key EXERCISE --student ID    write the right answers of the student's\n"
    "                               variant as an answer file\n"
    "  grade EXERCISE ANSWERS...    grade answer files: one row per file and\n"
    "                               question, with the expected and the given\n"
    "                               answer, right or wrong, the points and the\n"
    "                               step where a wrong answer departs\n"
    "\n"
    "Options:\n"
    "  --student ID        the student's identifier (make, key)\n"
    "  --format csv|json   the grades as CSV (the default) or JSON (grade)\n"
    "  -o, --output FILE   write to FILE, replaced only once complete\n"
    "                      (default: standard output)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Exit status: 0 when everything was done, 1 when a file could not be read\n"
    "or graded (the others are graded all the same), 2 for a usage error.\n"
    "The files are described in docs/exercise-file-format.md.\n";

constexpr std::string_view kVersion =
    "mirador3d-exercise " MIRADOR_VERSION "\n"
    "Copyright (c) 2026 The Mirador 3D developers\n"
    "License: MIT (Expat). This is free software: you are free to change and\n"
    "redistribute it. There is NO WARRANTY, to the extent permitted by law.\n";

// Thrown while the arguments are parsed and caught in main_of, which adds the usage text. It is
// not a Failure and main has no handler for it, so it must not be thrown from run.
struct UsageError {
    std::string message;
};

// Once parse_options has returned, command is one of the three known words, files.front() is the
// exercise and the rest are answer files. student is set for make and key and empty for grade, so
// run dereferences it without a check.
struct Options {
    std::string command;
    std::vector<std::string> files;
    std::optional<std::string> student;
    std::optional<std::string> output;
    bool json = false;
};

// Options and operands may come in any order: the first operand is the command, later ones are
// files. What depends on the command is checked after the loop, because an option may precede the
// command it belongs to.
Options parse_options(const std::vector<std::string_view>& args)
{
    Options o;
    bool only_files = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Takes the next argument whatever it looks like and advances i, so the loop does not see
        // it again: "--student -o" makes "-o" the identifier.
        const auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError{"option '" + std::string(a) + "' needs a value"};
            return std::string(args[++i]);
        };
        // Only the first "--" is swallowed. After it every argument is an operand, a second "--"
        // included, which lets a file name start with a dash.
        if (!only_files && a == "--") {
            only_files = true;
        } else if (!only_files && a == "--student") {
            // Checked before value(), so a repeated option is reported as such even when its
            // second value is absent.
            if (o.student) throw UsageError{"--student is given twice"};
            o.student = value();
        } else if (!only_files && (a == "-o" || a == "--output")) {
            if (o.output) throw UsageError{"--output is given twice"};
            o.output = value();
        } else if (!only_files && a == "--format") {
            const std::string format = value();
            if (format != "csv" && format != "json") {
                throw UsageError{"invalid format '" + format + "': give csv or json"};
            }
            // Unlike --student and --output, a repeated --format is accepted and the last one
            // counts.
            o.json = format == "json";
        } else if (!only_files && a.size() > 1 && a.front() == '-') {
            // A lone "-" is too short to match and falls through as an operand. Options match as
            // whole words, so "--student=ID" ends here as unknown.
            throw UsageError{"unknown option '" + std::string(a) + "'"};
        } else if (o.command.empty()) {
            o.command = std::string(a);
        } else {
            o.files.emplace_back(a);
        }
    }
    if (o.command.empty()) throw UsageError{"no command: give make, key or grade"};
    if (o.command != "make" && o.command != "key" && o.command != "grade") {
        throw UsageError{"unknown command '" + o.command + "': give make, key or grade"};
    }
    if (o.files.empty()) throw UsageError{"no exercise file"};
    if (o.command == "grade") {
        if (o.student) throw UsageError{"grade takes no --student: the answer files name their students"};
        // The exercise itself counts as one of the files, hence two at the least.
        if (o.files.size() < 2) throw UsageError{"no answer file to grade"};
    } else {
        if (o.files.size() > 1) throw UsageError{"unexpected argument '" + o.files[1] + "'"};
        if (!o.student) throw UsageError{o.command + " needs --student ID"};
        if (o.json) throw UsageError{"--format is for grade only"};
    }
    return o;
}

// Puts the program's prefix on a failure's message. Usage errors do not pass through here, as
// main_of appends the usage text to theirs.
void report(std::string_view message)
{
    io::write_standard_error(std::string(kPrefix) + report_text(printable(message)) + "\n");
}

// No path means "-", standard output. The commit comes last: if the write throws, it is not
// reached.
void write_output(const std::optional<std::string>& path, std::string_view text)
{
    io::OutputFile file(path.value_or("-"));
    file.write(text);
    file.commit();
}

// Refuses an output that is one of the files read, by whatever name: it
// would replace the exercise or a student's answers. Only a regular file
// counts, so that /dev/null may be named anywhere.
void refuse_output_over_input(const Options& o)
{
    if (!o.output || *o.output == "-") return;
    struct stat out {};
    // An output that does not exist yet cannot be one of the inputs. stat follows links, so a
    // symbolic link is judged by the file it leads to.
    if (::stat(o.output->c_str(), &out) != 0 || !S_ISREG(out.st_mode)) return;
    for (const std::string& input : o.files) {
        struct stat in {};
        // Device and inode together identify a file, so "a.txt", "./a.txt" and a hard link to it
        // all match. An input that cannot be examined is passed over here and left to the reading
        // code.
        if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
            throw Failure("Cannot write " + *o.output + ": it is " + input + ", which is read");
        }
    }
}

// A Failure from the exercise, its model or the output leaves this function and ends the run. Only
// one raised while a single answer file is graded is kept, so that the remaining files still get
// their turn.
int run(const Options& o)
{
    // Must come before any output is written, or the refusal would be too late to keep the input.
    refuse_output_over_input(o);
    const std::string& exercise_path = o.files.front();
    const Exercise exercise = read_exercise_file(exercise_path);
    // Loaded once and shared by every variant below.
    const WireModel model = load_exercise_model(exercise, exercise_path);
    if (o.command == "make" || o.command == "key") {
        const Exercise variant = make_variant(exercise, *o.student, exercise_path);
        if (o.command == "make") {
            // The variant must draw: a student cannot answer a camera that faults.
            (void)compute_key(variant, model, exercise_path);
            write_output(o.output, exercise_text(variant));
        } else {
            write_output(o.output, answer_file_text(key_answers(variant, compute_key(variant, model, exercise_path))));
        }
        return 0;
    }
    std::vector<exercise_tool::GradedFile> graded;
    std::vector<exercise_tool::UngradedFile> ungraded;
    // Index 0 is the exercise, so the answer files number one less and the loop starts at 1.
    graded.reserve(o.files.size() - 1);
    for (std::size_t i = 1; i < o.files.size(); ++i) {
        const std::string& path = o.files[i];
        try {
            // The student's name comes from the answer file, so it has to be read before the
            // variant can be made. The key is then computed for that variant, not for the exercise
            // as written.
            const AnswerFile answers = read_answer_file(path);
            check_answers_fit(answers, exercise, path);
            const Exercise variant = make_variant(exercise, answers.student, path);
            const Key key = compute_key(variant, model, exercise_path);
            // Reached only when every step succeeded, so each path ends up in exactly one of
            // graded and ungraded.
            graded.push_back({path, answers.student, grade(variant, model, key, answers)});
        } catch (const Failure& e) {
            report(e.what());
            ungraded.push_back({path, e.what()});
        }
    }
    // Written even when no file could be graded. The CSV has no place for the ungraded files:
    // there they show only on standard error and in the exit status.
    write_output(o.output, o.json ? exercise_tool::grades_json(graded, ungraded) : exercise_tool::grades_csv(graded));
    return ungraded.empty() ? 0 : kFailure;
}

// --help and --version are looked for before parsing, so "grade --help" works without any file.
// The first of the two wins, and nothing after "--" counts.
int main_of(const std::vector<std::string_view>& args)
{
    for (const std::string_view a : args) {
        if (a == "--") break;
        if (a == "--help") {
            write_output(std::nullopt, std::string(kUsage) + "\n" + std::string(kHelp));
            return 0;
        }
        if (a == "--version") {
            write_output(std::nullopt, kVersion);
            return 0;
        }
    }
    Options o;
    try {
        o = parse_options(args);
    } catch (const UsageError& e) {
        // Only the message goes through printable(), since it may quote an argument; the usage
        // text is a constant of this program.
        io::write_standard_error(std::string(kPrefix) + printable(e.message) + "\n" + std::string(kUsage) +
                                 "Try 'mirador3d-exercise --help' for more information.\n");
        return kUsageError;
    }
    return run(o);
}

}  // namespace

int main(int argc, char** argv)
{
    // Kept ahead of everything that opens a file or writes.
    io::reserve_standard_descriptors();
    try {
        // The views point into argv, which lasts as long as the program; parse_options copies what
        // it keeps.
        return main_of(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const Failure& e) {
        report(e.what());
        return kFailure;
    } catch (const std::bad_alloc&) {
        report(kNotEnoughMemory);
        return kFailure;
    }
}
