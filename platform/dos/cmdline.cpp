// The command line in drive form: glibc hands argc and argv to the
// functions of .init_array, so the arguments are rewritten before main
// runs. Linked in by platform/entry.h only; test programs keep their own
// command lines.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

bool IsDriveForm(const std::string& arg) {
  return arg.size() >= 3 && ((arg[0] >= 'A' && arg[0] <= 'Z') || (arg[0] >= 'a' && arg[0] <= 'z')) &&
         arg[1] == ':' && arg[2] == '\\';
}

// An absolute host path in drive form: C: is the host's root.
std::string DriveForm(const std::string& host) {
  std::string out = "C:";
  for (char c : host) out += c == '/' ? '\\' : c;
  return out;
}

std::string ToDriveForm(const std::string& arg) {
  if (arg.empty() || IsDriveForm(arg)) return arg;
  std::filesystem::path p(arg);
  if (!p.is_absolute()) {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return arg;
    p = cwd / p;
  }
  // "./a" and "x/../a" name the same file as "a"; the program shows the name.
  return DriveForm(p.lexically_normal().string());
}

std::vector<std::string>& Storage() {
  static std::vector<std::string> args;  // lives as long as argv
  return args;
}

void DriveFormArguments(int argc, char** argv, char**) {
  if (argc < 2 || !argv) return;
  auto& args = Storage();
  args.reserve(static_cast<size_t>(argc));
  for (int i = 1; i < argc; ++i) {
    args.push_back(ToDriveForm(argv[i]));
    argv[i] = args.back().data();
  }
}

[[gnu::used, gnu::section(".init_array")]] void (*const twDriveFormArguments)(int, char**,
                                                                              char**) =
    DriveFormArguments;

}  // namespace

extern "C" const int TwEntryLinked = 1;
