// Read-only facts about the opened VISA resource.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

// Interface kinds of an opened resource (code 7 is never produced).
enum VisaInterfaceType : int32_t {
  VisaInterfaceGpib = 0,
  VisaInterfaceVxi = 1,
  VisaInterfaceGpibVxi = 2,
  VisaInterfaceAsrl = 3,
  VisaInterfacePxi = 4,
  VisaInterfaceTcpip = 5,
  VisaInterfaceUsb = 6,
  VisaInterfaceOther = 8,
};

class IVisaSessionInfo {
 public:
  // The string getters leave `text` untouched on failure.
  virtual HRESULT GetResourceName(std::string& text) = 0;
  virtual HRESULT GetInterfaceName(std::string& text) = 0;
  virtual HRESULT GetInterfaceType(VisaInterfaceType* type) = 0;
  virtual HRESULT GetInterfaceNumber(uint16_t* number) = 0;
  virtual HRESULT GetResourceClass(std::string& text) = 0;
  virtual HRESULT GetManufacturerName(std::string& text) = 0;
  virtual HRESULT GetManufacturerId(uint16_t* id) = 0;

 protected:
  ~IVisaSessionInfo() = default;
};
