// Texts of the program that more than one window shows.
#include "resources/strings.h"

const char szTitle[] = "Tunewell V0.91\xC3\x9F";
const char szVersion[] = "Tunewell 0.91\xC3\x9F";
