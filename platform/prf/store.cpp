// The profile model and its text form (see README.md, "The profile file").
#include "platform/prf/store.h"

#include <algorithm>

namespace tw::prf {

// ---- Model -------------------------------------------------------------------

const Profile::App* Profile::FindApp(std::string_view app) const {
  auto it = appIndex_.find(std::string(app));
  return it == appIndex_.end() ? nullptr : &apps_[it->second];
}

bool Profile::HasApp(std::string_view app) const {
  return FindApp(app) != nullptr;
}

// The result points into the stored entries, so it must not be kept across a Set or a removal,
// which may move them. keyIndex_ runs parallel to apps_: one position serves both.
const Value* Profile::Find(std::string_view app, std::string_view key) const {
  auto it = appIndex_.find(std::string(app));
  if (it == appIndex_.end()) return nullptr;
  const auto& keys = keyIndex_[it->second];
  auto k = keys.find(std::string(key));
  return k == keys.end() ? nullptr : &apps_[it->second].entries[k->second].value;
}

// Returns false when the stored value already equals the new one. New applications and keys go to
// the end, so the positions held in the indexes stay right without a rebuild, and a changed value
// keeps its place.
bool Profile::Set(std::string_view app, std::string_view key, Value value) {
  auto it = appIndex_.find(std::string(app));
  size_t ia;
  if (it == appIndex_.end()) {
    ia = apps_.size();
    apps_.push_back(App{std::string(app), {}});
    keyIndex_.emplace_back();
    appIndex_.emplace(std::string(app), ia);
  } else {
    ia = it->second;
  }
  App& a = apps_[ia];
  auto& keys = keyIndex_[ia];
  auto k = keys.find(std::string(key));
  if (k != keys.end()) {
    Value& v = a.entries[k->second].value;
    if (v == value) return false;
    v = std::move(value);
    return true;
  }
  // The size is taken before push_back: with two entries present the new one is recorded at 2,
  // where it then lands.
  keys.emplace(std::string(key), a.entries.size());
  a.entries.push_back(Entry{std::string(key), std::move(value)});
  return true;
}

void Profile::ReindexApp(App& a, std::unordered_map<std::string, size_t>& idx) {
  idx.clear();
  for (size_t i = 0; i < a.entries.size(); ++i) idx.emplace(a.entries[i].key, i);
}

// Needed after an application is erased: those behind it move down by one, so both the positions
// in appIndex_ and the pairing of keyIndex_ with apps_ are stale. Everything is rebuilt from
// apps_.
void Profile::Reindex() {
  appIndex_.clear();
  keyIndex_.assign(apps_.size(), {});
  for (size_t i = 0; i < apps_.size(); ++i) {
    appIndex_.emplace(apps_[i].name, i);
    ReindexApp(apps_[i], keyIndex_[i]);
  }
}

bool Profile::RemoveKey(std::string_view app, std::string_view key) {
  auto it = appIndex_.find(std::string(app));
  if (it == appIndex_.end()) return false;
  size_t ia = it->second;
  auto& keys = keyIndex_[ia];
  auto k = keys.find(std::string(key));
  if (k == keys.end()) return false;
  App& a = apps_[ia];
  a.entries.erase(a.entries.begin() + static_cast<std::ptrdiff_t>(k->second));
  if (a.entries.empty()) {
    // An application exists only while it has keys.
    apps_.erase(apps_.begin() + static_cast<std::ptrdiff_t>(ia));
    // This replaces the maps in keyIndex_, so the reference keys and the iterator k are dead from
    // here on.
    Reindex();
  } else {
    // Later entries moved down: of a, b, c, erasing b takes c from 2 to 1. No application moved,
    // so this one map is enough.
    ReindexApp(a, keys);
  }
  return true;
}

bool Profile::RemoveApp(std::string_view app) {
  auto it = appIndex_.find(std::string(app));
  if (it == appIndex_.end()) return false;
  apps_.erase(apps_.begin() + static_cast<std::ptrdiff_t>(it->second));
  Reindex();
  return true;
}

// Applications A and Bc give the six bytes A, 0, B, c, 0, 0. Without applications only the final
// zero byte remains.
std::string Profile::AppList() const {
  std::string s;
  for (const auto& a : apps_) {
    s += a.name;
    s += '\0';
  }
  s += '\0';
  return s;
}

// An unknown application gives the same single zero byte as an empty list; Contents tells them
// apart by asking HasApp first.
std::string Profile::KeyList(std::string_view app) const {
  std::string s;
  if (const App* a = FindApp(app)) {
    for (const auto& e : a->entries) {
      s += e.key;
      s += '\0';
    }
  }
  s += '\0';
  return s;
}

// ---- Text form -------------------------------------------------------------------

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char kHex[] = "0123456789abcdef";

// Length of the well-formed UTF-8 sequence at s[i], 0 if there is none.
size_t Utf8SeqLen(std::string_view s, size_t i) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the range
  // tests.
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // 0xC0 and 0xC1 are left out, since they could only begin overlong forms of ASCII characters.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Comes before the continuation bytes are looked at, so a sequence cut off by the end of s is
  // never read past it.
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8SeqLen(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool HasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return IsControl(static_cast<unsigned char>(c)); });
}

// Letter case is ignored, and writer and reader share this test: a text such as "Hex: 12" gets
// quoted and so does not come back as binary.
bool StartsWithHexTag(std::string_view s) {
  if (s.size() < 4) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(s[0]) == 'h' && lower(s[1]) == 'e' && lower(s[2]) == 'x' && s[3] == ':';
}

// A name may stand bare when reading it back bare gives it unchanged.
bool NameCanBeBare(std::string_view s) {
  // These are the forms the reader would change: Trim drops outer blanks, a leading ';' or '#'
  // makes the line a comment, and brackets, '=' or quotes would be taken as syntax.
  if (s.empty() || IsBlank(s.front()) || IsBlank(s.back())) return false;
  if (s.front() == ';' || s.front() == '#') return false;
  if (s.find_first_of("[]=\"") != std::string_view::npos) return false;
  return !HasControl(s) && IsValidUtf8(s);
}

// A text may stand bare (unquoted) on the same condition, and must not look
// like a quoted text or a binary value.
bool TextCanBeBare(std::string_view s) {
  if (s.empty() || IsBlank(s.front()) || IsBlank(s.back())) return false;
  if (s.front() == '"' || StartsWithHexTag(s)) return false;
  return !HasControl(s) && IsValidUtf8(s);
}

// The result is always one line of valid UTF-8. Well-formed sequences are copied whole; a byte
// that belongs to none is escaped alone, 0xFF as \xff, and the scan resumes at the next byte.
void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = Utf8SeqLen(s, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (n == 0 || IsControl(c)) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      n = 1;
    } else {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    i += 1;
  }
  out += '"';
}

void AppendName(std::string& out, std::string_view s) {
  if (NameCanBeBare(s))
    out += s;
  else
    AppendQuoted(out, s);
}

void AppendValue(std::string& out, const Value& v) {
  if (v.fText) {
    if (TextCanBeBare(v.bytes))
      out += v.bytes;
    else
      AppendQuoted(out, v.bytes);
    return;
  }
  // Bytes 01 02 03 04 ff are written as "hex:01020304 ff"; ParseHex skips the blank between
  // groups. An empty value is the bare tag, which reads back as empty binary data.
  out += "hex:";
  for (size_t i = 0; i < v.bytes.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += ' ';
    unsigned char c = static_cast<unsigned char>(v.bytes[i]);
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
}

// Reads a quoted text at the start of s (which begins with '"'). On success
// stores the text and the rest of s after the closing quote. A zero byte in
// the result is refused: names and texts are zero-terminated.
bool ParseQuoted(std::string_view s, std::string* out, std::string_view* rest) {
  out->clear();
  for (size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      *rest = s.substr(i + 1);
      return true;
    }
    if (c == '\0') return false;
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\': *out += '\\'; break;
      case '"': *out += '"'; break;
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      case 't': *out += '\t'; break;
      case 'x': {
        // At this point i stands on the 'x', so both digits must lie within s. For \x41 the byte
        // is 4 * 16 + 1 = 65.
        if (i + 2 >= s.size()) return false;
        int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
        if (h < 0 || l < 0 || (h == 0 && l == 0)) return false;
        *out += static_cast<char>(h * 16 + l);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return false;  // no closing quote: the line was cut
}

bool ParseHex(std::string_view s, std::string* out) {
  out->clear();
  // Holds the first digit of a byte until its second arrives, -1 between bytes: "3f" gives 3 * 16
  // + 15 = 63. A digit left over at the end makes the whole value fail.
  int high = -1;
  for (char c : s) {
    if (IsBlank(c)) {
      if (high >= 0) return false;  // a byte is two digits together
      continue;
    }
    int d = HexDigit(c);
    if (d < 0) return false;
    if (high < 0) {
      high = d;
    } else {
      *out += static_cast<char>(high * 16 + d);
      high = -1;
    }
  }
  return high < 0;
}

// A name in a section header or before '=': quoted, or bare up to stop.
bool ParseName(std::string_view s, char stop, std::string* name, std::string_view* rest) {
  if (!s.empty() && s.front() == '"') {
    if (!ParseQuoted(s, name, rest)) return false;
    *rest = Trim(*rest);
    if (rest->empty() || rest->front() != stop) return false;
  } else {
    // The first stop character ends a bare name: "a=b=c" is the key a with the text "b=c". A name
    // holding '=' therefore has to be quoted.
    size_t end = s.find(stop);
    if (end == std::string_view::npos) return false;
    std::string_view bare = Trim(s.substr(0, end));
    if (bare.find('\0') != std::string_view::npos) return false;
    *name = std::string(bare);
    *rest = s.substr(end);
  }
  rest->remove_prefix(1);  // the stop character
  return !name->empty();
}

}  // namespace

// Works line by line and never fails as a whole: a line that cannot be read is counted and
// skipped, the rest still loads. PrfOpenProfile keeps the original text when the count is not
// zero.
Profile ParseProfile(std::string_view text, size_t* pcSkipped) {
  size_t cSkipped = 0;
  Profile p;
  // A UTF-8 byte order mark, as some editors put at the start, would otherwise spoil the first
  // line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool fInApp = false;
  std::string app, key, bytes;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    // Tunewell ends every line; a last line without its end may have been
    // cut, so it counts only when its form shows that it is whole.
    bool fComplete = nl != std::string_view::npos;
    std::string_view line = text.substr(0, fComplete ? nl : text.size());
    text.remove_prefix(fComplete ? nl + 1 : text.size());
    // Lets a file with CR LF line ends read the same; a bare text would otherwise keep the CR.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;

    std::string_view rest;
    if (line.front() == '[') {
      // A damaged header leaves the keys after it without an application.
      fInApp = ParseName(Trim(line.substr(1)), ']', &app, &rest) && Trim(rest).empty();
      if (!fInApp) ++cSkipped;
      continue;
    }
    // After a damaged header each key line is counted here too, rather than being filed under the
    // previous application.
    if (!fInApp || !ParseName(line, '=', &key, &rest)) {
      ++cSkipped;
      continue;
    }
    rest = Trim(rest);
    Value v;
    if (!rest.empty() && rest.front() == '"') {
      std::string_view after;
      // fComplete is not asked here: the closing quote itself proves that the text is whole. Only
      // blanks may follow it.
      if (!ParseQuoted(rest, &bytes, &after) || !Trim(after).empty()) {
        ++cSkipped;
        continue;
      }
      v.fText = true;
    } else if (StartsWithHexTag(rest)) {
      // Hex digits have no closing mark: "hex:0102" could be the start of a longer value, so
      // without a line end it is not believed.
      if (!fComplete || !ParseHex(rest.substr(4), &bytes)) {
        ++cSkipped;
        continue;
      }
    } else {
      if (!fComplete || rest.find('\0') != std::string_view::npos) {
        ++cSkipped;
        continue;
      }
      bytes = std::string(rest);
      v.fText = true;
    }
    // The move leaves bytes unspecified, which is harmless because each branch above clears or
    // assigns it before filling in the next value.
    v.bytes = std::move(bytes);
    // Only Set creates applications, so a header without readable keys leaves none behind, and a
    // second header of the same name adds to the first.
    p.Set(app, key, std::move(v));  // a repeated key: the last one counts
  }
  if (pcSkipped) *pcSkipped = cSkipped;
  return p;
}

// Writes from the model alone, so comments and skipped lines of the file that was read do not come
// back. Names and values are quoted where needed for ParseProfile to return them unchanged.
std::string FormatProfile(const Profile& p) {
  std::string out =
      "; Tunewell profile. Edit it only while Tunewell is not running;\n"
      "; the format is described in Tunewell's README, \"The profile file\".\n";
  for (const auto& a : p.Apps()) {
    out += "\n[";
    AppendName(out, a.name);
    out += "]\n";
    for (const auto& e : a.entries) {
      AppendName(out, e.key);
      out += " = ";
      AppendValue(out, e.value);
      out += '\n';
    }
  }
  return out;
}

}  // namespace tw::prf
