#pragma once
#include "launcher.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <optional>

namespace launcher {

using httprequest = boost::beast::http::request<boost::beast::http::string_body>;
using httpresponse = boost::beast::http::response<boost::beast::http::string_body>;

// Opens the IPv4 listener on 127.0.0.1 with a port the system picks.
std::string listen(boost::asio::ip::tcp::acceptor& acceptor);

// "127.0.0.1:" and the bound port.
std::string address(const boost::asio::ip::tcp::acceptor& acceptor);

// The answer to one request as read from the wire, ready to send: the
// router's, or the host's refusal of a request it does not serve. No socket
// is involved; a HEAD request's answer still holds the body its length is
// taken from, and only its header goes out.
httpresponse answer(const router& r, const httprequest& msg);

// The answer to a request that could not be read, or none when the
// connection just closes (a timeout, a client gone away).
std::optional<httpresponse> refusal(const boost::system::error_code& ec);

// Answers every connection on a few threads of the io_context, each wait
// bounded; returns when the listener fails.
void serve(boost::asio::io_context& ioc, boost::asio::ip::tcp::acceptor& acceptor, const router& r);

} // namespace launcher
