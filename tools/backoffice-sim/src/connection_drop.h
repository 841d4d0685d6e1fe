#pragma once

#include <string>

struct ssl_st;

// Closes the client's connection of the request being handled without sending anything. The HTTP
// library owns the socket and will still write its answer and close the descriptor, so the socket is
// swapped for /dev/null under the same descriptor number: the peer sees the connection end at once and
// the library's writes go nowhere. `ssl` is the request's TLS session (null over plain HTTP); without
// it the socket is found by its two port numbers.
bool drop_connection(const ssl_st* ssl, int local_port, const std::string& remote_addr, int remote_port);
