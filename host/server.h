#pragma once
#include "launcher.h"

#include <boost/asio/ip/tcp.hpp>

namespace launcher {

// Opens the IPv4 listener on 127.0.0.1 with a port the system picks.
std::string listen(boost::asio::ip::tcp::acceptor& acceptor);

// "127.0.0.1:" and the bound port.
std::string address(const boost::asio::ip::tcp::acceptor& acceptor);

// Answers each connection on a thread of its own; returns when the listener fails.
void serve(boost::asio::ip::tcp::acceptor& acceptor, const router& r);

} // namespace launcher
