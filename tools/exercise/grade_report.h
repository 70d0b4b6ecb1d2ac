// SPDX-License-Identifier: MIT
// The grades of a class as the teacher's tool writes them: CSV (RFC 4180,
// a header row) or one JSON document; one row per answer file and question.
#pragma once

#include <string>
#include <vector>

#include "exercise/grading.h"

namespace mirador::exercise_tool {

struct GradedFile {
    std::string file;
    std::string student;
    std::vector<exercise::Mark> marks;
};

// A file that could not be graded, and why ("FILE, line N: REASON").
struct UngradedFile {
    std::string file;
    std::string message;
};

// file,student,question,expected,given,right,points,of,departs,message
[[nodiscard]] std::string grades_csv(const std::vector<GradedFile>& files);

// {"format": "mirador3d-grades", "version": 1, "rows": [...], "ungraded": [...]},
// each row with the CSV's columns, "right" a boolean, the points numbers and
// "departs" null where nothing is known.
[[nodiscard]] std::string grades_json(const std::vector<GradedFile>& files, const std::vector<UngradedFile>& ungraded);

}  // namespace mirador::exercise_tool
