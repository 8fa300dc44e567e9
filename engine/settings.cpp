// The settings rules: default stock length, kerf and at least one cut row;
// the minimum offcut length; the saw's terms.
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

Result<Saw> sawSetting(std::string_view front, std::string_view end, std::string_view grip,
                       const Settings& settings) {
  Saw saw;
  for (auto [text, value] :
       {std::pair{front, &saw.trimFront}, {end, &saw.trimEnd}, {grip, &saw.grip}}) {
    double length = scale(text);
    if (!safe(length) || length < 0)
      return Result<Saw>::fail(125);
    *value = static_cast<units>(length);
  }
  // The least piece is a thousandth of a millimetre, and a piece that fills
  // the room exactly is always taken.
  if (saw.room(settings.S) <= settings.K)
    return Result<Saw>::fail(126);
  return {saw, {}};
}

} // namespace qz
