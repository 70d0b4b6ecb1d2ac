// SPDX-License-Identifier: MIT
#include "exercise_tool/grade_report.h"

#include <cstdio>

#include "geometry/number_chars.h"

namespace mirador::exercise_tool {

namespace {

// Turns graded exercise files into report text, as CSV or as JSON, built in memory and returned as
// one string. Both writers walk files in the given order and emit one row per mark, repeating the
// file and student on each, so a file with no marks adds no row. Text passes through the matching
// quoting helper first. Ungraded files appear only in the JSON.
std::string csv_field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        // An inner quote is doubled, so a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the < 0x20
        // test; as unsigned it is copied through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string grades_csv(const std::vector<GradedFile>& files)
{
    // The column order here must match the order of the appends in the loop.
    std::string out = "file,student,question,expected,given,right,points,of,departs,message\r\n";
    for (const GradedFile& f : files) {
        for (const exercise::Mark& m : f.marks) {
            out += csv_field(f.file) + "," + csv_field(f.student) + "," + std::to_string(m.question) + "," +
                   csv_field(m.expected) + "," + csv_field(m.given) + "," + (m.right ? "true" : "false") + "," +
                   shortest_chars(m.points) + "," + shortest_chars(m.of) + "," +
                   csv_field(exercise::pipeline_step_label(m.departs)) + "," + csv_field(m.message) + "\r\n";
        }
    }
    return out;
}

std::string grades_json(const std::vector<GradedFile>& files, const std::vector<UngradedFile>& ungraded)
{
    std::string out = "{\"format\": \"mirador3d-grades\", \"version\": 1, \"rows\": [";
    bool first = true;
    for (const GradedFile& f : files) {
        for (const exercise::Mark& m : f.marks) {
            out += first ? "\n" : ",\n";
            first = false;
            out += " {\"file\": " + json_string(f.file) + ", \"student\": " + json_string(f.student) +
                   ", \"question\": " + std::to_string(m.question) + ", \"expected\": " + json_string(m.expected) +
                   ", \"given\": " + json_string(m.given) + ", \"right\": " + (m.right ? "true" : "false") +
                   ", \"points\": " + shortest_chars(m.points) + ", \"of\": " + shortest_chars(m.of) + ", \"departs\": " +
                   (m.departs == exercise::PipelineStep::None ? std::string("null")
                                                              : json_string(exercise::pipeline_step_label(m.departs))) +
                   ", \"message\": " + json_string(m.message) + "}";
        }
    }
    // If no row was written, first is still true and the array closes as [] on the same line.
    out += first ? "], \"ungraded\": [" : "\n], \"ungraded\": [";
    first = true;
    for (const UngradedFile& u : ungraded) {
        out += first ? "\n" : ",\n";
        first = false;
        out += " {\"file\": " + json_string(u.file) + ", \"message\": " + json_string(u.message) + "}";
    }
    out += first ? "]}\n" : "\n]}\n";
    return out;
}

}  // namespace mirador::exercise_tool
