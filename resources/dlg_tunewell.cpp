// Templates 100 and 108 of the main control window: a frame with a dialog
// border and no title bar, and its ten bitmap buttons (dialog units).
// Template 108 differs only in the larger buttons.
#include <iterator>

#include "platform/os2.h"
#include "resources/ids.h"
#include "resources/strings.h"

namespace {

// Describes the main control window as two static dialog templates and registers both in one call
// at the end. Each template points at its own button table, while title, frame style and button
// style are shared. Both tables use the same command ids, so a button press reads the same
// whichever template is loaded.
constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_BITMAP | BS_NOPOINTERFOCUS;
static_assert(kButton == 0x80020840UL);
constexpr ULONG kFrame = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
static_assert(kFrame == 0x94000080UL);

// The text "#9001" names the bitmap (BMP_CLOSE), not the command, which is IDB_CLOSE, 101. These
// literals don't follow ids.h: renumber a bitmap there and its string here must change too.
const TWDLGITEM aButtons100[] = {
    {WC_BUTTON, "#9001", IDB_CLOSE, 143, 1, 14, 11, kButton},
    {WC_BUTTON, "#9000", IDB_OPEN, 127, 1, 14, 11, kButton},
    {WC_BUTTON, "#9008", IDB_SETTINGS, 111, 1, 14, 11, kButton},
    {WC_BUTTON, "#9009", IDB_VIEWQUEUE, 95, 1, 14, 11, kButton},
    {WC_BUTTON, "#8000", IDB_DELETE, 79, 1, 14, 11, kButton},
    {WC_BUTTON, "#9010", IDB_MIXER, 63, 1, 14, 11, kButton},
    {WC_BUTTON, "#9007", IDB_NEXT, 41, 1, 14, 11, kButton},
    {WC_BUTTON, "#9004", IDB_STOP, 28, 1, 14, 11, kButton},
    {WC_BUTTON, "#9002", IDB_PLAY, 15, 1, 14, 11, kButton},
    {WC_BUTTON, "#9006", IDB_PREVIOUS, 2, 1, 14, 11, kButton},
};

// Previous to Next step by 17 at width 18, sharing one unit of border; the rest step by 20,
// leaving gaps of 2.
const TWDLGITEM aButtons108[] = {
    {WC_BUTTON, "#9001", IDB_CLOSE, 190, 1, 18, 13, kButton},
    {WC_BUTTON, "#9000", IDB_OPEN, 170, 1, 18, 13, kButton},
    {WC_BUTTON, "#9008", IDB_SETTINGS, 150, 1, 18, 13, kButton},
    {WC_BUTTON, "#9009", IDB_VIEWQUEUE, 130, 1, 18, 13, kButton},
    {WC_BUTTON, "#8000", IDB_DELETE, 110, 1, 18, 13, kButton},
    {WC_BUTTON, "#9010", IDB_MIXER, 90, 1, 18, 13, kButton},
    {WC_BUTTON, "#9007", IDB_NEXT, 53, 1, 18, 13, kButton},
    {WC_BUTTON, "#9004", IDB_STOP, 36, 1, 18, 13, kButton},
    {WC_BUTTON, "#9002", IDB_PLAY, 19, 1, 18, 13, kButton},
    {WC_BUTTON, "#9006", IDB_PREVIOUS, 2, 1, 18, 13, kButton},
};

const TWDLGTEMPLATE aDialogs[] = {
    {DLG_TUNEWELL, szTitle, 92, 44, 360, 122, kFrame, FCF_TASKLIST, aButtons100,
     std::size(aButtons100)},
    {DLG_TUNEWELL_BIG, szTitle, 92, 44, 360, 122, kFrame, FCF_TASKLIST, aButtons108,
     std::size(aButtons108)},
};

}  // namespace

TW_RESOURCES(RegisterTunewellDialogs) {
  TwRegisterDialogs(aDialogs, std::size(aDialogs));
}
