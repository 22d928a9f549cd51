// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-modes: writes TRANSMIS.MOD from a list of mode names, and lists the modes and
// scan selections of an existing TRANSMIS.MOD.
//
//   pr2250rc-modes write LIST OUT   LIST: one name per line, '#' starts a comment line
//   pr2250rc-modes list FILE
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/keyed_collection.h"
#include "database/mode_catalogue.h"
#include "database/object_stream.h"
#include "platform/system/command_line.h"
#include "platform/system/data_dir.h"
#include "platform/system/translation.h"
#include "platform/terminal/visible_text.h"

namespace {

// Turns a checked list of names into a catalogue file, or reads such a file back and reports what
// is wrong with it. main() sets the language before anything is printed, answers help and version,
// and lets checkCommand() settle the number of words before either command indexes them. Both
// commands split their path in two, because the object stream opens a file by name inside a data
// directory. Writing refuses a bad list outright, while listing shows all the items and lets order
// faults or a missing UNKNOWN decide the exit status.
const char* usageText() {
  return platform::translated(
      "Usage: pr2250rc-modes write LIST OUT   write TRANSMIS.MOD from a list of names\n"
      "       pr2250rc-modes list FILE        show the modes of a TRANSMIS.MOD\n"
      "       pr2250rc-modes --help | --version\n"
      "LIST holds one mode name a line; a line starting with '#' is a comment.\n"
      "\n"
      "  -h, --help     show this text and exit\n"
      "  -V, --version  show the version and exit\n"
      "The file's layout and examples: man pr2250rc-modes\n");
}

int usageError(const std::string& error) {
  std::fputs(platform::usageErrorText("pr2250rc-modes", error).c_str(), stderr);
  return platform::kUsageErrorStatus;
}

// Strips carriage returns too, so a list with CR LF line ends gives the same names as one with LF.
// For a blank, "AM" and another blank, first is 1 and last is 2, which makes a length of 2; a line
// of blanks alone gives an empty string.
std::string trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The folder and the file name of a path, for the data directory.
std::pair<std::string, std::string> split(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string folder = p.parent_path().string();
  // A bare file name has no parent path, so it is looked up in the current folder: "OUT" gives "."
  // and "OUT".
  return {folder.empty() ? "." : folder, p.filename().string()};
}

int writeCatalogue(const std::string& listPath, const std::string& outPath) {
  std::ifstream in(listPath);
  if (!in) {
    std::fprintf(stderr, "pr2250rc-modes: %s: %s\n", listPath.c_str(), std::strerror(errno));
    return 1;
  }
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    const std::string name = trim(line);
    // The test comes after trimming, so an indented '#' starts a comment as well, and no name in a
    // list can begin with '#'.
    if (name.empty() || name[0] == '#') continue;
    names.push_back(name);
  }
  // Checked before the output stream is created, so a list with a bad name leaves an existing OUT
  // file as it was.
  if (const std::string problem = pr2250::CheckModeNames(names); !problem.empty()) {
    // The problem quotes the name as the list has it.
    std::fprintf(stderr, "pr2250rc-modes: %s: %s\n", listPath.c_str(),
                 platform::visibleText(problem, platform::localeCharset()).c_str());
    return 1;
  }
  const auto catalogue = pr2250::BuildModeCatalogue(names);
  const auto [folder, file] = split(outPath);
  platform::RealDataDir dir(folder);
  pr2250::ObjectStream out(dir, file, pr2250::ObjectStream::Mode::kCreate);
  out.putObject(catalogue.get());
  out.close();
  // The steps above are not checked one by one; this single test after close() stands for all of
  // them.
  if (out.streamStatus() != pr2250::kStreamOk) {
    std::fprintf(stderr,
                 platform::translated("pr2250rc-modes: cannot write %s (stream status %d)\n"),
                 outPath.c_str(), out.streamStatus());
    return 1;
  }
  std::printf("%s: %d modes\n", outPath.c_str(), catalogue->count());
  return 0;
}

int listCatalogue(const std::string& path) {
  const auto [folder, file] = split(path);
  platform::RealDataDir dir(folder);
  // Opened for reading only: a catalogue on a CD-ROM or with mode 0444 is listed too.
  pr2250::ObjectStream in(dir, file, pr2250::ObjectStream::Mode::kReadOnly);
  // A failed opening is told apart from bad contents, because here the system's own reason can be
  // shown.
  if (in.streamStatus() == pr2250::kStreamOpenFailed) {
    std::fprintf(stderr, "pr2250rc-modes: %s: %s\n", path.c_str(), std::strerror(in.ioError()));
    return 1;
  }
  std::unique_ptr<pr2250::Streamable> object = in.getObject();
  in.close();
  // The cast gives null both for no object and for an object of another type. The pointer does not
  // own the catalogue, so `object` must stay alive to the end of the function.
  auto* catalogue = dynamic_cast<pr2250::StringKeyCollection*>(object.get());
  if (in.streamStatus() != pr2250::kStreamOk || catalogue == nullptr) {
    std::fprintf(stderr,
                 platform::translated(
                     "pr2250rc-modes: %s is not a readable mode catalogue (stream status %d%s)\n"),
                 path.c_str(), in.streamStatus(), object ? "" : ", no catalogue object");
    return 1;
  }
  // An item shorter than a ModeItem cannot be decoded, so the loop must not be reached with one.
  // Longer items pass.
  if (catalogue->itemSize() < pr2250::ModeItem::kSize) {
    std::fprintf(stderr,
                 platform::translated("pr2250rc-modes: %s has %d-byte items, fewer than 23\n"),
                 path.c_str(), catalogue->itemSize());
    return 1;
  }
  // Names are CP437 bytes from the file; none reaches the terminal raw.
  const platform::TextCharset charset = platform::localeCharset();
  int problems = 0;
  std::string previous;
  for (int i = 0; i < catalogue->count(); ++i) {
    const pr2250::ModeItem m = pr2250::ModeItem::decodeFrom(catalogue->itemAt(i));
    const std::string name = platform::visibleText(m.name(), charset);
    // Counts columns, not bytes, since a name may take more bytes than columns in the terminal's
    // charset. Eight columns get 12 blanks. A name wider than 20 gets none: a negative width would
    // make printf pad to the right by that amount.
    const int padding = std::max(0, 20 - platform::visibleColumns(name));
    std::printf("%s%*s  %s\n", name.c_str(), padding, "", m.Selected != 0 ? "selected" : "-");
    // Keys must rise strictly, so an equal key is a fault too: AM, CW, CW warns at the third row.
    // The comparison uses the name from the file, not its visible form.
    if (i > 0 && pr2250::StringKeyCollection::compareKeys(previous, m.name()) >= 0) {
      std::fprintf(
          stderr,
          platform::translated("pr2250rc-modes: warning: \"%s\" is out of order or listed twice\n"),
          name.c_str());
      ++problems;
    }
    previous = m.name();
  }
  std::printf(platform::translated("%d modes, item size %d\n"), catalogue->count(),
              catalogue->itemSize());
  // Listed last and counted like an order fault: the listing is complete, but the exit status
  // becomes 1.
  if (!catalogue->find(pr2250::kUnknownMode).found) {
    std::fprintf(
        stderr, platform::translated("pr2250rc-modes: warning: the mode \"UNKNOWN\" is missing\n"));
    ++problems;
  }
  return problems == 0 ? 0 : 1;
}

// The command and its words: "write LIST OUT" or "list FILE"; the fault, or empty.
std::string checkCommand(const std::vector<std::string>& words) {
  if (words.empty()) return platform::translated("no command given");
  const std::string& command = words.front();
  // The counts include the command word itself, so "list FILE" is 2; 0 marks a command that is not
  // known.
  const size_t wanted = command == "write" ? 3 : command == "list" ? 2 : 0;
  if (wanted == 0) return "unknown command \"" + command + "\"";
  if (words.size() < wanted) {
    return command == "write" ? platform::translated("write wants a LIST and an OUT file")
                              : platform::translated("list wants one FILE");
  }
  // Index `wanted` is the first word too many: for "list A B" it is 2, which names B.
  if (words.size() > wanted) return platform::unexpectedArgument(words[wanted]);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  platform::useOperatorLanguage(platform::TextEncoding::kLocale);
  const platform::ParsedArguments parsed = platform::parseArguments({}, argc, argv);
  if (!parsed.error.empty()) return usageError(parsed.error);
  if (parsed.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  if (parsed.version) {
    std::printf("pr2250rc-modes %s\n", PR2250RC_VERSION);
    return 0;
  }
  if (const std::string error = checkCommand(parsed.operands); !error.empty()) {
    return usageError(error);
  }
  const std::vector<std::string>& words = parsed.operands;
  if (words[0] == "write") return writeCatalogue(words[1], words[2]);
  // checkCommand() has let through only "write" and "list", each with its exact number of words,
  // so this is "list" with its file.
  return listCatalogue(words[1]);
}
