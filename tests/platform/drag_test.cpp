// Drag information on the null backend: what a window reads of dropped files
// through the Drg* calls, and that no block outlives its message.
#include "platform/core/drag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/os2.h"
#include "tests/support/recorder.h"

using tw::drag::DragFile;
using twtest::Rec;
using twtest::Recorder;

namespace {

std::string Name(HSTR h) {
  std::string s(DrgQueryStrNameLen(h) + 1, '\0');
  s.resize(DrgQueryStrName(h, static_cast<ULONG>(s.size()), s.data()));
  return s;
}

// What the window read during each drop: container + source of every item.
std::vector<std::vector<std::string>> g_read;

MRESULT ReadItems(MPARAM mp1, bool fFree) {
  auto* p = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
  EXPECT_TRUE(DrgAccessDraginfo(p));
  std::vector<std::string> v;
  for (ULONG i = 0; i < DrgQueryDragitemCount(p); i++) {
    PDRAGITEM it = DrgQueryDragitemPtr(p, i);
    v.push_back(Name(it->hstrContainerName) + "|" + Name(it->hstrSourceName));
  }
  EXPECT_EQ(DrgQueryDragitemPtr(p, DrgQueryDragitemCount(p)), nullptr);
  g_read.push_back(v);
  if (fFree) {
    EXPECT_TRUE(DrgFreeDraginfo(p));
  }
  return 0;
}

TEST(Drag, HostPathsBecomeDirectoryAndNameInDriveForm) {
  tw::dos::SetDriveRoot('M', "/srv/music");
  std::vector<DragFile> files = tw::drag::FilesFromHostPaths(
      {"/home/ann/Music/Song.mp3", "/x.wav", "/srv/music/Rock/Ä b;c.ogg", "/",
       "/tmp/dl/..\\..\\home/ann/thesis.mp3"});
  tw::dos::SetDriveRoot('M', "");
  // The root names no file; a name with a backslash would name another one.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].container, "C:\\home\\ann\\Music\\");
  EXPECT_EQ(files[0].source, "Song.mp3");
  EXPECT_EQ(files[1].container, "C:\\");
  EXPECT_EQ(files[1].source, "x.wav");
  EXPECT_EQ(files[2].container, "M:\\Rock\\");
  EXPECT_EQ(files[2].source, "Ä b;c.ogg");
}

TEST(Drag, DropDeliversTheItemsAndNothingOutlivesTheMessage) {
  twtest::Pm pm;
  Recorder::Register(pm.hab);
  HWND hwnd = Recorder::Create(HWND_OBJECT, 500);
  const std::vector<DragFile> files = {
      {"C:\\a\\", "1.mp3"}, {"C:\\b c\\", "2 ü.mp3"}, {"C:\\", "3.wav"}};
  for (bool fFree : {true, false}) {  // the window frees it, or leaves it to the layer
    g_read.clear();
    Recorder::Reset();
    Recorder::Reply(DM_DRAGOVER,
                    [](HWND, MPARAM, MPARAM) { return MRFROM2SHORT(DOR_DROP, DO_UNKNOWN); });
    Recorder::Reply(DM_DROP, [fFree](HWND, MPARAM mp1, MPARAM) { return ReadItems(mp1, fFree); });
    EXPECT_TRUE(tw::drag::DragOver(hwnd, files, POINTL{10, 20}));
    tw::drag::Drop(hwnd, files, POINTL{10, 20});
    ASSERT_EQ(g_read.size(), 1u);
    EXPECT_EQ(g_read[0],
              (std::vector<std::string>{"C:\\a\\|1.mp3", "C:\\b c\\|2 ü.mp3", "C:\\|3.wav"}));
    EXPECT_EQ(tw::drag::LiveCount(), 0u);
  }
  // A window that does not answer DOR_DROP refuses the drag.
  Recorder::Reset();
  EXPECT_FALSE(tw::drag::DragOver(hwnd, files, POINTL{0, 0}));
  Recorder::Reply(DM_DRAGOVER,
                  [](HWND, MPARAM, MPARAM) { return MRFROM2SHORT(DOR_NODROP, DO_UNKNOWN); });
  EXPECT_FALSE(tw::drag::DragOver(hwnd, files, POINTL{0, 0}));
  Recorder::Reset();
  WinDestroyWindow(hwnd);
}

TEST(Drag, FreedOrForeignInformationAndShortBuffers) {
  PDRAGINFO p = tw::drag::Create({{"C:\\Müsic\\", "a.mp3"}}, 5, 6);
  ASSERT_TRUE(DrgAccessDraginfo(p));
  EXPECT_EQ(p->cditem, 1u);
  EXPECT_EQ(p->xDrop, 5);
  EXPECT_EQ(p->yDrop, 6);
  EXPECT_EQ(p->hwndSource, 0u);
  HSTR h = DrgQueryDragitemPtr(p, 0)->hstrContainerName;

  struct Case {
    ULONG cb;
    const char* want;  // never half a UTF-8 character
  } cases[] = {{1, ""},      {4, "C:\\"},   {5, "C:\\M"},
               {6, "C:\\M"}, {7, "C:\\Mü"}, {100, "C:\\Müsic\\"}};
  for (const Case& c : cases) {
    char buf[100];
    memset(buf, 'x', sizeof buf);
    ULONG n = DrgQueryStrName(h, c.cb, buf);
    EXPECT_STREQ(buf, c.want) << c.cb;
    EXPECT_EQ(n, strlen(c.want)) << c.cb;
  }
  EXPECT_EQ(DrgQueryStrNameLen(h), strlen("C:\\Müsic\\"));

  EXPECT_TRUE(DrgFreeDraginfo(p));
  // Now stale: every call is an error return.
  EXPECT_FALSE(DrgFreeDraginfo(p));
  EXPECT_FALSE(DrgAccessDraginfo(p));
  EXPECT_EQ(DrgQueryDragitemCount(p), 0u);
  EXPECT_EQ(DrgQueryDragitemPtr(p, 0), nullptr);
  EXPECT_EQ(DrgQueryStrNameLen(h), 0u);
  char buf[8] = "x";
  EXPECT_EQ(DrgQueryStrName(h, sizeof buf, buf), 0u);
  EXPECT_STREQ(buf, "");
  DRAGINFO foreign{};
  EXPECT_FALSE(DrgAccessDraginfo(&foreign));
  EXPECT_FALSE(DrgAccessDraginfo(nullptr));
  EXPECT_EQ(DrgQueryStrName(h, 0, nullptr), 0u);
}

}  // namespace
