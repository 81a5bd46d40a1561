// The queue view window's globals (the window itself comes later).
#pragma once

#include "platform/os2.h"

extern HWND hwndQueView;  // the queue view's container, 0 while it is closed
extern PFNWP SysFrameWndProc;
extern PFNWP SysCntWndProc;
