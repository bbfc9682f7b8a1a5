/*
 * Publishes a UTF-8 description as the calling thread's COM error info and returns the given code
 * unchanged, even when the error object cannot be created and no description is set.
 */
#include "platform/visa/visa_error.h"

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "platform/text_codec.h"

HRESULT VisaFail(HRESULT code, std::string_view description) {
  ComPtr<ICreateErrorInfo> create;
  if (SUCCEEDED(CreateErrorInfo(create.ReleaseAndGetAddressOf()))) {
    std::u16string source = u"VISA-COM";
    std::u16string text = Utf8ToUtf16(description);
    create->SetSource(source.data());
    create->SetDescription(text.data());
    if (ComPtr<IErrorInfo> info = create.As<IErrorInfo>()) SetErrorInfo(0, info.Get());
  }
  return code;
}
