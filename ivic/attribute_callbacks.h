// The getter and setter bodies of the attribute rows, one template per
// family; a row instantiates them with its accessors. Every body fetches
// what it needs afresh, translates each COM result on the session and
// releases everything before it returns.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "include/vatolbo.h"
#include "ivic/attribute_row.h"
#include "ivic/driver_call.h"
#include "ivic/inherent_strings.h"
#include "ivic/item_resolver.h"

namespace attribute_detail {

template <ComValue V>
using CValueIn = typename AttributeValue<AttributeTypeOf(V)>::In;
template <ComValue V>
using CValueOut = typename AttributeValue<AttributeTypeOf(V)>::Out;
template <auto Get>
using GetValue = typename GetAccessor<decltype(Get)>::Value;
template <auto Put>
using PutValue = typename PutAccessor<decltype(Put)>::Value;

ViStatus NullValuePointer(ViSession vi);
ViStatus SelectsNothing(ViSession vi);
// Records that `value` does not fit a COM property of `bits` bits.
ViStatus ValueDoesNotFit(const AttributeRow& row, ViSession vi, ViInt32 value, int bits);

// The C value of a COM value.
template <ComValue V, class T>
auto FromCom(T com) {
  if constexpr (V == ComValue::VariantBool) {
    return static_cast<ViBoolean>(com != 0 ? VI_TRUE : VI_FALSE);
  } else if constexpr (V == ComValue::I2 || V == ComValue::UI1 || V == ComValue::I4 || V == ComValue::Enum) {
    return static_cast<ViInt32>(com);
  } else {
    return com;
  }
}

// The COM value of a C value into *com. A 16- or 8-bit property takes a
// value that fits its width as a signed or an unsigned number (40000 and
// -25536 are the same 16 bits); anything wider is refused.
template <ComValue V, class T>
ViStatus ToCom(const AttributeRow& row, ViSession vi, CValueIn<V> value, T* com) {
  if constexpr (V == ComValue::VariantBool) {
    *com = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  } else if constexpr (V == ComValue::I2 || V == ComValue::UI1) {
    constexpr int bits = V == ComValue::I2 ? 16 : 8;
    constexpr int64_t lowest = -(int64_t{1} << (bits - 1));
    constexpr int64_t highest = (int64_t{1} << bits) - 1;
    if (value < lowest || value > highest) return ValueDoesNotFit(row, vi, value, bits);
    *com = static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<uint32_t>(value)));
  } else {
    *com = static_cast<T>(value);
  }
  return VI_SUCCESS;
}

// Reads a property of `itf` into the caller's value: written when the
// status is not an error.
template <ComValue V, auto Get, class I>
[[gnu::always_inline]] inline ViStatus ReadValue(ViSession vi, I* itf, CValueOut<V> value) {
  GetValue<Get> com{};
  const ViStatus status = CallMember(vi, itf, Get, &com);
  if (status >= VI_SUCCESS) *value = FromCom<V>(com);
  return status;
}

// The interface of an entry of kept items or of an item list.
template <class I>
I* ItemOf(I* item) {
  return item;
}
template <class Item>
auto ItemOf(const Item& item) {
  return item.Get();
}

template <auto Put, class I>
[[gnu::always_inline]] inline ViStatus WriteValue(ViSession vi, I* itf, PutValue<Put> com) {
  return CallMember(vi, itf, Put, com);
}

}  // namespace attribute_detail

// A property of the driver object.
template <class I, ComValue V, auto Get>
ViStatus RootGet(const AttributeRow&, ViSession vi, ViConstString, attribute_detail::CValueOut<V> value) {
  if (value == nullptr) return attribute_detail::NullValuePointer(vi);
  ComPtr<I> itf;
  const ViStatus status = FetchDriverInterface(vi, &itf);
  if (status != VI_SUCCESS) return status;
  return attribute_detail::ReadValue<V, Get>(vi, itf.Get(), value);
}

// The same, the value pointer tested only once the property was read: a
// null one turns success into the generic failure.
template <class I, ComValue V, auto Get>
ViStatus RootGetLateValueTest(const AttributeRow&, ViSession vi, ViConstString, ViBoolean* value) {
  static_assert(V == ComValue::VariantBool);
  ComPtr<I> itf;
  ViStatus status = FetchDriverInterface(vi, &itf);
  if (status != VI_SUCCESS) return status;
  VARIANT_BOOL com = VARIANT_FALSE;
  const HRESULT hr = FreshCall([&] { return (itf.Get()->*Get)(&com); });
  status = HResultToViStatus(vi, hr);
  if (FAILED(hr)) return status;
  if (value != nullptr)
    *value = attribute_detail::FromCom<V>(com);
  else if (status == VI_SUCCESS)
    status =
        FailWithoutStatus(vi, "Parameter AttributeValue is VI_NULL: the value read could not be handed out.");
  return status;
}

// A property of the driver object that VI_NULL reads from a driver object
// made for the call.
template <class I, ComValue V, auto Get>
ViStatus RootGetNoSessionNeeded(const AttributeRow&, ViSession vi, ViConstString,
                                attribute_detail::CValueOut<V> value) {
  if (value == nullptr) return attribute_detail::NullValuePointer(vi);
  ComPtr<I> itf;
  const ViStatus status = FetchDriverInterfaceOrTemporary(vi, &itf);
  if (status != VI_SUCCESS) return status;
  return attribute_detail::ReadValue<V, Get>(vi, itf.Get(), value);
}

template <InherentStringBody Body>
ViStatus InherentStringGet(const AttributeRow&, ViSession vi, ViConstString repCapIdentifier,
                           StringBuffer text) {
  return Body(vi, repCapIdentifier, text.size, text.buffer);
}

template <class I, ComValue V, auto Put>
ViStatus RootSet(const AttributeRow& row, ViSession vi, ViConstString, attribute_detail::CValueIn<V> value) {
  static_assert(V != ComValue::Bstr, "no text property of the driver object is written");
  attribute_detail::PutValue<Put> com{};
  ViStatus status = attribute_detail::ToCom<V>(row, vi, value, &com);
  if (status != VI_SUCCESS) return status;
  ComPtr<I> itf;
  status = FetchDriverInterface(vi, &itf);
  if (status != VI_SUCCESS) return status;
  return attribute_detail::WriteValue<Put>(vi, itf.Get(), com);
}

// The items a getter reads: the selector's, without ranges; none is an
// error.
template <class Resolver>
[[gnu::always_inline]] inline ViStatus ResolveForRead(ViSession vi, ViConstString selector,
                                                      ItemList<typename Resolver::KeptInterface>& items) {
  const ViStatus status = Resolver::Resolve(vi, selector, false, items);
  if (status != VI_SUCCESS) return status;
  return items.empty() ? attribute_detail::SelectsNothing(vi) : VI_SUCCESS;
}

// A property of the first item the selector names; the others must exist
// but are not read.
template <class Resolver, ComValue V, auto Get>
ViStatus ItemGet(const AttributeRow&, ViSession vi, ViConstString selector,
                 attribute_detail::CValueOut<V> value) {
  if (value == nullptr) return attribute_detail::NullValuePointer(vi);
  // Kept items (never none) are read in place; others resolved into a list.
  KeptItems<typename Resolver::KeptInterface> kept;
  uint64_t version = 0;
  if (Resolver::TakeKept(vi, selector, false, kept, &version))
    return attribute_detail::ReadValue<V, Get>(vi, kept[0], value);
  ItemList<typename Resolver::KeptInterface> items;
  const ViStatus status = Resolver::ResolveAnew(vi, selector, false, version, items);
  if (status != VI_SUCCESS) return status;
  if (items.empty()) return attribute_detail::SelectsNothing(vi);
  return attribute_detail::ReadValue<V, Get>(vi, items.front().Get(), value);
}

// The text of the first item the selector names into the caller's buffer;
// the copy's result replaces a warning.
template <class Resolver, ComValue V, auto Get>
ViStatus ItemGetString(const AttributeRow&, ViSession vi, ViConstString selector, StringBuffer text) {
  static_assert(V == ComValue::Bstr);
  ItemList<typename Resolver::KeptInterface> items;
  const ViStatus status = ResolveForRead<Resolver>(vi, selector, items);
  if (status != VI_SUCCESS) return status;
  BStr com;
  const ViStatus read = CallMember(vi, items.front().Get(), Get, com.Receive());
  if (read < VI_SUCCESS) return read;
  return CopyBstrtToViBuffer(com, text.buffer, text.size);
}

// The property of every item the selector names, in selector order,
// stopping at the first item whose put answers anything but 0; the items
// before it keep the value. A value that does not fit, a selector the
// resolver refuses or one that names nothing writes nothing.
template <class Resolver, ComValue V, auto Put>
ViStatus ItemSet(const AttributeRow& row, ViSession vi, ViConstString selector,
                 attribute_detail::CValueIn<V> value) {
  attribute_detail::PutValue<Put> com{};
  if constexpr (V != ComValue::Bstr) {
    const ViStatus status = attribute_detail::ToCom<V>(row, vi, value, &com);
    if (status != VI_SUCCESS) return status;
  }
  // Puts the value to each item of a list that names some.
  const auto putEach = [&](const auto& items) {
    ViStatus status = VI_SUCCESS;
    for (size_t i = 0; i < items.size(); ++i) {
      if constexpr (V == ComValue::Bstr) {
        const BStr text = ToBStr(value);  // a new text for each item; VI_NULL puts a null one
        status = attribute_detail::WriteValue<Put>(vi, attribute_detail::ItemOf(items[i]), text.Get());
      } else {
        status = attribute_detail::WriteValue<Put>(vi, attribute_detail::ItemOf(items[i]), com);
      }
      if (status != VI_SUCCESS) break;
    }
    return status;
  };
  // Kept items (never none) are written in place; others resolved into a
  // list.
  KeptItems<typename Resolver::KeptInterface> kept;
  uint64_t version = 0;
  if (Resolver::TakeKept(vi, selector, true, kept, &version)) return putEach(kept);
  ItemList<typename Resolver::KeptInterface> items;
  const ViStatus status = Resolver::ResolveAnew(vi, selector, true, version, items);
  if (status != VI_SUCCESS) return status;
  return items.empty() ? attribute_detail::SelectsNothing(vi) : putEach(items);
}
