// The page document and the icon file, as embedded by the build.
#include "launcher.h"

#include <cstddef>

extern const char qz_page[];
extern const std::size_t qz_page_size;
extern const char qz_icon[];
extern const std::size_t qz_icon_size;

namespace launcher {

std::string_view pagedata() { return {qz_page, qz_page_size}; }
std::string_view icondata() { return {qz_icon, qz_icon_size}; }

} // namespace launcher
