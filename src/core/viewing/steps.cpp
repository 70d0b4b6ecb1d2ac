// SPDX-License-Identifier: MIT
#include "viewing/steps.h"

namespace mirador {

std::string with_number(std::string_view pattern, std::int32_t number)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Near the end of the pattern substr returns fewer than three characters, so the
        // comparison fails without reading past it.
        if (pattern.substr(i, 3) == "{0}") {
            out += std::to_string(number);
            // The loop's own ++i passes the third character: "{0}{0}" with 7 gives "77".
            i += 2;
        } else {
            out.push_back(pattern[i]);
        }
    }
    return out;
}

std::string step_label(FaultSite site, Language language)
{
    const FaultStepRow& row = step_row(site.step);
    return with_number(language == Language::Spanish ? row.spanish : row.english, site.number);
}

}  // namespace mirador
