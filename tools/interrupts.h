#pragma once

namespace zentriscal::tools {

// Ctrl+C (SIGINT) and termination requests (SIGTERM, SIGHUP) caught instead
// of ending the process at once, so that a run stops between two frames
// and never leaves a half-written file behind. Writing to a pipe whose
// reader has gone (SIGPIPE) fails the write instead of ending the process.
void CatchInterrupts();

// The signal caught so far (0: none). Safe to ask from any thread.
int CaughtInterrupt();

} // namespace zentriscal::tools
