// SPDX-License-Identifier: GPL-3.0-or-later
// The TCP server on loopback sockets: replies, the client limit and the eviction of a
// silent client (one that ended no line) on a fake clock, a place freed as a client comes, a client
// that does not read, one that reads a flood of replies, one that half-closes, one that goes
// mid-line.
#include "platform/net/tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <utility>

#include "platform/system/fake_clock.h"

namespace platform {
namespace {

// Echoes each chunk in capitals, each '+' as sixteen; "big" asks for a reply of 4 MiB;
// "bye" closes.
class EchoHandler : public TcpServer::Handler {
 public:
  void connected(int client) override { open[client] = true; }
  bool received(int, std::string_view bytes, std::string& out) override {
    if (bytes == "bye") {
      out += "BYE";
      return false;
    }
    if (bytes == "big") {
      out += std::string(4 << 20, 'x');
      return true;
    }
    for (char c : bytes) {
      if (c == '+') {
        out.append(16, '+');
      } else {
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    }
    return true;
  }
  void disconnected(int client) override { open[client] = false; }
  std::map<int, bool> open;
};

int connectTo(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

class TcpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    server = TcpServer::listen("127.0.0.1", 0, {}, clock, error);
    ASSERT_NE(server, nullptr) << error;
  }

  // Runs the server as the event loop would until `done` or two seconds pass.
  bool serveUntil(const std::function<bool()>& done) {
    // Generous for a loaded machine under the sanitizers; a pass returns at once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::vector<pollfd> fds;
      server->appendPollFds(fds);
      if (poll(fds.data(), fds.size(), 20) > 0) server->pollResults(fds);
      server->service(handler);
    }
    return true;
  }

  std::string readAvailable(int fd, size_t want) {
    std::string got;
    serveUntil([&] {
      char buffer[256];
      const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      return got.size() >= want || n == 0;
    });
    return got;
  }

  FakeClock clock;
  std::unique_ptr<TcpServer> server;
  EchoHandler handler;
};

TEST_F(TcpServerTest, RepliesToEachClient) {
  const int a = connectTo(server->port());
  const int b = connectTo(server->port());
  ASSERT_TRUE(serveUntil([&] { return server->clientCount() == 2; }));
  ASSERT_EQ(send(a, "abc", 3, 0), 3);
  ASSERT_EQ(send(b, "xyz", 3, 0), 3);
  EXPECT_EQ(readAvailable(a, 3), "ABC");
  EXPECT_EQ(readAvailable(b, 3), "XYZ");
  close(a);
  close(b);
}

TEST_F(TcpServerTest, ClientBeyondTheLimitIsClosedAtOnce) {
  std::vector<int> clients;
  for (int i = 0; i < 17; ++i) clients.push_back(connectTo(server->port()));
  ASSERT_TRUE(serveUntil([&] { return handler.open.size() == 16; }));
  EXPECT_EQ(server->clientCount(), 16u);
  // The seventeenth sees its connection closed; the first still answers.
  EXPECT_EQ(readAvailable(clients[16], 1), "");
  ASSERT_EQ(send(clients[0], "ok", 2, 0), 2);
  EXPECT_EQ(readAvailable(clients[0], 2), "OK");
  for (int fd : clients) close(fd);
}

TEST_F(TcpServerTest, HandlerClosesAfterTheReplyIsSent) {
  const int fd = connectTo(server->port());
  ASSERT_EQ(send(fd, "bye", 3, 0), 3);
  EXPECT_EQ(readAvailable(fd, 4), "BYE");
  EXPECT_EQ(server->clientCount(), 0u);
  close(fd);
}

TEST_F(TcpServerTest, ClientThatDoesNotReadIsClosed) {
  const int fd = connectTo(server->port());
  ASSERT_EQ(send(fd, "big", 3, 0), 3);
  EXPECT_TRUE(
      serveUntil([&] { return handler.open.size() == 1 && !handler.open.begin()->second; }));
  EXPECT_EQ(server->clientCount(), 0u);
  close(fd);
}

TEST_F(TcpServerTest, ClientGoneMidLineCostsNothing) {
  const int fd = connectTo(server->port());
  ASSERT_TRUE(serveUntil([&] { return server->clientCount() == 1; }));
  ASSERT_EQ(send(fd, "half a li", 9, 0), 9);
  close(fd);
  EXPECT_TRUE(serveUntil([&] { return server->clientCount() == 0; }));
  EXPECT_FALSE(handler.open.begin()->second);
}

TEST_F(TcpServerTest, SilentClientMakesRoomForANewOneAfterThirtySeconds) {
  std::vector<int> clients;
  for (int i = 0; i < 16; ++i) clients.push_back(connectTo(server->port()));
  ASSERT_TRUE(serveUntil([&] { return handler.open.size() == 16; }));
  // Given all places taken and every client heard within 30 s, should refuse the 17th.
  clock.advanceMs(20'000);
  for (size_t i = 1; i < clients.size(); ++i) ASSERT_EQ(send(clients[i], "x\n", 2, 0), 2);
  EXPECT_EQ(readAvailable(clients[15], 2), "X\n");
  clock.advanceMs(9'999);
  const int refused = connectTo(server->port());
  EXPECT_EQ(readAvailable(refused, 1), "");
  EXPECT_EQ(handler.open.size(), 16u);
  // Given the first silent for 30 s, should close it and serve the new one.
  clock.advanceMs(1);
  const int newcomer = connectTo(server->port());
  ASSERT_TRUE(serveUntil([&] { return handler.open.size() == 17; }));
  EXPECT_FALSE(handler.open[1]);
  EXPECT_EQ(server->clientCount(), 16u);
  ASSERT_EQ(send(newcomer, "hi", 2, 0), 2);
  EXPECT_EQ(readAvailable(newcomer, 2), "HI");
  EXPECT_EQ(readAvailable(clients[0], 1), "");
  for (int fd : clients) close(fd);
  close(refused);
  close(newcomer);
}

// Given every place taken by clients that send a byte now and then but never end a line,
// they should count as silent: after 30 s newcomers take their places, not that of the
// client that ended a line.
TEST_F(TcpServerTest, ClientsThatEndNoLineIn30SecondsAreSilent) {
  std::vector<int> clients;
  for (int i = 0; i < 16; ++i) clients.push_back(connectTo(server->port()));
  ASSERT_TRUE(serveUntil([&] { return handler.open.size() == 16; }));
  for (int second = 1; second <= 30; ++second) {
    clock.advanceMs(1000);
    for (size_t i = 0; i < clients.size(); ++i) {
      const bool line = i == 15 && second == 20;
      ASSERT_EQ(send(clients[i], line ? "\n" : "x", 1, 0), 1);
      ASSERT_EQ(readAvailable(clients[i], 1), line ? "\n" : "X");
    }
  }
  std::vector<int> newcomers;
  for (int i = 0; i < 15; ++i) {
    newcomers.push_back(connectTo(server->port()));
    ASSERT_TRUE(serveUntil([&] { return handler.open.size() == 17u + i; })) << i;
  }
  EXPECT_EQ(server->clientCount(), 16u);
  for (int id = 1; id <= 15; ++id) EXPECT_FALSE(handler.open[id]) << id;
  EXPECT_TRUE(handler.open[16]) << "it ended a line 10 s ago";
  const int refused = connectTo(server->port());
  EXPECT_EQ(readAvailable(refused, 1), "");
  for (int fd : clients) close(fd);
  for (int fd : newcomers) close(fd);
  close(refused);
}

// Given all places taken, a client that closes and a new one that connects, found by the
// same poll, the closed one's place should go to the new one.
TEST_F(TcpServerTest, APlaceFreedAsANewClientConnectsGoesToIt) {
  std::vector<int> clients;
  for (int i = 0; i < 16; ++i) clients.push_back(connectTo(server->port()));
  ASSERT_TRUE(serveUntil([&] { return handler.open.size() == 16; }));
  close(clients[0]);
  const int newcomer = connectTo(server->port());
  std::vector<pollfd> fds;
  server->appendPollFds(fds);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fds[0].revents == 0 || fds[1].revents == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "both ready for one poll";
    ASSERT_GE(poll(fds.data(), fds.size(), 100), 0);
  }
  server->pollResults(fds);
  server->service(handler);
  EXPECT_FALSE(handler.open[1]);
  EXPECT_TRUE(handler.open[17]) << "the newcomer was taken";
  ASSERT_EQ(send(newcomer, "hi", 2, 0), 2);
  EXPECT_EQ(readAvailable(newcomer, 2), "HI");
  for (size_t i = 1; i < clients.size(); ++i) close(clients[i]);
  close(newcomer);
}

TEST_F(TcpServerTest, HalfClosedClientGetsItsRepliesThenTheClose) {
  const int fd = connectTo(server->port());
  ASSERT_EQ(send(fd, "abc", 3, 0), 3);
  ASSERT_EQ(shutdown(fd, SHUT_WR), 0);
  EXPECT_EQ(readAvailable(fd, 4), "ABC");
  EXPECT_TRUE(serveUntil([&] { return server->clientCount() == 0; }));
  close(fd);
}

TEST_F(TcpServerTest, ClientThatReadsAFloodOfRepliesIsNeverCutOff) {
  // Sixteen times the output cap in replies, asked for while they are read.
  const int fd = connectTo(server->port());
  ASSERT_EQ(fcntl(fd, F_SETFL, O_NONBLOCK), 0);
  const std::string request(64 * 1024, '+');
  size_t sent = 0;
  size_t received = 0;
  EXPECT_TRUE(serveUntil([&] {
    if (sent < request.size()) {
      const ssize_t n = send(fd, request.data() + sent, request.size() - sent, 0);
      if (n > 0) sent += static_cast<size_t>(n);
    }
    char buffer[65536];
    ssize_t n = 0;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) received += static_cast<size_t>(n);
    return received == 16 * request.size() || n == 0;
  }));
  EXPECT_EQ(received, 16 * request.size());
  EXPECT_EQ(server->clientCount(), 1u);
  close(fd);
}

// Given a client and its request waiting, service() should leave both alone until
// poll() found them ready, and a poll that found them should be served.
TEST_F(TcpServerTest, ServesOnlyWhatPollFoundReady) {
  const int fd = connectTo(server->port());
  ASSERT_EQ(send(fd, "abc", 3, 0), 3);
  // The client waits to be accepted: the listening socket polls ready, and the server
  // is not told.
  std::vector<pollfd> fds;
  server->appendPollFds(fds);
  ASSERT_EQ(poll(fds.data(), fds.size(), 10'000), 1);
  ASSERT_TRUE(fds.front().revents & POLLIN);
  server->service(handler);
  EXPECT_EQ(server->clientCount(), 0u) << "accepted without a poll";
  ASSERT_TRUE(serveUntil([&] { return server->clientCount() == 1; }));
  EXPECT_EQ(readAvailable(fd, 3), "ABC");
  close(fd);
}

// Given the clients that come, are answered and go, the poll list should change with
// them, and not while a reply goes out whole.
TEST_F(TcpServerTest, PollListChangesOnlyWithItsDescriptors) {
  const uint64_t empty = server->pollFdsGeneration();
  const int fd = connectTo(server->port());
  ASSERT_TRUE(serveUntil([&] { return server->clientCount() == 1; }));
  const uint64_t one = server->pollFdsGeneration();
  EXPECT_NE(one, empty);
  ASSERT_EQ(send(fd, "abc", 3, 0), 3);
  EXPECT_EQ(readAvailable(fd, 3), "ABC");
  EXPECT_EQ(server->pollFdsGeneration(), one);
  close(fd);
  ASSERT_TRUE(serveUntil([&] { return server->clientCount() == 0; }));
  EXPECT_NE(server->pollFdsGeneration(), one);
}

TEST(TcpServerListen, KnowsWhetherOnlyThisMachineCanReachIt) {
  FakeClock clock;
  std::string error;
  for (const auto& [host, loopback] :
       {std::pair{"127.0.0.1", true}, std::pair{"::1", true}, std::pair{"localhost", true},
        std::pair{"0.0.0.0", false}, std::pair{"::", false}}) {
    auto server = TcpServer::listen(host, 0, {}, clock, error);
    if (server == nullptr) continue;  // no IPv6 here
    EXPECT_EQ(server->loopbackOnly(), loopback) << host;
  }
}

TEST(TcpServerListen, AddressInUseIsAnError) {
  std::string error;
  FakeClock clock;
  auto first = TcpServer::listen("127.0.0.1", 0, {}, clock, error);
  ASSERT_NE(first, nullptr);
  auto second = TcpServer::listen("127.0.0.1", first->port(), {}, clock, error);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(error, "Address already in use");
}

}  // namespace
}  // namespace platform
