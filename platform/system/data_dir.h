// SPDX-License-Identifier: GPL-3.0-or-later
// The data directory: the folder that holds the program's four data files. Names are
// matched without regard to case, as DOS did, so PLESSEY.SYS and plessey.sys are one file.
// Every operation returns an errno-style result; nothing here ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// 0 for success, otherwise an errno value (or kShortRead / kShortWrite).
struct [[nodiscard]] IoStatus {
  int code = 0;
  bool ok() const { return code == 0; }
};

// An open file. Positions are byte offsets from the start.
class File {
 public:
  virtual ~File() = default;
  // Reads up to out.size() bytes at `offset`; `*got` is the number read, smaller than
  // asked only at the end of the file.
  virtual IoStatus readAt(int64_t offset, std::span<uint8_t> out, size_t* got) = 0;
  // Writes all of `data` at `offset`, growing the file when needed.
  virtual IoStatus writeAt(int64_t offset, std::span<const uint8_t> data) = 0;
  virtual IoStatus size(int64_t* bytes) = 0;
  // Forces written data to the disk.
  virtual IoStatus sync() = 0;
  // Closes the file; further calls fail with EBADF. The destructor closes silently.
  virtual IoStatus close() = 0;
};

// A file being written to replace another one whole. The new contents go to a file
// beside the old one; commit() makes them durable and renames them over the old name in
// one step, so after a crash either the whole old file or the whole new file is there.
// Where no new file can be put beside the old one, commit() rewrites the old file in
// place instead. Destroying it without commit() leaves the old file as it was.
class ReplacingFile : public File {
 public:
  virtual IoStatus commit() = 0;
};

class DataDir {
 public:
  virtual ~DataDir() = default;
  // Opens an existing file for reading and writing. A read-only file (no write
  // permission bit, or a read-only disk) does not open: EACCES or EROFS.
  virtual IoStatus openExisting(const std::string& name, std::unique_ptr<File>* file) = 0;
  // Opens an existing file for reading only, read-only files too: for looking at a data
  // set without changing it. Writing through the file fails with EBADF.
  virtual IoStatus openReadOnly(const std::string& name, std::unique_ptr<File>* file) = 0;
  // Creates `name`, or truncates the file it finds. A read-only file is refused.
  virtual IoStatus create(const std::string& name, std::unique_ptr<File>* file) = 0;
  // Starts replacing the file `name` finds (or creating `name` when there is none).
  // The replacement keeps the old file's permission bits; a data file that is a symbolic
  // link stays one, and the file it leads to is replaced. A read-only file is refused.
  virtual IoStatus beginReplace(const std::string& name, std::unique_ptr<ReplacingFile>* file) = 0;
  // As beginReplace, but only ever by a new file beside the old one: where none can be
  // made (a read-only folder, a full disk, a name taken) the error is returned and
  // nothing is written. For changes that must be all-or-nothing.
  virtual IoStatus beginReplaceBeside(const std::string& name,
                                      std::unique_ptr<ReplacingFile>* file) = 0;
  // Deletes the file. ENOENT when there is none; a read-only file is refused. Where the
  // name is a symbolic link, the file it leads to is deleted and the link kept.
  virtual IoStatus remove(const std::string& name) = 0;
  // Forces the folder that holds the file `name` finds (through any symbolic link) to the
  // disk, so that its creation, renaming or removal survives a crash.
  virtual IoStatus syncFolder(const std::string& name) = 0;
  virtual IoStatus fileSize(const std::string& name, int64_t* bytes) = 0;
  virtual bool exists(const std::string& name) = 0;
};

// Files in a folder of the real file system. The exact name is tried first, then the
// folder is scanned for a name that differs only in letter case; a missing file is
// created under the name the caller gives. Only regular files are opened (anything else
// is kNotRegularFile, at once: a FIFO does not block), and a data file that is a link is
// written through only when every link on the way was made by its file's owner or by root
// (else kForeignLink); the links are followed one step at a time and what is written is
// checked to be the file judged, whatever another user swaps meanwhile. A replacement
// is written to NAME.new, created afresh (a leftover of ours from a killed run is removed first;
// anything else at that name, such as a planted link, is neither followed nor touched); where that
// cannot be created (a read-only folder, a full disk, a name taken), the file is
// rewritten in place at commit, as the DOS program did.
class RealDataDir : public DataDir {
 public:
  explicit RealDataDir(std::string folder);
  IoStatus openExisting(const std::string& name, std::unique_ptr<File>* file) override;
  IoStatus openReadOnly(const std::string& name, std::unique_ptr<File>* file) override;
  IoStatus create(const std::string& name, std::unique_ptr<File>* file) override;
  IoStatus beginReplace(const std::string& name, std::unique_ptr<ReplacingFile>* file) override;
  IoStatus beginReplaceBeside(const std::string& name,
                              std::unique_ptr<ReplacingFile>* file) override;
  IoStatus remove(const std::string& name) override;
  IoStatus syncFolder(const std::string& name) override;
  IoStatus fileSize(const std::string& name, int64_t* bytes) override;
  bool exists(const std::string& name) override;

  // "PATH -> TARGET" when the name is a symbolic link (or a chain of them) that another
  // owner than the file's made: such a file is never written, truncated, replaced or
  // deleted through it (kForeignLink), only read. Empty otherwise.
  std::string foreignLink(const std::string& name) const;

  // The path the name stands for: the existing file's (whatever its case) or, when there
  // is none, the name as given.
  std::string resolve(const std::string& name) const;
  const std::string& folder() const { return folder_; }

 private:
  IoStatus startReplacing(const std::string& name, bool inPlaceAllowed,
                          std::unique_ptr<ReplacingFile>* file);

  std::string folder_;
};

// The suffix of the file a replacement is written to before it is renamed into place.
inline constexpr const char* kReplacementSuffix = ".new";

}  // namespace platform
