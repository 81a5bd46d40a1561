// The profile's text form: what a person sees and edits, and how cut,
// damaged and foreign files are read.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/prf/store.h"

using tw::prf::FormatProfile;
using tw::prf::ParseProfile;
using tw::prf::Profile;
using tw::prf::Value;

namespace {

// The flag is what FormatProfile goes by: true is written as readable text, false as hex digits,
// so the same bytes under the other flag give a different line.
Value Text(std::string s) {
  return Value{true, std::move(s)};
}
Value Bin(std::string s) {
  return Value{false, std::move(s)};
}

// A profile with one of everything the writer has to spell out.
Profile Rich() {
  Profile p;
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Four binary numbers' worth of zeros sit inside the literal, so the length 8 is given by hand;
  // without it the string would end after its first byte. With the 28 more bytes the value is 36
  // long.
  p.Set("Tunewell", "WinPos",
        Bin(std::string("\x10\0\0\0\xff\xff\xff\xff", 8) + std::string(28, '\x01')));
  p.Set("Tunewell", "DefaultPath", Text("C:\\Music\\"));
  // The blanks at both ends would be lost in a plain value, so this one survives only in quotes
  // with its control characters escaped.
  p.Set("Tunewell", "ExtMixer", Text("  \"quoted\" \\ \t\n\r\x01\x7f\xff Straße "));
  p.Set("Tunewell", "Empty", Text(""));
  p.Set("Tunewell", "NewAction", Bin(std::string("\x03\0\0\0", 4)));
  p.Set("Prog1", "Program", Text("mpg123"));
  p.Set("Prog1", "Extentions", Text("*.MP3;*.MP2;"));
  p.Set("Prog1", "All", Bin(all));
  // A text that begins like a binary value must come back as text, and brackets, quotes, an equals
  // sign or a leading semicolon in a name must not be taken for syntax.
  p.Set("[odd] = \"name\"", ";key", Text("hex:not binary"));
  p.Set("Prog2", "Nothing", Bin(""));
  return p;
}

TEST(PrfFormat, WritesReadableText) {
  Profile p;
  p.Set("Tunewell", "DefaultPath", Text("C:\\Music\\"));
  // Five bytes show the grouping: a blank follows each four bytes, hence 01000000 02.
  p.Set("Tunewell", "NewAction", Bin(std::string("\x01\0\0\0\x02", 5)));
  p.Set("Tunewell", "ExtMixer", Text(" x\"y\\z\t"));
  p.Set("Tunewell", "ExtMixerTask", Text(""));
  p.Set("Prog 1", "a=b", Text("Straße"));
  EXPECT_EQ(FormatProfile(p),
            "; Tunewell profile. Edit it only while Tunewell is not running;\n"
            "; the format is described in Tunewell's README, \"The profile file\".\n"
            "\n"
            "[Tunewell]\n"
            "DefaultPath = C:\\Music\\\n"
            "NewAction = hex:01000000 02\n"
            "ExtMixer = \" x\\\"y\\\\z\\t\"\n"
            "ExtMixerTask = \"\"\n"
            "\n"
            "[Prog 1]\n"
            "\"a=b\" = Straße\n");
  EXPECT_EQ(ParseProfile(FormatProfile(Rich())), Rich());
}

TEST(PrfFormat, ReadsWhatAPersonWrites) {
  Profile p = ParseProfile(
      "\xEF\xBB\xBF# comment\r\n"
      "  [ Tunewell ]  \r\n"
      "DefaultPath=D:\\Songs\\\r\n"
      "\tExtMixer   =   \"C:\\\\bin\\\\mix\"  \r\n"
      "NewAction = HEX: 02 00 0000\r\n"
      "Blank =\r\n"
      "Twice = first\r\n"
      "; another comment\r\n"
      "[Prog1]\r\n"
      "Program = play ; not a comment\r\n"
      "[Tunewell]\r\n"
      "Twice = second\r\n");
  Profile want;
  want.Set("Tunewell", "DefaultPath", Text("D:\\Songs\\"));
  want.Set("Tunewell", "ExtMixer", Text("C:\\bin\\mix"));
  want.Set("Tunewell", "NewAction", Bin(std::string("\x02\0\0\0", 4)));
  want.Set("Tunewell", "Blank", Text(""));
  want.Set("Tunewell", "Twice", Text("second"));  // the last one counts
  want.Set("Prog1", "Program", Text("play ; not a comment"));
  EXPECT_EQ(p, want);
}

TEST(PrfFormat, SkipsDamagedLinesAndKeepsTheRest) {
  // Each damaged line sits between two good ones; only the good ones count.
  const std::string damaged[] = {
      "junk without equals",
      "= no name",
      "\"\" = empty quoted name",
      "\"unclosed = name",
      "k = \"unclosed",
      "k = \"bad escape \\q\"",
      "k = \"zero \\x00 byte\"",
      "k = \"short \\x4\"",
      "k = \"text\" trailing",
      "k = hex:0g",
      "k = hex:012",
      "k = hex:0 1",
      "\"k\" junk = v",
      std::string("k = raw\0zero", 12),
  };
  // A damaged line that was accepted would add a key that the comparison finds. The entry with a
  // zero byte has its length, 12, spelled out, or it would end as the sound line "k = raw".
  for (const std::string& bad : damaged) {
    std::string text = std::string("[A]\nbefore = 1\n") + bad + "\nafter = 2\n";
    Profile p = ParseProfile(text);
    Profile want;
    want.Set("A", "before", Text("1"));
    want.Set("A", "after", Text("2"));
    EXPECT_EQ(p, want) << bad;
  }
  // Keys after a damaged header, or before any header, belong nowhere.
  for (const char* bad : {"[unclosed", "[]", "[a] junk", "[\"a\" junk]", "[\"a\\x00\"]"}) {
    // If a bad header were merely skipped, the second "lost" would land in A; instead keys are
    // dropped until [B] opens a section again.
    Profile p =
        ParseProfile(std::string("lost = 0\n[A]\nk = 1\n") + bad + "\nlost = 2\n[B]\nk = 3\n");
    Profile want;
    want.Set("A", "k", Text("1"));
    want.Set("B", "k", Text("3"));
    EXPECT_EQ(p, want) << bad;
  }
}

TEST(PrfFormat, CutAtEveryByteGivesOnlyWholeValues) {
  const Profile full = Rich();
  const std::string text = FormatProfile(full);
  // The bound includes the full size, so both the empty and the uncut text are tried.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    Profile p = ParseProfile(std::string_view(text).substr(0, cut));
    for (const auto& app : p.Apps())
      for (const auto& e : app.entries) {
        // Only what was read is checked: a value missing after the cut is fine, a shortened one is
        // not. Program cut to "mpg1" must vanish rather than differ from "mpg123".
        const Value* v = full.Find(app.name, e.key);
        ASSERT_TRUE(v && *v == e.value) << "cut at " << cut << ": " << app.name << "/" << e.key;
      }
  }
}

TEST(PrfFormat, ForeignBytesReadWithoutHarm) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    std::string junk(4096, '\0');
    for (char& c : junk) {
      // Mostly the characters the format gives meaning to, to reach deep.
      static const char kChars[] = "[]=\"\\xhex: \t\n\r;#0aF\xff";
      // The size less one leaves out the literal's closing zero; zero bytes still come from the
      // random third.
      c = (rng() % 3) ? kChars[rng() % (sizeof kChars - 1)] : static_cast<char>(rng());
    }
    Profile p = ParseProfile(junk);
    // The junk itself can't be compared, as unreadable lines are dropped, but whatever was read
    // from it must survive writing and reading.
    EXPECT_EQ(ParseProfile(FormatProfile(p)), p);
  }
}

}  // namespace
