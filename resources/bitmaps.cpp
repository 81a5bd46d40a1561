// The program's pictures: the control window's ten button bitmaps, its marble
// background and the program icon, the Players page's two arrows and the
// About page's loudspeakers, embedded as XPM text from bitmaps/.
#include "platform/pmres.h"
#include "resources/bitmaps/arrowdown.xpm"
#include "resources/bitmaps/arrowright.xpm"
#include "resources/bitmaps/background.xpm"
#include "resources/bitmaps/close.xpm"
#include "resources/bitmaps/icon.xpm"
#include "resources/bitmaps/mixer.xpm"
#include "resources/bitmaps/next.xpm"
#include "resources/bitmaps/open.xpm"
#include "resources/bitmaps/play.xpm"
#include "resources/bitmaps/previous.xpm"
#include "resources/bitmaps/settings.xpm"
#include "resources/bitmaps/shredder.xpm"
#include "resources/bitmaps/speakerleft.xpm"
#include "resources/bitmaps/speakerright.xpm"
#include "resources/bitmaps/stop.xpm"
#include "resources/bitmaps/viewqueue.xpm"
#include "resources/ids.h"

namespace {
const TWBITMAPRES aBitmaps[] = {
    {BMP_SHREDDER, shredder_xpm},
    {BMP_BACKGROUND, background_xpm},
    {BMP_OPEN, open_xpm},
    {BMP_CLOSE, close_xpm},
    {BMP_PLAY, play_xpm},
    {BMP_STOP, stop_xpm},
    {BMP_PREVIOUS, previous_xpm},
    {BMP_NEXT, next_xpm},
    {BMP_SETTINGS, settings_xpm},
    {BMP_VIEWQUEUE, viewqueue_xpm},
    {BMP_MIXER, mixer_xpm},
    {ICON_TUNEWELL, icon_xpm},
    {BMP_ARROWRIGHT, arrowright_xpm},
    {BMP_ARROWDOWN, arrowdown_xpm},
    {BMP_SPEAKERRIGHT, speakerright_xpm},
    {BMP_SPEAKERLEFT, speakerleft_xpm},
};
// The window's icon; pointers 1 and 100 are the same picture.
const TWBITMAPRES aPointers[] = {
    {ICON_TUNEWELL, icon_xpm},
    {PTR_TUNEWELL_1, icon_xpm},
    {PTR_TUNEWELL_100, icon_xpm},
};
}  // namespace

TW_RESOURCES(RegisterBitmaps) {
  TwRegisterBitmaps(aBitmaps, sizeof aBitmaps / sizeof aBitmaps[0]);
  TwRegisterPointers(aPointers, sizeof aPointers / sizeof aPointers[0]);
}
