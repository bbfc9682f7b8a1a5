/*
 * Turns the refusals RunMember and its argument checks decide on into HRESULTs, through the node's
 * error reporter or the message table, and screens caller text before it is composed into a
 * command.
 */
#include "core/member_template.h"

namespace member_detail {

HRESULT ReportNotInitialized(CNode& node) {
  IErrorReporter* reporter = node.GetErrorReporter();
  return reporter != nullptr ? reporter->ReportNotInitialized("")
                             : LookUpMessageId(msg::kNotInitialized).hr;
}

HRESULT ReportNullPointer(CNode& node, std::string_view member, std::string_view parameter) {
  IErrorReporter* reporter = node.GetErrorReporter();
  return reporter != nullptr ? reporter->ReportNullPointer(member, parameter, "")
                             : LookUpMessageId(msg::kNullPointer).hr;
}

HRESULT ReportModelRefusal(CNode& node, std::string_view member) {
  IErrorReporter* reporter = node.GetErrorReporter();
  return reporter != nullptr ? reporter->ReportModelNotSupported(member, "")
                             : LookUpMessageId(msg::kModelNotSupported).hr;
}

bool BreaksMessage(CNode& node, BSTR text) {
  IIoSession* session = node.GetIoSession();
  // Without a session the text is still screened, against a newline.
  const std::string terminator = session != nullptr ? session->GetWriteTerminator() : std::string("\n");
  // The stored length counts embedded NULs, so the loop reaches them; a null BSTR has length 0 and
  // passes.
  const uint32_t length = SysStringLen(text);
  for (uint32_t i = 0; i < length; ++i) {
    const char16_t c = text[i];
    if (c == 0) return true;
    // Through unsigned char, a terminator byte 0xFF compares as 255, not -1 where char is signed.
    for (char t : terminator)
      if (c == static_cast<unsigned char>(t)) return true;
  }
  return false;
}

}  // namespace member_detail
