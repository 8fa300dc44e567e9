/*
 * Joins path parts and tidies the result as text, without asking the file system. The separator
 * picks the rules: with a backslash, forward slashes separate too and a leading drive or share is
 * kept whole.
 */
#include "win.h"

#include <cctype>

namespace win {
namespace {

bool issep(char c, char sep) { return c == sep || (sep == '\\' && c == '/'); }

// The drive or share at the front of a Windows path, "" elsewhere.
std::size_t volume(const std::string& p, char sep) {
  if (sep != '\\')
    return 0;
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':')
    return 2;
  if (p.size() > 2 && issep(p[0], sep) && issep(p[1], sep) && !issep(p[2], sep)) {
    // Steps over the server and share names: "//srv/share/x" gives 11, leaving the slash before x
    // to mark the path as rooted.
    std::size_t i = 2;
    for (int names = 0; names < 2 && i < p.size(); ++names) {
      while (i < p.size() && !issep(p[i], sep))
        ++i;
      if (names == 0 && i < p.size())
        ++i;
    }
    return i;
  }
  return 0;
}

std::string clean(const std::string& p, char sep) {
  std::size_t v = volume(p, sep);
  std::string vol = p.substr(0, v);
  for (char& c : vol)
    if (issep(c, sep))
      c = sep;
  bool rooted = v < p.size() && issep(p[v], sep);
  std::vector<std::string> segs;
  std::size_t i = v;
  while (i < p.size()) {
    std::size_t j = i;
    while (j < p.size() && !issep(p[j], sep))
      ++j;
    std::string s = p.substr(i, j - i);
    // Takes back the name before it. With none left it is dropped under a root, so "/../a" gives
    // "/a", but kept in a relative path such as "../a".
    if (s == "..") {
      if (!segs.empty() && segs.back() != "..")
        segs.pop_back();
      else if (!rooted)
        segs.push_back(s);
    } else if (!s.empty() && s != ".") {
      segs.push_back(s);
    }
    i = j + 1;
  }
  std::string out = vol;
  if (rooted)
    out += sep;
  for (std::size_t k = 0; k < segs.size(); ++k) {
    if (k)
      out += sep;
    out += segs[k];
  }
  // Nothing left means the current folder: "a/.." gives "." and "C:" gives "C:.".
  if (segs.empty() && !rooted)
    out += '.';
  return out;
}

} // namespace

std::string join(const std::vector<std::string>& parts, char sep) {
  std::string p;
  for (const std::string& part : parts) {
    if (part.empty())
      continue;
    if (!p.empty())
      p += sep;
    p += part;
  }
  return p.empty() ? "" : clean(p, sep);
}

} // namespace win
