// Whether the thread has an error object, readable inline: a caller that
// clears the slot before each call tests this first and stays in line when
// there is nothing to clear.
#pragma once

namespace errorinfo_detail {
// Set and cleared with the thread's error object (platform/errorinfo.cpp);
// constant-initialised, so reading it needs no first-use check.
extern thread_local constinit bool t_hasErrorInfo;
}  // namespace errorinfo_detail

inline bool ThreadHasErrorInfo() { return errorinfo_detail::t_hasErrorInfo; }
