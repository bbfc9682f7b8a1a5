/* The public header from C (C99, pedantic) and, copied to a .cpp file, from
 * C++: every macro and every prototype is used, and a simulated session
 * runs through the shared library. Exit status 0 when every check holds. */
#include <stdio.h>
#include <string.h>

#include "vatolbo.h"

/* Shared by both check functions: every failed check adds one and the run goes on, so one run
   reports all failures, and main turns the count into the exit status. */
static int failures = 0;

/* Used in place of assert, which would stop at the first failure and vanish under NDEBUG. The text
   is printed only when the condition is false. */
static void Expect(int condition, const char* what) {
  if (!condition) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

/* The pattern is unsigned so that an error code can be written as it looks in hex, while the
   status keeps the signed type callers see. */
typedef struct {
  ViStatus status;
  unsigned int pattern;
} StatusCase;

/* Every status macro with the 32-bit pattern it stands for. */
static const StatusCase kStatuses[] = {
    {VATOLBO_ERROR_CANNOT_RECOVER, 0xBFFA0000u},
    {VATOLBO_ERROR_INSTRUMENT_STATUS, 0xBFFA0001u},
    {VATOLBO_ERROR_CANNOT_OPEN_FILE, 0xBFFA0002u},
    {VATOLBO_ERROR_READING_FILE, 0xBFFA0003u},
    {VATOLBO_ERROR_WRITING_FILE, 0xBFFA0004u},
    {VATOLBO_ERROR_INVALID_PATHNAME, 0xBFFA000Bu},
    {VATOLBO_ERROR_INVALID_ATTRIBUTE, 0xBFFA000Cu},
    {VATOLBO_ERROR_ATTR_NOT_WRITABLE, 0xBFFA000Du},
    {VATOLBO_ERROR_ATTR_NOT_READABLE, 0xBFFA000Eu},
    {VATOLBO_ERROR_INVALID_VALUE, 0xBFFA0010u},
    {VATOLBO_ERROR_FUNCTION_NOT_SUPPORTED, 0xBFFA0011u},
    {VATOLBO_ERROR_ATTRIBUTE_NOT_SUPPORTED, 0xBFFA0012u},
    {VATOLBO_ERROR_VALUE_NOT_SUPPORTED, 0xBFFA0013u},
    {VATOLBO_ERROR_TYPES_DO_NOT_MATCH, 0xBFFA0015u},
    {VATOLBO_ERROR_NOT_INITIALIZED, 0xBFFA001Du},
    {VATOLBO_ERROR_UNKNOWN_CHANNEL_NAME, 0xBFFA0020u},
    {VATOLBO_ERROR_TOO_MANY_OPEN_FILES, 0xBFFA0023u},
    {VATOLBO_ERROR_CHANNEL_NAME_REQUIRED, 0xBFFA0044u},
    {VATOLBO_ERROR_MISSING_OPTION_NAME, 0xBFFA0049u},
    {VATOLBO_ERROR_MISSING_OPTION_VALUE, 0xBFFA004Au},
    {VATOLBO_ERROR_BAD_OPTION_NAME, 0xBFFA004Bu},
    {VATOLBO_ERROR_BAD_OPTION_VALUE, 0xBFFA004Cu},
    {VATOLBO_ERROR_OUT_OF_MEMORY, 0xBFFA0056u},
    {VATOLBO_ERROR_OPERATION_PENDING, 0xBFFA0057u},
    {VATOLBO_ERROR_NULL_POINTER, 0xBFFA0058u},
    {VATOLBO_ERROR_UNEXPECTED_RESPONSE, 0xBFFA0059u},
    {VATOLBO_ERROR_FILE_NOT_FOUND, 0xBFFA005Bu},
    {VATOLBO_ERROR_INVALID_FILE_FORMAT, 0xBFFA005Cu},
    {VATOLBO_ERROR_STATUS_NOT_AVAILABLE, 0xBFFA005Du},
    {VATOLBO_ERROR_ID_QUERY_FAILED, 0xBFFA005Eu},
    {VATOLBO_ERROR_RESET_FAILED, 0xBFFA005Fu},
    {VATOLBO_ERROR_RESOURCE_UNKNOWN, 0xBFFA0060u},
    {VATOLBO_ERROR_ALREADY_INITIALIZED, 0xBFFA0061u},
    {VATOLBO_ERROR_CANNOT_CHANGE_SIMULATION_STATE, 0xBFFA0062u},
    {VATOLBO_ERROR_INVALID_NUMBER_OF_LEVELS_IN_SELECTOR, 0xBFFA0063u},
    {VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR, 0xBFFA0064u},
    {VATOLBO_ERROR_UNKNOWN_NAME_IN_SELECTOR, 0xBFFA0065u},
    {VATOLBO_ERROR_BADLY_FORMED_SELECTOR, 0xBFFA0066u},
    {VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER, 0xBFFA0067u},
    {VATOLBO_ERROR_INVALID_SESSION_HANDLE, 0xBFFA1190u},
    {VATOLBO_ERROR_IO, 0xBFFA4214u},
    {VATOLBO_ERROR_IO_TIMEOUT, 0xBFFA4215u},
    {VATOLBO_ERROR_MODEL_NOT_SUPPORTED, 0xBFFA4216u},
    {VATOLBO_ERROR_MEASUREMENT_NOT_INITIATED, 0xBFFA2001u},
    {VATOLBO_ERROR_MEASUREMENT_GROUPS_NOT_SUPPORTED, 0xBFFA2002u},
    {VATOLBO_ERROR_MEASUREMENT_TYPE_NOT_SUPPORTED, 0xBFFA2003u},
    {VATOLBO_ERROR_WAVEFORM_IN_USE, 0xBFFA2004u},
    {VATOLBO_ERROR_CANNOT_CLEAR_FIXED_WAVEFORM, 0xBFFA2005u},
    {VATOLBO_ERROR_WAVEFORM_NOT_STORED, 0xBFFA2006u},
    {VATOLBO_ERROR_WAVEFORM_ALREADY_STORED, 0xBFFA2007u},
    {VATOLBO_ERROR_WAVEFORM_MEMORY_FULL, 0xBFFA2008u},
    {VATOLBO_ERROR_INVALID_WAVEFORM_NAME, 0xBFFA2009u},
    {VATOLBO_ERROR_PHASES_NOT_INDEPENDENT, 0xBFFA200Au},
    {VATOLBO_ERROR_PHASES_NOT_ALL_SAME, 0xBFFA200Bu},
    {VATOLBO_ERROR_VOLTAGE_PROTECTION_TRIPPED, 0xBFFA200Cu},
    {VATOLBO_ERROR_CURRENT_PROTECTION_TRIPPED, 0xBFFA200Du},
    {VATOLBO_ERROR_OUTPUT_ENABLED, 0xBFFA200Eu},
    {VATOLBO_ERROR_WAVEFORM_DC_OFFSET, 0xBFFA200Fu},
    {VATOLBO_ERROR_CANNOT_APPLY_TO_ALL_PHASES, 0xBFFA2010u},
    {VATOLBO_WARN_NSUP_ID_QUERY, 0x3FFA0065u},
    {VATOLBO_WARN_NSUP_RESET, 0x3FFA0066u},
    {VATOLBO_WARN_NSUP_SELF_TEST, 0x3FFA0067u},
    {VATOLBO_WARN_NSUP_ERROR_QUERY, 0x3FFA0068u},
    {VATOLBO_WARN_NSUP_REV_QUERY, 0x3FFA0069u},
    {VATOLBO_ERROR_SESSION_NOT_LOCKED, 0xBFFF009Cu},
    {VATOLBO_ERROR_BASE, 0xBFFA0000u},
    {VATOLBO_WARN_BASE, 0x3FFA0000u},
    {VI_SUCCESS, 0u},
};

/* Needs no session. The macros are stored in variables of the header's types before they are
   compared, which also shows that each converts to the type it is meant for. */
static void CheckMacros(void) {
  size_t i;
  ViAttr bases[3];
  ViBoolean flags[2];
  ViSession nullSession = VI_NULL;
  bases[0] = VATOLBO_ATTR_INHERENT_BASE;
  bases[1] = VATOLBO_ATTR_SPECIFIC_BASE;
  bases[2] = VATOLBO_ATTR_CLASS_BASE;
  flags[0] = VI_TRUE;
  flags[1] = VI_FALSE;
  for (i = 0; i < sizeof kStatuses / sizeof kStatuses[0]; ++i) {
    /* Converting a negative value to unsigned is defined in C as modulo 2 to the 32nd, so
       -1074135040 becomes 0xBFFA0000 on every compiler. */
    if ((unsigned int)kStatuses[i].status != kStatuses[i].pattern) {
      /* The number printed is the position in kStatuses counted from 0, so 1 means
         VATOLBO_ERROR_INSTRUMENT_STATUS. */
      printf("FAILED: status %lu is 0x%08X\n", (unsigned long)i, (unsigned int)kStatuses[i].status);
      ++failures;
    }
    /* Callers tell errors from warnings by the sign. 0xBFFA0000 has the top bit set and must be
       negative; 0x3FFA0065 has not and must be positive. A ViStatus wider than 32 bits could pass
       the comparison above and still fail here. */
    Expect((kStatuses[i].status < 0) == (kStatuses[i].pattern >= 0x80000000u), "a status's sign");
  }
  Expect(bases[0] == 1050000u && bases[1] == 1150000u && bases[2] == 1250000u, "attribute id bases");
  Expect(flags[0] == 1 && flags[1] == 0 && nullSession == 0, "VI_TRUE, VI_FALSE, VI_NULL");
  Expect(VATOLBO_TEXT_BUFFER_SIZE == 256, "text buffer size");
  /* The program and the shared library are compiled apart and pass these types by value and by
     pointer, so a size that differed would make one side read or write the wrong bytes. Note that
     ViBoolean has two bytes, not one. */
  Expect(sizeof(ViInt16) == 2 && sizeof(ViInt32) == 4 && sizeof(ViInt64) == 8 && sizeof(ViBoolean) == 2 &&
             sizeof(ViSession) == 4 && sizeof(ViAttr) == 4 && sizeof(ViStatus) == 4 && sizeof(ViReal64) == 8 &&
             sizeof(ViChar) == 1 && sizeof(ViByte) == 1,
         "type sizes");
}

/* A simulated session through every function of the header. */
static void CheckFunctions(void) {
  /* Both handles start as VI_NULL, so the checks can tell an open that set the handle from one
     that left it alone. */
  ViSession vi = VI_NULL;
  ViSession second = VI_NULL;
  ViRsrc resource = "GPIB0::1::INSTR";
  ViConstString options = "Simulate=true";
  ViChar text[VATOLBO_TEXT_BUFFER_SIZE];
  ViChar other[VATOLBO_TEXT_BUFFER_SIZE];
  /* Starts at 7, as errorCode does, because success is reported as 0: a function that never wrote
     its result would otherwise pass. */
  ViInt16 testResult = 7;
  ViInt32 errorCode = 7;
  ViStatus recorded = 0;
  ViBoolean hasLock = VI_FALSE;
  ViByte firstByte;

  Expect(vatolbo_init(resource, VI_FALSE, VI_FALSE, NULL) == VATOLBO_ERROR_NULL_POINTER, "init without Vi");
  Expect(vatolbo_InitWithOptions(resource, VI_TRUE, VI_TRUE, options, &vi) == VI_SUCCESS && vi != VI_NULL,
         "InitWithOptions");
  /* The same resource opened before only because it was simulated. Without that option the open
     must fail and leave the handle VI_NULL. */
  Expect(vatolbo_init(resource, VI_FALSE, VI_FALSE, &second) != VI_SUCCESS && second == VI_NULL,
         "init of an instrument that is not there");
  Expect(vatolbo_ClearError(VI_NULL) == VI_SUCCESS, "ClearError on VI_NULL");

  Expect(vatolbo_reset(vi) == VI_SUCCESS, "reset");
  Expect(vatolbo_ResetWithDefaults(vi) == VI_SUCCESS, "ResetWithDefaults");
  Expect(vatolbo_Disable(vi) == VI_SUCCESS, "Disable");
  /* The order of the conditions matters: text is not initialized, and it is compared only once the
     call has reported success. */
  Expect(vatolbo_self_test(vi, &testResult, text) == VI_SUCCESS && testResult == 0 &&
             strcmp(text, "Selftest passed") == 0,
         "self_test");
  Expect(vatolbo_error_query(vi, &errorCode, text) == VI_SUCCESS && errorCode == 0 && strcmp(text, "No error.") == 0,
         "error_query");
  /* Both buffers have to be supplied, but only the first text is compared. */
  Expect(vatolbo_revision_query(vi, text, other) == VI_SUCCESS && strcmp(text, "1.2.2.0") == 0, "revision_query");
  Expect(vatolbo_InvalidateAllAttributes(vi) == VI_SUCCESS, "InvalidateAllAttributes");
  /* The driver does no interchange checking. */
  Expect(vatolbo_ClearInterchangeWarnings(vi) == VATOLBO_ERROR_FUNCTION_NOT_SUPPORTED, "ClearInterchangeWarnings");
  Expect(vatolbo_ResetInterchangeCheck(vi) == VATOLBO_ERROR_FUNCTION_NOT_SUPPORTED, "ResetInterchangeCheck");
  /* The buffer still holds the revision text from above, so finding it empty proves that the call
     wrote the terminator. The sizeof gives 256 because text is an array here, not a pointer. */
  Expect(vatolbo_GetNextCoercionRecord(vi, (ViInt32)sizeof text, text) == VI_SUCCESS && text[0] == '\0',
         "GetNextCoercionRecord");
  Expect(vatolbo_GetNextInterchangeWarning(vi, (ViInt32)sizeof text, text) == VATOLBO_ERROR_FUNCTION_NOT_SUPPORTED,
         "GetNextInterchangeWarning");
  /* Clears what the unsupported calls above may have recorded. The first error stays until taken,
     and the next check needs the null pointer error to be that one. */
  Expect(vatolbo_ClearError(vi) == VI_SUCCESS, "ClearError");

  /* Fails on purpose to leave a known error in the session, which GetError then returns. */
  Expect(vatolbo_error_query(vi, NULL, text) == VATOLBO_ERROR_NULL_POINTER, "error_query without ErrorCode");
  Expect(vatolbo_GetError(vi, &recorded, (ViInt32)sizeof text, text) == VI_SUCCESS &&
             recorded == VATOLBO_ERROR_NULL_POINTER && strcmp(text, "Parameter ErrorCode is VI_NULL.") == 0,
         "GetError");
  /* Uses the status GetError has just delivered. GetError gives the text of the one failure, with
     the parameter's name, whereas error_message gives the general text for the status,
     placeholders included. */
  Expect(vatolbo_error_message(vi, recorded, text) == VI_SUCCESS &&
             strcmp(text, "Null pointer passed for function '%1', parameter '%2'.") == 0,
         "error_message");
  /* The first letter of "Null pointer passed", so this relies on the text from the call before. */
  firstByte = (ViByte)text[0];
  Expect(firstByte == 'N', "ViByte");

  Expect(vatolbo_LockSession(vi, &hasLock) == VI_SUCCESS && hasLock == VI_TRUE, "LockSession");
  /* Made while the lock is held: the holder's own calls must still go through. */
  Expect(vatolbo_reset(vi) == VI_SUCCESS, "a call by the lock's holder");
  Expect(vatolbo_UnlockSession(vi, &hasLock) == VI_SUCCESS && hasLock == VI_FALSE, "UnlockSession");
  /* The lock was taken once and released once, so a second release is refused. The answer is about
     the lock and not about the null pointer, so the flag may be left out. */
  Expect(vatolbo_UnlockSession(vi, NULL) == VATOLBO_ERROR_SESSION_NOT_LOCKED, "UnlockSession not locked");

  Expect(vatolbo_close(vi) == VI_SUCCESS, "close");
  /* The handle was passed by value, so vi still holds the old number, and the driver must
     recognize it as no longer open. */
  Expect(vatolbo_close(vi) == VATOLBO_ERROR_INVALID_SESSION_HANDLE, "close twice");
}

int main(void) {
  CheckMacros();
  CheckFunctions();
  if (failures == 0) printf("every check holds\n");
  /* Returns 1 and not the count itself, because many systems keep only the low eight bits of an
     exit status, and 256 failures would then look like success. */
  return failures == 0 ? 0 : 1;
}
