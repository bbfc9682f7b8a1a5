// VISA-COM statuses, errors, attribute ids and event ids. A VISA completion
// code 0x3FFFxxxx travels as the success HRESULT 0x0004xxxx and an error
// 0xBFFFxxxx as the failure HRESULT 0x8004xxxx.
#pragma once

#include "platform/types.h"

// Only the low 16 bits of the argument survive, so 0x3FFF0005 becomes 0x00040005. The upper half
// is not checked: an error such as 0xBFFF0015 passed here would come out as the success
// 0x00040015.
constexpr HRESULT VisaSuccessCode(uint32_t visa) { return static_cast<HRESULT>(0x00040000u | (visa & 0xFFFFu)); }
// The top bit of 0x8004 makes FAILED true: 0xBFFF0015 becomes 0x80040015. Facility 4 is
// FACILITY_ITF, whose codes have meaning only together with the interface that returned them, so
// the same number from an unrelated interface can be a different error.
constexpr HRESULT VisaErrorCode(uint32_t visa) { return VATOLBO_HR(0x80040000u | (visa & 0xFFFFu)); }

// Completion codes.
constexpr HRESULT VISA_S_EVENT_ENABLED = VisaSuccessCode(0x3FFF0002);
constexpr HRESULT VISA_S_EVENT_DISABLED = VisaSuccessCode(0x3FFF0003);
constexpr HRESULT VISA_S_QUEUE_EMPTY = VisaSuccessCode(0x3FFF0004);
// A success other than S_OK: a read that ended this way passes SUCCEEDED but fails a comparison
// with S_OK.
constexpr HRESULT VISA_S_TERM_CHAR = VisaSuccessCode(0x3FFF0005);
constexpr HRESULT VISA_S_MAX_CNT = VisaSuccessCode(0x3FFF0006);
constexpr HRESULT VISA_S_NESTED_SHARED = VisaSuccessCode(0x3FFF0099);
constexpr HRESULT VISA_S_NESTED_EXCLUSIVE = VisaSuccessCode(0x3FFF009A);

// Errors.
constexpr HRESULT VISA_E_SYSTEM_ERROR = VisaErrorCode(0xBFFF0000);
constexpr HRESULT VISA_E_INV_OBJECT = VisaErrorCode(0xBFFF000E);
constexpr HRESULT VISA_E_RSRC_LOCKED = VisaErrorCode(0xBFFF000F);
constexpr HRESULT VISA_E_RSRC_NFOUND = VisaErrorCode(0xBFFF0011);
constexpr HRESULT VISA_E_INV_RSRC_NAME = VisaErrorCode(0xBFFF0012);
constexpr HRESULT VISA_E_INV_ACC_MODE = VisaErrorCode(0xBFFF0013);
constexpr HRESULT VISA_E_TMO = VisaErrorCode(0xBFFF0015);
constexpr HRESULT VISA_E_NSUP_ATTR = VisaErrorCode(0xBFFF001D);
constexpr HRESULT VISA_E_NSUP_ATTR_STATE = VisaErrorCode(0xBFFF001E);
constexpr HRESULT VISA_E_ATTR_READONLY = VisaErrorCode(0xBFFF001F);
constexpr HRESULT VISA_E_INV_LOCK_TYPE = VisaErrorCode(0xBFFF0020);
constexpr HRESULT VISA_E_INV_EVENT = VisaErrorCode(0xBFFF0026);
constexpr HRESULT VISA_E_INV_MECH = VisaErrorCode(0xBFFF0027);
constexpr HRESULT VISA_E_HNDLR_NINSTALLED = VisaErrorCode(0xBFFF0028);
constexpr HRESULT VISA_E_INV_HNDLR_REF = VisaErrorCode(0xBFFF0029);
constexpr HRESULT VISA_E_NENABLED = VisaErrorCode(0xBFFF002F);
constexpr HRESULT VISA_E_ALLOC = VisaErrorCode(0xBFFF003C);
constexpr HRESULT VISA_E_IO = VisaErrorCode(0xBFFF003E);
constexpr HRESULT VISA_E_NSUP_OPER = VisaErrorCode(0xBFFF0067);
constexpr HRESULT VISA_E_USER_BUF = VisaErrorCode(0xBFFF0071);
constexpr HRESULT VISA_E_INV_PARAMETER = VisaErrorCode(0xBFFF0078);
constexpr HRESULT VISA_E_INV_PROT = VisaErrorCode(0xBFFF0079);
constexpr HRESULT VISA_E_SESN_NLOCKED = VisaErrorCode(0xBFFF009C);
constexpr HRESULT VISA_E_CONN_LOST = VisaErrorCode(0xBFFF00A6);

// Attribute ids.
constexpr LONG VISA_ATTR_RSRC_CLASS = static_cast<LONG>(0xBFFF0001u);
// With its top bit set the id exceeds a signed 32-bit LONG, hence the unsigned literal and the
// cast. The result is negative, -1073807358, so compare it as a LONG and not with the bare literal
// in a wider type.
constexpr LONG VISA_ATTR_RSRC_NAME = static_cast<LONG>(0xBFFF0002u);
constexpr LONG VISA_ATTR_MAX_QUEUE_LENGTH = 0x3FFF0005;
constexpr LONG VISA_ATTR_SEND_END_EN = 0x3FFF0016;
constexpr LONG VISA_ATTR_TERMCHAR = 0x3FFF0018;
constexpr LONG VISA_ATTR_TMO_VALUE = 0x3FFF001A;
constexpr LONG VISA_ATTR_IO_PROT = 0x3FFF001C;
constexpr LONG VISA_ATTR_TERMCHAR_EN = 0x3FFF0038;
constexpr LONG VISA_ATTR_INTF_TYPE = 0x3FFF0171;
constexpr LONG VISA_ATTR_ASRL_END_IN = 0x3FFF00B3;

// End modes of a serial read (VISA_ATTR_ASRL_END_IN).
constexpr ULONG VISA_ASRL_END_NONE = 0;
constexpr ULONG VISA_ASRL_END_TERMCHAR = 2;

// The same 32 bits as the LONG timeout -1, but unsigned. Widened to int64_t this is 4294967295
// while the LONG stays -1, so the two match only after narrowing to 32 bits.
constexpr ULONG VISA_TMO_INFINITE = 0xFFFFFFFFu;

// Interface types (HardwareInterfaceType, VISA_ATTR_INTF_TYPE).
constexpr SHORT VISA_INTF_GPIB = 1;
constexpr SHORT VISA_INTF_VXI = 2;
constexpr SHORT VISA_INTF_GPIB_VXI = 3;
constexpr SHORT VISA_INTF_ASRL = 4;
constexpr SHORT VISA_INTF_PXI = 5;
constexpr SHORT VISA_INTF_TCPIP = 6;
constexpr SHORT VISA_INTF_USB = 7;

// Access modes of Open and lock types of LockRsrc.
constexpr LONG VISA_NO_LOCK = 0;
constexpr LONG VISA_EXCLUSIVE_LOCK = 1;
constexpr LONG VISA_SHARED_LOCK = 2;
// A bit apart from the lock values: combined with VISA_EXCLUSIVE_LOCK it gives 5, and masking with
// 3 yields the lock again.
constexpr LONG VISA_LOAD_CONFIG = 4;

// I/O protocols.
constexpr LONG VISA_PROT_NORMAL = 1;
constexpr LONG VISA_PROT_4882_STRS = 4;

// Event ids and mechanisms.
constexpr LONG VISA_EVENT_IO_COMPLETION = 0x3FFF2009;
constexpr LONG VISA_EVENT_TRIG = static_cast<LONG>(0xBFFF200Au);
constexpr LONG VISA_EVENT_SERVICE_REQ = 0x3FFF200B;
constexpr LONG VISA_EVENT_EXCEPTION = static_cast<LONG>(0xBFFF200Eu);
constexpr LONG VISA_EVENT_GPIB_CIC = 0x3FFF2012;
constexpr LONG VISA_EVENT_GPIB_TALK = 0x3FFF2013;
constexpr LONG VISA_EVENT_GPIB_LISTEN = 0x3FFF2014;
constexpr LONG VISA_EVENT_VXI_VME_SYSFAIL = 0x3FFF201D;
constexpr LONG VISA_EVENT_VXI_VME_SYSRESET = 0x3FFF201E;
constexpr LONG VISA_EVENT_VXI_SIGP = 0x3FFF2020;
constexpr LONG VISA_EVENT_VXI_VME_INTR = static_cast<LONG>(0xBFFF2021u);
constexpr LONG VISA_EVENT_TCPIP_CONNECT = 0x3FFF2036;
constexpr LONG VISA_EVENT_USB_INTR = 0x3FFF2037;
// Stands for the events already enabled and names no single event, so it is not a type that an
// IEvent reports.
constexpr LONG VISA_ALL_ENABLED_EVENTS = 0x3FFF7FFF;

constexpr LONG VISA_QUEUE = 1;
constexpr LONG VISA_HNDLR = 2;
constexpr LONG VISA_SUSPEND_HNDLR = 4;
// All bits set, so a test against each single-bit mechanism succeeds: -1 & VISA_HNDLR is 2. An
// equality test against one mechanism does not match it.
constexpr LONG VISA_ALL_MECH = -1;
