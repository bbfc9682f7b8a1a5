// A session on an instrument of the tests' own whose every data point of
// bank 5 answers point + 0.25 at once, with the helpers of the byte path:
// raw writes and reads, the system interface and the IO object of its
// direct I/O.
#pragma once

#include <charconv>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "include/vatolbo.h"
#include "ivic/driver_link.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/safearray.h"
#include "status/system_interfaces.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/line_peer.h"

namespace vatolbo::test {

using Piece = LinePeer::Piece;

inline std::string Number(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr) + "\n";
}

// The point of "WAVE:DATA:POIN? 5,<point>", else -1.
inline int PointOf(std::string_view line) {
  constexpr std::string_view kQuery = "WAVE:DATA:POIN? 5,";
  if (!line.starts_with(kQuery)) return -1;
  int point = -1;
  std::from_chars(line.data() + kQuery.size(), line.data() + line.size(), point);
  return point;
}

class OneBytePath : public IvicTest {
 protected:
  // Every data point of bank 5 answers point + 0.25 at once, unless
  // `special` answers it.
  ViSession Open(std::function<std::vector<Piece>(std::string_view)> special = nullptr,
                 const char* options = "") {
    special_ = std::move(special);
    peer_ = std::make_unique<LinePeer>([this](std::string_view line) -> std::vector<Piece> {
      if (special_) {
        std::vector<Piece> pieces = special_(line);
        if (!pieces.empty()) return pieces;
      }
      if (const int point = PointOf(line); point >= 0) return {{std::chrono::milliseconds(0), Number(point + 0.25)}};
      return LinePeer::Usual(line);
    });
    vi_ = OpenSession(peer_->resource(), options);
    EXPECT_EQ(vatolbo_SetAttributeViInt32(vi_, "", VATOLBO_ATTR_IO_TIMEOUT, 1000), VI_SUCCESS);
    return vi_;
  }
  void TearDown() override {
    if (vi_ != VI_NULL) {
      EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    }
    peer_.reset();
    IvicTest::TearDown();
  }

  ViReal64 DataPoint(int point) {
    ViReal64 value = -1;
    const ViStatus status = vatolbo_QueryDataPoint(vi_, "Bank4", point, &value);
    EXPECT_EQ(Hex(status), Hex(VI_SUCCESS)) << "point " << point << ": " << TakeError(vi_).text;
    return value;
  }
  ViStatus Write(const std::string& command) {
    std::vector<ViByte> bytes(command.begin(), command.end());
    ViInt64 written = 0;
    return vatolbo_viWrite(vi_, static_cast<ViInt64>(bytes.size()), bytes.data(), &written);
  }
  std::string Read(ViInt32 count, ViStatus* status = nullptr) {
    std::vector<ViByte> bytes(static_cast<size_t>(count));
    ViInt64 got = 0;
    const ViStatus read = vatolbo_viRead(vi_, count, bytes.data(), &got);
    if (status != nullptr) *status = read;
    return std::string(bytes.begin(), bytes.begin() + got);
  }
  // The system interface and the IO object of its direct I/O.
  ComPtr<IVarndelTolboSystem> System() {
    ComPtr<IUnknown> driver;
    EXPECT_EQ(GetDriverFromSession(vi_, driver.ReleaseAndGetAddressOf()), VI_SUCCESS);
    ComPtr<IVarndelTolboSystem> system;
    EXPECT_EQ(driver.As(&system), S_OK);
    return system;
  }
  ComPtr<IMessage> IoObject() {
    ComPtr<IFormattedIO488> formatted;
    EXPECT_EQ(System()->get_DirectIO(formatted.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IMessage> io;
    EXPECT_EQ(formatted->get_IO(io.ReleaseAndGetAddressOf()), S_OK);
    return io;
  }
  // The simulation's execution state read as "RUN,3": the reply's ",4\n"
  // stays unread.
  void LeaveTheRestOfAReply() {
    ViInt32 state = -1;
    ViInt32 loop = -1;
    ASSERT_EQ(vatolbo_QueryExecutionState2(vi_, &state, &loop), VI_SUCCESS) << TakeError(vi_).text;
    EXPECT_EQ(loop, 3);
  }

  std::unique_ptr<LinePeer> peer_;
  ViSession vi_ = VI_NULL;

 private:
  std::function<std::vector<Piece>(std::string_view)> special_;
};

}  // namespace vatolbo::test
