// Facts about this library that other systems keep in a version resource.
#pragma once

#include <string_view>

namespace os {

inline constexpr std::string_view kModuleCompanyName = "Varndel";

}  // namespace os
