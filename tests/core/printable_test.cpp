// SPDX-License-Identifier: MIT
// Texts echoed in messages: control characters and invalid UTF-8 escaped.
#include "core/printable.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace mirador {
namespace {

using namespace std::string_view_literals;

// A view carries its length, so a case may hold a NUL byte; its literal then needs the sv suffix,
// since a view made from a plain literal ends at the first NUL.
struct Case {
    const char* name;
    std::string_view text;
    std::string_view printed;
    // GoogleTest finds this by argument-dependent lookup and shows the case's name in its reports
    // instead of the struct's contents.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class Printable : public testing::TestWithParam<Case> {};

TEST_P(Printable, EscapesWhatATerminalWouldObey)
{
    EXPECT_EQ(printable(GetParam().text), GetParam().printed);
}

// Some literals are split because a hex escape takes in all the hex digits that follow: \x9b31
// would be one escape, not the byte 9b and the text 31m. That case also keeps U+00A0, the first
// character past the C1 range.
INSTANTIATE_TEST_SUITE_P(
    Cases, Printable,
    testing::Values(
        Case{"plain", "house.scene 1.5 -2", "house.scene 1.5 -2"},
        Case{"escape_sequence", "\x1b[31m", "\\x1b[31m"},
        Case{"nul_tab_newline_del", "a\0b\tc\nd\x7f"sv, "a\\x00b\\x09c\\x0ad\\x7f"},
        // Always two digits: "\x002" is a NUL and a "2".
        Case{"nul_then_digit", "1\0" "2"sv, "1\\x002"},
        Case{"backslash", "a\\x1b", "a\\\\x1b"},
        Case{"utf8_kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\xa0", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\xa0"},
        Case{"c1_control", "\xc2\x9b" "31m \xc2\xa0", "\\xc2\\x9b" "31m \xc2\xa0"},
        Case{"latin1_bytes", "\xe9t\xe9", "\\xe9t\\xe9"},
        Case{"overlong", "\xc0\xaf \xe0\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf"},
        Case{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        Case{"beyond_unicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        Case{"cut_short_at_end", "ok\xe2\x82", "ok\\xe2\\x82"},
        Case{"cut_short_before_ascii", "\xe2\x82x", "\\xe2\\x82x"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirador
