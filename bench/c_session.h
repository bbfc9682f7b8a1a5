// A session of the C API, opened as a C program opens it (through
// libvatolbo.so.1 in the binaries that take the C rows from there, see
// bench/CMakeLists.txt) and closed at the end.
#pragma once

#include <string>

#include "include/vatolbo.h"

namespace bench {

class CSession {
 public:
  explicit CSession(const std::string& resource, const char* options = "") {
    if (vatolbo_InitWithOptions(resource.c_str(), VI_FALSE, VI_FALSE, options, &vi_) != VI_SUCCESS) vi_ = VI_NULL;
  }
  ~CSession() {
    if (vi_ != VI_NULL) vatolbo_close(vi_);
  }
  CSession(const CSession&) = delete;
  CSession& operator=(const CSession&) = delete;

  // VI_NULL when the session did not open.
  ViSession vi() const { return vi_; }

 private:
  ViSession vi_ = VI_NULL;
};

}  // namespace bench
