// Profile codes and positions compare trimmed and in upper case.
#pragma once

#include <string>
#include <string_view>

namespace qz {

// trim, then the default Unicode upper case; plain ASCII is mapped here
// without the text interface, with the same result.
std::string upperTrimmed(std::string_view text);

} // namespace qz
