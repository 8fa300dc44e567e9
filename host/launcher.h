#pragma once
// The application host: serves the page to the browser window it opened,
// under a secret prefix, and ends itself once the page stops asking.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace launcher {

// --- the page and the icon ---

// The built-in page document and icon file.
std::string_view pagedata();
std::string_view icondata();

std::string base64(std::string_view bytes);

// The <link> element that carries the icon inside the page.
std::string iconlink(std::string_view icon);

// The page with link in front of its first "</head>"; unchanged without one.
std::string prepare(std::string_view page, std::string_view link);

// A fresh copy of the page with the keep-alive script in front of its first
// "</body>"; unchanged without one.
std::string withkeepalive(std::string_view page);

extern const std::string_view keepalive;

// --- HTTP: what the handlers see and answer ---

struct request {
  std::string method;
  std::string path;  // decoded
  std::string query; // raw, without "?"
  std::string host;  // Host header, or the authority of an absolute request-target
};

struct reply {
  unsigned status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  void set(const std::string& name, const std::string& value);
};

// Takes the reply to a request. It goes out once the handler has returned,
// so nothing the handler holds waits on the network.
using respond = std::function<void(reply&&)>;
using handler = std::function<void(const request&, const respond&)>;

reply errorreply(unsigned status, const std::string& text);
reply redirect(unsigned status, const std::string& location, const std::string& method);

// Splits a request-target into decoded path, raw query and, for an absolute
// target, its authority. False for a target that is neither.
bool parsetarget(std::string_view target, std::string& path, std::string& query,
                 std::string& authority);

// The usual clean path: "/" for empty, no "." or ".." segments, no repeated
// "/", a trailing "/" kept.
std::string cleanpath(std::string_view path);

// Percent-encodes what may not stand in a path of a Location.
std::string escapepath(std::string_view path);

// Exact paths and path subtrees (registered with their closing "/").
class router {
public:
  void exact(std::string path, handler h);
  void subtree(std::string prefix, handler h);
  void serve(const request& rq, const respond& out) const;

private:
  std::map<std::string, handler> exacts;
  std::vector<std::pair<std::string, handler>> subtrees;
};

// --- the host's own parts ---

// "/" + 48 lower-case hex digits + "/" from 24 random bytes.
std::string prefix(const unsigned char (&bytes)[24]);

handler favicon(std::string_view icon);

struct site {
  std::string address; // the listener address, the only Host accepted
  std::string prefix;
  const std::string* page; // prepared once before serving
  std::string_view icon;
  std::atomic<std::int64_t>* last;
  std::mutex* lock;
};
handler prefixhandler(const site& s);

std::int64_t unixnow();

// Whether the host has been left alone long enough to end.
bool idle(std::int64_t now, std::int64_t last);

// Ticks every 60 s and ends the process once idle; never returns.
[[noreturn]] void watchdog(const std::atomic<std::int64_t>& last);

// Ends the process at once with exit code 0.
[[noreturn]] void end();

} // namespace launcher
