// The host's requests to stop (SIGTERM from logout or kill, SIGINT from a
// terminal, SIGHUP when the terminal goes): the layer turns the first one
// into the close a user would give, and a second one while that is still
// under way ends the process as the signal would have.
#pragma once

#include <functional>

namespace tw::dos {

// Calls stop on a thread of the layer's own for the first stop signal. Once
// per process; later calls do nothing.
void OnStopSignal(std::function<void()> stop);

}  // namespace tw::dos
