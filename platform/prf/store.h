// The profile store inside the layer: the in-memory model of one profile,
// its text form, and the atomic file replace. The Prf* calls sit on top.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tw::prf {

struct Value {
  bool fText = false;  // a text has no zero byte; its terminator is implied
  std::string bytes;
  bool operator==(const Value&) const = default;
};

// Applications and keys in the order they first appeared, with an index for
// lookups so that a large foreign file does not make reading quadratic.
class Profile {
 public:
  const Value* Find(std::string_view app, std::string_view key) const;
  bool HasApp(std::string_view app) const;
  // Each returns whether the profile changed.
  bool Set(std::string_view app, std::string_view key, Value value);
  bool RemoveKey(std::string_view app, std::string_view key);
  bool RemoveApp(std::string_view app);

  // Names, each with its zero byte, and one final zero byte.
  std::string AppList() const;
  std::string KeyList(std::string_view app) const;

  struct Entry {
    std::string key;
    Value value;
    bool operator==(const Entry&) const = default;
  };
  struct App {
    std::string name;
    std::vector<Entry> entries;
    bool operator==(const App& o) const { return name == o.name && entries == o.entries; }
  };
  const std::vector<App>& Apps() const { return apps_; }
  bool operator==(const Profile& o) const { return apps_ == o.apps_; }

 private:
  const App* FindApp(std::string_view app) const;
  void Reindex();
  static void ReindexApp(App& a, std::unordered_map<std::string, size_t>& idx);

  std::vector<App> apps_;
  std::unordered_map<std::string, size_t> appIndex_;
  std::vector<std::unordered_map<std::string, size_t>> keyIndex_;  // per app
};

// Reads the text form; lines that do not make sense are skipped, and
// counted in *pcSkipped when it is given (blank and comment lines are not).
Profile ParseProfile(std::string_view text, size_t* pcSkipped = nullptr);
// Writes the text form; ParseProfile(FormatProfile(p)) == p for every p.
std::string FormatProfile(const Profile& p);

// Reads a regular file of at most kMaxFileSize bytes (the rest is ignored).
// false with errno set when it cannot be read; a missing file gives ENOENT.
inline constexpr size_t kMaxFileSize = 16u << 20;
bool ReadProfileFile(const std::string& path, std::string* text);
// Replaces path with content: temporary file in the same directory, fsync,
// rename, so a crash leaves the old or the new file whole. Keeps the old
// file's permissions, writes through a symbolic link (a dangling one creates
// its target), refuses a file the caller may not write, and removes what
// writers killed in the middle of a replacement left behind. false (nothing
// changed) on any failure.
bool WriteFileAtomically(const std::string& path, std::string_view content);

// Test hook: the next writes of WriteFileAtomically fail (as on a full disk)
// after cb bytes of the temporary file; a negative cb switches it off.
void SetWriteFaultForTest(long cb);

}  // namespace tw::prf
