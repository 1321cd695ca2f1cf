// What the receiver-sim program sets up about its process before it starts the stand-in.
#pragma once

namespace qrsim {

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed, so that no socket
// or file opened later takes one of them (a socket on 0 would be read as console input).
// Sets `inputOpen` to whether standard input was open. False when one could not be opened.
bool KeepStandardDescriptors(bool& inputOpen);

// Blocks SIGINT and SIGTERM in this thread and in the threads it starts from now on, so
// that only this one takes them once CatchStopSignals has been called here.
void HoldStopSignals();

// Lets SIGINT and SIGTERM call `onStop` in this thread. A read of the console that they
// interrupt is not restarted: it fails with EINTR, and the caller sees the stop.
void CatchStopSignals(void (*onStop)(int));

}  // namespace qrsim
