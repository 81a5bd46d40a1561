/*
 * Creates a uniquely named directory and, on request, moves the process and its XDG_CONFIG_HOME
 * into it. The destructor undoes this in reverse, with ScopedEnv bringing back the variable.
 */
#include "tests/support/tempdir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace twtest {

TempDir::TempDir(bool fChdir) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tw-test-XXXXXX").string();
  // mkdtemp replaces the X's in tmpl itself, so tmpl then holds the real path.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  if (fChdir) {
    oldCwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
    config_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", path_ + "/config");
  }
}

TempDir::~TempDir() {
  config_.reset();
  std::error_code ec;
  // Leaves the directory before removing it; the error code keeps the destructor from throwing.
  if (!oldCwd_.empty()) std::filesystem::current_path(oldCwd_, ec);
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  const char* old = getenv(name);
  fHadOld_ = old != nullptr;
  // Copied before setenv, which may invalidate the pointer from getenv.
  if (old) old_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (fHadOld_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

}  // namespace twtest
