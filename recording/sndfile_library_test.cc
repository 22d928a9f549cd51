// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/sndfile_library.h"

#include <gtest/gtest.h>

namespace pr2250 {
namespace {

TEST(SndfileLibraryTest, AMissingLibraryIsSaidByName) {
  std::string error;
  // The name must reach the message by either route: the loader's own text or the fallback built
  // from `soname`.
  EXPECT_FALSE(LoadSndfileLibrary("libsndfile-absent.so.1", error));
  EXPECT_NE(error.find("libsndfile-absent.so.1"), std::string::npos) << error;
}

TEST(SndfileLibraryTest, TheSystemLibraryHasEveryFunction) {
  std::string error;
  const SndfileLibrary* library = Sndfile(error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_NE(library->close, nullptr);
  // The same address shows that the second call used the table already kept.
  EXPECT_EQ(Sndfile(error), library);
}

}  // namespace
}  // namespace pr2250
