// SPDX-License-Identifier: GPL-3.0-or-later
// A small TCP server for the event loop: one listening socket and its clients, all
// non-blocking. The loop polls its descriptors beside the terminal's, hands it what
// poll() found and calls service() when it wakes; nothing here ever waits, and only
// descriptors poll() found ready are touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/wake_source.h"

namespace platform {

class TcpServer : public WakeSource {
 public:
  struct Limits {
    size_t maxClients = 16;
    // A client that leaves more replies than this untaken by its socket, and takes
    // none of them, is closed.
    size_t maxQueuedOutput = 64 * 1024;
    // With every place taken, a new client takes the place of the one silent longest
    // once it has ended no line (sent no '\n') for this long.
    int64_t evictSilentAfterMs = 30'000;
  };

  // What the server's owner does with each client's bytes.
  class Handler {
   public:
    virtual ~Handler() = default;
    virtual void connected(int client) = 0;
    // Bytes from `client`; the reply goes into `out`. False closes the connection once
    // `out` is sent.
    virtual bool received(int client, std::string_view bytes, std::string& out) = 0;
    virtual void disconnected(int client) = 0;
  };

  // Listens on host:port (a numeric address or a name; port 0 picks a free one).
  // `clock` tells how long clients have been silent and must outlive the server.
  // Returns nullptr with `error` set when that cannot be done.
  static std::unique_ptr<TcpServer> listen(const std::string& host, uint16_t port, Limits limits,
                                           const Clock& clock, std::string& error);
  ~TcpServer() override;
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  void appendPollFds(std::vector<pollfd>& fds) const override;
  uint64_t pollFdsGeneration() const override { return generation_; }
  void pollResults(std::span<const pollfd> fds) override;
  // Of what the latest pollResults() found ready, and not served since: reads what each
  // client sent, hands it to `handler` and writes what can be written, closes those that
  // left, then accepts waiting clients (closing those beyond the limit at once). A client with
  // replies waiting is read again once they are taken. Never blocks.
  void service(Handler& handler);

  uint16_t port() const { return port_; }
  // Whether only this machine can reach the listening address (127.0.0.0/8, ::1).
  bool loopbackOnly() const;
  size_t clientCount() const { return clients_.size(); }

 private:
  struct Client {
    int fd;
    int id;
    int64_t lastLineMs;     // when it connected or last ended a line
    std::string output;     // replies its socket has not taken yet
    bool closing = false;   // close once output is written; nothing more is read
    short ready = 0;        // what poll() found, until served
    bool pollsOut = false;  // appendPollFds() asks for POLLOUT: replies wait
  };

  TcpServer(int listenFd, uint16_t port, Limits limits, const Clock& clock)
      : listenFd_(listenFd), port_(port), limits_(limits), clock_(clock) {}
  void acceptClients(Handler& handler);
  // Frees a place when all are taken and one client has been silent long enough.
  bool makeRoom(Handler& handler);
  void closeClient(size_t index, Handler& handler);
  // False when the client is gone or must go.
  bool readClient(Client& client, Handler& handler);
  bool writeClient(Client& client);
  // The poll list changes when a client starts or stops waiting to write.
  void notePollChanges();

  int listenFd_;
  uint16_t port_;
  Limits limits_;
  const Clock& clock_;
  int nextId_ = 1;
  std::vector<Client> clients_;
  bool acceptReady_ = false;  // poll() found the listening socket readable, until served
  uint64_t generation_ = 0;   // of the poll list appendPollFds() makes
};

}  // namespace platform
