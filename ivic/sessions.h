// Opening and closing IVI-C sessions: each session owns one driver object,
// kept alive between calls by its entry in the global interface table.
#pragma once

#include "include/vatolbo.h"

// Creates and initialises a driver, opens a session on it and hands the
// handle out in *vi. A status that is an error leaves nothing behind: no
// session, table entry or driver object, and *vi is VI_NULL; a failure of
// the driver's Initialize is recorded on VI_NULL, as is an error recorded
// on the session before it was undone.
ViStatus InitWithOptionsImpl(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                             ViConstString optionString, ViSession* vi);
// Closes the driver, revokes its table entry and disposes the session,
// also when the driver's Close fails; Close's status comes first. The
// caller holds the session lock (vatolbo_close).
ViStatus CloseImpl(ViSession vi);
