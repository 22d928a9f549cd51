// Descriptors besides the terminal whose readiness ends the event loop's wait, so
// that their owner is served at the next idle call (a network server, say).
#pragma once

#include <poll.h>

#include <vector>

namespace platform {

class WakeSource {
 public:
  virtual ~WakeSource() = default;
  // Adds the descriptors to watch now, with the events wanted.
  virtual void appendPollFds(std::vector<pollfd>& fds) const = 0;
};

}  // namespace platform
