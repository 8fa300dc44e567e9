// How the page's fields hold the values of a project file. Each takes the
// text the page puts into a field for a JSON value: strings as they are,
// numbers in decimal form, nothing for any other value.
#pragma once

#include <string>

namespace qz::cli {

// What a one-line text field holds after the text was put in: line breaks removed.
std::string textField(std::string text);

// What a number field holds after the text was put in: a valid
// floating-point number with a point that reads as a finite value, or empty.
std::string numberField(std::string text);

// The text of an angle selector set to the text: "45" or "90", 90 for anything else.
std::string angleField(const std::string& text);

} // namespace qz::cli
