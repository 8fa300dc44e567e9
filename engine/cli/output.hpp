// The one JSON document qz-plan prints.
#pragma once

#include "engine.hpp"

#include <nlohmann/json.hpp>

namespace qz::cli {

nlohmann::ordered_json planJson(const Plan& plan);
nlohmann::ordered_json failureJson(const Failure& failure);

} // namespace qz::cli
