// Run-time I/O errors: failures on the data files for which no recovery exists.
// They end the program at once; the handler that does so is installed by main().
#pragma once

#include <functional>
#include <string>

namespace platform {

// The I/O error codes besides the operating system's error numbers.
inline constexpr int kShortRead = 100;
inline constexpr int kShortWrite = 101;
// A write to a file that was opened for reading only.
inline constexpr int kNotOpenForWriting = 105;

struct IoFailure {
  std::string file;  // the file's name as the user knows it
  int code = 0;      // errno, kShortRead, kShortWrite or kNotOpenForWriting
};

// The handler must not return (main's restores the terminal, reports and exits;
// a test's throws).
using IoFailureHandler = std::function<void(const IoFailure&)>;
void SetIoFailureHandler(IoFailureHandler handler);

[[noreturn]] void RaiseIoFailure(const IoFailure& failure);

// What the code means: the operating system's text, or "short read" / "short write" /
// "file not open for writing".
std::string DescribeIoCode(int code);

// The one-line report: "LISTFREQ.HRD: I/O error 5 (Input/output error)".
std::string DescribeIoFailure(const IoFailure& failure);

}  // namespace platform
