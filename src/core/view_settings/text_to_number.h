// SPDX-License-Identifier: MIT
// Reads the text of a numeric field:
//   blanks* [+|-] digits* [separator digits*] [(E|e) [+|-] digits*] blanks*
// with at least one digit or the separator before the exponent. Only the
// space counts as a blank. The exponent's digits are taken until its value
// reaches 500; a further digit rejects the text. The result is correctly
// rounded to double.
#pragma once

#include <string>
#include <string_view>

#include "geometry/numeric.h"

namespace mirador {

// A text that is not a number: "'<text>' is not a valid floating point value",
// with the text exactly as given.
class ConversionError : public Failure {
public:
    // `beyond_range`: the text has the form of a number, whose magnitude is
    // beyond the range of the extended format.
    explicit ConversionError(std::string_view text, bool beyond_range = false);
    // The text as given.
    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    // The field (its edit number, 1 to 18) whose text it is; 0 when unknown.
    [[nodiscard]] int field() const noexcept { return field_; }
    void set_field(int edit) noexcept { field_ = edit; }
    // True for a number too large to hold, rejected for its magnitude rather
    // than its form.
    [[nodiscard]] bool beyond_range() const noexcept { return beyond_range_; }

private:
    std::string text_;
    int field_ = 0;
    bool beyond_range_ = false;
};

// Throws ConversionError for a rejected text (also for a magnitude beyond the
// extended range), and FloatFault(Overflow) for one beyond the range of a
// double. A number too small for a double reads as the nearest double.
double text_to_number(std::string_view text, std::string_view decimal_separator);

}  // namespace mirador
