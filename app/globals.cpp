// The program entry's globals live here so that tests can link without main.
#include "app/tunewell.h"

HAB hab = 0;
HWND* SharedHwnd = nullptr;
