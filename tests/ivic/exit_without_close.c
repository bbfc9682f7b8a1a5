/* A C program that opens a traced session, sets one voltage and returns
 * from main without vatolbo_close.
 *
 *   exit_without_close <resource> <trace name>
 *
 * Exit status 0 when both calls succeeded. */
#include <stdio.h>

#include "vatolbo.h"

int main(int argc, char** argv) {
  char options[1024];
  ViSession vi = VI_NULL;
  if (argc != 3) return 2;
  snprintf(options, sizeof options, "DriverSetup=Trace=true, TraceName=%s", argv[2]);
  if (vatolbo_InitWithOptions(argv[1], VI_FALSE, VI_FALSE, options, &vi) != VI_SUCCESS) return 3;
  if (vatolbo_ConfigureVoltageLevel(vi, "OutputPhase2", 5.0) != VI_SUCCESS) return 4;
  return 0;
}
