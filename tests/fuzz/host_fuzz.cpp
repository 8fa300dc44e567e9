// The host's answers to raw request bytes, without a socket: the HTTP parser
// as a connection runs it, then the host's answer (transfer coding, target,
// router, favicon, Host check, prefix handler) or its refusal, for every
// request the bytes hold, as on one kept-alive connection. Every answer must
// be one the host can give.
#include "server.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;
using namespace launcher;

const std::string address = "127.0.0.1:8080";
const std::string secret = "/000102030405060708090a0b0c0d0e0f1011121314151617/";

// The bytes of a connection, handed out in pieces of a given size.
class bytestream {
public:
  bytestream(std::string_view bytes, std::size_t piece) : rest(bytes), piece(piece) {}

  template <class Buffers> std::size_t read_some(const Buffers& buffers, error_code& ec) {
    if (rest.empty()) {
      ec = asio::error::eof;
      return 0;
    }
    std::size_t n = asio::buffer_copy(buffers, asio::buffer(rest.substr(0, piece)));
    rest.remove_prefix(n);
    ec = {};
    return n;
  }
  template <class Buffers> std::size_t read_some(const Buffers& buffers) {
    error_code ec;
    std::size_t n = read_some(buffers, ec);
    if (ec)
      throw boost::system::system_error(ec);
    return n;
  }

private:
  std::string_view rest;
  std::size_t piece;
};

const router& routes() {
  static const std::string page = "<html><head></head><body><p>page</p></body></html>";
  static std::atomic<std::int64_t> last{0};
  static std::mutex lock;
  static const router r = [] {
    router r;
    r.exact("/favicon.ico", favicon("icon"));
    r.subtree(secret, prefixhandler({address, secret, &page, "icon", &last, &lock}));
    return r;
  }();
  return r;
}

bool known(unsigned status) {
  for (unsigned s : {200u, 204u, 301u, 303u, 400u, 403u, 404u, 431u, 501u})
    if (status == s)
      return true;
  return false;
}

[[noreturn]] void fault(const char* what, const httprequest& msg) {
  std::fprintf(stderr, "%s for %s %s\n", what, std::string(msg.method_string()).c_str(),
               std::string(msg.target()).c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  // The first byte sets how the bytes arrive: all at once or in small pieces.
  std::size_t piece = data[0] % 16 == 0 ? size : data[0] % 16;
  bytestream stream({reinterpret_cast<const char*>(data) + 1, size - 1}, piece);
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    error_code ec;
    http::read_header(stream, buffer, parser, ec);
    if (!ec && !parser.is_done())
      http::read(stream, buffer, parser, ec);
    if (ec) {
      if (std::optional<httpresponse> r = refusal(ec); r && r->keep_alive())
        fault("a refusal that keeps the connection", parser.get());
      return 0;
    }
    const httprequest& msg = parser.get();
    httpresponse res = answer(routes(), msg);
    unsigned status = res.result_int();
    if (!known(status))
      fault("an unknown status", msg);
    if ((status == 301 || status == 303) && res[http::field::location].empty())
      fault("a redirect without Location", msg);
    if (status == 200 && res[http::field::content_type].empty())
      fault("a page without Content-Type", msg);
    if (status != 204 && res[http::field::content_length] != std::to_string(res.body().size()))
      fault("a length that is not the body's", msg);
    if (!res.keep_alive())
      return 0;
  }
}
