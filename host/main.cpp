// The host's main flow: listener, secret prefix, routes, watchdog, page,
// browser, then serving until the process ends.
#include "server.h"
#include "win.h"

#include <boost/asio/io_context.hpp>

#include <thread>

int main() {
  using namespace launcher;
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::acceptor acceptor(ioc);
  if (std::string e = listen(acceptor); !e.empty()) {
    win::msg(e);
    end();
  }

  unsigned char bytes[24];
  if (!win::random(bytes, sizeof bytes).empty())
    end();
  static const std::string secret = prefix(bytes);
  static const std::string listener = address(acceptor);

  static router routes;
  routes.exact("/favicon.ico", favicon(icondata()));

  // Starts at the current time so that idleness counts from launch. It is static because the
  // detached watchdog keeps a reference to it.
  static std::atomic<std::int64_t> last{unixnow()};
  std::thread(watchdog, std::cref(last)).detach();

  static std::string page;
  static std::mutex lock;
  routes.subtree(secret, prefixhandler({listener, secret, &page, icondata(), &last, &lock}));

  // The route already holds the address of this string, so it may be filled here, but it must be
  // complete before serve begins: handlers read it without checking.
  page = prepare(pagedata(), iconlink(icondata()));

  std::string start = "http://" + listener + secret;
  win::announce(start);
  if (std::string e = win::edge(start); !e.empty()) {
    win::msg(e);
    end();
  }

  serve(ioc, acceptor, routes);
  end();
}
