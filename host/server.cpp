#include "server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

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

httpresponse build(reply&& a, unsigned version, bool keep) {
  httpresponse res{static_cast<http::status>(a.status), version};
  for (auto& [name, value] : a.headers)
    res.set(name, value);
  res.body() = std::move(a.body);
  res.keep_alive(keep);
  // A 204 carries neither a body nor a length.
  if (a.status != 204)
    res.prepare_payload();
  return res;
}

// Requests are refused on HTTP/1.1 and the connection closes behind them.
httpresponse refuse(unsigned status, const std::string& text) {
  return build(errorreply(status, text), 11, false);
}

// Chunked, given once, is the one transfer coding the host reads. A body in
// any other has a length the host cannot know, so what follows the header
// can be read neither as this body nor as the next request.
unsigned codingfault(const httprequest& msg) {
  int chunked = 0;
  bool given = false;
  for (const auto& f : msg) {
    if (f.name() != http::field::transfer_encoding)
      continue;
    given = true;
    for (auto coding : http::token_list(f.value())) {
      if (!beast::iequals(coding, "chunked"))
        return 501;
      ++chunked;
    }
  }
  return chunked > 1 || (given && chunked == 0) ? 400 : 0;
}

} // namespace

httpresponse answer(const router& r, const httprequest& msg) {
  if (unsigned status = codingfault(msg))
    return refuse(status, status == 501 ? "501 Not Implemented" : "400 Bad Request");
  request rq;
  std::string authority;
  if (msg.count(http::field::host) > 1 || !parsetarget(msg.target(), rq.path, rq.query, authority))
    return refuse(400, "400 Bad Request");
  rq.method = std::string(msg.method_string());
  rq.host = msg.target().starts_with("/") ? std::string(msg[http::field::host]) : authority;
  reply a;
  r.serve(rq, [&a](reply&& out) { a = std::move(out); });
  return build(std::move(a), msg.version(), msg.keep_alive());
}

std::optional<httpresponse> refusal(const error_code& ec) {
  if (ec == beast::error::timeout || ec == http::error::end_of_stream ||
      ec == http::error::partial_message ||
      ec.category() != http::make_error_code(http::error::bad_target).category())
    return std::nullopt;
  if (ec == http::error::header_limit)
    return refuse(431, "431 Request Header Fields Too Large");
  return refuse(400, "400 Bad Request");
}

namespace {

constexpr auto headertimeout = std::chrono::seconds(5);
// From the start of a request to its last body byte: a body that trickles in
// byte by byte still ends here.
constexpr auto requesttimeout = std::chrono::seconds(10);
// A client that stops reading its answer is let go after this long.
constexpr auto writetimeout = std::chrono::seconds(30);
constexpr auto idletimeout = std::chrono::seconds(30);
// Connections cost no thread of their own: every wait is asynchronous, and
// the request lock is held only while an answer is built, so two threads
// keep the host answering while one of them builds a page.
constexpr unsigned threads = 2;

// One connection: its requests one after another, each read, answered and
// written with the waits above, on the connection's own strand.
class session : public std::enable_shared_from_this<session> {
public:
  session(tcp::socket&& socket, const router& r) : stream(std::move(socket)), routes(r) {}

  void start() {
    asio::dispatch(stream.get_executor(), [self = shared_from_this()] { self->read(); });
  }

private:
  beast::tcp_stream stream;
  beast::flat_buffer buffer;
  const router& routes;
  std::optional<http::request_parser<http::string_body>> parser;
  std::chrono::steady_clock::time_point begun;
  httpresponse res;
  std::optional<http::response_serializer<http::string_body>> serializer;

  // On a kept-alive connection the next request may be long in coming.
  void await() {
    stream.expires_after(idletimeout);
    stream.async_read_some(buffer.prepare(4096),
                           [self = shared_from_this()](error_code ec, std::size_t n) {
                             self->buffer.commit(n);
                             if (!ec)
                               self->read();
                           });
  }

  void read() {
    begun = std::chrono::steady_clock::now();
    parser.emplace();
    stream.expires_after(headertimeout);
    http::async_read_header(
        stream, buffer, *parser,
        [self = shared_from_this()](error_code ec, std::size_t) { self->onheader(ec); });
  }

  void onheader(error_code ec) {
    if (ec || parser->is_done())
      return onrequest(ec);
    stream.expires_at(begun + requesttimeout);
    http::async_read(
        stream, buffer, *parser,
        [self = shared_from_this()](error_code ec, std::size_t) { self->onrequest(ec); });
  }

  void onrequest(error_code ec) {
    if (ec) {
      if (std::optional<httpresponse> r = refusal(ec))
        send(std::move(*r), false);
      return;
    }
    const httprequest& msg = parser->get();
    send(answer(routes, msg), msg.method() == http::verb::head);
  }

  void send(httpresponse&& r, bool head) {
    res = std::move(r);
    serializer.emplace(res);
    stream.expires_after(writetimeout);
    auto done = [self = shared_from_this()](error_code ec, std::size_t) { self->onsent(ec); };
    if (head)
      http::async_write_header(stream, *serializer, done);
    else
      http::async_write(stream, *serializer, done);
  }

  void onsent(error_code ec) {
    if (ec)
      return;
    if (!res.keep_alive()) {
      stream.socket().shutdown(tcp::socket::shutdown_send, ec);
      return;
    }
    if (buffer.size() > 0)
      read();
    else
      await();
  }
};

bool transient(const error_code& ec) {
  return ec == asio::error::connection_aborted || ec == asio::error::no_descriptors ||
         ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec == asio::error::interrupted;
}

void accept(asio::io_context& ioc, tcp::acceptor& acceptor, asio::steady_timer& pause,
            const router& r) {
  acceptor.async_accept(asio::make_strand(ioc), [&](error_code ec, tcp::socket socket) {
    if (!ec) {
      std::make_shared<session>(std::move(socket), r)->start();
    } else if (!transient(ec)) {
      ioc.stop();
      return;
    } else {
      // Out of descriptors or memory for the moment: try again shortly.
      pause.expires_after(std::chrono::milliseconds(50));
      pause.async_wait([&](error_code) { accept(ioc, acceptor, pause, r); });
      return;
    }
    accept(ioc, acceptor, pause, r);
  });
}

void run(asio::io_context& ioc) {
  for (;;) {
    try {
      ioc.run();
      return;
    } catch (const std::exception&) {
      // A connection that fails on its own ends alone: its session is gone
      // with the handler that threw.
    }
  }
}

} // namespace

void serve(asio::io_context& ioc, tcp::acceptor& acceptor, const router& r) {
  asio::steady_timer pause(ioc);
  accept(ioc, acceptor, pause, r);
  std::vector<std::thread> more;
  for (unsigned i = 1; i < threads; ++i)
    more.emplace_back([&ioc] { run(ioc); });
  run(ioc);
  for (std::thread& t : more)
    t.join();
}

} // namespace launcher
