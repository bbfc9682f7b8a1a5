/* The driver from C through its C API.
 *
 *   vatolbo-c-example [resource]
 *
 * Without a resource the driver simulates. The program shows an option
 * string the driver refuses, with the error read back, then opens a
 * session, prints the identity, resets, self-tests, reads the instrument's
 * error queue and closes. */
#include <stdio.h>

#include "vatolbo.h"

/* Prints a failed call with the recorded error of the session (or of the
 * thread, for VI_NULL) and the fixed text of its status. True on success
 * and on a warning. */
static int Check(const char* what, ViSession vi, ViStatus status) {
  ViStatus recorded = VI_SUCCESS;
  ViChar description[512];
  ViChar fixedText[VATOLBO_TEXT_BUFFER_SIZE];
  if (status == VI_SUCCESS) return 1;
  vatolbo_GetError(vi, &recorded, (ViInt32)sizeof description, description);
  vatolbo_error_message(vi, status, fixedText);
  printf("%s: %s 0x%08X\n", what, status > 0 ? "warning" : "failed", (unsigned int)status);
  printf("  vatolbo_GetError:      0x%08X %s\n", (unsigned int)recorded, description);
  printf("  vatolbo_error_message: %s\n", fixedText);
  return status > 0;
}

int main(int argc, char** argv) {
  const int simulate = argc < 2;
  const char* resource = simulate ? "GPIB0::1::INSTR" : argv[1];
  const char* options = simulate ? "Simulate=true, QueryInstrStatus=true" : "QueryInstrStatus=true";
  ViSession vi = VI_NULL;
  ViChar driverRevision[VATOLBO_TEXT_BUFFER_SIZE];
  ViChar firmwareRevision[VATOLBO_TEXT_BUFFER_SIZE];
  ViChar message[VATOLBO_TEXT_BUFFER_SIZE];
  ViInt16 testResult = 0;
  ViInt32 errorCode = 0;
  int ok = 1;

  setvbuf(stdout, NULL, _IOLBF, 0); /* lines in step with the emulator's log */
  printf("vatolbo_InitWithOptions(\"%s\", \"Simulate=perhaps\")\n", resource);
  Check("vatolbo_InitWithOptions", VI_NULL,
        vatolbo_InitWithOptions(resource, VI_TRUE, VI_FALSE, "Simulate=perhaps", &vi));

  printf("vatolbo_InitWithOptions(\"%s\", \"%s\")\n", resource, options);
  if (!Check("vatolbo_InitWithOptions", VI_NULL, vatolbo_InitWithOptions(resource, VI_TRUE, VI_TRUE, options, &vi)))
    return 1;
  printf("Session:               %lu\n", (unsigned long)vi);
  printf("Operation flags set:   %s\n", options);

  if (Check("vatolbo_revision_query", vi, vatolbo_revision_query(vi, driverRevision, firmwareRevision))) {
    printf("Driver revision:       %s\n", driverRevision);
    printf("Firmware revision:     %s\n", firmwareRevision);
  } else {
    ok = 0;
  }
  ok = Check("vatolbo_reset", vi, vatolbo_reset(vi)) && ok;
  if (Check("vatolbo_self_test", vi, vatolbo_self_test(vi, &testResult, message)))
    printf("Self-test:             %d, %s\n", testResult, message);
  else
    ok = 0;
  if (Check("vatolbo_error_query", vi, vatolbo_error_query(vi, &errorCode, message)))
    printf("Error queue:           %ld, %s\n", (long)errorCode, message);
  else
    ok = 0;
  ok = Check("vatolbo_close", vi, vatolbo_close(vi)) && ok;
  return ok ? 0 : 1;
}
