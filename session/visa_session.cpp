/*
 * Decides from the interface type, resource class and name whether a resource needs line-feed
 * framing, and stops at the first setting that fails.
 */
#include "session/visa_session.h"

#include "platform/ascii.h"

HRESULT CVisaSession::SetupAfterOpen() {
  VisaInterfaceType type = VisaInterfaceOther;
  HRESULT hr = GetInterfaceType(&type);
  if (FAILED(hr)) return hr;
  std::string resourceClass;
  if (FAILED(GetResourceClass(resourceClass))) resourceClass = "OTHER";
  std::string name;
  if (FAILED(GetResourceName(name))) name = "UNKNOWN";
  name = ascii::UpperCopy(name);
  // The upper-cased name overrides the class, so "tcpip0::host::5025::socket" still gets the
  // set-up when the class query failed.
  if (type == VisaInterfaceTcpip && name.find("::SOCKET") != std::string::npos) resourceClass = "SOCKET";
  if (type != VisaInterfaceAsrl && !(type == VisaInterfaceTcpip && resourceClass == "SOCKET")) return S_OK;
  hr = SetTerminationCharacter('\n');
  if (SUCCEEDED(hr)) hr = SetTerminationCharacterEnabled(true);
  if (SUCCEEDED(hr)) hr = SetSendEndEnabled(true);
  return FAILED(hr) ? hr : S_OK;
}
