// The queue view window's globals.
#include "display/queview.h"

HWND hwndQueView = 0;
PFNWP SysFrameWndProc = nullptr;
PFNWP SysCntWndProc = nullptr;
