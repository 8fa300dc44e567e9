// How the page's fields hold the values of a project file.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace qz::cli {

// The text the page puts into a field for a JSON value: strings as they
// are, numbers in decimal form, nothing for any other value.
std::string textOf(const nlohmann::json& v);

// What a one-line text field holds after v was put in: line breaks removed.
std::string textField(const nlohmann::json& v);

// What a number field holds after v was put in: a valid floating-point
// number with a point that reads as a finite value, or empty.
std::string numberField(const nlohmann::json& v);

// The text of an angle selector set to v: "45" or "90", 90 for anything else.
std::string angleField(const nlohmann::json& v);

} // namespace qz::cli
