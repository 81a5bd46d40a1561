// The window channel between processes of one user: WinSendMsg, WinPostMsg
// and WinQueryWindowProcess for windows of another copy of the program.
#pragma once

namespace tw::dos {

// Installs the channel in the window core and opens this process's own
// endpoint, so that processes of the same user reach its windows. Started by
// the named shared memory calls: sharing named memory is how copies of the
// program find each other. Safe to call more than once.
void StartWindowChannel();

}  // namespace tw::dos
