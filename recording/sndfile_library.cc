// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/sndfile_library.h"

#include <dlfcn.h>

namespace pr2250 {
namespace {

template <typename Function>
bool resolve(void* handle, const char* name, Function& function, std::string& error) {
  // The signature comes from the type of the field passed in, so each name must be paired with the
  // field declared from that same function.
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (function == nullptr) error = std::string(name) + " is missing from libsndfile";
  return function != nullptr;
}

struct Loaded {
  std::optional<SndfileLibrary> library;
  std::string error;
};

}  // namespace

std::optional<SndfileLibrary> LoadSndfileLibrary(const char* soname, std::string& error) {
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
  // library's symbols from serving other libraries.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Reading the message also clears it, so it is fetched once and tested for null before it
    // becomes a string.
    const char* why = dlerror();
    error = why != nullptr ? why : std::string(soname) + " cannot be loaded";
    return std::nullopt;
  }
  SndfileLibrary l{};
  // The chain stops at the first missing function, which is the one `error` names.
  if (!resolve(handle, "sf_open_virtual", l.openVirtual, error) ||
      !resolve(handle, "sf_open_fd", l.openFd, error) ||
      !resolve(handle, "sf_strerror", l.strerror, error) ||
      !resolve(handle, "sf_command", l.command, error) ||
      !resolve(handle, "sf_write_short", l.writeShort, error) ||
      !resolve(handle, "sf_readf_short", l.readfShort, error) ||
      !resolve(handle, "sf_close", l.close, error)) {
    dlclose(handle);
    return std::nullopt;
  }
  // The handle stays open, since the pointers lead into the library.
  return l;
}

const SndfileLibrary* Sndfile(std::string& error) {
  // Initialised once even with several threads calling; a failure is kept as well, so it is not
  // tried again.
  static const Loaded loaded = [] {
    Loaded l;
    l.library = LoadSndfileLibrary("libsndfile.so.1", l.error);
    return l;
  }();
  if (!loaded.library) {
    error = loaded.error;
    return nullptr;
  }
  return &*loaded.library;
}

}  // namespace pr2250
