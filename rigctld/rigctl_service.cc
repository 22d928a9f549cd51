// SPDX-License-Identifier: GPL-3.0-or-later
// Clients of the rigctld server, each with its own request stream.
#include "rigctld/rigctl_service.h"

namespace pr2250 {

void RigctlService::connected(int client) {
  sessions_[client] = std::make_unique<RigctlSession>(rig_);
}

bool RigctlService::received(int client, std::string_view bytes, std::string& out) {
  const auto session = sessions_.find(client);
  return session != sessions_.end() && session->second->receive(bytes, out);
}

void RigctlService::disconnected(int client) { sessions_.erase(client); }

}  // namespace pr2250
