// Trace files still open when the process exits end well-formed. A writer
// is listed while it has a file open; at exit every listed file of this
// process is ended under the lock its callers hold. A forked child leaves
// its parent's files alone. Nothing is sent to an instrument.
#pragma once

#include <mutex>

class CTraceWriter;

namespace trace_at_exit {

using CallerLock = std::recursive_mutex;

// Lists a writer whose file is now open; `lock` (may be null) is the lock
// its callers hold. The first listing installs the exit handler.
void List(CTraceWriter* writer, CallerLock* lock);
// Takes a writer off the list; nothing when it is not listed.
void Unlist(CTraceWriter* writer);
// What the exit handler runs: ends the listed files of this process. A
// writer whose lock stays taken by another thread for two seconds is left
// as it is.
void EndListedFiles();

}  // namespace trace_at_exit
