// The names of the private messages, for the trace (TW_TRACE=msg).
#include "platform/os2.h"
#include "resources/ids.h"

namespace {

#define NAME(msg, id) \
  { msg, id, #msg }
// WM_USER+2 means one thing at the info zone and another elsewhere.
const TWMSGNAME aNames[] = {
    NAME(TWM_HANDLECMD, 0), NAME(TWM_SESSIONEND, 0),  NAME(IZM_SETSONG, ID_INFOZONE),
    NAME(IZM_SETQUECUR, 0), NAME(IZM_SETQUETOT, 0),   NAME(IZM_STOPPED, 0),
    NAME(IZM_SETSCROLL, 0), NAME(QVM_INIT, 0),        NAME(QVM_ADDSONG, 0),
    NAME(QVM_REMOVEALL, 0), NAME(QVM_QUERYTARGET, 0), NAME(QVM_REMOVESONG, 0),
    NAME(TWM_RAISE, 0),     NAME(TWM_SETLOOP, 0),
};
#undef NAME

}  // namespace

TW_RESOURCES(RegisterMessageNames) {
  TwRegisterMessageNames(aNames, sizeof aNames / sizeof aNames[0]);
}
