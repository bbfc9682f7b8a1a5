// Every member of a declared interface as a call: zero inputs, outputs
// holding a mark, generated from the interface's member list, so a rule that
// holds for all members is checked for all of them.
#pragma once

#include <functional>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/member_declaration.h"
#include "platform/bstr.h"

namespace phase_test {

struct CallOutcome {
  HRESULT hr;
  bool outputsKept;  // every output still holds its mark
};

template <class I>
struct MemberCall {
  const MemberRow* row;
  std::function<CallOutcome(I*)> call;
};

namespace member_call_detail {

// What the member gets for one parameter: a zero input, or the address of a
// value holding the mark (7, or null for interfaces and texts).
template <class A>
class Argument {
  static constexpr bool kOutput = member_row_detail::kIsOutputType<A>;
  using Stored = std::conditional_t<kOutput, std::remove_pointer_t<A>, A>;

  static Stored Mark() {
    if constexpr (!kOutput || std::is_pointer_v<Stored>) {
      return Stored{};
    } else {
      return static_cast<Stored>(7);
    }
  }

 public:
  Argument() = default;
  Argument(const Argument&) = delete;
  Argument& operator=(const Argument&) = delete;
  ~Argument() {
    if constexpr (kOutput && std::is_same_v<Stored, BSTR>) {
      SysFreeString(value_);
    } else if constexpr (kOutput && std::is_pointer_v<Stored>) {
      if (value_ != nullptr) value_->Release();
    }
  }

  A Get() {
    if constexpr (kOutput) {
      return &value_;
    } else {
      return value_;
    }
  }
  bool Kept() const { return !kOutput || value_ == Mark(); }

 private:
  Stored value_ = Mark();
};

template <class I, class... A>
CallOutcome CallWithMarks(I* itf, HRESULT (I::*member)(A...)) {
  std::tuple<Argument<A>...> args;
  const HRESULT hr = std::apply([&](auto&... a) { return (itf->*member)(a.Get()...); }, args);
  const bool kept = std::apply([](const auto&... a) { return (a.Kept() && ... && true); }, args);
  return {hr, kept};
}

}  // namespace member_call_detail

#define PHASE_TEST_CALL(I, verb, ...) PHASE_TEST_CALL_##verb(I, __VA_ARGS__)
#define PHASE_TEST_CALL_GET(I, Name, ...) PHASE_TEST_MEMBER_CALL(I, get_##Name)
#define PHASE_TEST_CALL_PUT(I, Name, ...) PHASE_TEST_MEMBER_CALL(I, put_##Name)
#define PHASE_TEST_CALL_CALL(I, Name, ...) PHASE_TEST_MEMBER_CALL(I, Name)
#define PHASE_TEST_MEMBER_CALL(I, member)                                                              \
  phase_test::MemberCall<I>{&MemberRows<I>::member, [](I* itf) {                                      \
    return phase_test::member_call_detail::CallWithMarks(itf, &I::member);                           \
  }},

// The calls of every member of interface I, in vtable order.
#define PHASE_TEST_MEMBER_CALLS(I) \
  std::vector<phase_test::MemberCall<I>> { I##_MEMBERS(PHASE_TEST_CALL, I) }

}  // namespace phase_test
