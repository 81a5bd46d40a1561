// Copies of the program started one after another (a file manager opening
// several files starts one copy per file, each right after the other) take
// their turns in the order they were started: a copy goes on only once each
// copy of the same program and user started before it, for the same runtime
// directory, has ended or has reached its message loop. Without this they
// all raced for the first copy's window, and the songs were queued in
// whatever order their copies happened to get there.
#pragma once

namespace tw::dos {

// Waits, at most a few seconds, for the earlier copies' turns, and holds
// this copy's turn until EndStartTurn or the process's end. Called once,
// before main, by the program's entry only.
void TakeStartTurn();

// Gives the turn to the next copy. Any later call does nothing, as does a
// call in a process that took no turn.
void EndStartTurn();

}  // namespace tw::dos
