#include "launcher.h"

namespace launcher {

std::string prefix(const unsigned char (&bytes)[24]) {
  static const char hex[] = "0123456789abcdef";
  std::string p = "/";
  for (unsigned char b : bytes)
    p += {hex[b >> 4], hex[b & 15]};
  return p + "/";
}

namespace {

reply iconreply(std::string_view icon) {
  reply r;
  r.set("Content-Type", "image/x-icon");
  r.body = icon;
  return r;
}

reply answer(const site& s, const std::string& rest, const std::string& method) {
  if (rest.empty())
    return redirect(303, s.prefix + "app", method);
  reply r;
  if (rest == "app") {
    r.set("Content-Type", "text/html; charset=utf-8");
    r.body = withkeepalive(*s.page);
  } else if (rest == "qz.ico") {
    r = iconreply(s.icon);
  } else if (rest == "status") {
    r.status = 204;
  } else {
    r = errorreply(404, "404 page not found");
  }
  return r;
}

} // namespace

handler favicon(std::string_view icon) {
  return [icon](const request&, const respond& out) { out(iconreply(icon)); };
}

handler prefixhandler(const site& s) {
  return [s](const request& rq, const respond& out) {
    if (rq.host != s.address) {
      out(errorreply(403, "Invalid host"));
      return;
    }
    s.last->store(unixnow());
    // Held to the return, however it comes: one answer under the prefix is
    // built at a time. It is sent after the release, so a client that does
    // not read holds up no one.
    std::lock_guard<std::mutex> held(*s.lock);
    reply r = answer(s, rq.path.substr(s.prefix.size()), rq.method);
    r.headers.insert(r.headers.begin(),
                     {{"Cache-Control", "no-store"}, {"Referrer-Policy", "no-referrer"}});
    out(std::move(r));
  };
}

} // namespace launcher
