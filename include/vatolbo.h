/* vatolbo: C API of the driver for TOLBO and VUVIDA programmable AC power
 * sources. C99 and C++.
 *
 * Every function returns a ViStatus: VI_SUCCESS (0), a warning (positive)
 * or an error (negative). The text that belongs to a failure is read with
 * vatolbo_GetError on the session it happened on, or on VI_NULL (per
 * thread) when no session was involved; vatolbo_error_message gives the
 * fixed text of a status. Strings are UTF-8. */
#ifndef VATOLBO_H
#define VATOLBO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Types */
typedef int16_t ViInt16;
typedef int32_t ViInt32;
typedef int64_t ViInt64;
typedef uint16_t ViBoolean;
typedef uint32_t ViSession;
typedef uint32_t ViAttr;
typedef int32_t ViStatus;
typedef double ViReal64;
typedef char ViChar;
typedef unsigned char ViByte;
typedef const ViChar* ViConstString;
typedef const ViChar* ViRsrc;

#define VI_NULL 0
#define VI_TRUE 1
#define VI_FALSE 0
#define VI_SUCCESS 0

/* Size of the fixed text buffers of self_test, error_query,
 * revision_query and error_message. */
#define VATOLBO_TEXT_BUFFER_SIZE 256

/* Status codes */
#define VATOLBO_ERROR_BASE (INT32_MIN + 0x3FFA0000)
#define VATOLBO_WARN_BASE 0x3FFA0000

#define VATOLBO_ERROR_CANNOT_RECOVER (VATOLBO_ERROR_BASE + 0x0000)
#define VATOLBO_ERROR_INSTRUMENT_STATUS (VATOLBO_ERROR_BASE + 0x0001)
#define VATOLBO_ERROR_CANNOT_OPEN_FILE (VATOLBO_ERROR_BASE + 0x0002)
#define VATOLBO_ERROR_READING_FILE (VATOLBO_ERROR_BASE + 0x0003)
#define VATOLBO_ERROR_WRITING_FILE (VATOLBO_ERROR_BASE + 0x0004)
#define VATOLBO_ERROR_INVALID_PATHNAME (VATOLBO_ERROR_BASE + 0x000B)
#define VATOLBO_ERROR_INVALID_ATTRIBUTE (VATOLBO_ERROR_BASE + 0x000C)
#define VATOLBO_ERROR_ATTR_NOT_WRITABLE (VATOLBO_ERROR_BASE + 0x000D)
#define VATOLBO_ERROR_ATTR_NOT_READABLE (VATOLBO_ERROR_BASE + 0x000E)
#define VATOLBO_ERROR_INVALID_VALUE (VATOLBO_ERROR_BASE + 0x0010)
#define VATOLBO_ERROR_FUNCTION_NOT_SUPPORTED (VATOLBO_ERROR_BASE + 0x0011)
#define VATOLBO_ERROR_ATTRIBUTE_NOT_SUPPORTED (VATOLBO_ERROR_BASE + 0x0012)
#define VATOLBO_ERROR_VALUE_NOT_SUPPORTED (VATOLBO_ERROR_BASE + 0x0013)
#define VATOLBO_ERROR_TYPES_DO_NOT_MATCH (VATOLBO_ERROR_BASE + 0x0015)
#define VATOLBO_ERROR_NOT_INITIALIZED (VATOLBO_ERROR_BASE + 0x001D)
#define VATOLBO_ERROR_UNKNOWN_CHANNEL_NAME (VATOLBO_ERROR_BASE + 0x0020)
#define VATOLBO_ERROR_TOO_MANY_OPEN_FILES (VATOLBO_ERROR_BASE + 0x0023)
#define VATOLBO_ERROR_CHANNEL_NAME_REQUIRED (VATOLBO_ERROR_BASE + 0x0044)
#define VATOLBO_ERROR_MISSING_OPTION_NAME (VATOLBO_ERROR_BASE + 0x0049)
#define VATOLBO_ERROR_MISSING_OPTION_VALUE (VATOLBO_ERROR_BASE + 0x004A)
#define VATOLBO_ERROR_BAD_OPTION_NAME (VATOLBO_ERROR_BASE + 0x004B)
#define VATOLBO_ERROR_BAD_OPTION_VALUE (VATOLBO_ERROR_BASE + 0x004C)
#define VATOLBO_ERROR_OUT_OF_MEMORY (VATOLBO_ERROR_BASE + 0x0056)
#define VATOLBO_ERROR_OPERATION_PENDING (VATOLBO_ERROR_BASE + 0x0057)
#define VATOLBO_ERROR_NULL_POINTER (VATOLBO_ERROR_BASE + 0x0058)
#define VATOLBO_ERROR_UNEXPECTED_RESPONSE (VATOLBO_ERROR_BASE + 0x0059)
#define VATOLBO_ERROR_FILE_NOT_FOUND (VATOLBO_ERROR_BASE + 0x005B)
#define VATOLBO_ERROR_INVALID_FILE_FORMAT (VATOLBO_ERROR_BASE + 0x005C)
#define VATOLBO_ERROR_STATUS_NOT_AVAILABLE (VATOLBO_ERROR_BASE + 0x005D)
#define VATOLBO_ERROR_ID_QUERY_FAILED (VATOLBO_ERROR_BASE + 0x005E)
#define VATOLBO_ERROR_RESET_FAILED (VATOLBO_ERROR_BASE + 0x005F)
#define VATOLBO_ERROR_RESOURCE_UNKNOWN (VATOLBO_ERROR_BASE + 0x0060)
#define VATOLBO_ERROR_ALREADY_INITIALIZED (VATOLBO_ERROR_BASE + 0x0061)
#define VATOLBO_ERROR_CANNOT_CHANGE_SIMULATION_STATE (VATOLBO_ERROR_BASE + 0x0062)
#define VATOLBO_ERROR_INVALID_NUMBER_OF_LEVELS_IN_SELECTOR (VATOLBO_ERROR_BASE + 0x0063)
#define VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR (VATOLBO_ERROR_BASE + 0x0064)
#define VATOLBO_ERROR_UNKNOWN_NAME_IN_SELECTOR (VATOLBO_ERROR_BASE + 0x0065)
#define VATOLBO_ERROR_BADLY_FORMED_SELECTOR (VATOLBO_ERROR_BASE + 0x0066)
#define VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER (VATOLBO_ERROR_BASE + 0x0067)
#define VATOLBO_ERROR_INVALID_SESSION_HANDLE (VATOLBO_ERROR_BASE + 0x1190)

/* Driver errors */
#define VATOLBO_ERROR_IO (VATOLBO_ERROR_BASE + 0x4214)
#define VATOLBO_ERROR_IO_TIMEOUT (VATOLBO_ERROR_BASE + 0x4215)
#define VATOLBO_ERROR_MODEL_NOT_SUPPORTED (VATOLBO_ERROR_BASE + 0x4216)

/* AC power class errors */
#define VATOLBO_ERROR_MEASUREMENT_NOT_INITIATED (VATOLBO_ERROR_BASE + 0x2001)
#define VATOLBO_ERROR_MEASUREMENT_GROUPS_NOT_SUPPORTED (VATOLBO_ERROR_BASE + 0x2002)
#define VATOLBO_ERROR_MEASUREMENT_TYPE_NOT_SUPPORTED (VATOLBO_ERROR_BASE + 0x2003)
#define VATOLBO_ERROR_WAVEFORM_IN_USE (VATOLBO_ERROR_BASE + 0x2004)
#define VATOLBO_ERROR_CANNOT_CLEAR_FIXED_WAVEFORM (VATOLBO_ERROR_BASE + 0x2005)
#define VATOLBO_ERROR_WAVEFORM_NOT_STORED (VATOLBO_ERROR_BASE + 0x2006)
#define VATOLBO_ERROR_WAVEFORM_ALREADY_STORED (VATOLBO_ERROR_BASE + 0x2007)
#define VATOLBO_ERROR_WAVEFORM_MEMORY_FULL (VATOLBO_ERROR_BASE + 0x2008)
#define VATOLBO_ERROR_INVALID_WAVEFORM_NAME (VATOLBO_ERROR_BASE + 0x2009)
#define VATOLBO_ERROR_PHASES_NOT_INDEPENDENT (VATOLBO_ERROR_BASE + 0x200A)
#define VATOLBO_ERROR_PHASES_NOT_ALL_SAME (VATOLBO_ERROR_BASE + 0x200B)
#define VATOLBO_ERROR_VOLTAGE_PROTECTION_TRIPPED (VATOLBO_ERROR_BASE + 0x200C)
#define VATOLBO_ERROR_CURRENT_PROTECTION_TRIPPED (VATOLBO_ERROR_BASE + 0x200D)
#define VATOLBO_ERROR_OUTPUT_ENABLED (VATOLBO_ERROR_BASE + 0x200E)
#define VATOLBO_ERROR_WAVEFORM_DC_OFFSET (VATOLBO_ERROR_BASE + 0x200F)
#define VATOLBO_ERROR_CANNOT_APPLY_TO_ALL_PHASES (VATOLBO_ERROR_BASE + 0x2010)

/* Warnings */
#define VATOLBO_WARN_NSUP_ID_QUERY (VATOLBO_WARN_BASE + 0x0065)
#define VATOLBO_WARN_NSUP_RESET (VATOLBO_WARN_BASE + 0x0066)
#define VATOLBO_WARN_NSUP_SELF_TEST (VATOLBO_WARN_BASE + 0x0067)
#define VATOLBO_WARN_NSUP_ERROR_QUERY (VATOLBO_WARN_BASE + 0x0068)
#define VATOLBO_WARN_NSUP_REV_QUERY (VATOLBO_WARN_BASE + 0x0069)

/* From the session lock: vatolbo_UnlockSession by a thread that does not
 * hold the lock. */
#define VATOLBO_ERROR_SESSION_NOT_LOCKED (INT32_MIN + 0x3FFF009C)

/* Attribute id bases */
#define VATOLBO_ATTR_INHERENT_BASE 1050000
#define VATOLBO_ATTR_SPECIFIC_BASE 1150000
#define VATOLBO_ATTR_CLASS_BASE 1250000

/* Sessions */
ViStatus vatolbo_init(ViRsrc ResourceName, ViBoolean IdQuery, ViBoolean Reset, ViSession* Vi);
ViStatus vatolbo_InitWithOptions(ViRsrc ResourceName, ViBoolean IdQuery, ViBoolean Reset,
                                 ViConstString OptionString, ViSession* Vi);
ViStatus vatolbo_close(ViSession Vi);

/* Utility */
ViStatus vatolbo_reset(ViSession Vi);
ViStatus vatolbo_ResetWithDefaults(ViSession Vi);
ViStatus vatolbo_Disable(ViSession Vi);
ViStatus vatolbo_self_test(ViSession Vi, ViInt16* TestResult, ViChar TestMessage[256]);
ViStatus vatolbo_error_query(ViSession Vi, ViInt32* ErrorCode, ViChar ErrorMessage[256]);
ViStatus vatolbo_revision_query(ViSession Vi, ViChar DriverRev[256], ViChar InstrRev[256]);
ViStatus vatolbo_error_message(ViSession Vi, ViStatus ErrorCode, ViChar ErrorMessage[256]);

/* Attribute cache, interchange checking, coercion records */
ViStatus vatolbo_InvalidateAllAttributes(ViSession Vi);
ViStatus vatolbo_ClearInterchangeWarnings(ViSession Vi);
ViStatus vatolbo_ResetInterchangeCheck(ViSession Vi);
ViStatus vatolbo_GetNextCoercionRecord(ViSession Vi, ViInt32 BufferSize, ViChar CoercionRecord[]);
ViStatus vatolbo_GetNextInterchangeWarning(ViSession Vi, ViInt32 BufferSize, ViChar InterchangeWarning[]);

/* Error information: the first error recorded since the last read */
ViStatus vatolbo_GetError(ViSession Vi, ViStatus* ErrorCode, ViInt32 BufferSize, ViChar Description[]);
ViStatus vatolbo_ClearError(ViSession Vi);

/* Session lock: recursive per thread; CallerHasLock may be VI_NULL */
ViStatus vatolbo_LockSession(ViSession Vi, ViBoolean* CallerHasLock);
ViStatus vatolbo_UnlockSession(ViSession Vi, ViBoolean* CallerHasLock);

#ifdef __cplusplus
}
#endif

#endif /* VATOLBO_H */
