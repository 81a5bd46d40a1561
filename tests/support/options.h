// Checks shared by the tests of the settings.
#pragma once

#include <string>

namespace twtest {

// GenOptions holds the default options (each one a separate expectation;
// what names the case in a failure).
void ExpectDefaults(const std::string& what = "");

}  // namespace twtest
