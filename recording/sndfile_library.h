// SPDX-License-Identifier: GPL-3.0-or-later
// libsndfile, loaded when a recording is first written or played: a console that
// records nothing does not load it and its codecs at start-up.
#pragma once

#include <sndfile.h>

#include <optional>
#include <string>

namespace pr2250 {

// The library's functions that recordings use.
struct SndfileLibrary {
  decltype(&sf_open_virtual) openVirtual;
  decltype(&sf_open_fd) openFd;
  decltype(&sf_strerror) strerror;
  decltype(&sf_command) command;
  decltype(&sf_write_short) writeShort;
  decltype(&sf_readf_short) readfShort;
  decltype(&sf_close) close;
};

// The library with file name `soname` (loaded once and kept), or nothing with `error`
// saying why it cannot be used.
std::optional<SndfileLibrary> LoadSndfileLibrary(const char* soname, std::string& error);

// The system's libsndfile, loaded on the first call; nullptr with `error` set when it
// cannot be loaded, on this call and every later one.
const SndfileLibrary* Sndfile(std::string& error);

}  // namespace pr2250
