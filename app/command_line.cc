// Option parsing: --com1..--com4 PATH (or --comN=PATH), --help, --version.
#include "app/command_line.h"

#include <string_view>

namespace pr2250 {
namespace {

enum class Option { kCom1, kCom2, kCom3, kCom4, kHelp, kVersion };

struct OptionName {
  std::string_view name;
  Option option;
};

constexpr std::array<OptionName, 6> kOptions{{{"--com1", Option::kCom1},
                                              {"--com2", Option::kCom2},
                                              {"--com3", Option::kCom3},
                                              {"--com4", Option::kCom4},
                                              {"--help", Option::kHelp},
                                              {"--version", Option::kVersion}}};

const OptionName* findOption(std::string_view name) {
  for (const OptionName& o : kOptions)
    if (o.name == name) return &o;
  return nullptr;
}

bool takesPath(Option o) { return o <= Option::kCom4; }

}  // namespace

CommandLine parseCommandLine(int argc, const char* const argv[]) {
  CommandLine result;
  for (int i = 1; i < argc && result.error.empty(); ++i) {
    const std::string_view arg = argv[i];
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const OptionName* option = arg.starts_with("--") ? findOption(name) : nullptr;
    if (!option) {
      result.error = arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                          : "unexpected argument '" + std::string(arg) + "'";
      break;
    }
    if (!takesPath(option->option)) {
      if (equals != std::string_view::npos) {
        result.error = "option '" + std::string(name) + "' takes no value";
        break;
      }
      (option->option == Option::kHelp ? result.help : result.version) = true;
      continue;
    }
    std::string_view path;
    if (equals != std::string_view::npos) {
      path = arg.substr(equals + 1);
    } else if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("-")) {
      path = argv[++i];
    }
    if (path.empty()) {
      result.error = "option '" + std::string(name) + "' needs a device PATH";
      break;
    }
    const auto port = static_cast<size_t>(option->option);
    result.comPorts[port] = std::string(path);
    result.comOverridden[port] = true;
  }
  return result;
}

std::string usageText() {
  return "Usage: pr2250rc [--com1 PATH] [--com2 PATH] [--com3 PATH] [--com4 PATH]\n"
         "       pr2250rc --help | --version\n"
         "Remote control console for the Plessey PR 2250 HF receiver.\n"
         "\n"
         "  --comN PATH    use the serial device PATH as COMN (N is 1 to 4), for example\n"
         "                 /dev/ttyUSB0 or a name under /dev/serial/by-id/;\n"
         "                 also written --comN=PATH. Without it COM1 to COM4 are\n"
         "                 /dev/ttyS0 to /dev/ttyS3.\n"
         "  --help         show this text and exit\n"
         "  --version      show the version and exit\n";
}

}  // namespace pr2250
