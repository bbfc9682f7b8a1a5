// Reads VISA resource names. Only raw TCP sockets
// ("TCPIP[board]::host::port::SOCKET") can be opened; other well-formed
// names are recognised so they can be refused as not supported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class ResourceNameKind { TcpipSocket, Unsupported, Invalid };

struct ResourceName {
  ResourceNameKind kind = ResourceNameKind::Invalid;
  uint16_t board = 0;
  std::string host;
  uint16_t port = 0;
  std::string canonical;  // "TCPIP0::host::port::SOCKET"
};

ResourceName ParseResourceName(std::string_view text);
