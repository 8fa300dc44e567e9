// Numbers written as the browser's Number-to-String writes them.
#pragma once

#include <string>

namespace qz {

// The shortest digits that read back as v, in plain decimal form from 1e-6
// up to 1e21 and with an exponent outside: 6506, 1000.5, 1e+21.
std::string decimal(double v);

} // namespace qz
