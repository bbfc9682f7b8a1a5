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

}  // namespace member_detail
