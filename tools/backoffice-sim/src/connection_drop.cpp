/*
 * Finds a connection's descriptor and puts /dev/null under its number. With a TLS session,
 * SSL_get_fd supplies the descriptor. Otherwise /proc/self/fd is scanned, and each descriptor is
 * checked against both ports and the peer host. One dup3 makes the replacement, so the number
 * stays valid for whoever holds it.
 */
#include "connection_drop.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// -1 for families other than IPv4 and IPv6, so such sockets match no real port.
int port_of(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return -1;
}

std::string host_of(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    }
    return text;
}

bool is_connection(int fd, int local_port, const std::string& remote_addr, int remote_port) {
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t local_size = sizeof local;
    socklen_t peer_size = sizeof peer;
    // Descriptors that are not sockets fail getsockname, and sockets without a peer fail
    // getpeername; both count as no match.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) {
        return false;
    }
    return port_of(local) == local_port && port_of(peer) == remote_port && host_of(peer) == remote_addr;
}

int find_socket(int local_port, const std::string& remote_addr, int remote_port) {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return -1;
    }
    int found = -1;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips names that are not all digits ("." and "..") and the descriptor of the directory
        // being read.
        if (end != entry->d_name && *end == '\0' && fd != dirfd(folder) &&
            is_connection(int(fd), local_port, remote_addr, remote_port)) {
            found = int(fd);
            break;
        }
    }
    closedir(folder);
    return found;
}

}  // namespace

bool drop_connection(const ssl_st* ssl, int local_port, const std::string& remote_addr, int remote_port) {
    const int fd = ssl != nullptr ? SSL_get_fd(ssl) : find_socket(local_port, remote_addr, remote_port);
    if (fd < 0) {
        return false;
    }
    const int sink = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (sink < 0) {
        return false;
    }
    // dup3 closes the socket's descriptor and installs /dev/null in one step. Only that number
    // keeps /dev/null, so the temporary one is closed.
    const bool swapped = dup3(sink, fd, O_CLOEXEC) == fd;
    close(sink);
    return swapped;
}
