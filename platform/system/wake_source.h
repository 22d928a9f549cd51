// SPDX-License-Identifier: GPL-3.0-or-later
// Descriptors besides the terminal whose readiness ends the event loop's wait, so
// that their owner is served at the next idle call (a network server, say).
#pragma once

#include <poll.h>

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class WakeSource {
 public:
  virtual ~WakeSource() = default;
  // Adds the descriptors to watch now, with the events wanted.
  virtual void appendPollFds(std::vector<pollfd>& fds) const = 0;
  // Changes whenever what appendPollFds() adds changes, so that a waiter builds its poll
  // list again only then.
  virtual uint64_t pollFdsGeneration() const = 0;
  // What a poll() that found something ready found for the descriptors appendPollFds()
  // added, in their order; the owner acts on these (and only these) when served.
  virtual void pollResults(std::span<const pollfd> fds) = 0;
};

}  // namespace platform
