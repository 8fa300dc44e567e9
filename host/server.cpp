#include "server.h"

#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <thread>

namespace launcher {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

std::string listen(tcp::acceptor& acceptor) {
  error_code ec;
  acceptor.open(tcp::v4(), ec);
  if (!ec)
    acceptor.bind({asio::ip::make_address_v4("127.0.0.1"), 0}, ec);
  if (!ec)
    acceptor.listen(asio::socket_base::max_listen_connections, ec);
  return ec ? "Cannot listen on 127.0.0.1: " + ec.message() : "";
}

std::string address(const tcp::acceptor& acceptor) {
  error_code ec;
  tcp::endpoint ep = acceptor.local_endpoint(ec);
  return ep.address().to_string() + ":" + std::to_string(ep.port());
}

namespace {

constexpr auto headertimeout = std::chrono::seconds(5);
constexpr auto idletimeout = std::chrono::seconds(30);

// One connection: its own io_context, run only by its own thread, so that
// reads can time out while the handlers write plainly and block.
struct connection {
  asio::io_context ioc;
  beast::tcp_stream stream{ioc};
  beast::flat_buffer buffer;

  // Runs one asynchronous operation to its end.
  template <class Op> error_code run(Op op) {
    error_code result;
    ioc.restart();
    op([&result](error_code ec, std::size_t) { result = ec; });
    ioc.run();
    return result;
  }
};

void send(connection& c, reply&& a, unsigned version, bool head, bool keep, bool& failed) {
  http::response<http::string_body> res{static_cast<http::status>(a.status), version};
  for (auto& [name, value] : a.headers)
    res.set(name, value);
  res.body() = std::move(a.body);
  res.keep_alive(keep);
  // A 204 carries neither a body nor a length.
  if (a.status != 204)
    res.prepare_payload();
  http::response_serializer<http::string_body> sr{res};
  error_code ec;
  if (head)
    http::write_header(c.stream, sr, ec);
  else
    http::write(c.stream, sr, ec);
  failed = failed || ec;
}

// The short plain answer for a request that cannot be read.
void refuse(connection& c, const error_code& ec) {
  if (ec == beast::error::timeout || ec == http::error::end_of_stream ||
      ec == http::error::partial_message ||
      ec.category() != http::make_error_code(http::error::bad_target).category())
    return;
  unsigned status = ec == http::error::header_limit ? 431 : 400;
  reply r =
      errorreply(status, status == 431 ? "431 Request Header Fields Too Large" : "400 Bad Request");
  r.set("Connection", "close");
  bool failed = false;
  send(c, std::move(r), 11, false, false, failed);
}

// Waits for the first bytes of a request on a kept-alive connection.
bool awaitrequest(connection& c) {
  c.stream.expires_after(idletimeout);
  return !c.run([&c](auto done) {
    c.stream.async_read_some(c.buffer.prepare(4096), [&c, done](error_code ec, std::size_t n) {
      c.buffer.commit(n);
      done(ec, n);
    });
  });
}

void session(connection& c, const router& r) {
  for (bool first = true;; first = false) {
    if (!first && c.buffer.size() == 0 && !awaitrequest(c))
      return;
    http::request_parser<http::string_body> parser;
    c.stream.expires_after(headertimeout);
    error_code ec =
        c.run([&](auto done) { http::async_read_header(c.stream, c.buffer, parser, done); });
    c.stream.expires_never();
    if (!ec && !parser.is_done())
      ec = c.run([&](auto done) { http::async_read(c.stream, c.buffer, parser, done); });
    if (ec)
      return refuse(c, ec);

    const auto& msg = parser.get();
    request rq;
    std::string authority;
    if (msg.count(http::field::host) > 1 ||
        !parsetarget(msg.target(), rq.path, rq.query, authority))
      return refuse(c, http::error::bad_target);
    rq.method = std::string(msg.method_string());
    rq.host = msg.target().starts_with("/") ? std::string(msg[http::field::host]) : authority;

    bool keep = msg.keep_alive(), head = msg.method() == http::verb::head, failed = false;
    r.serve(rq, [&](reply&& a) { send(c, std::move(a), msg.version(), head, keep, failed); });
    if (failed || !keep)
      break;
  }
  error_code ec;
  c.stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

bool transient(const error_code& ec) {
  return ec == asio::error::connection_aborted || ec == asio::error::no_descriptors ||
         ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec == asio::error::interrupted;
}

} // namespace

void serve(tcp::acceptor& acceptor, const router& r) {
  for (;;) {
    auto c = std::make_unique<connection>();
    error_code ec;
    acceptor.accept(c->stream.socket(), ec);
    if (ec) {
      if (!transient(ec))
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    try {
      std::thread([c = std::move(c), &r] {
        try {
          session(*c, r);
        } catch (const std::exception&) {
          // A connection that fails on its own ends alone.
        }
      }).detach();
    } catch (const std::system_error&) {
      // No thread to spare: this connection is dropped and closed.
    }
  }
}

} // namespace launcher
