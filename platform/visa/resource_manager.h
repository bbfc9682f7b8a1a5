// The global resource manager and the formatted I/O holder of the VISA-COM
// stand-in, and the registration of their classes.
#pragma once

#include "platform/com_object.h"
#include "platform/visa/visa_com.h"

class VisaResourceManager : public ComObjectRoot, public IResourceManager {
 public:
  using Interfaces = InterfaceList<IResourceManager>;
  HRESULT Open(BSTR resourceName, LONG accessMode, LONG openTimeout, BSTR optionString,
               IVisaSession** session) override;
};

// Holds the IMessage it is given; it formats nothing itself.
class FormattedIO488 : public ComObjectRoot, public IFormattedIO488 {
 public:
  using Interfaces = InterfaceList<IFormattedIO488>;
  HRESULT get_IO(IMessage** io) override;
  HRESULT putref_IO(IMessage* io) override;

 private:
  ComPtr<IMessage> io_;
};

enum class VisaComClass { ResourceManager, ResourceManagerAlternate, FormattedIO488 };

// Registers with the COM runtime every VISA-COM class not registered yet.
HRESULT RegisterVisaComClasses();
// Revokes one class (S_FALSE when it was not registered).
HRESULT RevokeVisaComClass(VisaComClass which);
