// The two text operations that must match the browser: default Unicode
// upper-casing and collation in the default locale. Natively they are ICU,
// in the page they are imports from JavaScript.
#pragma once

#include <string>
#include <string_view>

namespace qz::text {

std::string upper(std::string_view utf8);
// Negative, zero or positive, as Intl.Collator().compare.
int collate(std::string_view a, std::string_view b);

} // namespace qz::text
