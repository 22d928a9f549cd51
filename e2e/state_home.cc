// SPDX-License-Identifier: GPL-3.0-or-later
// Every end-to-end test runs with a state folder of its own ($XDG_STATE_HOME), made at
// its start and removed at its end: a console restarted within a test finds what the
// first run kept, and no test sees what another left, nor the user's own state.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "platform/system/temp_dir.h"

namespace e2e {
namespace {

class StateHomePerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    folder_ = std::make_unique<platform::TempDir>();
    setenv("XDG_STATE_HOME", folder_->path().c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    unsetenv("XDG_STATE_HOME");
    folder_.reset();
  }

  std::unique_ptr<platform::TempDir> folder_;
};

// The listener list owns what is appended to it.
[[maybe_unused]] const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StateHomePerTest);
  return true;
}();

}  // namespace
}  // namespace e2e
