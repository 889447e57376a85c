#pragma once

namespace wavecopy {

// Called first on a thread the run starts: the signals of outside reach the main thread only, which
// writes no file while there are workers. Those a thread's own doing raises still reach it: its
// faults, and SIGPIPE when the line it tells finds standard output closed, which ends the run as it
// would with one job.
void leaveSignalsToTheMainThread();

}  // namespace wavecopy
