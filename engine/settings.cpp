// The settings rule: default stock length, kerf and at least one cut row.
#include "engine.hpp"

namespace qz {

Result<Settings> settings(std::string_view stock, std::string_view kerf, std::size_t cutRows) {
  double S = scale(stock), K = scale(kerf);
  if (!safe(S) || S <= 0 || !safe(K) || K < 0 || K >= S || cutRows == 0)
    return Result<Settings>::fail(51);
  return {Settings{static_cast<units>(S), static_cast<units>(K)}, {}};
}

Result<units> offcutSetting(std::string_view text) {
  double least = scale(text);
  if (!safe(least) || least < 0)
    return Result<units>::fail(114);
  return {static_cast<units>(least), {}};
}

} // namespace qz
