// White space as the browser's String.prototype.trim knows it.
#pragma once

#include <string_view>

namespace qz {

// Without the white space at both ends: ASCII blanks and line breaks, the
// no-break space, the byte-order mark and the other Unicode space separators.
std::string_view trim(std::string_view text);

} // namespace qz
