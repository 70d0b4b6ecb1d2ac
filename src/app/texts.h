// SPDX-License-Identifier: MIT
// Every text of the viewer, in one place: what it says about a failure.
//
// The error box's main line is the failure's message. The messages of the
// arithmetic faults, of a field that is not a number and of the scene files
// that cannot be read are the program's own fixed texts and stand as they
// are; every other failure (a picture that cannot be saved, a scene file
// beyond the model's capacity, a lack of memory) is said in Spanish.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace mirador::app {

// The main line of the error box for `failure`, without its full stop.
[[nodiscard]] std::string box_message(const std::exception& failure);

// The failure named in a few Spanish words for the texts of "Etapas": "una
// división por cero", "un texto que no es un número".
[[nodiscard]] std::string failure_in_words(const std::exception& failure);

// The system's error `number` in Spanish, for the errors a file can meet;
// others as "error del sistema N".
[[nodiscard]] std::string system_error_text(int number);

// The progress dialog's line while the scene file `name` (its last part)
// loads: "Abriendo casa.scene...".
[[nodiscard]] std::string opening_text(std::string_view name);

}  // namespace mirador::app
