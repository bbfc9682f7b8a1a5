// The VISA views of the session beyond the transport-independent ones: the
// I/O protocol and typed attribute access (IVisaIoSession), and the
// asynchronous transfers and the trigger (IVisaLowLevelIo).
#pragma once

#include <cstdint>
#include <string>

#include "session/io_session.h"

// I/O protocols; VISA's value is the code plus 1.
enum VisaIoProtocol : int32_t {
  VisaIoProtocolNormal = 0,
  VisaIoProtocolFastDataChannel = 1,
  VisaIoProtocolHs488 = 2,
  VisaIoProtocol4882Strings = 3,
  VisaIoProtocolUsbtmcVendor = 4,
};

// Trigger protocols of AssertTrigger (VISA's 0, 1, 2 and 5).
enum VisaTriggerProtocol : int32_t {
  VisaTriggerDefault = 0,
  VisaTriggerOn = 1,
  VisaTriggerOff = 2,
  VisaTriggerSync = 3,
};

// Attribute ids are VISA's, passed on unchanged.
#define VATOLBO_VISA_IO_SESSION_OPERATIONS(X) \
  X(SetProtocol, (VisaIoProtocol)) \
  X(GetProtocol, (VisaIoProtocol*)) \
  X(SetAttribute, (int32_t, const std::string&)) \
  X(SetAttribute, (int32_t, bool)) \
  X(SetAttribute, (int32_t, uint64_t)) \
  X(SetAttribute, (int32_t, uint32_t)) \
  X(SetAttribute, (int32_t, uint16_t)) \
  X(SetAttribute, (int32_t, uint8_t)) \
  X(GetAttribute, (int32_t, std::string&)) \
  X(GetAttribute, (int32_t, bool*)) \
  X(GetAttribute, (int32_t, uint64_t*)) \
  X(GetAttribute, (int32_t, uint32_t*)) \
  X(GetAttribute, (int32_t, uint16_t*)) \
  X(GetAttribute, (int32_t, uint8_t*))

// Buffer, count, job id out; the SAFEARRAY form takes a byte array.
#define VATOLBO_VISA_LOW_LEVEL_IO_OPERATIONS(X) \
  X(ReadAsync, (void*, int32_t, int32_t*)) \
  X(WriteAsync, (SAFEARRAY**, int32_t, int32_t*)) \
  X(WriteAsync, (const void*, int32_t, int32_t*)) \
  X(AssertTrigger, (VisaTriggerProtocol))

#define VATOLBO_DECLARE_ABSTRACT(name, params) virtual HRESULT name params = 0;

class IVisaIoSession : public virtual IIoSession {
 public:
  VATOLBO_VISA_IO_SESSION_OPERATIONS(VATOLBO_DECLARE_ABSTRACT)

 protected:
  ~IVisaIoSession() = default;
};

class IVisaLowLevelIo : public virtual ILowLevelIo {
 public:
  VATOLBO_VISA_LOW_LEVEL_IO_OPERATIONS(VATOLBO_DECLARE_ABSTRACT)

 protected:
  ~IVisaLowLevelIo() = default;
};

#undef VATOLBO_DECLARE_ABSTRACT

// The VISA-COM session's low-level view: its own and the session's raw
// transfers together.
class IVisaComLowLevelIo : public virtual IVisaLowLevelIo, public virtual ILowLevelIo {
 protected:
  ~IVisaComLowLevelIo() = default;
};
