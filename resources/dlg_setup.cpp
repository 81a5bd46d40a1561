// Templates of the setup notebook: the notebook dialog 500 with its OK
// button, the General page 600 and the About page 816 (dialog units).
// The two mixer labels and "by" are two units taller than the line they sit
// on, around the same middle, so the dialog font's descenders fit; "Bitmaped
// Background" starts two units further left and is wider, so it fits.
#include <iterator>

#include "platform/os2.h"
#include "resources/ids.h"

namespace {

// WS_GROUP and WS_TABSTOP come on top of the BKS_ flags, so the keyboard can reach the notebook as
// a group of its own.
constexpr ULONG kNotebook = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BKS_TABTEXTCENTER |
                            BKS_TABBEDDIALOG | BKS_SPIRALBIND | BKS_MAJORTABBOTTOM |
                            BKS_BACKPAGESTR;
// Pins the combined value, so a changed platform constant stops the build instead of altering the
// notebook: 0x80030000 is the three WS_ flags, 0x8C84 the five BKS_ ones.
static_assert(kNotebook == 0x80038C84UL);
constexpr ULONG kPush = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr ULONG kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// No WS_TABSTOP here: the first button of a radio group adds it together with WS_GROUP, and the
// arrow keys reach the rest.
constexpr ULONG kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;
// WS_GROUP also ends the group before the box. A radio group therefore stops at the next box, and
// checking a button clears only those in its own group.
constexpr ULONG kGroup = WS_VISIBLE | WS_GROUP | SS_GROUPBOX;
constexpr ULONG kEntry = WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL;
// Text is centred vertically on a single line, so a label can grow evenly above and below without
// its text moving. Longer text needs one item per line.
constexpr ULONG kLabel = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER;
constexpr ULONG kCentred = WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER;
// The item's text is "#" and a resource number. It is a string, so the compiler will not notice
// when an id in resources/ids.h changes.
constexpr ULONG kBitmap = WS_VISIBLE | SS_BITMAP;
constexpr LONG kRed = 0xC81E1E;     // RGB 200, 30, 30
constexpr LONG kViolet = 0xC80AE6;  // RGB 200, 10, 230

// Coordinates count up from the bottom left: OK fills 0 to 12, and the notebook runs from 13 to
// 208, the dialog's full height.
const TWDLGITEM aNotebook[] = {
    {WC_NOTEBOOK, "", ID_NOTEBOOK, 0, 13, 239, 195, kNotebook},
    {WC_BUTTON, "OK", IDB_SETUPOK, 0, 0, 40, 12, kPush},
};

// Order matters: the three queuing radio buttons must stay together, between the one with WS_GROUP
// and the "Look & Feel" box. The boxes stack with a one-unit gap: Behaviour ends at 2 + 47 = 49,
// the middle row spans 50 to 97, and the mixer box starts at 98. "Randomize Queue" starts disabled
// and takes no input until code enables it.
const TWDLGITEM aGeneral[] = {
    {WC_STATIC, "General Tunewell Settings", ID_GENERALBOX, 0, 0, 188, 149, WS_GROUP | SS_GROUPBOX},
    {WC_STATIC, "External Mixer", ID_MIXERBOX, 5, 98, 179, 45, kGroup},
    {WC_STATIC, "Mixer Executable", IDT_MIXEREXE, 9, 129, 131, 8, kLabel},
    {WC_ENTRYFIELD, "", IDE_MIXEREXE, 10, 120, 133, 8, kEntry},
    {WC_BUTTON, "Find", IDB_FINDMIXER, 149, 117, 32, 13, kPush},
    {WC_STATIC, "Mixer Window List Entry ", IDT_MIXERTASK, 9, 111, 89, 8, kLabel},
    {WC_ENTRYFIELD, "", IDE_MIXERTASK, 10, 102, 133, 8, kEntry},
    {WC_BUTTON, "Tasks", IDB_TASKS, 149, 100, 32, 13, kPush},
    {WC_STATIC, "Song Queuing Options", ID_QUEUINGBOX, 5, 50, 87, 47, kGroup},
    {WC_BUTTON, "No Queuing", IDR_NOQUEUING, 11, 77, 75, 10, kRadio | WS_GROUP | WS_TABSTOP},
    {WC_BUTTON, "Append to Queue", IDR_APPEND, 11, 67, 78, 10, kRadio},
    {WC_BUTTON, "Insert into Queue", IDR_INSERT, 11, 56, 76, 10, kRadio},
    {WC_STATIC, "Look & Feel", ID_LOOKBOX, 97, 50, 87, 47, kGroup},
    {WC_BUTTON, "Bitmaped Background", IDC_BMPBG, 101, 78, 82, 10, kCheck},
    {WC_BUTTON, "MiniView", IDC_MINIVIEW, 101, 67, 76, 10, kCheck},
    {WC_BUTTON, "Scrolling Text", IDC_SCROLLING, 101, 57, 76, 10, kCheck},
    {WC_STATIC, "Behaviour", ID_BEHAVIOURBOX, 5, 2, 179, 47, kGroup},
    {WC_BUTTON, "Auto Play", IDC_AUTOPLAY, 12, 27, 58, 10, kCheck},
    {WC_BUTTON, "Confirm on Delete", IDC_CONFIRMDEL, 12, 17, 78, 10, kCheck},
    {WC_BUTTON, "Start Minimized", IDC_MINIMIZED, 12, 7, 73, 10, kCheck},
    {WC_BUTTON, "Loop Queue", IDC_QUEUELOOPING, 103, 27, 77, 10, kCheck},
    {WC_BUTTON, "Randomize Queue", IDC_RANDOMIZE, 103, 16, 78, 10, kCheck | WS_DISABLED},
    {WC_BUTTON, "Auto Clear Queue", IDC_AUTOCLEAR, 103, 6, 78, 10, kCheck},
};

const TWDLGITEM aAbout[] = {
    {WC_STATIC, "Tunewell", IDT_PRODUCT, 40, 124, 138, 16, kCentred, "20.Helv", nullptr, kRed},
    {WC_STATIC, "Version 0.91 Beta", IDT_VERSION, 41, 105, 136, 13, kCentred, "15.Helv"},
    {WC_STATIC, "by", IDT_BY, 10, 87, 203, 10, kCentred, "12.Helv"},
    {WC_STATIC, "The Tunewell developers", IDT_CREDIT, 16, 64, 192, 20, kCentred, "20.Helv",
     nullptr, kViolet},
    {WC_STATIC, "#807", IDS_SPEAKERRIGHT, 21, 125, 20, 16, kBitmap},
    {WC_STATIC, "#808", IDS_SPEAKERLEFT, 180, 125, 20, 16, kBitmap},
    {WC_STATIC, "Snail Mail", ID_POSTBOX, 2, 20, 205, 42, kGroup},
    {WC_STATIC, "No postal address:", IDT_POST1, 8, 42, 81, 8, kLabel},
    {WC_STATIC, "report problems as", IDT_POST2, 9, 33, 81, 8, kLabel},
    {WC_STATIC, "the README says.", IDT_POST3, 9, 23, 75, 8, kLabel},
    {WC_STATIC, "E-Mail", IDT_EMAILLABEL, 102, 53, 31, 8, kCentred},
    {WC_STATIC, "None; see the README.", IDT_EMAIL, 105, 35, 100, 8, kLabel},
    {WC_STATIC, "Copyright \xC2\xA9 The Tunewell developers.", IDT_NOTICE1, 3, 9, 210, 8, kLabel,
     "8.Helv"},
    {WC_STATIC, "Provided as is, without any warranty.", IDT_NOTICE2, 4, 0, 195, 8, kLabel,
     "8.Helv"},
};

// The two pages lack WS_VISIBLE, so they stay hidden until shown as notebook pages. The 0 after
// General's item count holds the place where the notebook names ID_NOTEBOOK, so that the font can
// follow.
const TWDLGTEMPLATE aDialogs[] = {
    {DLG_NOTEBOOK, "Tunewell Setup", 37, 14, 239, 208, WS_VISIBLE,
     FCF_TITLEBAR | FCF_SYSMENU | FCF_MAXBUTTON, aNotebook, std::size(aNotebook), ID_NOTEBOOK,
     "8.Helv"},
    {DLG_GENERAL, "General Setup", 121, 0, 230, 164, 0, 0, aGeneral, std::size(aGeneral), 0,
     "8.Helv"},
    {DLG_ABOUT, "About Dialog", 55, 0, 224, 166, 0, 0, aAbout, std::size(aAbout)},
};

}  // namespace

// The count comes from the array, so a template added to aDialogs is registered without a change
// here.
TW_RESOURCES(RegisterSetupDialogs) {
  TwRegisterDialogs(aDialogs, std::size(aDialogs));
}
