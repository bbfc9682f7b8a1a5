// Arbitrary instrument replies through the read engine under the driver's
// own reply formats and a few more. The first byte picks the format, the
// second the buffer's behaviour (byte order, short binary pieces, a reply
// split in two, a read failure at a chosen byte); the rest is the reply.
// Targets are sized as the driver sizes them; nothing may crash, leak or
// trip a sanitizer, and reading the bytes the buffer holds in place must
// end as reading them one by one does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "format/formatted_io.h"
#include "platform/bstr.h"
#include "platform/safearray.h"
#include "tests/support/scripted_io_buffer.h"
#include "tests/support/table_enum_formatter.h"

namespace {

using Run = HRESULT (*)(IIoBuffer*, IEnumFormatter*, size_t replySize);

// Frees a new array that a read stored.
struct ArrayOut {
  SAFEARRAY* psa = nullptr;
  ~ArrayOut() { SafeArrayDestroy(psa); }
};

const Run kRuns[] = {
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      double v;
      return CFormattedIo::Read(b, e, "%lf", &v);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      int16_t v;
      return CFormattedIo::Read(b, e, "%hd", &v);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      int64_t v;
      return CFormattedIo::Read(b, e, "%Id", &v);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      uint8_t v;
      return CFormattedIo::Read(b, e, "%bd", &v);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      double x, y;
      return CFormattedIo::Read(b, e, "%lf;%lf", &x, &y);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      int32_t x, y, z;
      return CFormattedIo::Read(b, e, "%d,%ld,%ld", &x, &y, &z);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t size) {
      // A buffer without a width must hold the whole token: the caller's part.
      std::vector<char> text(size + 1);
      int32_t v;
      return CFormattedIo::Read(b, e, "%[^,],%ld", text.data(), &v);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      int32_t code;
      std::string message;
      return CFormattedIo::Read(b, e, "%d,%$Ct", &code, &message);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      int32_t width = 100;
      std::string word;
      return CFormattedIo::Read(b, e, "%#$Cs", &width, &word);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      ArrayOut out;
      return CFormattedIo::Read(b, e, "%,$Slf", &out.psa);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      ArrayOut out;
      return CFormattedIo::Read(b, e, "%$Shb", &out.psa);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      VARIANT_BOOL v;
      return CFormattedIo::Read(b, e, "%{VARIANT_BOOL}[^\n]", &v);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      ArrayOut out;
      return CFormattedIo::Read(b, e, "%{Ramp},$Ss", &out.psa);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      std::string state;
      double level;
      int32_t x, y;
      return CFormattedIo::Read(b, e, "%$C[^,],%lf,%ld,%d", &state, &level, &x, &y);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      ArrayOut out;
      return CFormattedIo::Read(b, e, "%@H,$Sd", &out.psa);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      ArrayOut out;
      int32_t count = 50;
      return CFormattedIo::Read(b, e, "%,#$S$BQs", &count, &out.psa);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      int16_t values[8];
      int32_t count = 8;
      return CFormattedIo::Read(b, e, "%#hb", &count, static_cast<int16_t*>(values));
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      ArrayOut out;
      return CFormattedIo::Read(b, e, "%$Sy", &out.psa);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) { return CFormattedIo::Read(b, e, "%*b%*b"); },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      char line[16];
      return CFormattedIo::Read(b, e, "%16T", static_cast<char*>(line));
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      char word[8], c;
      return CFormattedIo::Read(b, e, "%8s%c", static_cast<char*>(word), &c);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      int32_t x, y, z;
      return CFormattedIo::Read(b, e, "%x %@Bd %o", &x, &y, &z);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      float values[4];
      return CFormattedIo::Read(b, e, "%(s;)4f", static_cast<float*>(values));
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      int32_t v;
      return CFormattedIo::Read(b, e, "%{Ramp}qs", &v);
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      char bytes[4];
      int32_t count = 4;
      return CFormattedIo::Read(b, e, "%#c", &count, static_cast<char*>(bytes));
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      std::string texts[3];
      return CFormattedIo::Read(b, e, "%(,;)3$Cs", static_cast<std::string*>(texts));
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      BSTR text = nullptr;
      const HRESULT hr = CFormattedIo::Read(b, e, "%$B[0-9A-F]", &text);
      SysFreeString(text);
      return hr;
    },
    [](IIoBuffer* b, IEnumFormatter* e, size_t) {
      ArrayOut out;
      return CFormattedIo::Read(b, e, "%{VARIANT_BOOL}(s,)$Ss", &out.psa);
    },
};

constexpr size_t kRunCount = sizeof kRuns / sizeof kRuns[0];

}  // namespace

namespace {

struct Outcome {
  HRESULT result;
  size_t consumed;
};

Outcome RunOnce(Run run, uint8_t options, uint8_t where, const std::string& reply, bool held) {
  ScriptedIoBuffer buffer;
  if ((options & 4) && where < reply.size()) {
    buffer.AddReply(std::string_view(reply).substr(0, where));
    buffer.AddReply(std::string_view(reply).substr(where));
  } else {
    buffer.AddReply(reply);
  }
  buffer.SetByteSwapEnabled((options & 1) == 0);
  if (options & 2) buffer.SetBinaryPieceLimit(3);
  if (options & 8) buffer.FailReadAt(where, E_ABORT);
  buffer.OfferHeldBytes(held);
  TableEnumFormatter enums;
  return {run(&buffer, &enums, reply.size()), buffer.Consumed()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const Run run = kRuns[data[0] % kRunCount];
  const std::string reply(reinterpret_cast<const char*>(data + 3), size - 3);
  // Parsing the held bytes in place must change nothing that can be seen.
  const Outcome held = RunOnce(run, data[1], data[2], reply, true);
  const Outcome single = RunOnce(run, data[1], data[2], reply, false);
  if (held.result != single.result || held.consumed != single.consumed) std::abort();
  return 0;
}
