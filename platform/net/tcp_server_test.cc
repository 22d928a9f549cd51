// The TCP server on loopback sockets: replies, the client limit, a client that does
// not read, a client that goes mid-line.
#include "platform/net/tcp_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>

namespace platform {
namespace {

// Echoes each chunk in capitals; "big" asks for a reply of 4 MiB; "bye" closes.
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
    for (char c : bytes) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
    server = TcpServer::listen("127.0.0.1", 0, {}, error);
    ASSERT_NE(server, nullptr) << error;
  }

  // Runs the server as the event loop would until `done` or two seconds pass.
  bool serveUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::vector<pollfd> fds;
      server->appendPollFds(fds);
      poll(fds.data(), fds.size(), 20);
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

TEST(TcpServerListen, AddressInUseIsAnError) {
  std::string error;
  auto first = TcpServer::listen("127.0.0.1", 0, {}, error);
  ASSERT_NE(first, nullptr);
  auto second = TcpServer::listen("127.0.0.1", first->port(), {}, error);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(error, "Address already in use");
}

}  // namespace
}  // namespace platform
