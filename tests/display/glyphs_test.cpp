// The info zone's glyphs as registered: the size each cell expects, the LCD
// colours only, and no two glyphs of a set alike (a mixed-up id would show
// the wrong digit).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/pmres.h"
#include "resources/ids.h"

namespace {

struct Picture {
  int cx = 0, cy = 0;
  std::vector<std::string> rgb;  // "#RRGGBB" per pixel, row 0 at the top
  bool Has(const std::string& colour) const {
    for (const auto& c : rgb)
      if (c == colour) return true;
    return false;
  }
};

// Reads a one-character-per-pixel XPM; false when it is not one.
bool Read(const char* const* xpm, Picture* p, std::string* why) {
  int colours = 0, cpp = 0;
  if (!xpm || sscanf(xpm[0], "%d %d %d %d", &p->cx, &p->cy, &colours, &cpp) != 4 || cpp != 1) {
    *why = "bad header";
    return false;
  }
  if (colours > 16) {
    *why = std::to_string(colours) + " colours";
    return false;
  }
  std::map<char, std::string> code;
  for (int i = 0; i < colours; ++i) {
    char key[4] = {}, value[16] = {};
    if (sscanf(xpm[1 + i] + 1, " %3s %15s", key, value) != 2 || strcmp(key, "c") != 0) {
      *why = "colour line " + std::to_string(i);
      return false;
    }
    code[xpm[1 + i][0]] = value;
  }
  for (int y = 0; y < p->cy; ++y) {
    const char* row = xpm[1 + colours + y];
    if (strlen(row) != static_cast<size_t>(p->cx)) {
      *why = "row " + std::to_string(y) + " length";
      return false;
    }
    for (int x = 0; x < p->cx; ++x) {
      auto it = code.find(row[x]);
      if (it == code.end()) {
        *why = "unknown pixel";
        return false;
      }
      p->rgb.push_back(it->second);
    }
  }
  return true;
}

const std::string kBlack = "#000000", kDim = "#008000", kLit = "#00FF00";

struct Set {
  const char* what;
  std::vector<ULONG> ids;
  int cx, cy;
  ULONG idBlank;  // the cell with nothing lit (0: none in the set)
};

std::vector<ULONG> Digits(ULONG id0, ULONG id1) {
  std::vector<ULONG> ids = {id0};
  for (ULONG d = 1; d <= 9; ++d) ids.push_back(id1 - (d - 1));
  return ids;
}

TEST(Glyphs, EverySetHasItsSizeAndOnlyLcdColours) {
  std::vector<Set> sets = {
      {"large digits", Digits(BMP_NUM_0, BMP_NUM_1), 21, 25, BMP_NUM_BLANK},
      {"small digits", Digits(BMP_SNUM_0, BMP_SNUM_1), 10, 13, BMP_SNUM_BLANK},
      {"colon", {BMP_COLON}, 10, 25, BMP_DCOLON},
      {"slash", {BMP_QUESLASH}, 10, 13, 0},
      {"labels", {BMP_PLAYING, BMP_STOPPED}, 50, 10, BMP_STATUS_BLANK},
      {"QUE", {BMP_QUE}, 35, 10, 0},
  };
  for (const Set& s : sets) {
    std::vector<ULONG> all = s.ids;
    if (s.idBlank) all.push_back(s.idBlank);
    std::set<std::vector<std::string>> seen;
    for (ULONG id : all) {
      Picture p;
      std::string why;
      ASSERT_TRUE(Read(TwFindBitmap(id), &p, &why)) << s.what << " " << id << ": " << why;
      EXPECT_EQ(p.cx, s.cx) << id;
      EXPECT_EQ(p.cy, s.cy) << id;
      for (const auto& c : p.rgb)
        ASSERT_TRUE(c == kBlack || c == kDim || c == kLit) << id << " uses " << c;
      // The ghost segments are dim everywhere; the blank shows nothing lit.
      if (id == s.idBlank) {
        EXPECT_TRUE(p.Has(kDim)) << id;
      }
      EXPECT_EQ(p.Has(kLit), id != s.idBlank) << id;
      EXPECT_TRUE(seen.insert(p.rgb).second) << s.what << ": " << id << " repeats another glyph";
    }
  }
}

// Splits the lit pixels of an 8 into its seven segments (4-connected pieces)
// and names them a-g by position: a top, b upper right, c lower right,
// d bottom, e lower left, f upper left, g middle.
std::map<char, std::set<int>> Segments(const Picture& eight) {
  std::vector<int> piece(eight.rgb.size(), -1);
  std::vector<std::set<int>> pieces;
  for (int start = 0; start < int(eight.rgb.size()); ++start) {
    if (eight.rgb[start] != kLit || piece[start] >= 0) continue;
    std::vector<int> todo = {start};
    piece[start] = int(pieces.size());
    pieces.emplace_back();
    while (!todo.empty()) {
      int i = todo.back();
      todo.pop_back();
      pieces.back().insert(i);
      int x = i % eight.cx, y = i / eight.cx;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int nx = x + dx, ny = y + dy, n = ny * eight.cx + nx;
        if (nx < 0 || ny < 0 || nx >= eight.cx || ny >= eight.cy) continue;
        if (eight.rgb[n] == kLit && piece[n] < 0) {
          piece[n] = piece[start];
          todo.push_back(n);
        }
      }
    }
  }
  std::map<char, std::set<int>> named;
  for (const auto& p : pieces) {
    double cx = 0, cy = 0;
    for (int i : p) {
      cx += i % eight.cx;
      cy += i / eight.cx;
    }
    cx /= double(p.size());
    cy /= double(p.size());
    bool left = cx<eight.cx * 0.3, right = cx> eight.cx * 0.6, upper = cy < eight.cy * 0.5;
    char name = left                   ? (upper ? 'f' : 'e')
                : right                ? (upper ? 'b' : 'c')
                : cy < eight.cy * 0.25 ? 'a'
                : cy > eight.cy * 0.75 ? 'd'
                                       : 'g';
    named[name].insert(p.begin(), p.end());
  }
  return named;
}

// Each digit lights exactly its segments, and draws the others as a dim
// ghost on the segments of an 8; the blank cell shows the ghost alone.
TEST(Glyphs, DigitsLightTheirSegmentsOverAFaintEight) {
  const char* lit[] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                       "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
  for (auto [id0, id1, idBlank] : {std::tuple{BMP_NUM_0, BMP_NUM_1, BMP_NUM_BLANK},
                                   std::tuple{BMP_SNUM_0, BMP_SNUM_1, BMP_SNUM_BLANK}}) {
    std::vector<ULONG> ids = Digits(id0, id1);
    ids.push_back(idBlank);
    Picture eight;
    std::string why;
    ASSERT_TRUE(Read(TwFindBitmap(ids[8]), &eight, &why));
    auto seg = Segments(eight);
    ASSERT_EQ(seg.size(), 7u) << ids[8] << ": an 8 of seven separate segments";
    for (size_t d = 0; d < ids.size(); ++d) {
      Picture p;
      ASSERT_TRUE(Read(TwFindBitmap(ids[d]), &p, &why));
      std::string want = d < 10 ? lit[d] : "", got;
      for (auto& [name, pixels] : seg) {
        size_t nLit = 0, nDim = 0;
        for (int i : pixels) {
          nLit += p.rgb[i] == kLit;
          nDim += p.rgb[i] == kDim;
        }
        if (nLit == pixels.size()) {
          got += name;
        } else {
          EXPECT_EQ(nLit, 0u) << ids[d] << " segment " << name << " half lit";
          EXPECT_GT(nDim, 0u) << ids[d] << " segment " << name << " has no ghost";
        }
      }
      EXPECT_EQ(got, want) << "glyph " << ids[d];
      for (size_t i = 0; i < p.rgb.size(); ++i) {
        if (p.rgb[i] != kBlack) {
          EXPECT_EQ(eight.rgb[i], kLit) << ids[d] << ": pixel " << i << " off the segments";
        }
      }
    }
  }
}

}  // namespace
