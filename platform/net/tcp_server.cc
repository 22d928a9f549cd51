// SPDX-License-Identifier: GPL-3.0-or-later
// Non-blocking TCP on POSIX sockets: listen, accept, read and write without waiting.
#include "platform/net/tcp_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr size_t kReadChunk = 4096;
// Reads from one client per service call, so that a flood cannot hold the loop.
constexpr int kChunksPerService = 16;

bool makeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
         fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

uint16_t boundPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// A listening socket on the first address of host:port that takes one.
int listenOn(const addrinfo* addresses, std::string& error) {
  for (const addrinfo* a = addresses; a != nullptr; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (fd < 0) {
      error = std::strerror(errno);
      continue;
    }
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 16) == 0 && makeNonBlocking(fd)) {
      return fd;
    }
    error = std::strerror(errno);
    close(fd);
  }
  return -1;
}

}  // namespace

std::unique_ptr<TcpServer> TcpServer::listen(const std::string& host, uint16_t port, Limits limits,
                                             const Clock& clock, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* addresses = nullptr;
  const std::string service = std::to_string(port);
  if (const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
      status != 0) {
    error = gai_strerror(status);
    return nullptr;
  }
  const int fd = listenOn(addresses, error);
  freeaddrinfo(addresses);
  if (fd < 0) return nullptr;
  return std::unique_ptr<TcpServer>(new TcpServer(fd, boundPort(fd), limits, clock));
}

bool TcpServer::loopbackOnly() const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  if (address.ss_family == AF_INET6) {
    return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr);
  }
  const uint32_t ip = ntohl(reinterpret_cast<sockaddr_in*>(&address)->sin_addr.s_addr);
  return address.ss_family == AF_INET && (ip >> 24) == 127;
}

TcpServer::~TcpServer() {
  for (const Client& c : clients_) close(c.fd);
  close(listenFd_);
}

void TcpServer::appendPollFds(std::vector<pollfd>& fds) const {
  fds.push_back({listenFd_, POLLIN, 0});
  for (const Client& c : clients_) {
    // Requests wait in the socket while replies do, so a client is answered as fast as
    // it reads them.
    fds.push_back({c.fd, static_cast<short>(c.output.empty() ? POLLIN : POLLOUT), 0});
  }
}

void TcpServer::pollResults(std::span<const pollfd> fds) {
  // The list is the one appendPollFds() made: the listening socket, then the clients.
  if (fds.size() != clients_.size() + 1) return;
  acceptReady_ = fds[0].revents != 0;
  for (size_t i = 0; i < clients_.size(); ++i) clients_[i].ready = fds[i + 1].revents;
}

void TcpServer::service(Handler& handler) {
  // Clients that left are reaped before new ones are accepted, so that their places
  // are free for the clients that came meanwhile.
  for (size_t i = 0; i < clients_.size();) {
    Client& client = clients_[i];
    const short ready = std::exchange(client.ready, 0);
    const bool readable = (ready & (POLLIN | POLLHUP | POLLERR)) != 0;
    // A client poll() did not find ready took none of its replies since.
    const bool keep = ready == 0
                          ? client.output.size() <= limits_.maxQueuedOutput
                          : writeClient(client) && (!readable || readClient(client, handler)) &&
                                !(client.closing && client.output.empty());
    if (keep) {
      ++i;
    } else {
      closeClient(i, handler);
    }
  }
  if (acceptReady_) acceptClients(handler);
  notePollChanges();
}

void TcpServer::notePollChanges() {
  for (Client& c : clients_) {
    if (c.pollsOut != !c.output.empty()) {
      c.pollsOut = !c.output.empty();
      ++generation_;
    }
  }
}

void TcpServer::acceptClients(Handler& handler) {
  acceptReady_ = false;
  for (;;) {
    const int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) return;  // EAGAIN: no more waiting; other errors: try at the next wake-up
    if (!makeNonBlocking(fd) || !makeRoom(handler)) {
      close(fd);
      continue;
    }
    clients_.push_back({fd, nextId_++, clock_.monotonicMs(), {}, false});
    ++generation_;
    handler.connected(clients_.back().id);
  }
}

bool TcpServer::makeRoom(Handler& handler) {
  if (clients_.size() < limits_.maxClients) return true;
  if (clients_.empty()) return false;
  size_t silentLongest = 0;
  for (size_t i = 1; i < clients_.size(); ++i) {
    if (clients_[i].lastLineMs < clients_[silentLongest].lastLineMs) silentLongest = i;
  }
  if (clock_.monotonicMs() - clients_[silentLongest].lastLineMs < limits_.evictSilentAfterMs) {
    return false;
  }
  closeClient(silentLongest, handler);
  return true;
}

void TcpServer::closeClient(size_t index, Handler& handler) {
  close(clients_[index].fd);
  handler.disconnected(clients_[index].id);
  clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
  ++generation_;
}

bool TcpServer::readClient(Client& client, Handler& handler) {
  char buffer[kReadChunk];
  for (int chunk = 0; chunk < kChunksPerService && !client.closing && client.output.empty();
       ++chunk) {
    const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
    if (n == 0) {
      // The client has stopped sending (perhaps only half-closed): what it asked for
      // still goes out.
      client.closing = true;
      return true;
    }
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    // A byte now and then keeps no place: only a request completed does.
    if (std::memchr(buffer, '\n', static_cast<size_t>(n)) != nullptr) {
      client.lastLineMs = clock_.monotonicMs();
    }
    if (!handler.received(client.id, std::string_view(buffer, static_cast<size_t>(n)),
                          client.output)) {
      client.closing = true;
    }
    if (!writeClient(client)) return false;
    // Less than a full chunk was all there was: poll() tells when more comes.
    if (static_cast<size_t>(n) < sizeof buffer) return true;
  }
  return true;
}

bool TcpServer::writeClient(Client& client) {
  const size_t waiting = client.output.size();
  while (!client.output.empty()) {
    const ssize_t n = send(client.fd, client.output.data(), client.output.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
      return false;
    }
    client.output.erase(0, static_cast<size_t>(n));
  }
  // Only what the socket refused counts; a client that takes its replies stays.
  return client.output.size() <= limits_.maxQueuedOutput || client.output.size() < waiting;
}

}  // namespace platform
