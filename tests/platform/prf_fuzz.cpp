// Fuzz target for the profile reader: any bytes parse without harm, what
// was read is written back and read again unchanged, and a cut of the
// written text gives only values that were there whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/prf/store.h"

using tw::prf::FormatProfile;
using tw::prf::ParseProfile;
using tw::prf::Profile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Profile p = ParseProfile(input);
  std::string text = FormatProfile(p);
  Profile again = ParseProfile(text);
  if (!(again == p) || FormatProfile(again) != text) abort();

  // The lists the Prf calls hand out: one zero byte per name plus the last.
  std::string apps = p.AppList();
  size_t zeros = 0;
  for (char c : apps) zeros += c == '\0';
  if (zeros != p.Apps().size() + 1 || apps.back() != '\0') abort();

  size_t cut = text.empty() ? 0 : size % (text.size() + 1);
  Profile part = ParseProfile(std::string_view(text).substr(0, cut));
  for (const auto& app : part.Apps())
    for (const auto& e : app.entries) {
      const tw::prf::Value* v = p.Find(app.name, e.key);
      if (!v || !(*v == e.value)) abort();
    }
  return 0;
}
