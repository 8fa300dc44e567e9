// The host program and the icon file, as embedded by the build.
#include "setup.h"

#include <cstddef>

extern const char qz_host[];
extern const std::size_t qz_host_size;
extern const char qz_icon[];
extern const std::size_t qz_icon_size;

namespace setup {

std::string_view hostdata() { return {qz_host, qz_host_size}; }
std::string_view icondata() { return {qz_icon, qz_icon_size}; }

} // namespace setup
