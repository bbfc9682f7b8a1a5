// Lists of numbers, strings and enum values, into the caller's array or a
// new SAFEARRAY.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "format/formatted_io.h"
#include "format/list_room.h"
#include "format/list_scratch.h"
#include "format/read_bounds.h"
#include "format/read_handlers.h"
#include "format/read_held.h"
#include "platform/ascii.h"
#include "platform/bstr.h"
#include "platform/safearray.h"

using namespace formatted_read;

namespace {

// The specifier with its parts taken out and the target taken from the list.
struct ArrayHead {
  std::string spec;
  bool suppress = false;
  int32_t width = -1;
  int32_t* countArg = nullptr;  // the last '#' argument
  int32_t count = -1;
  std::string separatorText;
  CharSet separators;
  bool blankSeparates = false;
  SAFEARRAY** array = nullptr;  // with "$S"
  std::string typeName;
};

// Parses an array specifier; with "$S" takes the SAFEARRAY address, without
// it requires a count (the caller takes the element pointer).
HRESULT ParseArrayHead(const FormatItem& item, ArgCursor& args, bool wantTypeName, ArrayHead* head) {
  head->spec.assign(item.text, static_cast<size_t>(item.length));
  HRESULT hr = CFormattedIo::ParseReadSpec(&head->spec, args, &head->suppress, &head->width, &head->countArg,
                                           wantTypeName ? &head->typeName : nullptr);
  if (FAILED(hr)) return hr;
  hr = CFormattedIo::ParseArraySpec(&head->spec, &head->count, &head->separatorText);
  if (FAILED(hr)) return hr;
  head->separators = CharSet::OfBytes(head->separatorText);
  head->blankSeparates = head->separatorText.find(' ') != std::string::npos;
  const bool toSafeArray = HasAfterPercent(head->spec, "$S");
  EraseAll(&head->spec, "$S");
  if (head->suppress) return S_OK;
  if (toSafeArray) {
    return TakeTarget(args, &head->array);
  }
  return head->count < 0 ? E_UNEXPECTED : S_OK;
}

// Puts a new array in the place of the caller's: the new one is made first,
// so that a failure leaves the caller's array as it was.
HRESULT ReplaceArray(SAFEARRAY** target, SAFEARRAY* fresh) {
  const HRESULT hr = SafeArrayDestroy(*target);
  if (FAILED(hr)) {
    SafeArrayDestroy(fresh);
    return hr;
  }
  *target = fresh;
  return S_OK;
}

// A new vector array holding `values` (plain elements).
template <class T>
HRESULT StoreValues(SAFEARRAY** target, const std::vector<T>& values) {
  // Every element is set by the copy: the array is not zeroed first.
  SAFEARRAY* fresh = values.empty()
                         ? SafeArrayCreateVector(kVarTypeOf<T>, 0, 0)
                         : SafeArrayCreateVectorUnset(kVarTypeOf<T>, static_cast<ULONG>(values.size()));
  if (fresh == nullptr) return E_OUTOFMEMORY;
  if (!values.empty()) std::memcpy(fresh->pvData, values.data(), values.size() * sizeof(T));
  return ReplaceArray(target, fresh);
}

// After a value: white space is passed over and the next character read;
// the list goes on when it is a separator and the reply goes on.
template <class Source>
HRESULT ScanSeparator(Source& src, const CharSet& separators, bool* goesOn) {
  char c;
  HRESULT st;
  do {
    st = src.Get(&c);
    if (FAILED(st)) return st;
  } while (ascii::IsSpace(c) && st == IO_S_MORE_DATA);
  *goesOn = separators.Matches(static_cast<unsigned char>(c)) && st == IO_S_MORE_DATA;
  return st;
}

HRESULT NextSeparator(IIoBuffer* buffer, IReplyWindow* window, const CharSet& separators, bool* goesOn) {
  return ReadFromHeldOrBuffer(buffer, window,
                              [&](auto& src) { return ScanSeparator(src, separators, goesOn); });
}

// How many elements of a list a new array takes: the room its caller told
// (the rest is passed over), else the element limit (a longer list is
// refused).
struct NewArrayRoom {
  int32_t elements = 0;
  bool passOver = false;
  // The elements a list read counts, read once per list.
  int64_t counted = read_bounds::InForce().countedElements;

  static NewArrayRoom For(SAFEARRAY** target) {
    const int64_t limit = read_bounds::InForce().listElements;
    const int64_t told = CListRoomScope::RoomFor(target);
    if (told >= 0 && told <= limit) return {static_cast<int32_t>(told), true};
    return {static_cast<int32_t>(limit), false};
  }
  // The elements stored of the `read` elements of the list.
  int32_t Stored(int32_t read) const { return std::min(read, elements); }
  // An element at `index`, past the room: passed over, or refused.
  [[gnu::cold]] HRESULT PastRoom(int32_t index) const { return passOver ? Counted(index) : IO_E_LIST_OVER_LIMIT; }
  // An element at `index` that is passed over: S_OK while the list's count
  // stays in its range, whatever the timeout lets through.
  HRESULT Counted(int32_t index) const { return index < counted ? S_OK : IO_E_LIST_PAST_COUNT; }
};

// Where the elements of a number list go: the caller's array, the
// thread's list room and then a new SAFEARRAY, or nowhere (suppressed).
template <class T>
class NumberSink {
 public:
  // The caller's array is as long as the caller's count, which bounds the
  // list; a new array for `target` takes the room NewArrayRoom gives it.
  NumberSink(T* elements, SAFEARRAY** target) : slots_(elements), collect_(target != nullptr) {
    if (elements != nullptr) room_ = std::numeric_limits<int32_t>::max();
    if (collect_) newArray_ = NewArrayRoom::For(target);
  }

  HRESULT Put(int32_t index, T value) {
    if (index < room_) {
      slots_[index] = value;
      return S_OK;
    }
    return collect_ ? PutGrowing(index, value) : newArray_.Counted(index);
  }

  // The elements stored of the `read` elements of the list.
  int32_t Stored(int32_t read) const { return collect_ ? newArray_.Stored(read) : read; }

  // The SAFEARRAY of the first `count` elements collected.
  HRESULT Finish(int32_t count, SAFEARRAY** out) { return collected_.template Finish<T>(count, out); }

 private:
  HRESULT PutGrowing(int32_t index, T value) {
    if (index >= newArray_.elements) return newArray_.PastRoom(index);
    if (!collected_.Reserve((int64_t{index} + 1) * int64_t{sizeof(T)})) return E_OUTOFMEMORY;
    slots_ = reinterpret_cast<T*>(collected_.Bytes());
    room_ = static_cast<int32_t>(
        std::min<int64_t>(collected_.Capacity() / int64_t{sizeof(T)}, newArray_.elements));
    slots_[index] = value;
    return S_OK;
  }

  T* slots_ = nullptr;
  int32_t room_ = 0;
  bool collect_ = false;
  ListScratch collected_;
  NewArrayRoom newArray_;
};

// Where the quick steps over the held bytes stopped.
enum class QuickEnd { kListDone, kElementNext, kSeparatorNext };

// Real elements parsed straight from the held bytes while they hold each
// element and separator whole, with the same steps as the general loop
// below; the bytes taken are delivered before any other read. Returns a
// failure or the status of the last step taken.
template <class T>
HRESULT QuickReals(IReplyWindow* window, const CharSet& separators, int32_t count, int32_t* read,
                   NumberSink<T>& sink, QuickEnd* end) {
  bool ends = false;
  const std::string_view held = window->HeldBytes(&ends);
  *end = QuickEnd::kElementNext;
  if (held.empty()) return S_OK;  // the next read fetches
  size_t at = 0;
  const auto rest = [&] { return std::string_view(held.data() + at, held.size() - at); };
  HRESULT status = S_OK;
  while (*read != count) {
    size_t used = 0;
    T value{};
    const HRESULT got = ReadHeldDecimal(rest(), ends, -1, &used, &value);
    if (got == kNeedsMoreBytes) break;
    at += used;
    status = got;
    if (SUCCEEDED(status)) {
      const HRESULT kept = sink.Put(*read, value);
      if (FAILED(kept)) status = kept;
    }
    if (FAILED(status)) break;
    ++*read;
    *end = QuickEnd::kListDone;
    if (status != IO_S_MORE_DATA) break;
    bool goesOn = false;
    if (!QuickSeparator(rest(), ends, separators, &used, &goesOn, &status)) {
      *end = QuickEnd::kSeparatorNext;
      break;
    }
    at += used;
    if (!goesOn) break;
    *end = QuickEnd::kElementNext;
  }
  if (*read == count && *end == QuickEnd::kElementNext) *end = QuickEnd::kListDone;
  window->DeliverHeld(at);
  return status;
}

template <class T, class Reader>
HRESULT ReadNumbers(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args, Reader reader) {
  ArrayHead head;
  HRESULT hr = ParseArrayHead(item, args, false, &head);
  if (FAILED(hr)) return hr;
  T* elements = nullptr;
  if (!head.suppress && head.array == nullptr) {
    hr = TakeTarget(args, &elements);
    if (FAILED(hr)) return hr;
  }
  IReplyWindow* const window = ReplyWindowOf(buffer);
  NumberSink<T> sink(elements, head.array);
  int32_t read = 0;
  HRESULT status = IO_S_MORE_DATA;
  // Plain reals are read in place from the held bytes between the steps
  // that need the general readers.
  constexpr bool kReal = std::is_floating_point_v<T>;
  [[maybe_unused]] const bool quick =
      kReal && window != nullptr && head.width <= 0 && head.spec.find('@', 1) == std::string::npos;
  while (read != head.count) {
    if constexpr (kReal) {
      if (quick) {
        QuickEnd end = QuickEnd::kListDone;
        status = QuickReals<T>(window, head.separators, head.count, &read, sink, &end);
        if (FAILED(status)) return status;
        if (end == QuickEnd::kListDone) break;
        if (end == QuickEnd::kSeparatorNext) {
          bool goesOn = false;
          status = NextSeparator(buffer, window, head.separators, &goesOn);
          if (FAILED(status)) return status;
          if (!goesOn) break;
          continue;
        }
      }
    }
    T value{};
    status = reader(buffer, window, head.spec, head.width, &value);
    if (FAILED(status)) return status;
    if (const HRESULT kept = sink.Put(read, value); FAILED(kept)) return kept;
    ++read;
    if (status != IO_S_MORE_DATA) break;
    bool goesOn = false;
    status = NextSeparator(buffer, window, head.separators, &goesOn);
    if (FAILED(status)) return status;
    if (!goesOn) break;
  }
  if (head.suppress) return status;
  const int32_t stored = sink.Stored(read);
  if (head.array != nullptr && read > 0) {
    SAFEARRAY* fresh = nullptr;
    hr = sink.Finish(stored, &fresh);
    if (FAILED(hr)) return hr;
    hr = ReplaceArray(head.array, fresh);
    if (FAILED(hr)) return hr;
  }
  if (head.countArg != nullptr) *head.countArg = stored;
  return status;
}

// How string and enum elements are kept.
enum class Member { kPlain, kBstr, kString, kBool, kEnum };

uint32_t ElementFlags(const ArrayHead& head, bool isEnum) {
  uint32_t flags = isEnum ? (SkipLeadingBlanks | TerminateWithNul | DropQuotes) : 0u;
  const char quoting = SizeLetterOf(head.spec);
  if (quoting == 'Q') flags |= QuoteAware | DropQuotes;
  if (quoting == 'q') flags |= QuoteAware;
  if (head.blankSeparates) flags |= SkipLeadingBlanks;
  return flags;
}

// Trims a token, and with DropQuotes strips one pair of matching outer quotes.
std::string_view CleanToken(std::string_view token, uint32_t flags) {
  if (flags & SkipLeadingBlanks) token = ascii::Trim(token);
  if ((flags & DropQuotes) && !token.empty() && (token.front() == '"' || token.front() == '\'') &&
      token.back() == token.front()) {
    token = token.size() == 1 ? std::string_view() : token.substr(1, token.size() - 2);
    token = ascii::Trim(token);
  }
  return token;
}

// Whether the list goes on after an element; reads past white space when
// the element ended on a blank separator.
HRESULT ListGoesOn(IIoBuffer* buffer, const ArrayHead& head, const TokenScan& scan, bool* goesOn) {
  *goesOn = false;
  if (scan.status != IO_S_MORE_DATA) return scan.status;
  const char ending = scan.last;
  if (!head.separators.Matches(static_cast<unsigned char>(ending))) return scan.status;
  if (!ascii::IsSpace(ending)) {
    *goesOn = true;
    return scan.status;
  }
  return NextSeparator(buffer, nullptr, head.separators, goesOn);
}

// The elements of a string or enum list, stored as they come into the
// caller's array, or collected for a new SAFEARRAY.
class ElementStore {
 public:
  ElementStore(Member member, IEnumFormatter* enums, const ArrayHead& head)
      : member_(member), enums_(enums), head_(head) {
    if (head.array != nullptr) newArray_ = NewArrayRoom::For(head.array);
  }

  HRESULT TakeTargetOf(ArgCursor& args) {
    if (head_.suppress || head_.array != nullptr) return S_OK;
    switch (member_) {
      case Member::kPlain: return formatted_read::TakeTarget(args, &plain_);
      case Member::kBstr: return formatted_read::TakeTarget(args, &bstrs_);
      case Member::kString: return formatted_read::TakeTarget(args, &strings_);
      case Member::kBool: return formatted_read::TakeTarget(args, &bools_);
      case Member::kEnum: return formatted_read::TakeTarget(args, &enums32_);
    }
    return E_INVALIDARG;
  }

  // The elements stored of the `read` elements of the list.
  int32_t Stored(int32_t read) const {
    return head_.array != nullptr ? newArray_.Stored(read) : read;
  }

  // An element at `index` of a list passed over: S_OK while the count
  // stays in its range.
  HRESULT Counted(int32_t index) const { return newArray_.Counted(index); }

  // Only BSTR, VARIANT_BOOL and enum lists come as a SAFEARRAY.
  bool ArrayAllowed() const { return member_ != Member::kPlain && member_ != Member::kString; }

  HRESULT Store(int32_t index, std::string_view token) {
    int32_t value = 0;
    if (member_ == Member::kBool || member_ == Member::kEnum) {
      const HRESULT hr = enums_->ParseEnumValue(head_.typeName, token, &value);
      if (FAILED(hr)) return hr;
    }
    const bool collect = head_.array != nullptr;
    if (collect && index >= newArray_.elements) return newArray_.PastRoom(index);
    try {
      switch (member_) {
        case Member::kPlain: {
          char* slot = plain_[index];
          if (slot == nullptr) return E_INVALIDARG;
          const size_t n = std::min(token.size(), static_cast<size_t>(head_.width));
          std::memcpy(slot, token.data(), n);
          slot[n] = '\0';
          return S_OK;
        }
        case Member::kBstr:
          if (collect) {
            texts_.emplace_back(token);
            return S_OK;
          }
          bstrs_[index] = SysAllocStringUtf8(token);
          return bstrs_[index] == nullptr ? E_OUTOFMEMORY : S_OK;
        case Member::kString: strings_[index].assign(token); return S_OK;
        case Member::kBool:
          if (collect)
            shorts_.push_back(static_cast<int16_t>(value));
          else
            bools_[index] = static_cast<int16_t>(value);
          return S_OK;
        case Member::kEnum:
          if (collect)
            longs_.push_back(value);
          else
            enums32_[index] = value;
          return S_OK;
      }
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return E_INVALIDARG;
  }

  // The new SAFEARRAY of what was collected (none allowed).
  HRESULT Finish() {
    if (head_.array == nullptr) return S_OK;
    if (member_ == Member::kBool) return StoreValues(head_.array, shorts_);
    if (member_ == Member::kEnum) return StoreValues(head_.array, longs_);
    SAFEARRAY* fresh = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts_.size()));
    if (fresh == nullptr) return E_OUTOFMEMORY;
    auto* slots = static_cast<BSTR*>(fresh->pvData);
    for (size_t i = 0; i < texts_.size(); ++i) {
      slots[i] = SysAllocStringUtf8(texts_[i]);
      if (slots[i] == nullptr) {
        SafeArrayDestroy(fresh);
        return E_OUTOFMEMORY;
      }
    }
    return ReplaceArray(head_.array, fresh);
  }

 private:
  Member member_;
  IEnumFormatter* enums_;
  const ArrayHead& head_;
  NewArrayRoom newArray_;
  char** plain_ = nullptr;
  BSTR* bstrs_ = nullptr;
  std::string* strings_ = nullptr;
  int16_t* bools_ = nullptr;
  int32_t* enums32_ = nullptr;
  std::vector<std::string> texts_;
  std::vector<int16_t> shorts_;
  std::vector<int32_t> longs_;
};

}  // namespace

HRESULT formatted_read::ReadNumberArrayItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args) {
  const std::string_view spec(item.text, static_cast<size_t>(item.length));
  if (item.kind == kReadRealArray) {
    if (spec.find_first_of("Ll") != std::string_view::npos)
      return ReadNumbers<double>(buffer, item, args, ReadDecimalFrom<double>);
    return ReadNumbers<float>(buffer, item, args, ReadDecimalFrom<float>);
  }
  if (spec.find('b') != std::string_view::npos)
    return ReadNumbers<uint8_t>(buffer, item, args, ReadIntegerFrom<uint8_t>);
  if (spec.find('h') != std::string_view::npos)
    return ReadNumbers<int16_t>(buffer, item, args, ReadIntegerFrom<int16_t>);
  if (spec.find('I') != std::string_view::npos)
    return ReadNumbers<int64_t>(buffer, item, args, ReadIntegerFrom<int64_t>);
  return ReadNumbers<int32_t>(buffer, item, args, ReadIntegerFrom<int32_t>);
}

HRESULT formatted_read::ReadStringArrayItem(IIoBuffer* buffer, IEnumFormatter* enums, const FormatItem& item,
                                            ArgCursor& args) {
  const bool isEnum = enums != nullptr;
  ArrayHead head;
  HRESULT hr = ParseArrayHead(item, args, isEnum, &head);
  if (FAILED(hr)) return hr;
  Member member = Member::kPlain;
  if (isEnum)
    member = ascii::EqualsNoCase(head.typeName, "VARIANT_BOOL") ? Member::kBool : Member::kEnum;
  else if (HasAfterPercent(head.spec, "$B"))
    member = Member::kBstr;
  else if (HasAfterPercent(head.spec, "$C"))
    member = Member::kString;
  ElementStore store(member, enums, head);
  hr = store.TakeTargetOf(args);
  if (FAILED(hr)) return hr;
  if (head.width <= 0 && member == Member::kPlain) return E_UNEXPECTED;
  if (head.array != nullptr && !store.ArrayAllowed() && head.count == 0) return E_UNEXPECTED;

  const uint32_t flags = ElementFlags(head, isEnum);
  const TokenDelimiter ends = TokenDelimiter::Of(head.separatorText);
  int32_t read = 0;
  HRESULT status = IO_S_MORE_DATA;
  while (head.count != 0 && status == IO_S_MORE_DATA) {
    std::string token;
    TokenTarget target = TokenTarget::String(&token);
    const TokenScan scan = ScanToken(buffer, head.width > 0 ? head.width : -1, ends, flags, target);
    if (scan.end == TokenEnd::kFailed) return scan.status;
    status = scan.status;
    if (head.suppress && FAILED(hr = store.Counted(read))) return hr;
    ++read;
    if (!head.suppress) {
      if (head.array != nullptr && !store.ArrayAllowed()) return E_UNEXPECTED;
      hr = store.Store(read - 1, CleanToken(token, flags));
      if (FAILED(hr)) return hr;
    }
    bool goesOn = false;
    status = ListGoesOn(buffer, head, scan, &goesOn);
    if (FAILED(status)) return status;
    if (!goesOn || read == head.count) break;
  }
  if (!head.suppress) {
    hr = store.Finish();
    if (FAILED(hr)) return hr;
  }
  if (head.countArg != nullptr) *head.countArg = store.Stored(read);
  return status;
}
