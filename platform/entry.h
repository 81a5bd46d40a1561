// Included by the program's entry file only. It links in the layer's work
// before main: the command line reaches main in the platform's form, each
// argument as an absolute path in drive form ("song.mp3" started in
// /home/ann becomes "C:\home\ann\song.mp3").
#pragma once

extern "C" const int TwEntryLinked;
[[gnu::used]] static const int* const twEntryLink = &TwEntryLinked;
