// The one JSON document qz-plan prints.
#pragma once

#include "engine.hpp"

#include <string>

namespace qz::cli {

std::string planJson(const Plan& plan);
std::string failureJson(const Failure& failure);

} // namespace qz::cli
