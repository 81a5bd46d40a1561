// A fresh directory for one test, removed with everything in it at the end.
// With fChdir the process works in it meanwhile (and goes back afterwards),
// and its user profile is a fresh one too: XDG_CONFIG_HOME points at the
// directory's "config", so the profile "Tunewell.INI" is
// config/tunewell/Tunewell.INI unless the test puts one in the directory.
#pragma once

#include <memory>
#include <string>

namespace twtest {

class ScopedEnv;

class TempDir {
 public:
  explicit TempDir(bool fChdir = false);
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string oldCwd_;
  std::unique_ptr<ScopedEnv> config_;
};

// Sets an environment variable for the life of the object; the old value
// (or its absence) comes back at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_, old_;
  bool fHadOld_;
};

// Whole contents of a file ("" when it cannot be read), and writing one.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);

}  // namespace twtest
