// The hand-written implementation slots of the system interfaces, run on
// the driver root inside the member template (lock, call context, trace).
#pragma once

#include "platform/types.h"
#include "platform/visa/visa_com.h"

class CNode;
struct SAFEARRAY;

// Direct I/O on the root's VISA-COM session, refused while simulating with
// message 42: whole replies as bytes or text, raw bytes and text without
// terminator, no buffers, no status poll.
HRESULT DirectReadBytes(CNode& root, SAFEARRAY** val);
HRESULT DirectReadString(CNode& root, BSTR* val);
// At most `count` bytes in a new byte array; VISA_S_MAX_CNT when the count
// ended the read before the termination character.
HRESULT DirectReadUpTo(CNode& root, LONG count, SAFEARRAY** val);
// *val receives the bytes that went out, a failed write's included.
HRESULT DirectWriteBytes(CNode& root, SAFEARRAY** buffer, LONGLONG* val);
HRESULT DirectWriteString(CNode& root, BSTR data);
// The session's formatted-I/O object, one reference added; S_FALSE and null
// when it holds none.
HRESULT DirectFormattedIo(CNode& root, IFormattedIO488** val);

// The session's I/O timeout in milliseconds; the setter takes any value.
HRESULT GetSessionTimeout(CNode& root, LONG* val);
HRESULT SetSessionTimeout(CNode& root, LONG val);

// The pushed wiring command, written under a 5000 ms timeout.
HRESULT WriteWiring(CNode& root);
// "SYST:CONF:WIR n; *OPC?" under a 10000 ms timeout: the wiring changed and
// its completion awaited; the reply is read to its end.
HRESULT ChangeWiringAndWait(CNode& root, LONG wiring);
