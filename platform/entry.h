// Included by the program's entry file only. It links in the layer's work
// before main: the command line reaches main in the platform's form, each
// argument as an absolute path in drive form ("song.mp3" started in
// /home/ann becomes "C:\home\ann\song.mp3"). A host path that drive form
// cannot hold (a name with a '\' in it) reaches main as the host gave it,
// without a drive.
//
// How the layer starts. Nothing of it needs a call from the program before
// WinInitialize; three parts come to life on their own, before main:
// - The argv rewrite (platform/dos/cmdline.cpp): a function in .init_array,
//   which glibc calls with argc and argv, turns every argument into drive
//   form in place. Only a program that includes this header links it (the
//   reference below), so test programs keep their own command lines.
//   The same function first waits for the copies of the program started
//   just before this one to reach their message loops or end
//   (platform/dos/startturn.h), so that copies a file manager starts one
//   per file hand their files over in the order they were started.
// - The toolkit backend (platform/qt/backend_qt.cpp): a static object
//   registers a factory with setWindowBackendFactory; the first
//   WinInitialize makes the backend from it, and the toolkit itself starts
//   only with the first window, presentation space or modal call. Without
//   it the core runs on its null window backend. The graphics calls (Gpi*,
//   WinGetPS, ...) come from the same library, or from platform/null/ in
//   the toolkit-free build and its tests, where nothing is drawn.
// - The program's resources (resources/*.cpp): TW_RESOURCES blocks
//   register their bitmap, dialog and menu tables with the core.
// Nothing in the program refers to these objects, so a linker taking only
// what is referenced from a static library would drop them: the backend
// and resource libraries are linked whole (WHOLE_ARCHIVE in CMake).
// The window channel to other copies of the program opens with the GUI
// thread's message queue (WinCreateMsgQueue).
#pragma once

extern "C" const int TwEntryLinked;
[[gnu::used]] static const int* const twEntryLink = &TwEntryLinked;
