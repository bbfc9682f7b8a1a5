// One read in a process of its own: the first long read of a fresh
// process, whose every page is new to it.
#pragma once

namespace session_bench {

// The program run as `<program> --one-read <side> <port>`: true.
bool IsOneRead(int argc, char** argv);
// Runs that one read and prints the seconds it took; the exit status.
int RunOneRead(char** argv);

}  // namespace session_bench
