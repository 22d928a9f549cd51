// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of every installed program agree: --help starts with "Usage:",
// lists -C where the program works on a data folder, and ends naming its man page;
// --version names the program and the version; -h and -V are the same; a wrong option
// is named in two lines that point to --help, with status 2.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/process.h"
#include "platform/system/scoped_language.h"

namespace e2e {
namespace {

struct Program {
  const char* binary;
  const char* name;
  bool takesDataFolder;
};

const Program kPrograms[] = {{PR2250RC_BINARY, "pr2250rc", true},
                             {PR2250RC_DB_BINARY, "pr2250rc-db", true},
                             {PR2250RC_SIM_BINARY, "pr2250rc-sim", false},
                             {PR2250RC_MODE_CATALOGUE, "pr2250rc-modes", false}};

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(CommandLineTest, EveryProgramsHelpAndVersionAgree) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const ProcessResult help = runProcess({p.binary, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind(std::string("Usage: ") + p.name + " ", 0), 0u) << help.output;
    EXPECT_TRUE(endsWith(help.output, std::string("man ") + p.name + "\n")) << help.output;
    EXPECT_NE(help.output.find("  -h, --help "), std::string::npos);
    EXPECT_NE(help.output.find("  -V, --version "), std::string::npos);
    if (p.takesDataFolder) {
      EXPECT_NE(help.output.find("-C DIR"), std::string::npos);
      EXPECT_NE(help.output.find("  -C, --directory DIR"), std::string::npos);
    }
    EXPECT_EQ(runProcess({p.binary, "-h"}).output, help.output);
    const ProcessResult version = runProcess({p.binary, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string(p.name) + " " + PR2250RC_VERSION + "\n");
    EXPECT_EQ(runProcess({p.binary, "-V"}).output, version.output);
  }
}

TEST(CommandLineTest, AWrongOptionIsNamedAndPointsToHelp) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const ProcessResult wrong = runProcess({p.binary, "--bogus"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.output, std::string(p.name) + ": unknown option '--bogus'\nTry '" + p.name +
                                " --help' for more information.\n");
  }
}

TEST(CommandLineTest, HelpIsInTheLocalesCharacterSet) {
  // Given a Dutch UTF-8 locale, the help's Dutch letters should come out as UTF-8.
  const platform::ScopedLanguage dutch("nl_NL.UTF-8");  // unsets LANGUAGE meanwhile
  const char* saved = std::getenv("LC_ALL");
  const std::string before = saved ? saved : "";
  setenv("LC_ALL", "nl_NL.UTF-8", 1);
  const ProcessResult help = runProcess({PR2250RC_SIM_BINARY, "--help"});
  saved ? setenv("LC_ALL", before.c_str(), 1) : unsetenv("LC_ALL");
  EXPECT_NE(help.output.find("seri\xC3\xABle"), std::string::npos) << help.output;
}

TEST(CommandLineTest, TheModeToolNamesWhatItsCommandLacks) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "no command given"},
      {{"lst"}, "unknown command \"lst\""},
      {{"list"}, "list wants one FILE"},
      {{"write", "modes.txt"}, "write wants a LIST and an OUT file"},
      {{"list", "a", "b"}, "unexpected argument 'b'"},
      {{"list", "--", "-h", "b"}, "unexpected argument 'b'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{PR2250RC_MODE_CATALOGUE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult r = runProcess(argv);
    EXPECT_EQ(r.status, 2) << c.error;
    EXPECT_EQ(r.output, std::string("pr2250rc-modes: ") + c.error +
                            "\nTry 'pr2250rc-modes --help' for more information.\n");
  }
}

}  // namespace
}  // namespace e2e
