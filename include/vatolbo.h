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
/* Fixed-width types keep sizes the same for C and C++ callers and for 32-bit and 64-bit builds. A
   C long would not do, being 4 bytes on some platforms and 8 on others, while results below are
   written through pointers of these exact widths. */
typedef int32_t ViInt32;
/* Four attributes have named accessors of this width: the program's start, end and loop, and the
   simulation's repeat count. Giving their getters the address of a ViInt32 through a cast would
   let eight bytes be written into four. */
typedef int64_t ViInt64;
/* Two bytes wide, so a getter taking ViBoolean* needs a real ViBoolean behind it. A one-byte bool
   would be overrun by a byte, and an int would have just half of its bytes set. */
typedef uint16_t ViBoolean;
/* A 32-bit handle, not a pointer: it could not hold an address in a 64-bit process. It has the
   same underlying type as ViAttr, so the compiler cannot tell a session from an attribute id. */
typedef uint32_t ViSession;
typedef uint32_t ViAttr;
/* Signed, because the sign carries the verdict. A caller that compares with VI_SUCCESS for
   equality treats warnings as failures; one that tests for less than zero lets them through. */
typedef int32_t ViStatus;
typedef double ViReal64;
typedef char ViChar;
/* Unsigned, so the bytes of a message read as 0 to 255. Byte 0x80 is 128 here, but can be -128 as
   a ViChar where plain char is signed. */
typedef unsigned char ViByte;
typedef const ViChar* ViConstString;
/* The same pointer type as ViConstString. The separate name marks resource arguments for the
   reader and adds no check by the compiler. */
typedef const ViChar* ViRsrc;

/* A plain integer zero fits both of its uses in this API: as a ViSession where no session is
   involved, and as a null pointer for optional arguments such as RepCapIdentifier and
   CallerHasLock. */
#define VI_NULL 0
/* A plain 1, not the -1 that COM uses for VARIANT_TRUE. Code that passes values between the two
   has to convert by truth and not copy the number, or a comparison with VI_TRUE fails. */
#define VI_TRUE 1
#define VI_FALSE 0
#define VI_SUCCESS 0

/* Size of the fixed text buffers of self_test, error_query,
 * revision_query and error_message. */
#define VATOLBO_TEXT_BUFFER_SIZE 256

/* Status codes */
#define VATOLBO_ERROR_BASE (INT32_MIN + 0x3FFA0000)
/* The error base is this number with the sign bit added: 0x3FFA0000 is 1073348608, and INT32_MIN
   plus that is -1074135040. Writing the error base as a sum keeps it a signed int; the literal
   0xBFFA0000 would be unsigned and would not order below zero. */
#define VATOLBO_WARN_BASE 0x3FFA0000

/* Offset zero makes this status equal to the base itself. The offsets that follow are sparse,
   jumping for example from 0x0004 to 0x000B, so subtracting the base does not give a dense table
   index. */
#define VATOLBO_ERROR_CANNOT_RECOVER (VATOLBO_ERROR_BASE + 0x0000)
#define VATOLBO_ERROR_INSTRUMENT_STATUS (VATOLBO_ERROR_BASE + 0x0001)
#define VATOLBO_ERROR_CANNOT_OPEN_FILE (VATOLBO_ERROR_BASE + 0x0002)
#define VATOLBO_ERROR_READING_FILE (VATOLBO_ERROR_BASE + 0x0003)
#define VATOLBO_ERROR_WRITING_FILE (VATOLBO_ERROR_BASE + 0x0004)
#define VATOLBO_ERROR_INVALID_PATHNAME (VATOLBO_ERROR_BASE + 0x000B)
#define VATOLBO_ERROR_INVALID_ATTRIBUTE (VATOLBO_ERROR_BASE + 0x000C)
#define VATOLBO_ERROR_ATTR_NOT_WRITABLE (VATOLBO_ERROR_BASE + 0x000D)
#define VATOLBO_ERROR_ATTR_NOT_READABLE (VATOLBO_ERROR_BASE + 0x000E)
/* Offset 0x0010 is 16, so the status is -1074135024, shown as 0xBFFA0010 in unsigned hexadecimal.
   Among its uses is a negative buffer size given to an array function. */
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
/* Reading the text of a selector can fail with this code, with INVALID_RANGE_IN_SELECTOR or with
   BADLY_FORMED_SELECTOR, the three that the selector fuzz target accepts from ParseSelector. They
   concern the form of the text and do not say whether an item of that name exists. */
#define VATOLBO_ERROR_INVALID_NUMBER_OF_LEVELS_IN_SELECTOR (VATOLBO_ERROR_BASE + 0x0063)
#define VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR (VATOLBO_ERROR_BASE + 0x0064)
/* Not among the codes that ParseSelector may return, since that step has no list of items to
   compare with. A name can be well formed and still belong to nothing: the phases, for instance,
   end at OutputPhase3. */
#define VATOLBO_ERROR_UNKNOWN_NAME_IN_SELECTOR (VATOLBO_ERROR_BASE + 0x0065)
#define VATOLBO_ERROR_BADLY_FORMED_SELECTOR (VATOLBO_ERROR_BASE + 0x0066)
#define VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER (VATOLBO_ERROR_BASE + 0x0067)
/* Lies far from the run before it: 0x1190 is 4496, while the preceding offset 0x0067 is 103. Code
   that recognises this driver's errors by a range of offsets has to reach this far and beyond, to
   0x4216. */
#define VATOLBO_ERROR_INVALID_SESSION_HANDLE (VATOLBO_ERROR_BASE + 0x1190)

/* Driver errors */
#define VATOLBO_ERROR_IO (VATOLBO_ERROR_BASE + 0x4214)
/* Kept apart from the general I/O error because a caller can go on after it: what had arrived
   before the timeout stays for the next vatolbo_viRead. */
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
/* The class errors run without a gap from 0x2001 to here, sixteen in all; in hexadecimal 0x200F is
   followed by 0x2010. A new one needs an offset of its own, since two macros with one value could
   not be told apart in a returned status. */
#define VATOLBO_ERROR_CANNOT_APPLY_TO_ALL_PHASES (VATOLBO_ERROR_BASE + 0x2010)

/* Warnings */
#define VATOLBO_WARN_NSUP_ID_QUERY (VATOLBO_WARN_BASE + 0x0065)
/* Warnings reuse offsets that errors have: 0x0066 is also that of
   VATOLBO_ERROR_BADLY_FORMED_SELECTOR. The full values differ, 1073348710 here against -1074134938
   there, so compare whole statuses and do not strip the base first. */
#define VATOLBO_WARN_NSUP_RESET (VATOLBO_WARN_BASE + 0x0066)
#define VATOLBO_WARN_NSUP_SELF_TEST (VATOLBO_WARN_BASE + 0x0067)
#define VATOLBO_WARN_NSUP_ERROR_QUERY (VATOLBO_WARN_BASE + 0x0068)
#define VATOLBO_WARN_NSUP_REV_QUERY (VATOLBO_WARN_BASE + 0x0069)

/* From the session lock: vatolbo_UnlockSession by a thread that does not
 * hold the lock. */
#define VATOLBO_ERROR_SESSION_NOT_LOCKED (INT32_MIN + 0x3FFF009C)

/* Attribute id bases */
#define VATOLBO_ATTR_INHERENT_BASE 1050000
/* The bases lie 100000 apart, and the largest offsets in use are 551 for inherent, 123 for
   specific and 41 for class ids, so the groups cannot run into each other. The number alone shows
   the group: 1150005 is specific, 1250001 is class. */
#define VATOLBO_ATTR_SPECIFIC_BASE 1150000
#define VATOLBO_ATTR_CLASS_BASE 1250000

/* Attribute ids: IVI inherent */
#define VATOLBO_ATTR_RANGE_CHECK (VATOLBO_ATTR_INHERENT_BASE + 2)
/* No inherent id has an accessor named after it in this header. They are reached through the typed
   attribute functions, in the function that matches the attribute's type. */
#define VATOLBO_ATTR_QUERY_INSTRUMENT_STATUS (VATOLBO_ATTR_INHERENT_BASE + 3)
#define VATOLBO_ATTR_CACHE (VATOLBO_ATTR_INHERENT_BASE + 4)
#define VATOLBO_ATTR_SIMULATE (VATOLBO_ATTR_INHERENT_BASE + 5)
#define VATOLBO_ATTR_RECORD_COERCIONS (VATOLBO_ATTR_INHERENT_BASE + 6)
#define VATOLBO_ATTR_DRIVER_SETUP (VATOLBO_ATTR_INHERENT_BASE + 7)
#define VATOLBO_ATTR_INTERCHANGE_CHECK (VATOLBO_ATTR_INHERENT_BASE + 21)
#define VATOLBO_ATTR_SPECIFIC_DRIVER_PREFIX (VATOLBO_ATTR_INHERENT_BASE + 302)
#define VATOLBO_ATTR_IO_RESOURCE_DESCRIPTOR (VATOLBO_ATTR_INHERENT_BASE + 304)
#define VATOLBO_ATTR_LOGICAL_NAME (VATOLBO_ATTR_INHERENT_BASE + 305)
#define VATOLBO_ATTR_SUPPORTED_INSTRUMENT_MODELS (VATOLBO_ATTR_INHERENT_BASE + 327)
#define VATOLBO_ATTR_GROUP_CAPABILITIES (VATOLBO_ATTR_INHERENT_BASE + 401)
#define VATOLBO_ATTR_INSTRUMENT_FIRMWARE_REVISION (VATOLBO_ATTR_INHERENT_BASE + 510)
#define VATOLBO_ATTR_INSTRUMENT_MANUFACTURER (VATOLBO_ATTR_INHERENT_BASE + 511)
#define VATOLBO_ATTR_INSTRUMENT_MODEL (VATOLBO_ATTR_INHERENT_BASE + 512)
#define VATOLBO_ATTR_SPECIFIC_DRIVER_VENDOR (VATOLBO_ATTR_INHERENT_BASE + 513)
#define VATOLBO_ATTR_SPECIFIC_DRIVER_DESCRIPTION (VATOLBO_ATTR_INHERENT_BASE + 514)
#define VATOLBO_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION (VATOLBO_ATTR_INHERENT_BASE + 515)
#define VATOLBO_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION (VATOLBO_ATTR_INHERENT_BASE + 516)
#define VATOLBO_ATTR_SPECIFIC_DRIVER_REVISION (VATOLBO_ATTR_INHERENT_BASE + 551)

/* Attribute ids: AC power class */
#define VATOLBO_ATTR_FREQUENCY (VATOLBO_ATTR_CLASS_BASE + 1)
/* Class ids have no accessors named after them either, and a similar name leads elsewhere:
   vatolbo_GetFrequency2 reads VATOLBO_ATTR_FREQUENCY2, which is 1150005, and not
   VATOLBO_ATTR_FREQUENCY, which is 1250001. */
#define VATOLBO_ATTR_NUM_PHASES (VATOLBO_ATTR_CLASS_BASE + 2)
#define VATOLBO_ATTR_NUM_FREQUENCY_RANGES (VATOLBO_ATTR_CLASS_BASE + 3)
#define VATOLBO_ATTR_FREQUENCY_RANGE (VATOLBO_ATTR_CLASS_BASE + 4)
#define VATOLBO_ATTR_NUM_WAVEFORMS_MAX (VATOLBO_ATTR_CLASS_BASE + 5)
#define VATOLBO_ATTR_NUM_OPTIMAL_DATA_POINTS (VATOLBO_ATTR_CLASS_BASE + 6)
#define VATOLBO_ATTR_FIXED_WAVEFORM_COUNT (VATOLBO_ATTR_CLASS_BASE + 7)
#define VATOLBO_ATTR_USER_WAVEFORM_COUNT (VATOLBO_ATTR_CLASS_BASE + 8)
#define VATOLBO_ATTR_AVAILABLE_WAVEFORM_COUNT (VATOLBO_ATTR_CLASS_BASE + 9)
#define VATOLBO_ATTR_EXTERNAL_SYNC_ENABLED (VATOLBO_ATTR_CLASS_BASE + 10)
#define VATOLBO_ATTR_EXTERNAL_SYNC_PHASE_OFFSET (VATOLBO_ATTR_CLASS_BASE + 11)
#define VATOLBO_ATTR_EXTERNAL_SYNC_LOCKED (VATOLBO_ATTR_CLASS_BASE + 12)
#define VATOLBO_ATTR_CURRENT_LIMIT (VATOLBO_ATTR_CLASS_BASE + 13)
#define VATOLBO_ATTR_OUTPUT_ENABLED (VATOLBO_ATTR_CLASS_BASE + 14)
#define VATOLBO_ATTR_NUM_VOLTAGE_RANGES (VATOLBO_ATTR_CLASS_BASE + 15)
#define VATOLBO_ATTR_VOLTAGE_LEVEL (VATOLBO_ATTR_CLASS_BASE + 16)
#define VATOLBO_ATTR_WAVEFORM (VATOLBO_ATTR_CLASS_BASE + 17)
#define VATOLBO_ATTR_VOLTAGE_RANGE (VATOLBO_ATTR_CLASS_BASE + 18)
#define VATOLBO_ATTR_PHASE_ANGLE (VATOLBO_ATTR_CLASS_BASE + 19)
#define VATOLBO_ATTR_IMPEDANCE_INDUCTIVE (VATOLBO_ATTR_CLASS_BASE + 20)
#define VATOLBO_ATTR_IMPEDANCE_ENABLED (VATOLBO_ATTR_CLASS_BASE + 21)
#define VATOLBO_ATTR_IMPEDANCE_RESISTIVE (VATOLBO_ATTR_CLASS_BASE + 22)
#define VATOLBO_ATTR_CURRENT_PROTECTION_DELAY (VATOLBO_ATTR_CLASS_BASE + 23)
#define VATOLBO_ATTR_CURRENT_PROTECTION_ENABLED (VATOLBO_ATTR_CLASS_BASE + 24)
#define VATOLBO_ATTR_CURRENT_PROTECTION_THRESHOLD (VATOLBO_ATTR_CLASS_BASE + 25)
#define VATOLBO_ATTR_CURRENT_PROTECTION_TRIPPED (VATOLBO_ATTR_CLASS_BASE + 26)
#define VATOLBO_ATTR_VOLTAGE_PROTECTION_OVER_ENABLED (VATOLBO_ATTR_CLASS_BASE + 27)
#define VATOLBO_ATTR_VOLTAGE_PROTECTION_OVER_LIMIT (VATOLBO_ATTR_CLASS_BASE + 28)
#define VATOLBO_ATTR_VOLTAGE_PROTECTION_UNDER_ENABLED (VATOLBO_ATTR_CLASS_BASE + 29)
#define VATOLBO_ATTR_VOLTAGE_PROTECTION_UNDER_LIMIT (VATOLBO_ATTR_CLASS_BASE + 30)
#define VATOLBO_ATTR_VOLTAGE_PROTECTION_TRIPPED (VATOLBO_ATTR_CLASS_BASE + 31)
#define VATOLBO_ATTR_DCGENERATION_MODE (VATOLBO_ATTR_CLASS_BASE + 32)
#define VATOLBO_ATTR_DCGENERATION_DCVOLTAGE_LEVEL (VATOLBO_ATTR_CLASS_BASE + 33)
/* Offset 34 has no name here. Ids are compiled into callers as numbers, so closing the gap by
   renumbering would make programs already built ask for the wrong attribute. */
#define VATOLBO_ATTR_DCGENERATION_NUM_RANGES (VATOLBO_ATTR_CLASS_BASE + 35)
#define VATOLBO_ATTR_OUTPUT_PHASE_COUNT (VATOLBO_ATTR_CLASS_BASE + 36)
#define VATOLBO_ATTR_VOLTAGE_RAMP_BUSY (VATOLBO_ATTR_CLASS_BASE + 37)
#define VATOLBO_ATTR_CURRENT_RAMP_BUSY (VATOLBO_ATTR_CLASS_BASE + 38)
#define VATOLBO_ATTR_FREQUENCY_RAMP_BUSY (VATOLBO_ATTR_CLASS_BASE + 39)
/* This and the next id stand apart from the other DC generation ids at 32, 33 and 35, with phase
   count and ramp ids between them. The group cannot be recognised by a range of numbers. */
#define VATOLBO_ATTR_DCGENERATION_RANGE_MIN (VATOLBO_ATTR_CLASS_BASE + 40)
#define VATOLBO_ATTR_DCGENERATION_RANGE_MAX (VATOLBO_ATTR_CLASS_BASE + 41)

/* Attribute ids: instrument-specific */
#define VATOLBO_ATTR_IO_TIMEOUT (VATOLBO_ATTR_SPECIFIC_BASE + 1)
#define VATOLBO_ATTR_AVERAGE_COUNT (VATOLBO_ATTR_SPECIFIC_BASE + 2)
#define VATOLBO_ATTR_CURRENT_LIMIT_BEHAVIOR (VATOLBO_ATTR_SPECIFIC_BASE + 3)
#define VATOLBO_ATTR_ENABLED (VATOLBO_ATTR_SPECIFIC_BASE + 4)
#define VATOLBO_ATTR_FREQUENCY2 (VATOLBO_ATTR_SPECIFIC_BASE + 5)
/* A digit at the end tells like-named attributes apart; it does not number an instance. By their
   accessors, ENABLED is for all phases, ENABLED2 for the output impedance and ENABLED3 for soft
   start. Instances are chosen by RepCapIdentifier instead. */
#define VATOLBO_ATTR_ENABLED2 (VATOLBO_ATTR_SPECIFIC_BASE + 6)
#define VATOLBO_ATTR_CURRENT_LIMIT2 (VATOLBO_ATTR_SPECIFIC_BASE + 7)
#define VATOLBO_ATTR_CURRENT_PEAK_LOWER (VATOLBO_ATTR_SPECIFIC_BASE + 8)
#define VATOLBO_ATTR_CURRENT_PEAK_UPPER (VATOLBO_ATTR_SPECIFIC_BASE + 9)
#define VATOLBO_ATTR_IMPEDANCE_REAC (VATOLBO_ATTR_SPECIFIC_BASE + 10)
#define VATOLBO_ATTR_IMPEDANCE_REAL (VATOLBO_ATTR_SPECIFIC_BASE + 11)
#define VATOLBO_ATTR_OVP (VATOLBO_ATTR_SPECIFIC_BASE + 12)
#define VATOLBO_ATTR_TRIGGERED_VOLTAGE_LEVEL (VATOLBO_ATTR_SPECIFIC_BASE + 13)
#define VATOLBO_ATTR_VOLTAGE_LEVEL2 (VATOLBO_ATTR_SPECIFIC_BASE + 14)
#define VATOLBO_ATTR_CONDITION (VATOLBO_ATTR_SPECIFIC_BASE + 16)
#define VATOLBO_ATTR_ENABLE (VATOLBO_ATTR_SPECIFIC_BASE + 17)
#define VATOLBO_ATTR_NEGATIVE_TRANSITION (VATOLBO_ATTR_SPECIFIC_BASE + 18)
#define VATOLBO_ATTR_POSITIVE_TRANSITION (VATOLBO_ATTR_SPECIFIC_BASE + 19)
/* The names without a digit, at 16 to 19, are the operation registers of each phase, and these at
   21 to 24 the questionable ones. Accessors of both sets take a phase selector, unlike those of
   the _REGISTER ids further down. */
#define VATOLBO_ATTR_CONDITION2 (VATOLBO_ATTR_SPECIFIC_BASE + 21)
#define VATOLBO_ATTR_ENABLE2 (VATOLBO_ATTR_SPECIFIC_BASE + 22)
#define VATOLBO_ATTR_NEGATIVE_TRANSITION2 (VATOLBO_ATTR_SPECIFIC_BASE + 23)
#define VATOLBO_ATTR_POSITIVE_TRANSITION2 (VATOLBO_ATTR_SPECIFIC_BASE + 24)
/* Sits at 28 while OVP is at 12, and offsets 25 to 27 have no name. Neither id of the pair can be
   worked out from the other. */
#define VATOLBO_ATTR_UVP (VATOLBO_ATTR_SPECIFIC_BASE + 28)
#define VATOLBO_ATTR_PEAK_HOLD_TIME (VATOLBO_ATTR_SPECIFIC_BASE + 29)
#define VATOLBO_ATTR_OFF_ENABLED (VATOLBO_ATTR_SPECIFIC_BASE + 30)
#define VATOLBO_ATTR_OFF_LEVEL (VATOLBO_ATTR_SPECIFIC_BASE + 31)
#define VATOLBO_ATTR_ON_ENABLED (VATOLBO_ATTR_SPECIFIC_BASE + 32)
#define VATOLBO_ATTR_ON_LEVEL (VATOLBO_ATTR_SPECIFIC_BASE + 33)
#define VATOLBO_ATTR_ENABLED3 (VATOLBO_ATTR_SPECIFIC_BASE + 34)
#define VATOLBO_ATTR_RISE_TIME (VATOLBO_ATTR_SPECIFIC_BASE + 35)
#define VATOLBO_ATTR_FALL_TIME (VATOLBO_ATTR_SPECIFIC_BASE + 36)
#define VATOLBO_ATTR_FALL_ENABLED (VATOLBO_ATTR_SPECIFIC_BASE + 37)
#define VATOLBO_ATTR_SYNC_ENABLED (VATOLBO_ATTR_SPECIFIC_BASE + 38)
#define VATOLBO_ATTR_SYNC_PHASE_DELAY (VATOLBO_ATTR_SPECIFIC_BASE + 39)
#define VATOLBO_ATTR_SYNC_MODE (VATOLBO_ATTR_SPECIFIC_BASE + 40)
#define VATOLBO_ATTR_FREQUENCY_TRIGGER (VATOLBO_ATTR_SPECIFIC_BASE + 41)
#define VATOLBO_ATTR_TRIGGER_ACQUIRE_SOURCE (VATOLBO_ATTR_SPECIFIC_BASE + 42)
#define VATOLBO_ATTR_TRIGGER_TRANSITION_SOURCE (VATOLBO_ATTR_SPECIFIC_BASE + 43)
#define VATOLBO_ATTR_VOLTAGE_RANGE2 (VATOLBO_ATTR_SPECIFIC_BASE + 44)
#define VATOLBO_ATTR_END_POSITION (VATOLBO_ATTR_SPECIFIC_BASE + 45)
#define VATOLBO_ATTR_LOOP (VATOLBO_ATTR_SPECIFIC_BASE + 46)
#define VATOLBO_ATTR_START_POSITION (VATOLBO_ATTR_SPECIFIC_BASE + 47)
/* No accessor is named after this id, nor after VATOLBO_ATTR_IO_TIMEOUT or
   VATOLBO_ATTR_WAVEFORM_BANK_COUNT; they go through the typed functions. Step names start at zero,
   so the last carries the count less one: 600 steps end at Step599. */
#define VATOLBO_ATTR_STEP_COUNT (VATOLBO_ATTR_SPECIFIC_BASE + 48)
#define VATOLBO_ATTR_EDIT_IMP_STATE (VATOLBO_ATTR_SPECIFIC_BASE + 49)
#define VATOLBO_ATTR_POLARITY (VATOLBO_ATTR_SPECIFIC_BASE + 50)
#define VATOLBO_ATTR_REPEAT_COUNT (VATOLBO_ATTR_SPECIFIC_BASE + 51)
#define VATOLBO_ATTR_T1_PHASE (VATOLBO_ATTR_SPECIFIC_BASE + 52)
#define VATOLBO_ATTR_T1_PHASE_STATE (VATOLBO_ATTR_SPECIFIC_BASE + 53)
#define VATOLBO_ATTR_T1_TIME (VATOLBO_ATTR_SPECIFIC_BASE + 54)
#define VATOLBO_ATTR_T2_TIME (VATOLBO_ATTR_SPECIFIC_BASE + 55)
#define VATOLBO_ATTR_T3_TIME (VATOLBO_ATTR_SPECIFIC_BASE + 56)
#define VATOLBO_ATTR_T3_VOLTAGE (VATOLBO_ATTR_SPECIFIC_BASE + 57)
#define VATOLBO_ATTR_T4_TIME (VATOLBO_ATTR_SPECIFIC_BASE + 58)
#define VATOLBO_ATTR_T5_CYCLE (VATOLBO_ATTR_SPECIFIC_BASE + 59)
#define VATOLBO_ATTR_T5_CYCLE_STATE (VATOLBO_ATTR_SPECIFIC_BASE + 60)
#define VATOLBO_ATTR_T5_TIME (VATOLBO_ATTR_SPECIFIC_BASE + 61)
#define VATOLBO_ATTR_EXECUTE_STATE (VATOLBO_ATTR_SPECIFIC_BASE + 62)
#define VATOLBO_ATTR_CONDITION_REGISTER (VATOLBO_ATTR_SPECIFIC_BASE + 63)
#define VATOLBO_ATTR_ENABLE_REGISTER (VATOLBO_ATTR_SPECIFIC_BASE + 64)
/* Digits count within each kind of register, and not every group has each kind, so they differ
   inside one group. The questionable register has CONDITION_REGISTER2, ENABLE_REGISTER3 and
   EVENT_REGISTER2, because the accessors give the status byte no event register and the standard
   event register no condition register. */
#define VATOLBO_ATTR_ENABLE_REGISTER2 (VATOLBO_ATTR_SPECIFIC_BASE + 65)
#define VATOLBO_ATTR_EVENT_REGISTER (VATOLBO_ATTR_SPECIFIC_BASE + 66)
#define VATOLBO_ATTR_CONDITION_REGISTER2 (VATOLBO_ATTR_SPECIFIC_BASE + 67)
#define VATOLBO_ATTR_ENABLE_REGISTER3 (VATOLBO_ATTR_SPECIFIC_BASE + 68)
#define VATOLBO_ATTR_EVENT_REGISTER2 (VATOLBO_ATTR_SPECIFIC_BASE + 69)
#define VATOLBO_ATTR_CONDITION_REGISTER3 (VATOLBO_ATTR_SPECIFIC_BASE + 70)
#define VATOLBO_ATTR_ENABLE_REGISTER4 (VATOLBO_ATTR_SPECIFIC_BASE + 71)
#define VATOLBO_ATTR_EVENT_REGISTER3 (VATOLBO_ATTR_SPECIFIC_BASE + 72)
#define VATOLBO_ATTR_WAVEFORM_BANK_COUNT (VATOLBO_ATTR_SPECIFIC_BASE + 73)
#define VATOLBO_ATTR_DATA_TYPE (VATOLBO_ATTR_SPECIFIC_BASE + 74)
#define VATOLBO_ATTR_STATE (VATOLBO_ATTR_SPECIFIC_BASE + 75)
#define VATOLBO_ATTR_VOLTAGE_AVERAGE_COUNT (VATOLBO_ATTR_SPECIFIC_BASE + 76)
#define VATOLBO_ATTR_VOLTAGE_PEAK_HOLD_TIME (VATOLBO_ATTR_SPECIFIC_BASE + 77)
#define VATOLBO_ATTR_CURRENT_LIMIT_TRIP_DELAY (VATOLBO_ATTR_SPECIFIC_BASE + 78)
#define VATOLBO_ATTR_VOLTAGE_COMP_MODE (VATOLBO_ATTR_SPECIFIC_BASE + 79)
#define VATOLBO_ATTR_VOLTAGE_COMP_REG_ADJUST (VATOLBO_ATTR_SPECIFIC_BASE + 80)
#define VATOLBO_ATTR_VOLTAGE_COMP_SOFT_CONTROL (VATOLBO_ATTR_SPECIFIC_BASE + 81)
#define VATOLBO_ATTR_VOLTAGE_COMP_SOFT_TERMINAL (VATOLBO_ATTR_SPECIFIC_BASE + 82)
#define VATOLBO_ATTR_VOLTAGE_EXT_INP_EXTDC_APERTURE (VATOLBO_ATTR_SPECIFIC_BASE + 83)
#define VATOLBO_ATTR_VOLTAGE_EXT_INP_FUNC_MODE (VATOLBO_ATTR_SPECIFIC_BASE + 84)
#define VATOLBO_ATTR_VOLTAGE_EXT_INPV_PROG_MAP (VATOLBO_ATTR_SPECIFIC_BASE + 85)
#define VATOLBO_ATTR_VOLTAGE_LIMIT_LOWER (VATOLBO_ATTR_SPECIFIC_BASE + 86)
#define VATOLBO_ATTR_VOLTAGE_LIMIT_UPPER (VATOLBO_ATTR_SPECIFIC_BASE + 87)
#define VATOLBO_ATTR_VOLTAGELT_LINE (VATOLBO_ATTR_SPECIFIC_BASE + 88)
#define VATOLBO_ATTR_VOLTAGE_OFFSET (VATOLBO_ATTR_SPECIFIC_BASE + 89)
/* Offset 90 has no name here, nor have 94 and 105 below. A loop from the first specific id to the
   last would ask for ids this header does not define. */
#define VATOLBO_ATTR_VOLTAGE_OFFSET_LIMIT_LOWER (VATOLBO_ATTR_SPECIFIC_BASE + 91)
#define VATOLBO_ATTR_VOLTAGE_OFFSET_LIMIT_UPPER (VATOLBO_ATTR_SPECIFIC_BASE + 92)
#define VATOLBO_ATTR_VOLTAGE_OFFSETLT_LINE (VATOLBO_ATTR_SPECIFIC_BASE + 93)
#define VATOLBO_ATTR_VOLTAGE_OFFSET_TRIGGERED2 (VATOLBO_ATTR_SPECIFIC_BASE + 95)
#define VATOLBO_ATTR_VOLTAGE_PROTECTION_PEAK_LOWER (VATOLBO_ATTR_SPECIFIC_BASE + 96)
#define VATOLBO_ATTR_VOLTAGE_PROTECTION_PEAK_UPPER (VATOLBO_ATTR_SPECIFIC_BASE + 97)
#define VATOLBO_ATTR_VOLTAGE_PROTECTION_LOWER_STATE (VATOLBO_ATTR_SPECIFIC_BASE + 98)
#define VATOLBO_ATTR_VOLTAGE_RESPONSE (VATOLBO_ATTR_SPECIFIC_BASE + 99)
#define VATOLBO_ATTR_EVENT_REGISTER4 (VATOLBO_ATTR_SPECIFIC_BASE + 100)
#define VATOLBO_ATTR_CONDITION_REGISTER4 (VATOLBO_ATTR_SPECIFIC_BASE + 101)
#define VATOLBO_ATTR_ENABLE_REGISTER5 (VATOLBO_ATTR_SPECIFIC_BASE + 102)
/* Transition digits go on from the two sets of each phase: 3 is the operation register, 4 the
   operation instrument register and 5 the questionable instrument register. The questionable
   register itself has no transition accessors in this header. */
#define VATOLBO_ATTR_NEGATIVE_TRANSITION3 (VATOLBO_ATTR_SPECIFIC_BASE + 103)
#define VATOLBO_ATTR_POSITIVE_TRANSITION3 (VATOLBO_ATTR_SPECIFIC_BASE + 104)
#define VATOLBO_ATTR_CONDITION_REGISTER5 (VATOLBO_ATTR_SPECIFIC_BASE + 106)
#define VATOLBO_ATTR_EVENT_REGISTER5 (VATOLBO_ATTR_SPECIFIC_BASE + 107)
#define VATOLBO_ATTR_ENABLE_REGISTER6 (VATOLBO_ATTR_SPECIFIC_BASE + 108)
#define VATOLBO_ATTR_NEGATIVE_TRANSITION4 (VATOLBO_ATTR_SPECIFIC_BASE + 109)
#define VATOLBO_ATTR_POSITIVE_TRANSITION4 (VATOLBO_ATTR_SPECIFIC_BASE + 110)
#define VATOLBO_ATTR_NEGATIVE_TRANSITION5 (VATOLBO_ATTR_SPECIFIC_BASE + 111)
#define VATOLBO_ATTR_POSITIVE_TRANSITION5 (VATOLBO_ATTR_SPECIFIC_BASE + 112)
/* Summaries 1 to 3 belong to the operation instrument register and 4 to 6 to the questionable
   instrument register. All six have a named getter and no named setter. */
#define VATOLBO_ATTR_SUMMARY1 (VATOLBO_ATTR_SPECIFIC_BASE + 113)
#define VATOLBO_ATTR_SUMMARY2 (VATOLBO_ATTR_SPECIFIC_BASE + 114)
#define VATOLBO_ATTR_SUMMARY3 (VATOLBO_ATTR_SPECIFIC_BASE + 115)
#define VATOLBO_ATTR_SUMMARY4 (VATOLBO_ATTR_SPECIFIC_BASE + 116)
#define VATOLBO_ATTR_SUMMARY5 (VATOLBO_ATTR_SPECIFIC_BASE + 117)
#define VATOLBO_ATTR_SUMMARY6 (VATOLBO_ATTR_SPECIFIC_BASE + 118)
#define VATOLBO_ATTR_VOLTAGE_EXT_INP_EXTDC_SIGNAL_SOURCE (VATOLBO_ATTR_SPECIFIC_BASE + 119)
#define VATOLBO_ATTR_AC_COUPLING_STATE (VATOLBO_ATTR_SPECIFIC_BASE + 120)
#define VATOLBO_ATTR_ADJUST_VOLTAGE_TERMINAL_MODE (VATOLBO_ATTR_SPECIFIC_BASE + 121)
#define VATOLBO_ATTR_WIRING (VATOLBO_ATTR_SPECIFIC_BASE + 122)
/* The highest specific offset so far, so 1150124 is the next number free for a new id. */
#define VATOLBO_ATTR_FUNCTION_BANK (VATOLBO_ATTR_SPECIFIC_BASE + 123)

/* Values of the driver's enums, as ViInt32 */
/* VarndelTolboChannelEnum */
#define VATOLBO_VAL_CHANNEL_A 0
/* Channels count from 0, so the third is 2. A Channel argument is a plain ViInt32, and a 3 passed
   by a caller counting from 1 compiles without complaint. */
#define VATOLBO_VAL_CHANNEL_B 1
#define VATOLBO_VAL_CHANNEL_C 2
/* VarndelTolboCurrentLimitBehaviorEnum */
#define VATOLBO_VAL_CURRENT_LIMIT_BEHAVIOR_REGULATE 0
/* Enum values are bare numbers, so the compiler accepts one from the wrong enum. This value,
   VATOLBO_VAL_FUNCTION_MODE_EXTERNAL_DC and VATOLBO_VAL_POLARITY_INVERTED are all 1. */
#define VATOLBO_VAL_CURRENT_LIMIT_BEHAVIOR_TRIP 1
/* VarndelTolboFunctionModeEnum */
#define VATOLBO_VAL_FUNCTION_MODE_OFF 0
#define VATOLBO_VAL_FUNCTION_MODE_EXTERNAL_DC 1
#define VATOLBO_VAL_FUNCTION_MODE_VPROGRAM 2
/* VarndelTolboHarmItemEnum */
#define VATOLBO_VAL_HARM_ITEM_CURRENT_AMPLITUDE 0
/* Overlaps the measurement items: 1 is the current's phase as a HarmItem, but CURRENT_AC as a
   MeasItem. vatolbo_FetchArray and vatolbo_MeasureArray take a HarmItem, vatolbo_Fetch and
   vatolbo_Measure a MeasItem, and a mix-up still compiles. */
#define VATOLBO_VAL_HARM_ITEM_CURRENT_PHASE 1
#define VATOLBO_VAL_HARM_ITEM_VOLTAGE_AMPLITUDE 2
#define VATOLBO_VAL_HARM_ITEM_VOLTAGE_PHASE 3
/* VarndelTolboMeasItemEnum */
#define VATOLBO_VAL_MEAS_ITEM_ALL 0
#define VATOLBO_VAL_MEAS_ITEM_CURRENT_AC 1
#define VATOLBO_VAL_MEAS_ITEM_CURRENT_ACDC 2
#define VATOLBO_VAL_MEAS_ITEM_CURRENT_AMPLITUDE_MAX 3
#define VATOLBO_VAL_MEAS_ITEM_CURRENT_AMPLITUDE_MAX_HOLD 4
#define VATOLBO_VAL_MEAS_ITEM_CURRENT_CRESTFACTOR 5
#define VATOLBO_VAL_MEAS_ITEM_CURRENT_DC 6
/* From here the values no longer follow the order of the lines. The 28 items still use each number
   from 0 to 27 once; the 7 missing at this point is CURRENT_HARMONIC_THD near the end. Do not work
   out a value from its position, and give a new item a number past 27. */
#define VATOLBO_VAL_MEAS_ITEM_FREQUENCEY 8
#define VATOLBO_VAL_MEAS_ITEM_POWER_DC 21
#define VATOLBO_VAL_MEAS_ITEM_POWER_ACREAL 20
#define VATOLBO_VAL_MEAS_ITEM_POWER_ACAPPARENT 13
#define VATOLBO_VAL_MEAS_ITEM_POWER_ACREACTIVE 19
#define VATOLBO_VAL_MEAS_ITEM_POWER_ACPOWER_FACTOR 18
#define VATOLBO_VAL_MEAS_ITEM_POWER_ACDCREAL 17
#define VATOLBO_VAL_MEAS_ITEM_POWER_ACDCAPPARENT 14
#define VATOLBO_VAL_MEAS_ITEM_POWER_ACDCREACTIVE 16
#define VATOLBO_VAL_MEAS_ITEM_POWER_ACDCPOWER_FACTOR 15
#define VATOLBO_VAL_MEAS_ITEM_VOLTAGE_DC 26
#define VATOLBO_VAL_MEAS_ITEM_VOLTAGE_AC 22
#define VATOLBO_VAL_MEAS_ITEM_VOLTAGE_ACDC 23
#define VATOLBO_VAL_MEAS_ITEM_VOLTAGE_AMPLITUDE_MAX 24
#define VATOLBO_VAL_MEAS_ITEM_VOLTAGE_AMPLITUDE_MAX_HOLD 25
#define VATOLBO_VAL_MEAS_ITEM_LTLVOLTAGE_DC 12
#define VATOLBO_VAL_MEAS_ITEM_LTLVOLTAGE_AC 9
#define VATOLBO_VAL_MEAS_ITEM_LTLVOLTAGE_ACDC 10
#define VATOLBO_VAL_MEAS_ITEM_LTLVOLTAGE_AMPLITUDE_MAX 11
#define VATOLBO_VAL_MEAS_ITEM_CURRENT_HARMONIC_THD 7
#define VATOLBO_VAL_MEAS_ITEM_VOLTAGE_HARMONIC_THD 27
/* VarndelTolboMeasItemTotalEnum */
#define VATOLBO_VAL_MEAS_ITEM_TOTAL_POWER_DC 0
/* The totals have a numbering of their own, with no fixed distance to the items above: DC power is
   21 there and 0 here, real AC power 20 there and 1 here. An item value cannot be converted by
   adding or subtracting, and needs a mapping by name. */
#define VATOLBO_VAL_MEAS_ITEM_TOTAL_POWER_ACREAL 1
#define VATOLBO_VAL_MEAS_ITEM_TOTAL_POWER_ACAPPARENT 2
#define VATOLBO_VAL_MEAS_ITEM_TOTAL_POWER_ACREACTIVE 3
#define VATOLBO_VAL_MEAS_ITEM_TOTAL_POWER_ACPOWER_FACTOR 4
#define VATOLBO_VAL_MEAS_ITEM_TOTAL_POWER_ACDCREAL 5
#define VATOLBO_VAL_MEAS_ITEM_TOTAL_POWER_ACDCAPPARENT 6
#define VATOLBO_VAL_MEAS_ITEM_TOTAL_POWER_ACDCREACTIVE 7
#define VATOLBO_VAL_MEAS_ITEM_TOTAL_POWER_ACDCPOWER_FACTOR 8
/* VarndelTolboPhaseEnum */
#define VATOLBO_VAL_PHASE_U 0
/* Phase values count from 0, while the selector names OutputPhase1 to OutputPhase3 count from 1.
   The two ways of choosing a phase must not be mixed when one is built from the other. */
#define VATOLBO_VAL_PHASE_V 1
#define VATOLBO_VAL_PHASE_W 2
/* VarndelTolboPolarityEnum */
#define VATOLBO_VAL_POLARITY_NORMAL 0
#define VATOLBO_VAL_POLARITY_INVERTED 1
/* VarndelTolboProgramStateEnum */
#define VATOLBO_VAL_PROGRAM_STATE_STOP 0
#define VATOLBO_VAL_PROGRAM_STATE_RUN 1
/* Stop and run have the same numbers as in the simulation's enum below, but that one ends there.
   This value and CONTINUE have no counterpart among the simulation states. */
#define VATOLBO_VAL_PROGRAM_STATE_PAUSE 2
#define VATOLBO_VAL_PROGRAM_STATE_CONTINUE 3
/* VarndelTolboRampEnum */
#define VATOLBO_VAL_RAMP_OFF 0
/* Two different nonzero values stand for a ramp, so this is no yes-or-no flag. Compare with
   VATOLBO_VAL_RAMP_OFF to learn whether there is one; a comparison with 1 misses lagging. */
#define VATOLBO_VAL_RAMP_LEADING 1
#define VATOLBO_VAL_RAMP_LAGGING 2
/* VarndelTolboResponseSpeedEnum */
#define VATOLBO_VAL_RESPONSE_SPEED_SLOW 0
#define VATOLBO_VAL_RESPONSE_SPEED_MEDIUM 1
#define VATOLBO_VAL_RESPONSE_SPEED_FAST 2
/* VarndelTolboSignalSourceEnum */
#define VATOLBO_VAL_SIGNAL_SOURCE_EXTERNAL 0
#define VATOLBO_VAL_SIGNAL_SOURCE_INTERNAL_AND_EXTERNAL 1
/* VarndelTolboSimulationStateEnum */
#define VATOLBO_VAL_SIMULATION_STATE_STOP 0
#define VATOLBO_VAL_SIMULATION_STATE_RUN 1
/* VarndelTolboSoftSensTargetEnum */
#define VATOLBO_VAL_SOFT_SENS_TARGET_AC 0
#define VATOLBO_VAL_SOFT_SENS_TARGET_DC 1
/* VarndelTolboSoftTerminalEnum */
#define VATOLBO_VAL_SOFT_TERMINAL_OUTPUT 0
#define VATOLBO_VAL_SOFT_TERMINAL_SENSING 1
/* VarndelTolboSyncModeEnum */
#define VATOLBO_VAL_SYNC_MODE_LINE 0
#define VATOLBO_VAL_SYNC_MODE_EXTERNAL 1
/* VarndelTolboTriggerSequenceGourpEnum */
#define VATOLBO_VAL_TRIGGER_SEQUENCE_GOURP_TRANSIENT 1
/* The numbers are 1, 3, 4 and 0 in the order of the lines, and 2 has no name. Zero is a real
   choice, PROGRAM, so a variable left at zero does not stand for "nothing chosen". */
#define VATOLBO_VAL_TRIGGER_SEQUENCE_GOURP_ACQUIRE 3
#define VATOLBO_VAL_TRIGGER_SEQUENCE_GOURP_SIMULATION 4
#define VATOLBO_VAL_TRIGGER_SEQUENCE_GOURP_PROGRAM 0
/* VarndelTolboTriggerSourceEnum */
#define VATOLBO_VAL_TRIGGER_SOURCE_IMMEDIATE 0
#define VATOLBO_VAL_TRIGGER_SOURCE_BUS 1
/* VarndelTolboVoltageCompModeEnum */
#define VATOLBO_VAL_VOLTAGE_COMP_MODE_DISABLED 0
#define VATOLBO_VAL_VOLTAGE_COMP_MODE_HARD 1
#define VATOLBO_VAL_VOLTAGE_COMP_MODE_SOFT 2
#define VATOLBO_VAL_VOLTAGE_COMP_MODE_REG_ADJUST 3
/* VarndelTolboVoltageTerminalModeEnum */
#define VATOLBO_VAL_VOLTAGE_TERMINAL_MODE_OTERM 0
#define VATOLBO_VAL_VOLTAGE_TERMINAL_MODE_STERM 1
/* VarndelTolboVprogramMapEnum */
#define VATOLBO_VAL_VPROGRAM_MAP_ALL 0
#define VATOLBO_VAL_VPROGRAM_MAP_ACVOLTAGE 1
#define VATOLBO_VAL_VPROGRAM_MAP_DCVOLTAGE 2
/* VarndelTolboWaveformTypeEnum */
#define VATOLBO_VAL_WAVEFORM_TYPE_SINUSOID 0
#define VATOLBO_VAL_WAVEFORM_TYPE_CLIP 1
#define VATOLBO_VAL_WAVEFORM_TYPE_IECPCLIP 2
#define VATOLBO_VAL_WAVEFORM_TYPE_ARBITARY 3

/* Sessions */
ViStatus vatolbo_init(ViRsrc ResourceName, ViBoolean IdQuery, ViBoolean Reset, ViSession* Vi);
/* Takes the arguments of vatolbo_init with OptionString put in before the last. Vi is an output
   that receives the handle; every other function of this header takes that handle as its first
   argument. */
ViStatus vatolbo_InitWithOptions(ViRsrc ResourceName, ViBoolean IdQuery, ViBoolean Reset,
                                 ViConstString OptionString, ViSession* Vi);
/* Ends a session opened by either init function. The handle is passed by value, so the caller's
   variable keeps its old number afterwards, and the caller has to clear it to avoid using it
   again. */
ViStatus vatolbo_close(ViSession Vi);

/* Utility */
ViStatus vatolbo_reset(ViSession Vi);
/* Both resets also matter to direct I/O: after a message was cut, they end the state in which
   further vatolbo_viWrite calls fail up to the next line feed. */
ViStatus vatolbo_ResetWithDefaults(ViSession Vi);
ViStatus vatolbo_Disable(ViSession Vi);
/* The 256 documents the size and is not enforced: in C and C++ an array parameter is a pointer, so
   a smaller buffer compiles and can be written past its end. Use VATOLBO_TEXT_BUFFER_SIZE for the
   caller's array. */
ViStatus vatolbo_self_test(ViSession Vi, ViInt16* TestResult, ViChar TestMessage[256]);
/* Two results that must not be confused: the returned ViStatus tells whether the query itself
   worked, and ErrorCode carries what was reported. A call can succeed and still deliver an error. */
ViStatus vatolbo_error_query(ViSession Vi, ViInt32* ErrorCode, ViChar ErrorMessage[256]);
ViStatus vatolbo_revision_query(ViSession Vi, ViChar DriverRev[256], ViChar InstrRev[256]);
/* Depends on the code passed in and not on what failed last, so it can be called later, after
   other calls have run. The details of one particular failure are not part of this fixed text. */
ViStatus vatolbo_error_message(ViSession Vi, ViStatus ErrorCode, ViChar ErrorMessage[256]);

/* Attribute cache, interchange checking, coercion records */
ViStatus vatolbo_InvalidateAllAttributes(ViSession Vi);
ViStatus vatolbo_ClearInterchangeWarnings(ViSession Vi);
ViStatus vatolbo_ResetInterchangeCheck(ViSession Vi);
ViStatus vatolbo_GetNextCoercionRecord(ViSession Vi, ViInt32 BufferSize, ViChar CoercionRecord[]);
/* Strings are UTF-8, where a character outside ASCII takes two to four ViChar elements. A buffer
   sized by visible characters can therefore be too short, and one more element is needed for the
   terminating zero. */
ViStatus vatolbo_GetNextInterchangeWarning(ViSession Vi, ViInt32 BufferSize, ViChar InterchangeWarning[]);

/* Error information: the first error recorded since the last read */
ViStatus vatolbo_GetError(ViSession Vi, ViStatus* ErrorCode, ViInt32 BufferSize, ViChar Description[]);
/* Since the first error is kept until it is read, an old one nobody read hides the text of a later
   failure. Clearing before a sequence of calls makes the next vatolbo_GetError speak of that
   sequence. */
ViStatus vatolbo_ClearError(ViSession Vi);

/* Session lock: recursive per thread; CallerHasLock may be VI_NULL. Every
 * call that reaches the driver holds it while it runs, so the holder's calls
 * run as one unit. */
ViStatus vatolbo_LockSession(ViSession Vi, ViBoolean* CallerHasLock);
/* Must run on the thread that locked; from another one it returns
   VATOLBO_ERROR_SESSION_NOT_LOCKED. The lock is recursive, so with VI_NULL for CallerHasLock two
   locks on one thread need two unlocks before another thread gets in. */
ViStatus vatolbo_UnlockSession(ViSession Vi, ViBoolean* CallerHasLock);

/* Attributes by id. RepCapIdentifier selects the instances of a
 * repeated-capability attribute: a name ("OutputPhase1"), a range
 * ("OutputPhase1-OutputPhase3") or a list ("OutputPhase3,OutputPhase1").
 * A setter sets every instance it names; a getter refuses a range
 * (VATOLBO_ERROR_BADLY_FORMED_SELECTOR) and of a list reads the first
 * instance (every name in it must be known). Other attributes ignore it,
 * and it may be VI_NULL. */
ViStatus vatolbo_GetAttributeViInt32(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt32* AttributeValue);
/* The width has to fit the attribute: vatolbo_GetLoop, for example, is this function with
   VATOLBO_ATTR_LOOP, while vatolbo_GetAverageCount is the ViInt32 one with its own id. */
ViStatus vatolbo_GetAttributeViInt64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt64* AttributeValue);
/* For a phase attribute, "OutputPhase3,OutputPhase1" reads OutputPhase3, the first as written and
   not the lowest. The second name adds no value to the result, yet an unknown name there makes the
   call fail. */
ViStatus vatolbo_GetAttributeViReal64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViReal64* AttributeValue);
ViStatus vatolbo_GetAttributeViBoolean(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViBoolean* AttributeValue);
/* No accessor by name uses this type or ViString; those declared below are ViInt32, ViInt64,
   ViReal64 or ViBoolean. */
ViStatus vatolbo_GetAttributeViSession(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViSession* AttributeValue);
/* The one typed getter with a size, which comes before the buffer. Without it the function could
   not know where the caller's array ends, as the [] in the declaration carries no length. */
ViStatus vatolbo_GetAttributeViString(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViInt32 BufferSize, ViChar AttributeValue[]);
/* With "OutputPhase1-OutputPhase3" one call sets three phases. There is a single status for all of
   them, so a failure does not by itself tell which instance it came from. */
ViStatus vatolbo_SetAttributeViInt32(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt32 AttributeValue);
ViStatus vatolbo_SetAttributeViInt64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt64 AttributeValue);
ViStatus vatolbo_SetAttributeViReal64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViReal64 AttributeValue);
/* The argument is narrowed to 16 bits on the way in, so an int flag of 0x10000 arrives as 0 and
   means false. Pass VI_TRUE or VI_FALSE, or the result of a comparison. */
ViStatus vatolbo_SetAttributeViBoolean(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViBoolean AttributeValue);
ViStatus vatolbo_SetAttributeViSession(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViSession AttributeValue);
/* Takes no length, so the value must end in a zero byte and cannot contain one. */
ViStatus vatolbo_SetAttributeViString(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViConstString AttributeValue);

/* Attributes by name: each is the typed function with its id (a
 * repeated-capability attribute's with the caller's RepCapIdentifier, the
 * others' with VI_NULL). */
/* All phases */
ViStatus vatolbo_GetAverageCount(ViSession Vi, ViInt32* Value);
/* Stands for vatolbo_SetAttributeViInt32(Vi, VI_NULL, VATOLBO_ATTR_AVERAGE_COUNT, Value). What
   holds for the attribute holds for both ways of setting it, and a change to one of them must keep
   the other in step. */
ViStatus vatolbo_SetAverageCount(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetCurrentLimitBehavior(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetCurrentLimitBehavior(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetEnabled(ViSession Vi, ViBoolean* Value);
ViStatus vatolbo_SetEnabled(ViSession Vi, ViBoolean Value);
ViStatus vatolbo_GetFrequency2(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetFrequency2(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetOvp(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetOvp(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetUvp(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetUvp(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetPeakHoldTime(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetPeakHoldTime(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetSyncEnabled(ViSession Vi, ViBoolean* Value);
ViStatus vatolbo_SetSyncEnabled(ViSession Vi, ViBoolean Value);
ViStatus vatolbo_GetSyncPhaseDelay(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetSyncPhaseDelay(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetSyncMode(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetSyncMode(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetFrequencyTrigger(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetFrequencyTrigger(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetTriggerAcquireSource(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetTriggerAcquireSource(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetTriggerTransitionSource(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetTriggerTransitionSource(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetVoltageRange2(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltageRange2(ViSession Vi, ViReal64 Value);
/* A different attribute from vatolbo_GetAverageCount: offset 76 against 2. The voltage peak hold
   time is likewise separate from the plain one, 77 against 29, so setting one of a pair is not the
   way to set the other. */
ViStatus vatolbo_GetVoltageAverageCount(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetVoltageAverageCount(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetVoltagePeakHoldTime(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltagePeakHoldTime(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetCurrentLimitTripDelay(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetCurrentLimitTripDelay(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetVoltageCompMode(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetVoltageCompMode(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetVoltageCompRegAdjust(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltageCompRegAdjust(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetVoltageCompSoftControl(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetVoltageCompSoftControl(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetVoltageCompSoftTerminal(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetVoltageCompSoftTerminal(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetVoltageExtInpExtdcAperture(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltageExtInpExtdcAperture(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetVoltageExtInpFuncMode(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetVoltageExtInpFuncMode(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetVoltageExtInpvProgMap(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetVoltageExtInpvProgMap(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetVoltageLimitLower(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltageLimitLower(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetVoltageLimitUpper(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltageLimitUpper(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetVoltageltLine(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltageltLine(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetVoltageOffsetLimitLower(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltageOffsetLimitLower(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetVoltageOffsetLimitUpper(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltageOffsetLimitUpper(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetVoltageOffsetltLine(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltageOffsetltLine(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetVoltageProtectionPeakLower(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltageProtectionPeakLower(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetVoltageProtectionPeakUpper(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetVoltageProtectionPeakUpper(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetVoltageProtectionLowerState(ViSession Vi, ViBoolean* Value);
/* Just the lower side has such a switch by name; this header declares no matching accessor for an
   upper state, although both peak limits can be set. */
ViStatus vatolbo_SetVoltageProtectionLowerState(ViSession Vi, ViBoolean Value);
ViStatus vatolbo_GetVoltageResponse(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetVoltageResponse(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetVoltageExtInpExtdcSignalSource(ViSession Vi, ViInt32* Value);
/* The way to set the source by name: among the driver methods,
   vatolbo_QueryVoltageExtInpExtDCSignalSource reads it, and no method beside it sets it. */
ViStatus vatolbo_SetVoltageExtInpExtdcSignalSource(ViSession Vi, ViInt32 Value);
/* Output impedance of all phases */
ViStatus vatolbo_GetEnabled2(ViSession Vi, ViBoolean* Value);
/* Takes no phase. vatolbo_ConfigureOutputImpedance, in contrast, has a phase selector and passes
   its Enabled flag together with the resistive and inductive values. */
ViStatus vatolbo_SetEnabled2(ViSession Vi, ViBoolean Value);
/* Phase control */
ViStatus vatolbo_GetOffEnabled(ViSession Vi, ViBoolean* Value);
/* Switch and level are separate attributes, so changing both takes two calls, and another thread's
   call can run between them. Hold the session lock around the pair where the state in between
   matters. */
ViStatus vatolbo_SetOffEnabled(ViSession Vi, ViBoolean Value);
ViStatus vatolbo_GetOffLevel(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetOffLevel(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetOnEnabled(ViSession Vi, ViBoolean* Value);
ViStatus vatolbo_SetOnEnabled(ViSession Vi, ViBoolean Value);
ViStatus vatolbo_GetOnLevel(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetOnLevel(ViSession Vi, ViReal64 Value);
/* Soft start */
ViStatus vatolbo_GetEnabled3(ViSession Vi, ViBoolean* Value);
ViStatus vatolbo_SetEnabled3(ViSession Vi, ViBoolean Value);
ViStatus vatolbo_GetRiseTime(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetRiseTime(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetFallTime(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetFallTime(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetFallEnabled(ViSession Vi, ViBoolean* Value);
/* A second switch beside Enabled3, under an id of its own (37 against 34). Setting one is a
   separate call from setting the other. */
ViStatus vatolbo_SetFallEnabled(ViSession Vi, ViBoolean Value);
/* Each phase (RepCapIdentifier: "OutputPhase1" to "OutputPhase3") */
ViStatus vatolbo_GetCurrentLimit2(ViSession Vi, ViConstString RepCapIdentifier, ViReal64* Value);
/* "OutputPhase1-OutputPhase3" sets three limits here, but the getter answers the same text with
   VATOLBO_ERROR_BADLY_FORMED_SELECTOR. To read every phase, call the getter once for each name. */
ViStatus vatolbo_SetCurrentLimit2(ViSession Vi, ViConstString RepCapIdentifier, ViReal64 Value);
ViStatus vatolbo_GetCurrentPeakLower(ViSession Vi, ViConstString RepCapIdentifier, ViReal64* Value);
ViStatus vatolbo_SetCurrentPeakLower(ViSession Vi, ViConstString RepCapIdentifier, ViReal64 Value);
ViStatus vatolbo_GetCurrentPeakUpper(ViSession Vi, ViConstString RepCapIdentifier, ViReal64* Value);
ViStatus vatolbo_SetCurrentPeakUpper(ViSession Vi, ViConstString RepCapIdentifier, ViReal64 Value);
ViStatus vatolbo_GetImpedanceReac(ViSession Vi, ViConstString RepCapIdentifier, ViReal64* Value);
ViStatus vatolbo_SetImpedanceReac(ViSession Vi, ViConstString RepCapIdentifier, ViReal64 Value);
ViStatus vatolbo_GetImpedanceReal(ViSession Vi, ViConstString RepCapIdentifier, ViReal64* Value);
ViStatus vatolbo_SetImpedanceReal(ViSession Vi, ViConstString RepCapIdentifier, ViReal64 Value);
ViStatus vatolbo_GetTriggeredVoltageLevel(ViSession Vi, ViConstString RepCapIdentifier, ViReal64* Value);
/* The triggered level is an attribute apart from vatolbo_SetVoltageLevel2, offset 13 against 14.
   Reading one back does not show what was written to the other. */
ViStatus vatolbo_SetTriggeredVoltageLevel(ViSession Vi, ViConstString RepCapIdentifier, ViReal64 Value);
ViStatus vatolbo_GetVoltageLevel2(ViSession Vi, ViConstString RepCapIdentifier, ViReal64* Value);
ViStatus vatolbo_SetVoltageLevel2(ViSession Vi, ViConstString RepCapIdentifier, ViReal64 Value);
ViStatus vatolbo_GetVoltageOffset(ViSession Vi, ViConstString RepCapIdentifier, ViReal64* Value);
ViStatus vatolbo_SetVoltageOffset(ViSession Vi, ViConstString RepCapIdentifier, ViReal64 Value);
ViStatus vatolbo_GetVoltageOffsetTriggered2(ViSession Vi, ViConstString RepCapIdentifier, ViReal64* Value);
ViStatus vatolbo_SetVoltageOffsetTriggered2(ViSession Vi, ViConstString RepCapIdentifier, ViReal64 Value);
ViStatus vatolbo_GetFunctionBank(ViSession Vi, ViConstString RepCapIdentifier, ViInt32* Value);
ViStatus vatolbo_SetFunctionBank(ViSession Vi, ViConstString RepCapIdentifier, ViInt32 Value);
/* Status summary registers of each phase: operation */
ViStatus vatolbo_GetCondition(ViSession Vi, ViConstString RepCapIdentifier, ViInt32* Value);
ViStatus vatolbo_GetEnable(ViSession Vi, ViConstString RepCapIdentifier, ViInt32* Value);
/* In the SCPI status model the enable mask picks which event bits reach the summary: with events
   0x06 and mask 0x04 the result is 0x04, not zero, so the summary bit is set; with mask 0x08 it is
   zero and the events stay unreported. */
ViStatus vatolbo_SetEnable(ViSession Vi, ViConstString RepCapIdentifier, ViInt32 Value);
ViStatus vatolbo_GetNegativeTransition(ViSession Vi, ViConstString RepCapIdentifier, ViInt32* Value);
ViStatus vatolbo_SetNegativeTransition(ViSession Vi, ViConstString RepCapIdentifier, ViInt32 Value);
/* In the SCPI status model a bit set in the positive filter records an event when its condition
   goes from 0 to 1, and one in the negative filter when it goes from 1 to 0. Set in both, it
   records either change; set in neither, none. */
ViStatus vatolbo_GetPositiveTransition(ViSession Vi, ViConstString RepCapIdentifier, ViInt32* Value);
ViStatus vatolbo_SetPositiveTransition(ViSession Vi, ViConstString RepCapIdentifier, ViInt32 Value);
/* Status summary registers of each phase: questionable */
ViStatus vatolbo_GetCondition2(ViSession Vi, ViConstString RepCapIdentifier, ViInt32* Value);
ViStatus vatolbo_GetEnable2(ViSession Vi, ViConstString RepCapIdentifier, ViInt32* Value);
/* A phase's questionable mask, not a second operation mask. Code that sets up both registers of a
   phase has to call vatolbo_SetEnable as well, with the same selector. */
ViStatus vatolbo_SetEnable2(ViSession Vi, ViConstString RepCapIdentifier, ViInt32 Value);
ViStatus vatolbo_GetNegativeTransition2(ViSession Vi, ViConstString RepCapIdentifier, ViInt32* Value);
ViStatus vatolbo_SetNegativeTransition2(ViSession Vi, ViConstString RepCapIdentifier, ViInt32 Value);
ViStatus vatolbo_GetPositiveTransition2(ViSession Vi, ViConstString RepCapIdentifier, ViInt32* Value);
ViStatus vatolbo_SetPositiveTransition2(ViSession Vi, ViConstString RepCapIdentifier, ViInt32 Value);
/* Program */
ViStatus vatolbo_GetEndPosition(ViSession Vi, ViInt64* Value);
/* Start, end and loop are three calls, and each is seen by the driver on its own. When moving the
   whole range, the order decides whether start lies past end for a moment: from 0 to 9 to 20 to
   29, set the end first. */
ViStatus vatolbo_SetEndPosition(ViSession Vi, ViInt64 Value);
ViStatus vatolbo_GetLoop(ViSession Vi, ViInt64* Value);
ViStatus vatolbo_SetLoop(ViSession Vi, ViInt64 Value);
ViStatus vatolbo_GetStartPosition(ViSession Vi, ViInt64* Value);
ViStatus vatolbo_SetStartPosition(ViSession Vi, ViInt64 Value);
/* By name this attribute has a setter and no getter. The program's progress is read with
   vatolbo_QueryExecutionState, which also gives the elapsed step time, repetition and step number. */
ViStatus vatolbo_SetState(ViSession Vi, ViInt32 Value);
/* Steps (RepCapIdentifier: "Step0" to "Step599") */
ViStatus vatolbo_GetEditImpState(ViSession Vi, ViConstString RepCapIdentifier, ViBoolean* Value);
/* "Step0-Step599" sets all 600 steps in one call. That is also the largest number of entries a
   selector may hold according to the selector fuzz target, so the range just fits. */
ViStatus vatolbo_SetEditImpState(ViSession Vi, ViConstString RepCapIdentifier, ViBoolean Value);
/* Line abnormality simulation */
ViStatus vatolbo_GetPolarity(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetPolarity(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetRepeatCount(ViSession Vi, ViInt64* Value);
/* Sixty-four bits wide here, while vatolbo_QueryExecutionState2 reports its Loop as ViInt32.
   Comparing the two needs a common type, and it should be the wider one. */
ViStatus vatolbo_SetRepeatCount(ViSession Vi, ViInt64 Value);
ViStatus vatolbo_GetT1Phase(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetT1Phase(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetT1PhaseState(ViSession Vi, ViBoolean* Value);
/* T1 and T5 have a state attribute beside their values, T2, T3 and T4 have none. Code that handles
   the five times in a loop has to treat these two separately. */
ViStatus vatolbo_SetT1PhaseState(ViSession Vi, ViBoolean Value);
ViStatus vatolbo_GetT1Time(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetT1Time(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetT2Time(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetT2Time(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetT3Time(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetT3Time(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetT3Voltage(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetT3Voltage(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetT4Time(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetT4Time(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetT5Cycle(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetT5Cycle(ViSession Vi, ViReal64 Value);
ViStatus vatolbo_GetT5CycleState(ViSession Vi, ViBoolean* Value);
ViStatus vatolbo_SetT5CycleState(ViSession Vi, ViBoolean Value);
ViStatus vatolbo_GetT5Time(ViSession Vi, ViReal64* Value);
ViStatus vatolbo_SetT5Time(ViSession Vi, ViReal64 Value);
/* Setter without a getter by name, as with vatolbo_SetState. The state of the simulation is read
   through vatolbo_QueryExecutionState2. */
ViStatus vatolbo_SetExecuteState(ViSession Vi, ViInt32 Value);
/* Waveform banks (RepCapIdentifier: "Bank0" to "Bank256") */
ViStatus vatolbo_GetDataType(ViSession Vi, ViConstString RepCapIdentifier, ViInt32* Value);
/* Status byte */
ViStatus vatolbo_GetConditionRegister(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetEnableRegister(ViSession Vi, ViInt32* Value);
/* A register's condition and event values have getters alone, as they come from the instrument;
   the enable masks are what a caller writes. */
ViStatus vatolbo_SetEnableRegister(ViSession Vi, ViInt32 Value);
/* Standard event register */
ViStatus vatolbo_GetEnableRegister2(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetEnableRegister2(ViSession Vi, ViInt32 Value);
/* IEEE 488.2 clears the standard event register when it is read, so code that polls an event
   register should keep the value it got and test all the bits it needs from that copy. */
ViStatus vatolbo_GetEventRegister(ViSession Vi, ViInt32* Value);
/* Questionable register */
ViStatus vatolbo_GetConditionRegister2(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetEnableRegister3(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetEnableRegister3(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetEventRegister2(ViSession Vi, ViInt32* Value);
/* Questionable instrument register */
ViStatus vatolbo_GetConditionRegister3(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetEnableRegister4(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetEnableRegister4(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetEventRegister3(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetNegativeTransition5(ViSession Vi, ViInt32* Value);
/* Belongs to the questionable instrument register, whose enable mask is number 4 and whose
   condition and event registers are number 3. */
ViStatus vatolbo_SetNegativeTransition5(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetPositiveTransition5(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetPositiveTransition5(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetSummary4(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetSummary5(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetSummary6(ViSession Vi, ViInt32* Value);
/* Operation register */
ViStatus vatolbo_GetEventRegister4(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetConditionRegister4(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetEnableRegister5(ViSession Vi, ViInt32* Value);
/* Setting up the operation register takes EnableRegister5, NegativeTransition3 and
   PositiveTransition3. Using 5 throughout would write the transition filters of the questionable
   instrument register instead. */
ViStatus vatolbo_SetEnableRegister5(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetNegativeTransition3(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetNegativeTransition3(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetPositiveTransition3(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetPositiveTransition3(ViSession Vi, ViInt32 Value);
/* Operation instrument register */
ViStatus vatolbo_GetConditionRegister5(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetEventRegister5(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetEnableRegister6(ViSession Vi, ViInt32* Value);
/* The operation instrument register goes with transitions 4 and with condition and event registers
   5. Choose by the group headings here and not by matching digits. */
ViStatus vatolbo_SetEnableRegister6(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetNegativeTransition4(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetNegativeTransition4(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetPositiveTransition4(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetPositiveTransition4(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetSummary1(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetSummary2(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_GetSummary3(ViSession Vi, ViInt32* Value);
/* System configuration */
ViStatus vatolbo_GetAcCouplingState(ViSession Vi, ViBoolean* Value);
ViStatus vatolbo_SetAcCouplingState(ViSession Vi, ViBoolean Value);
ViStatus vatolbo_GetAdjustVoltageTerminalMode(ViSession Vi, ViInt32* Value);
ViStatus vatolbo_SetAdjustVoltageTerminalMode(ViSession Vi, ViInt32 Value);
ViStatus vatolbo_GetWiring(ViSession Vi, ViInt32* Value);
/* This header has no VATOLBO_VAL_ names for wirings, so callers pass a number that the compiler
   cannot check. vatolbo_ChangeWiring takes the same kind of argument as a method instead of an
   attribute. */
ViStatus vatolbo_SetWiring(ViSession Vi, ViInt32 Value);

/* Driver methods. A function on a repeated capability takes its selector
 * first: Configure, Edit and Reset functions act on every item it names
 * (ranges allowed), Fetch, Measure and Query functions on the first one
 * (no ranges). An array output is filled up to its BufferSize and its
 * ActualSize tells how many elements were written; a negative size is
 * refused with VATOLBO_ERROR_INVALID_VALUE. */
/* Output impedance of all phases */
ViStatus vatolbo_QueryReactives(ViSession Vi, ViInt32 ReactivesBufferSize, ViReal64 Reactives[],
                                ViInt32* ReactivesActualSize);
/* Returns the limits for reactance as one pair with no phase argument, so a caller can check
   values before passing them to vatolbo_Reactives. */
ViStatus vatolbo_QueryReactivesMinMax(ViSession Vi, ViReal64* Min, ViReal64* Max);
ViStatus vatolbo_QueryReals(ViSession Vi, ViInt32 RealsBufferSize, ViReal64 Reals[],
                            ViInt32* RealsActualSize);
ViStatus vatolbo_QueryRealsMinMax(ViSession Vi, ViReal64* Min, ViReal64* Max);
/* Sets values although its name has no verb: the three phases come by value, in the order U, V, W.
   vatolbo_QueryReactives is the reading side. All three are given at once, so changing one phase
   means passing the current values of the others. */
ViStatus vatolbo_Reactives(ViSession Vi, ViReal64 U, ViReal64 V, ViReal64 W);
ViStatus vatolbo_Reals(ViSession Vi, ViReal64 U, ViReal64 V, ViReal64 W);
/* All phases */
ViStatus vatolbo_ClearCurrentPeakHold(ViSession Vi);
ViStatus vatolbo_ClearOutputProtection(ViSession Vi);
ViStatus vatolbo_ClearPeakVoltageHoldTime(ViSession Vi);
/* Unlike vatolbo_InitiateMeasurement below, takes no Group. */
ViStatus vatolbo_InitiateMeasurement2(ViSession Vi);
ViStatus vatolbo_InitiateProgram2(ViSession Vi);
ViStatus vatolbo_InitiateSimulation(ViSession Vi);
ViStatus vatolbo_InitiateTransition(ViSession Vi);
/* MeasItem shares its name with the argument of vatolbo_Fetch, but the totals have an enum of
   their own with other numbers. There is one output value here in place of an array. */
ViStatus vatolbo_FetchTotal(ViSession Vi, ViInt32 MeasItem, ViReal64* Value);
ViStatus vatolbo_MeasureTotal(ViSession Vi, ViInt32 MeasItem, ViReal64* Value);
ViStatus vatolbo_QueryCurrentLimitMinMax(ViSession Vi, ViReal64* Min, ViReal64* Max);
ViStatus vatolbo_QueryFrequencyMinMax(ViSession Vi, ViReal64* Min, ViReal64* Max);
ViStatus vatolbo_QueryVoltageLevelMinMax(ViSession Vi, ViReal64* Min, ViReal64* Max);
ViStatus vatolbo_QueryVoltageExtInpExtDCAdjustGain(ViSession Vi, ViInt32 Channel, ViReal64* Gain);
ViStatus vatolbo_QueryVoltageExtInpExtDCAdjustOffset(ViSession Vi, ViInt32 Channel, ViReal64* Offset);
ViStatus vatolbo_QueryVoltageExtInpExtDCSignalPol(ViSession Vi, ViInt32 Channel, ViInt32* Polarity);
ViStatus vatolbo_QueryVoltageExtInpExtDCSignalSource(ViSession Vi, ViInt32* Source);
ViStatus vatolbo_QueryVoltageExtInpVProgAdjGain(ViSession Vi, ViInt32 Channel, ViReal64* Gain);
ViStatus vatolbo_QueryVoltageExtInpVProgAdjOffset(ViSession Vi, ViInt32 Channel, ViReal64* Offset);
ViStatus vatolbo_QueryVoltageExtInpVProgState(ViSession Vi, ViInt32 Channel, ViBoolean* On);
/* In this family the plain name writes and the same name with Query reads. The argument shows it
   too: Gain by value here, a ViReal64* in the query. Each call handles one channel, so three
   channels take three calls. */
ViStatus vatolbo_VoltageExtInpExtDCAdjustGain(ViSession Vi, ViInt32 Channel, ViReal64 Gain);
ViStatus vatolbo_VoltageExtInpExtDCAdjustOffset(ViSession Vi, ViInt32 Channel, ViReal64 Offset);
ViStatus vatolbo_VoltageExtInpExtDCSignalPol(ViSession Vi, ViInt32 Channel, ViInt32 Polarity);
ViStatus vatolbo_VoltageExtInpVProgAdjGain(ViSession Vi, ViInt32 Channel, ViReal64 Gain);
ViStatus vatolbo_VoltageExtInpVProgAdjOffset(ViSession Vi, ViInt32 Channel, ViReal64 Offset);
/* A switch for each channel, separate from its gain and offset. Setting up one channel completely
   takes three calls, and holding the session lock keeps other threads from running between them. */
ViStatus vatolbo_VoltageExtInpVProgState(ViSession Vi, ViInt32 Channel, ViBoolean On);
/* All phases, class-compliant */
ViStatus vatolbo_ConfigureExternalSync(ViSession Vi, ViBoolean Enabled, ViReal64 PhaseOffset);
ViStatus vatolbo_ConfigureFrequency(ViSession Vi, ViReal64 Frequency);
ViStatus vatolbo_ConfigureFrequencyRange(ViSession Vi, ViReal64 FrequencyRange);
/* Index and NameBufferSize are both ViInt32 and stand side by side, so swapping them compiles. The
   last pair belongs together: the size describes Name. */
ViStatus vatolbo_GetOutputPhaseName(ViSession Vi, ViInt32 Index, ViInt32 NameBufferSize, ViChar Name[]);
ViStatus vatolbo_InitiateMeasurement(ViSession Vi, ViInt32 Group);
/* Range picks one range by number, and the two outputs are its ends, lower one first. */
ViStatus vatolbo_QueryFrequencyRangeCapabilities(ViSession Vi, ViInt32 Range, ViReal64* MinFrequency,
                                                 ViReal64* MaxFrequency);
/* Output phases, class-compliant */
ViStatus vatolbo_ConfigureCurrentLimit(ViSession Vi, ViConstString OutputPhaseName, ViReal64 CurrentLimit);
/* Switch, threshold and delay go in one call and apply to each phase the selector names. ViReal64
   arguments in a row can be swapped unnoticed: the threshold comes before the delay. */
ViStatus vatolbo_ConfigureCurrentProtection(ViSession Vi, ViConstString OutputPhaseName, ViBoolean Enabled,
                                            ViReal64 Threshold, ViReal64 Delay);
ViStatus vatolbo_ConfigureOutputEnabled(ViSession Vi, ViConstString OutputPhaseName, ViBoolean Enabled);
ViStatus vatolbo_ConfigureOutputImpedance(ViSession Vi, ViConstString OutputPhaseName, ViBoolean Enabled,
                                          ViReal64 ResistiveValue, ViReal64 InductiveValue);
ViStatus vatolbo_ConfigureVoltageLevel(ViSession Vi, ViConstString OutputPhaseName, ViReal64 VoltageLevel);
/* Both switches come first, then both limits, with under before over each time. For limits of 90
   and 130 the end of the call is VI_TRUE, VI_TRUE, 90.0, 130.0. Swapping the last two compiles, as
   does writing each switch next to its own limit, since numbers convert silently. */
ViStatus vatolbo_ConfigureVoltageProtection(ViSession Vi, ViConstString OutputPhaseName,
                                            ViBoolean UnderEnabled, ViBoolean OverEnabled,
                                            ViReal64 UnderLimit, ViReal64 OverLimit);
ViStatus vatolbo_ConfigureVoltageRange(ViSession Vi, ViConstString OutputPhaseName, ViReal64 VoltageRange);
/* A Reset function, so one call with "OutputPhase1-OutputPhase3" covers all three phases. The
   query for the tripped state answers for one phase per call. */
ViStatus vatolbo_ResetCurrentProtection(ViSession Vi, ViConstString OutputPhaseName);
ViStatus vatolbo_ResetVoltageProtection(ViSession Vi, ViConstString OutputPhaseName);
ViStatus vatolbo_FetchMeasurement(ViSession Vi, ViConstString OutputPhaseName, ViInt32 MeasurementType,
                                  ViReal64* Measurement);
/* A result whose ActualSize equals the buffer size may have been cut there: ActualSize counts what
   was written and not what was available. A buffer with room to spare removes the doubt. */
ViStatus vatolbo_FetchMeasurementArray(ViSession Vi, ViConstString OutputPhaseName, ViInt32 MeasurementType,
                                       ViInt32 MeasurementBufferSize, ViReal64 Measurement[],
                                       ViInt32* MeasurementActualSize);
/* Answers for the first phase named, so a list such as "OutputPhase1,OutputPhase2" does not tell
   whether the second has tripped. Ask once for each phase. */
ViStatus vatolbo_QueryCurrentProtectionTripped(ViSession Vi, ViConstString OutputPhaseName,
                                               ViBoolean* Tripped);
/* Four outputs of the same type in a row: resistive before inductive, and minimum before maximum
   in each pair. The compiler does not notice two swapped pointers. */
ViStatus vatolbo_QueryOutputImpedanceCapabilities(ViSession Vi, ViConstString OutputPhaseName,
                                                  ViReal64* ResistiveMin, ViReal64* ResistiveMax,
                                                  ViReal64* InductiveMin, ViReal64* InductiveMax);
ViStatus vatolbo_QueryVoltageProtectionTripped(ViSession Vi, ViConstString OutputPhaseName,
                                               ViBoolean* Tripped);
/* Range is a number here, in contrast to the ViReal64 VoltageRange of
   vatolbo_ConfigureVoltageRange. WaveformName is a second string, after the selector, and does not
   select a repeated capability item. */
ViStatus vatolbo_QueryVoltageRangeCapabilities(ViSession Vi, ViConstString OutputPhaseName, ViInt32 Range,
                                               ViConstString WaveformName, ViReal64* MinVoltage,
                                               ViReal64* MaxVoltage);
/* Output phases, instrument-specific measurements */
ViStatus vatolbo_Fetch(ViSession Vi, ViConstString OutputPhaseName, ViInt32 MeasItem,
                       ViInt32 ValuesBufferSize, ViReal64 Values[], ViInt32* ValuesActualSize);
ViStatus vatolbo_FetchArray(ViSession Vi, ViConstString OutputPhaseName, ViInt32 HarmItem,
                            ViInt32 ValuesBufferSize, ViReal64 Values[], ViInt32* ValuesActualSize);
/* Same arguments as vatolbo_Fetch, so one can stand in for the other in a call. By IVI convention
   Measure starts a measurement and waits for it, while Fetch returns the result of one started
   before. */
ViStatus vatolbo_Measure(ViSession Vi, ViConstString OutputPhaseName, ViInt32 MeasItem,
                         ViInt32 ValuesBufferSize, ViReal64 Values[], ViInt32* ValuesActualSize);
ViStatus vatolbo_MeasureArray(ViSession Vi, ViConstString OutputPhaseName, ViInt32 HarmItem,
                              ViInt32 ValuesBufferSize, ViReal64 Values[], ViInt32* ValuesActualSize);
/* Program */
ViStatus vatolbo_Clear(ViSession Vi);
/* Programs, simulations and triggers each have their own functions with near-identical names:
   vatolbo_Initiate belongs to the line abnormality simulation and vatolbo_Initiate2 to the
   trigger, where it takes a sequence group. */
ViStatus vatolbo_InitiateProgram(ViSession Vi);
/* RepetitionNumber is 32 bits wide although the loop attribute is ViInt64, so widen it before
   comparing. All four outputs come from one call, which saves combining answers read at different
   moments. */
ViStatus vatolbo_QueryExecutionState(ViSession Vi, ViInt32* State, ViReal64* ElapsedStepTime,
                                     ViInt32* RepetitionNumber, ViInt32* StepNumber);
ViStatus vatolbo_GetStepName(ViSession Vi, ViInt32 Index, ViInt32 NameBufferSize, ViChar Name[]);
/* Steps */
ViStatus vatolbo_EditFuncBank(ViSession Vi, ViConstString StepName, ViInt16 Bank, ViInt32 Phase);
/* The value comes before the phase, here and in the other Edit functions with a Phase. For an
   integer value the two can be swapped unnoticed; the query takes the phase as input and returns
   the value last. */
ViStatus vatolbo_EditImpReactive(ViSession Vi, ViConstString StepName, ViReal64 Reactance, ViInt32 Phase);
ViStatus vatolbo_EditImpReal(ViSession Vi, ViConstString StepName, ViReal64 Real, ViInt32 Phase);
/* The step is 16 bits wide here, enough for the highest step, 599. vatolbo_QueryEditJump returns
   both step and count as ViInt64, so copying a jump from one step to another needs an explicit
   narrowing. */
ViStatus vatolbo_EditJump(ViSession Vi, ViConstString StepName, ViBoolean Enable, ViInt16 JumpStep,
                          ViInt32 Count);
ViStatus vatolbo_EditPhaseRamp(ViSession Vi, ViConstString StepName, ViInt32 PhaseU, ViInt32 PhaseV,
                               ViInt32 PhaseW);
ViStatus vatolbo_EditPhaseStart(ViSession Vi, ViConstString StepName, ViBoolean Enable, ViReal64 Phase,
                                ViBoolean RapidChange);
/* Has no RapidChange, which vatolbo_EditPhaseStart takes as a last argument; start and stop are
   not interchangeable in a table of functions. */
ViStatus vatolbo_EditPhaseStop(ViSession Vi, ViConstString StepName, ViBoolean Enable, ViReal64 Phase);
ViStatus vatolbo_EditPhaseUOffset(ViSession Vi, ViConstString StepName, ViBoolean Enabled, ViReal64 Phase);
ViStatus vatolbo_EditPhaseUVDifference(ViSession Vi, ViConstString StepName, ViBoolean Enabled,
                                       ViReal64 Phase);
ViStatus vatolbo_EditPhaseUWDifference(ViSession Vi, ViConstString StepName, ViBoolean Enabled,
                                       ViReal64 Phase);
/* An Edit function, so "Step0-Step9" writes the same voltage to ten steps. To give each step its
   own value, call it once for each step. */
ViStatus vatolbo_EditVolt(ViSession Vi, ViConstString StepName, ViReal64 Volt, ViInt32 Phase);
ViStatus vatolbo_EditVoltOffset(ViSession Vi, ViConstString StepName, ViReal64 Volt, ViInt32 Phase);
ViStatus vatolbo_QueryEditFuncBank(ViSession Vi, ViConstString StepName, ViInt32 Phase, ViInt16* Bank);
ViStatus vatolbo_QueryEditImpReactive(ViSession Vi, ViConstString StepName, ViInt32 Phase,
                                      ViReal64* Reactance);
ViStatus vatolbo_QueryEditImpReal(ViSession Vi, ViConstString StepName, ViInt32 Phase, ViReal64* Real);
/* Its outputs are wider than the inputs of vatolbo_EditJump: ViInt64 for both, against ViInt16 and
   ViInt32. */
ViStatus vatolbo_QueryEditJump(ViSession Vi, ViConstString StepName, ViBoolean* Enable, ViInt64* JumpStep,
                               ViInt64* Count);
/* Returns as an array what vatolbo_EditPhaseRamp takes as three separate arguments, so a buffer of
   three holds one value for each of U, V and W. */
ViStatus vatolbo_QueryEditPhaseRamp(ViSession Vi, ViConstString StepName, ViInt32 RampBufferSize,
                                    ViInt32 Ramp[], ViInt32* RampActualSize);
/* Takes no Phase, although vatolbo_EditVolt does, and returns a single value. It is not an exact
   reverse of the edit, so a check that reads back each phase cannot be built on it. The offset
   pair below is the same. */
ViStatus vatolbo_QueryEditVolt(ViSession Vi, ViConstString StepName, ViReal64* Volt);
ViStatus vatolbo_QueryEditVoltOffset(ViSession Vi, ViConstString StepName, ViReal64* Volt);
/* Line abnormality simulation */
ViStatus vatolbo_Initiate(ViSession Vi);
/* The simulation's counterpart of vatolbo_QueryExecutionState. Its State has the numbers of the
   simulation's enum, which has no pause or continue. */
ViStatus vatolbo_QueryExecutionState2(ViSession Vi, ViInt32* State, ViInt32* Loop);
/* Trigger */
ViStatus vatolbo_Abort(ViSession Vi);
/* SequenceGroup picks the sequence with a VATOLBO_VAL_TRIGGER_SEQUENCE_GOURP_ value. Those are not
   consecutive, so use the names and do not count through them. */
ViStatus vatolbo_Initiate2(ViSession Vi, ViInt32 SequenceGroup);
ViStatus vatolbo_SendSoftwareTrigger(ViSession Vi);
/* Waveform banks */
ViStatus vatolbo_GetWaveformBankName(ViSession Vi, ViInt32 Index, ViInt32 NameBufferSize, ViChar Name[]);
/* Point and data are whole numbers of 16 bits, while vatolbo_QueryDataPoint takes the point and
   returns the data as ViReal64. Reading back needs a conversion, and the two results should be
   compared as numbers of one type. */
ViStatus vatolbo_ConfigureDataPoint(ViSession Vi, ViConstString WaveformBankName, ViInt16 Point,
                                    ViInt16 Data);
ViStatus vatolbo_ConfigureIECPClip(ViSession Vi, ViConstString WaveformBankName, ViReal64 PClip);
ViStatus vatolbo_ConfigurePeakClip(ViSession Vi, ViConstString WaveformBankName, ViReal64 CrestFactor);
/* Block is an input although it is not declared const, so C++ code with constant data has to copy
   it or cast. It also has no ActualSize, as nothing is returned. */
ViStatus vatolbo_ConfigureUserData(ViSession Vi, ViConstString WaveformBankName, ViInt32 BlockSize,
                                   ViInt16 Block[]);
/* Resets every bank the selector names: "Bank1-Bank10" covers ten in one call. Bank names start at
   Bank0, so Bank0 to Bank256 are 257 banks. */
ViStatus vatolbo_ResetToSinusoid(ViSession Vi, ViConstString WaveformBankName);
ViStatus vatolbo_QueryDataPoint(ViSession Vi, ViConstString WaveformBankName, ViReal64 Point, ViReal64* Data);
ViStatus vatolbo_QueryIECPClip(ViSession Vi, ViConstString WaveformBankName, ViReal64* PClip);
ViStatus vatolbo_QueryPeakClip(ViSession Vi, ViConstString WaveformBankName, ViReal64* CrestFactor);
/* BlockBufferSize counts ViInt16 elements and not bytes; passing sizeof of the array would claim
   twice its room and allow a write past its end. */
ViStatus vatolbo_QueryUserData(ViSession Vi, ViConstString WaveformBankName, ViInt32 BlockBufferSize,
                               ViInt16 Block[], ViInt32* BlockActualSize);
/* Status and system */
ViStatus vatolbo_Clear2(ViSession Vi);
/* Stands with the status functions, as does vatolbo_Clear2; vatolbo_Clear without the digit
   belongs to the program. */
ViStatus vatolbo_Preset(ViSession Vi);
ViStatus vatolbo_ChangeWiring(ViSession Vi, ViInt32 Wiring);

/* Direct I/O, as VISA's read and write. A message is what the line
 * carries: vatolbo_viWrite continues a message an earlier write left
 * without its line feed; else it is a new command, and what the
 * instrument sent and was not read is dropped before its first byte
 * (after a fault it goes out on a new connection). The driver's own calls
 * never continue a message a write left open: they cut it and go out on a
 * new connection. The rest of a cut message of the caller's (its
 * connection gone, a failure while it was open, or a driver's call) fails
 * up to the line feed that ends it, block data included, and goes
 * nowhere, whatever the driver runs between; vatolbo_reset,
 * vatolbo_ResetWithDefaults and vatolbo_close end the cut (from the object
 * model, Clear of the IO object of the direct I/O members). A driver's
 * command cut by a fault ends with its call, which fails with the fault's
 * own text, and leaves nothing to the caller. It sends all Count
 * bytes or fails; Count is at most 2147483647; ReturnCount receives the
 * bytes that went out, after a failure too. vatolbo_viRead reads at most
 * Count bytes and returns at the termination character (VI_SUCCESS), at
 * Count bytes (VI_SUCCESS_MAX_CNT: the message goes on, and the next read
 * with no command between gets the rest) or at the I/O timeout
 * (VATOLBO_ERROR_IO_TIMEOUT: what came stays for the next read); Count 0
 * reads nothing. ReturnCount receives the bytes handed back, 0 after any
 * failure; both write it once, as the call ends, once Count and
 * ReturnCount passed their checks. A caller who writes two queries before
 * reading the first reply loses what arrived before the second write. */
#ifndef VI_SUCCESS_MAX_CNT
#define VI_SUCCESS_MAX_CNT 0x3FFF0006
#endif
/* Call again while it returns VI_SUCCESS_MAX_CNT: a reply of 10 bytes read with Count 4 comes as
   4, 4 and 2. That status is positive, so a test for errors must be for less than zero. A call
   refused for its Count leaves ReturnCount as it was, so set it beforehand. Nothing adds a
   terminating zero; use the count. */
ViStatus vatolbo_viRead(ViSession Vi, ViInt32 Count, ViByte Buffer[], ViInt64* ReturnCount);
/* "*ID" followed by "N?\n" goes out as the one message "*IDN?\n". With a driver call such as
   vatolbo_GetFrequency2 between them the first part is cut and the second write fails. Hold the
   session lock across the parts to keep other threads' calls out. Count is 64 bits wide, but a
   value above 2147483647 is refused. */
ViStatus vatolbo_viWrite(ViSession Vi, ViInt64 Count, ViByte Buffer[], ViInt64* ReturnCount);

#ifdef __cplusplus
}
#endif

#endif /* VATOLBO_H */
