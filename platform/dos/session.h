// Sessions: what the rest of the layer and the tests may use beyond the
// public calls. Layer-internal.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bsedos.h"

namespace tw::dos {

// Splits a parameter string by the platform's command-line rules (see
// DosStartSession). Drive-form arguments are not converted here.
std::vector<std::string> SplitArguments(std::string_view inputs);

// Time a stopped session gets between the polite signal and the forced one.
void SetStopGrace(std::chrono::milliseconds grace);

// Host process id of a running session, 0 when it has ended or is unknown.
int SessionProcess(ULONG idSession);

}  // namespace tw::dos
