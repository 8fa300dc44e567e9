/*
 * Takes request-targets apart, picks the handler for a path and builds the plain error and
 * redirect replies. Routing works on the decoded path, so a path that goes back out in a Location
 * is percent-encoded again, while the query stays raw throughout and is appended as it came. The
 * router has no lock: register all routes before requests are served.
 */
#include "launcher.h"

#include <cctype>

namespace launcher {

// Replaces the value in place, so a name set twice is sent once. Names are compared with their
// case, so "location" and "Location" would be two headers.
void reply::set(const std::string& name, const std::string& value) {
  for (auto& [n, v] : headers)
    if (n == name) {
      v = value;
      return;
    }
  headers.emplace_back(name, value);
}

reply errorreply(unsigned status, const std::string& text) {
  reply r;
  r.status = status;
  r.set("Content-Type", "text/plain; charset=utf-8");
  r.set("X-Content-Type-Options", "nosniff");
  r.body = text + "\n";
  return r;
}

namespace {

// Quotes are escaped too, because redirect puts the result inside an href attribute as well as in
// the text.
std::string htmlescape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '&':
      out += "&amp;";
      break;
    case '"':
      out += "&#34;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

int hexvalue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// False for a cut-off or non-hex escape such as "%4" or "%zz"; out then holds only what came
// before it. A "+" stays a plus, and "%2F" becomes a "/" that later steps cannot tell from a
// separator.
bool decode(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    if (i + 2 >= in.size())
      return false;
    int hi = hexvalue(in[i + 1]), lo = hexvalue(in[i + 2]);
    if (hi < 0 || lo < 0)
      return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Only the target is lowered, so scheme must be passed in lower case.
bool schemeis(std::string_view target, std::string_view scheme) {
  if (target.size() < scheme.size())
    return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(target[i])) != scheme[i])
      return false;
  return true;
}

std::string withquery(std::string location, const std::string& query) {
  return query.empty() ? location : location + "?" + query;
}

} // namespace

reply redirect(unsigned status, const std::string& location, const std::string& method) {
  reply r;
  r.status = status;
  r.set("Location", location);
  // Other methods get the status and Location without a body.
  if (method == "GET" || method == "HEAD") {
    r.set("Content-Type", "text/html; charset=utf-8");
    std::string href = htmlescape(location);
    r.body = "<p>Moved to <a href=\"" + href + "\">" + href + "</a></p>\n";
  }
  return r;
}

bool parsetarget(std::string_view target, std::string& path, std::string& query,
                 std::string& authority) {
  authority.clear();
  if (schemeis(target, "http://") || schemeis(target, "https://")) {
    target.remove_prefix(target.find("//") + 2);
    std::size_t end = target.find_first_of("/?#");
    std::string_view auth = target.substr(0, end);
    std::size_t at = auth.rfind('@');
    authority = std::string(at == std::string_view::npos ? auth : auth.substr(at + 1));
    target = end == std::string_view::npos ? std::string_view() : target.substr(end);
  } else if (!target.starts_with("/")) {
    return false;
  }
  // The fragment goes first, so a "?" inside it starts no query: "/a#b?c" has the path "/a" and an
  // empty query.
  target = target.substr(0, target.find('#'));
  std::size_t q = target.find('?');
  query = q == std::string_view::npos ? "" : std::string(target.substr(q + 1));
  return decode(target.substr(0, q), path);
}

// Keeps the segments as a stack that ".." pops, and at the root ".." has no effect. "/a/./b/../c/"
// becomes "/a/c/", and "/a/.." becomes "/".
std::string cleanpath(std::string_view path) {
  std::vector<std::string_view> segs;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos)
      j = path.size();
    std::string_view s = path.substr(i, j - i);
    if (s == "..") {
      if (!segs.empty())
        segs.pop_back();
    } else if (!s.empty() && s != ".") {
      segs.push_back(s);
    }
    i = j + 1;
  }
  std::string out;
  for (std::string_view s : segs)
    out.append("/").append(s);
  if (out.empty() || (path.size() > 1 && path.back() == '/'))
    out += '/';
  return out;
}

std::string escapepath(std::string_view path) {
  static const char hex[] = "0123456789ABCDEF";
  static const std::string_view keep = "-_.~$&+,/:;=@!'()*";
  std::string out;
  for (char c : path) {
    unsigned char u = static_cast<unsigned char>(c);
    // isalnum depends on the C locale; the bound keeps bytes beyond ASCII percent-encoded in any
    // of them.
    if (std::isalnum(u) && u < 128)
      out += c;
    else if (keep.find(c) != std::string_view::npos)
      out += c;
    else
      out += {'%', hex[u >> 4], hex[u & 15]};
  }
  return out;
}

// Registering an exact path again replaces its handler; with a repeated subtree the first one
// stays in effect.
void router::exact(std::string path, handler h) { exacts[std::move(path)] = std::move(h); }

void router::subtree(std::string prefix, handler h) {
  subtrees.emplace_back(std::move(prefix), std::move(h));
}

void router::serve(const request& rq, const respond& out) const {
  std::string clean = cleanpath(rq.path);
  // A subtree asked for without its closing slash is redirected to it: "/x" goes to "/x/". This
  // comes before the clean-path check, so "//x" also gets there in one redirect instead of two.
  for (const auto& [tree, h] : subtrees)
    if (clean + "/" == tree) {
      out(redirect(301, withquery(escapepath(tree), rq.query), rq.method));
      return;
    }
  // Past this point the path equals its clean form, so handlers never see "..", "." or doubled
  // slashes.
  if (clean != rq.path) {
    out(redirect(301, withquery(escapepath(clean), rq.query), rq.method));
    return;
  }
  if (auto e = exacts.find(rq.path); e != exacts.end()) {
    e->second(rq, out);
    return;
  }
  // The longest matching prefix wins whatever the order of registration. The path starts with that
  // prefix, which prefixhandler relies on when it cuts the prefix off.
  const handler* best = nullptr;
  std::size_t longest = 0;
  for (const auto& [tree, h] : subtrees)
    if (rq.path.starts_with(tree) && tree.size() > longest) {
      best = &h;
      longest = tree.size();
    }
  if (best)
    (*best)(rq, out);
  else
    out(errorreply(404, "404 page not found"));
}

} // namespace launcher
