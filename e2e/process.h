// Running a helper program (tmux, stty) and collecting what it prints.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string output;
};

// Runs argv[0] with the arguments (no shell) and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv);

// A fresh temporary directory, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::vector<unsigned char>& bytes) const;
  std::vector<unsigned char> read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace e2e
