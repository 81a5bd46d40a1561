// The info zone's LCD glyphs: XPM pictures drawn by scripts/make_glyphs.py.
#include "platform/pmres.h"
#include "resources/glyphs/colon_dim.xpm"
#include "resources/glyphs/colon_lit.xpm"
#include "resources/glyphs/label_blank.xpm"
#include "resources/glyphs/label_playing.xpm"
#include "resources/glyphs/label_que.xpm"
#include "resources/glyphs/label_stopped.xpm"
#include "resources/glyphs/large_0.xpm"
#include "resources/glyphs/large_1.xpm"
#include "resources/glyphs/large_2.xpm"
#include "resources/glyphs/large_3.xpm"
#include "resources/glyphs/large_4.xpm"
#include "resources/glyphs/large_5.xpm"
#include "resources/glyphs/large_6.xpm"
#include "resources/glyphs/large_7.xpm"
#include "resources/glyphs/large_8.xpm"
#include "resources/glyphs/large_9.xpm"
#include "resources/glyphs/large_blank.xpm"
#include "resources/glyphs/queue_slash.xpm"
#include "resources/glyphs/small_0.xpm"
#include "resources/glyphs/small_1.xpm"
#include "resources/glyphs/small_2.xpm"
#include "resources/glyphs/small_3.xpm"
#include "resources/glyphs/small_4.xpm"
#include "resources/glyphs/small_5.xpm"
#include "resources/glyphs/small_6.xpm"
#include "resources/glyphs/small_7.xpm"
#include "resources/glyphs/small_8.xpm"
#include "resources/glyphs/small_9.xpm"
#include "resources/glyphs/small_blank.xpm"
#include "resources/ids.h"

namespace {
// The digit ids count down: 8007 is 9 ... 8015 is 1 (small: 8017 ... 8025).
const TWBITMAPRES aGlyphs[] = {
    {BMP_COLON, xpm_colon_lit},
    {BMP_DCOLON, xpm_colon_dim},
    {BMP_QUESLASH, xpm_queue_slash},
    {BMP_NUM_BLANK, xpm_large_blank},
    {BMP_NUM_0, xpm_large_0},
    {BMP_NUM_1, xpm_large_1},
    {BMP_NUM_1 - 1, xpm_large_2},
    {BMP_NUM_1 - 2, xpm_large_3},
    {BMP_NUM_1 - 3, xpm_large_4},
    {BMP_NUM_1 - 4, xpm_large_5},
    {BMP_NUM_1 - 5, xpm_large_6},
    {BMP_NUM_1 - 6, xpm_large_7},
    {BMP_NUM_1 - 7, xpm_large_8},
    {BMP_NUM_9, xpm_large_9},
    {BMP_SNUM_BLANK, xpm_small_blank},
    {BMP_SNUM_0, xpm_small_0},
    {BMP_SNUM_1, xpm_small_1},
    {BMP_SNUM_1 - 1, xpm_small_2},
    {BMP_SNUM_1 - 2, xpm_small_3},
    {BMP_SNUM_1 - 3, xpm_small_4},
    {BMP_SNUM_1 - 4, xpm_small_5},
    {BMP_SNUM_1 - 5, xpm_small_6},
    {BMP_SNUM_1 - 6, xpm_small_7},
    {BMP_SNUM_1 - 7, xpm_small_8},
    {BMP_SNUM_9, xpm_small_9},
    {BMP_QUE, xpm_label_que},
    {BMP_PLAYING, xpm_label_playing},
    {BMP_STOPPED, xpm_label_stopped},
    {BMP_STATUS_BLANK, xpm_label_blank},
};
// The table writes digit d as BMP_NUM_1 - (d - 1), so 7 is 8015 - 6 = 8009, but names 9 by its own
// id. This check ties the two ends together for both sizes: 8015 - 8 = 8007 and 8025 - 8 = 8017.
// If one end moves in ids.h, the build stops instead of digits landing on wrong ids. Zero lies
// outside the run and needs its own id: counting on from 1 would give 8016, which is
// BMP_SNUM_BLANK.
static_assert(BMP_NUM_1 - 8 == BMP_NUM_9 && BMP_SNUM_1 - 8 == BMP_SNUM_9);
}  // namespace

// Hands over the whole glyph table at once: 29 rows, one for each id from 8003 to 8031.
TW_RESOURCES(RegisterGlyphs) {
  // The division gives the row count only because aGlyphs is a true array here; through a pointer
  // it would be wrong. A row added above is counted without a change here.
  TwRegisterBitmaps(aGlyphs, sizeof aGlyphs / sizeof aGlyphs[0]);
}
