// Texts of the program that more than one window shows.
#pragma once

extern const char szTitle[];    // the control window's title, "Tunewell V0.91ß"
extern const char szVersion[];  // the info zone's idle song text, "Tunewell 0.91ß"
