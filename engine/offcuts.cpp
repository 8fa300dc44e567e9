// Usable offcuts: remnants long enough to keep as stock for later jobs.
#include "engine.hpp"
#include "text.hpp"

#include <algorithm>

namespace qz {

std::vector<Offcut> offcuts(const Plan& plan, units least) {
  // What comes off the saw keeps the end trim, which is taken again, with the
  // front trim, when the offcut is cut as a bar.
  const units trimEnd = plan.trimEnd.value_or(0);
  std::vector<Offcut> list;
  for (const Pattern& p : plan.patterns)
    if (p.rem > 0 && p.rem + trimEnd >= least)
      list.push_back({p.code, p.rem + trimEnd, p.count});
  std::sort(list.begin(), list.end(), [](const Offcut& a, const Offcut& b) {
    if (int c = text::collate(a.code, b.code); c != 0)
      return c < 0;
    if (a.code != b.code)
      return a.code < b.code;
    return a.L < b.L;
  });
  std::vector<Offcut> merged;
  for (Offcut& o : list)
    if (!merged.empty() && merged.back().code == o.code && merged.back().L == o.L)
      merged.back().n += o.n;
    else
      merged.push_back(std::move(o));
  return merged;
}

void keepOffcuts(Plan& plan, units least) {
  if (least > 0)
    plan.offcuts = offcuts(plan, least);
}

} // namespace qz
