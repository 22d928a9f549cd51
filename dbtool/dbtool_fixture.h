// SPDX-License-Identifier: GPL-3.0-or-later
// A data directory in a temporary folder for the database tool's tests: a catalogue of
// the modes the test names, records laid out by hand, and the tool run in-process.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "database/keyed_collection.h"
#include "database/mode_catalogue.h"
#include "database/object_stream.h"
#include "dbtool/commands.h"
#include "platform/system/data_dir.h"
#include "platform/system/io_failure.h"
#include "platform/system/temp_dir.h"

namespace pr2250::dbtool {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class DbToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeCatalogue(temp, {"AM", "CW", "FAX", "NAVTEX", "RTTY", "UNKNOWN", "USB", "VOLMET"});
  }

  static void writeCatalogue(const platform::TempDir& dir, const std::vector<std::string>& names) {
    platform::RealDataDir data(dir.path());
    const auto catalogue = BuildModeCatalogue(names);
    ObjectStream out(data, kModeCatalogueFileName, ObjectStream::Mode::kCreate);
    out.putObject(catalogue.get());
    out.close();
  }
  void writeRecords(const std::vector<fixtures::Bytes>& records) {
    temp.write("LISTFREQ.HRD", fixtures::Concat(records));
  }
  void writeText(const std::string& name, const std::string& text) {
    temp.write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string readText(const std::string& name) const {
    const std::vector<uint8_t> bytes = temp.read(name);
    return {bytes.begin(), bytes.end()};
  }

  // What a command says first of records written without an index.
  std::string rebuiltIndexLine() const {
    return "pr2250rc-db: " + temp.file("FREQLIST.NDX") +
           ": none; the index was rebuilt from LISTFREQ.HRD, no entry is marked for scanning\n";
  }

  // Runs pr2250rc-db -C `dir` with the arguments.
  static ToolRun runIn(const platform::TempDir& dir, std::vector<std::string> args,
                       const std::string& input = "") {
    args.insert(args.begin(), {"-C", dir.path()});
    std::istringstream in(input);
    std::ostringstream out, err;
    ToolRun run;
    run.status = RunDbTool(args, platform::TextCharset::kUtf8, in, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
  }
  ToolRun run(std::vector<std::string> args, const std::string& input = "") {
    return runIn(temp, std::move(args), input);
  }
  // Imports `text` as a file of the format given (or guessed) with further options.
  ToolRun importText(const std::string& text, std::vector<std::string> options = {}) {
    writeText("list.in", text);
    options.insert(options.begin(), {"import", temp.file("list.in")});
    return run(options);
  }

  const platform::ScopedIoFailureHandler throwing{[](const platform::IoFailure& f) { throw f; }};
  platform::TempDir temp;
};

}  // namespace pr2250::dbtool
