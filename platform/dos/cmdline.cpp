// The command line in drive form: glibc hands argc and argv to the
// functions of .init_array, so the arguments are rewritten before main
// runs. Linked in by platform/entry.h only; test programs keep their own
// command lines.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/dos/startturn.h"

namespace {

bool IsDriveForm(const std::string& arg) {
  return arg.size() >= 3 &&
         ((arg[0] >= 'A' && arg[0] <= 'Z') || (arg[0] >= 'a' && arg[0] <= 'z')) && arg[1] == ':' &&
         arg[2] == '\\';
}

// A host path in drive form, made absolute against the working directory
// first. One in drive form already stays as it is. One that drive form
// cannot hold (a '\' inside a host name would read as a separator and name
// another file) stays as the host gave it, without a drive, so that the
// program can name it when it refuses it. Nor is a relative path resolved
// when the working directory is gone. A local file URI (launchers and
// browsers may pass "file:///music/a%20b.mp3") names its host path.
std::string ToDriveForm(const std::string& given) {
  std::string arg = given;
  std::string host;
  if (tw::dos::FileUriToHost(given, &host)) arg = host;
  if (arg.empty() || IsDriveForm(arg)) return arg;
  if (!tw::dos::HasDriveForm(arg)) return arg;
  if (arg[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return arg;
  }
  return tw::dos::HostToDrive(arg);
}

std::vector<std::string>& Storage() {
  static std::vector<std::string> args;  // lives as long as argv
  return args;
}

void DriveFormArguments(int argc, char** argv, char**) {
  // Copies started one after another go on in that order (startturn.h).
  tw::dos::TakeStartTurn();
  if (argc < 2 || !argv) return;
  auto& args = Storage();
  args.reserve(static_cast<size_t>(argc));
  for (int i = 1; i < argc; ++i) {
    args.push_back(ToDriveForm(argv[i]));
    argv[i] = args.back().data();
  }
}

[[gnu::used,
  gnu::section(".init_array")]] void (*const twDriveFormArguments)(int, char**,
                                                                   char**) = DriveFormArguments;

}  // namespace

extern "C" const int TwEntryLinked = 1;
