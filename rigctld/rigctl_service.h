// SPDX-License-Identifier: GPL-3.0-or-later
// The rigctld server of the console: a session for each client of the listening
// socket, all answered from and acting on one receiver setting.
#pragma once

#include <map>
#include <memory>

#include "platform/net/tcp_server.h"
#include "rigctld/rigctl_session.h"

namespace pr2250 {

class RigctlService : private platform::TcpServer::Handler {
 public:
  // Both must outlive the service.
  RigctlService(platform::TcpServer& server, RigControl& rig) : server_(server), rig_(rig) {}

  // Accepts, reads, answers and writes what is waiting; never blocks.
  void service() { server_.service(*this); }

 private:
  void connected(int client) override;
  bool received(int client, std::string_view bytes, std::string& out) override;
  void disconnected(int client) override;

  platform::TcpServer& server_;
  RigControl& rig_;
  std::map<int, std::unique_ptr<RigctlSession>> sessions_;
};

}  // namespace pr2250
