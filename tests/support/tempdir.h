// A fresh directory for one test, removed with everything in it at the end.
// With fChdir the process works in it meanwhile (and goes back afterwards).
#pragma once

#include <string>

namespace twtest {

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
};

// Whole contents of a file ("" when it cannot be read), and writing one.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);

}  // namespace twtest
