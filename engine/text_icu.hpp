// The native text operations take their collation locale from the process
// unless told otherwise.
#pragma once

#include <string>

namespace qz::text {

// Collates in the named locale from now on; false when ICU has no collator for it.
bool useLocale(const std::string& name);

} // namespace qz::text
