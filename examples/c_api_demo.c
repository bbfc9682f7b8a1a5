/* The driver from C through its C API.
 *
 *   vatolbo-c-example [resource]
 *
 * Without a resource the driver simulates. A tour of the C interface: an
 * option string the driver refuses, with the error read back; a session
 * with its identity, reset, self-test and error queue; the phases by
 * name and their frequency; the voltage of "OutputPhase1-OutputPhase3" set
 * in one call; measurements; a three-step
 * sequence programmed, run and followed; the status registers; and raw
 * bytes written and read. Direct I/O and the status registers need an
 * instrument: in simulation their refusals are shown. */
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

static int simulating = 0;

/* A call of the tour: as Check, but in simulation a call that needs an
 * instrument shows its refusal and the tour goes on. */
static int Step(const char* what, ViSession vi, ViStatus status) {
  ViStatus recorded = VI_SUCCESS;
  ViChar description[512];
  if (!simulating || status == VI_SUCCESS) return Check(what, vi, status);
  vatolbo_GetError(vi, &recorded, (ViInt32)sizeof description, description);
  printf("%s (needs an instrument): %s\n", what, description);
  return 1;
}

/* The phases by name, their frequency, the voltage of three phases in one
 * call, and measurements. */
static int OutputPhases(ViSession vi) {
  ViReal64 values[8];
  ViReal64 frequency = 0;
  ViChar name[VATOLBO_TEXT_BUFFER_SIZE];
  ViInt32 count = 0;
  ViInt32 i;
  int ok = Check("vatolbo_GetAttributeViInt32", vi,
                 vatolbo_GetAttributeViInt32(vi, VI_NULL, VATOLBO_ATTR_OUTPUT_PHASE_COUNT, &count));
  printf("Output phases:        ");
  for (i = 1; ok && i <= count; ++i) {
    ok = Check("vatolbo_GetOutputPhaseName", vi, vatolbo_GetOutputPhaseName(vi, i, (ViInt32)sizeof name, name));
    if (ok) printf(" %s", name);
  }
  printf("\n");
  ok = Step("vatolbo_ConfigureFrequency", vi, vatolbo_ConfigureFrequency(vi, 50.0)) && ok;
  ViStatus read = vatolbo_GetAttributeViReal64(vi, VI_NULL, VATOLBO_ATTR_FREQUENCY, &frequency);
  ok = Step("vatolbo_GetAttributeViReal64", vi, read) && ok;
  if (read == VI_SUCCESS) printf("Frequency:             %g Hz\n", frequency);
  ok = Step("vatolbo_ConfigureVoltageLevel", vi, vatolbo_ConfigureVoltageLevel(vi, "OutputPhase1-OutputPhase3", 115.0)) && ok;
  ok = Step("vatolbo_ConfigureOutputEnabled", vi, vatolbo_ConfigureOutputEnabled(vi, "OutputPhase1", VI_TRUE)) && ok;
  printf("Voltage level:         115 V on OutputPhase1-OutputPhase3\n");
  ViStatus status = vatolbo_Measure(vi, "OutputPhase1", VATOLBO_VAL_MEAS_ITEM_ALL, 8, values, &count);
  if (status != VI_SUCCESS) {
    ok = Step("vatolbo_Measure", vi, status) && ok;
  } else {
    printf("Measured (phase 1):   ");
    for (i = 0; i < count; ++i) printf(" %g", values[i]);
    printf(" (%ld values)\n", (long)count);
  }
  status = vatolbo_FetchArray(vi, "OutputPhase2", VATOLBO_VAL_HARM_ITEM_VOLTAGE_AMPLITUDE, 8, values, &count);
  if (status != VI_SUCCESS) {
    ok = Step("vatolbo_FetchArray", vi, status) && ok;
  } else {
    printf("Voltage harmonics (2):");
    for (i = 0; i < count; ++i) printf(" %g", values[i]);
    printf(" (%ld values)\n", (long)count);
  }
  return ok;
}

/* Three steps, each with its own voltage, run and followed. */
static int Sequence(ViSession vi) {
  static const char* const kSteps[] = {"Step0", "Step1", "Step2"};
  ViInt32 state = 0;
  ViReal64 elapsed = 0;
  ViInt32 repetition = 0;
  ViInt32 step = 0;
  ViReal64 volt = 0;
  ViStatus status;
  int i;
  int ok = Step("vatolbo_Clear", vi, vatolbo_Clear(vi));
  for (i = 0; i < 3; ++i) {
    ok = Step("vatolbo_EditVolt", vi, vatolbo_EditVolt(vi, kSteps[i], 100.0 + 10.0 * i, VATOLBO_VAL_PHASE_U)) && ok;
  }
  ok = Step("vatolbo_EditJump", vi, vatolbo_EditJump(vi, "Step0-Step2", VI_FALSE, 0, 1)) && ok;
  ok = Step("vatolbo_SetStartPosition", vi, vatolbo_SetStartPosition(vi, 0)) && ok;
  ok = Step("vatolbo_SetEndPosition", vi, vatolbo_SetEndPosition(vi, 2)) && ok;
  ok = Step("vatolbo_SetLoop", vi, vatolbo_SetLoop(vi, 1)) && ok;
  status = vatolbo_QueryEditVolt(vi, "Step1", &volt);
  ok = Step("vatolbo_QueryEditVolt", vi, status) && ok;
  if (status == VI_SUCCESS) printf("Step1 voltage:         %g V\n", volt);
  ok = Step("vatolbo_InitiateProgram", vi, vatolbo_InitiateProgram(vi)) && ok;
  for (i = 0; i < 5; ++i) {
    status = vatolbo_QueryExecutionState(vi, &state, &elapsed, &repetition, &step);
    if (status != VI_SUCCESS) {
      ok = Step("vatolbo_QueryExecutionState", vi, status) && ok;
      break;
    }
    printf("Sequence:              state %ld, step %ld, %g s\n", (long)state, (long)step, elapsed);
    if (i > 0 && state == VATOLBO_VAL_PROGRAM_STATE_STOP) break;
  }
  return ok;
}

/* The status registers cleared and preset, and raw bytes: "*IDN?" written
 * and its reply read in pieces of 16 bytes. */
static int StatusAndRawIo(ViSession vi) {
  ViByte query[] = {'*', 'I', 'D', 'N', '?', '\n'};
  ViByte reply[256];
  ViInt64 total = 0;
  ViInt64 count = 0;
  ViInt32 event = 0;
  ViStatus status = vatolbo_Clear2(vi);
  int ok = Step("vatolbo_Clear2", vi, status);
  if (status == VI_SUCCESS) {
    status = vatolbo_Preset(vi);
    ok = Step("vatolbo_Preset", vi, status);
    if (status == VI_SUCCESS) printf("Status registers:      cleared and preset\n");
  }
  status = vatolbo_GetEventRegister(vi, &event);
  ok = Step("vatolbo_GetEventRegister", vi, status) && ok;
  if (status == VI_SUCCESS) printf("Standard event status: %ld\n", (long)event);
  status = vatolbo_viWrite(vi, (ViInt64)sizeof query, query, &count);
  if (status != VI_SUCCESS) return Step("vatolbo_viWrite", vi, status) && ok;
  /* Pieces of 16 bytes: VI_SUCCESS_MAX_CNT until the one that ends the reply. */
  do {
    status = vatolbo_viRead(vi, 16, reply + total, &count);
    if (status < 0 || count == 0) return Step("vatolbo_viRead", vi, status) && ok;
    total += count;
  } while (status == VI_SUCCESS_MAX_CNT && total <= (ViInt64)sizeof reply - 16);
  printf("Raw reply:             %.*s", (int)total, (const char*)reply);
  return ok;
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

  simulating = simulate;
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
  ok = OutputPhases(vi) && ok;
  ok = Sequence(vi) && ok;
  ok = StatusAndRawIo(vi) && ok;
  ok = Check("vatolbo_close", vi, vatolbo_close(vi)) && ok;
  return ok ? 0 : 1;
}
