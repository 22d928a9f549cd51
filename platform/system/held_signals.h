// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that ask a program to end (TERM, INT, HUP, QUIT), held back while a change
// of several files is under way, so that it ends between changes, never inside one.
#pragma once

#include <signal.h>

namespace platform {

// Blocks the termination signals for the calling thread while it lives; on its end the
// thread's mask is as before, and a signal that came meanwhile is delivered then (its
// action, as a rule the end of the program, follows at once). SIGKILL cannot be held.
class HeldTerminationSignals {
 public:
  HeldTerminationSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~HeldTerminationSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HeldTerminationSignals(const HeldTerminationSignals&) = delete;
  HeldTerminationSignals& operator=(const HeldTerminationSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace platform
