// The builders of attribute rows, one per getter family. Each takes the
// row's interface, COM value and accessors as template arguments, checks
// them (CheckAttributeAccessors) and picks the callback bodies.
#pragma once

#include <string_view>
#include <type_traits>

#include "ivic/attribute_callbacks.h"
#include "ivic/attribute_row.h"

namespace attribute_detail {

constexpr AttributeRow Describe(ViAttr id, ComValue value, GetterFamily family, RepCap repCap,
                                std::string_view itf, std::string_view property) {
  AttributeRow row;
  row.id = id;
  row.type = AttributeTypeOf(value);
  row.comValue = value;
  row.getterFamily = family;
  row.repCap = repCap;
  row.interfaceName = itf;
  row.propertyName = property;
  return row;
}

template <ComValue V>
constexpr auto& GetterOf(AttributeRow& row) {
  return row.get.Of<AttributeTypeOf(V)>();
}
template <ComValue V>
constexpr auto& SetterOf(AttributeRow& row) {
  return row.set.Of<AttributeTypeOf(V)>();
}

}  // namespace attribute_detail

// A property of an interface of the driver object.
template <class I, ComValue V, auto Get, auto Put, const MemberRow* GetDecl, const MemberRow* PutDecl>
constexpr AttributeRow RootAttribute(ViAttr id, std::string_view itf, std::string_view property) {
  using namespace attribute_detail;
  CheckAttributeAccessors<I, V, Get, Put, GetDecl, PutDecl>();
  AttributeRow row = Describe(id, V, kAbsent<Get> ? GetterFamily::None : GetterFamily::Root, RepCap::None, itf,
                              property);
  row.getMember = GetDecl;
  row.putMember = PutDecl;
  if constexpr (!kAbsent<Get>) GetterOf<V>(row) = &RootGet<I, V, Get>;
  if constexpr (!kAbsent<Put>) SetterOf<V>(row) = &RootSet<I, V, Put>;
  return row;
}

// The same, the getter testing its value pointer after the read.
template <class I, ComValue V, auto Get, auto Put, const MemberRow* GetDecl, const MemberRow* PutDecl>
constexpr AttributeRow RootAttributeLateValueTest(ViAttr id, std::string_view itf, std::string_view property) {
  using namespace attribute_detail;
  static_assert(!kAbsent<Get>);
  AttributeRow row = RootAttribute<I, V, Get, Put, GetDecl, PutDecl>(id, itf, property);
  row.getterFamily = GetterFamily::RootLateValueTest;
  GetterOf<V>(row) = &RootGetLateValueTest<I, V, Get>;
  return row;
}

// A read-only property of the driver object that VI_NULL also reads.
template <class I, ComValue V, auto Get, auto Put, const MemberRow* GetDecl, const MemberRow* PutDecl>
constexpr AttributeRow RootAttributeNoSessionNeeded(ViAttr id, std::string_view itf, std::string_view property) {
  using namespace attribute_detail;
  static_assert(!kAbsent<Get> && kAbsent<Put>);
  AttributeRow row = RootAttribute<I, V, Get, Put, GetDecl, PutDecl>(id, itf, property);
  row.getterFamily = GetterFamily::RootNoSessionNeeded;
  GetterOf<V>(row) = &RootGetNoSessionNeeded<I, V, Get>;
  return row;
}

// A read-only text served by an inherent string body; Get names the
// property it stands for, if any.
template <InherentStringBody Body, class I = void, auto Get = nullptr>
constexpr AttributeRow InherentStringAttribute(ViAttr id, std::string_view itf = {},
                                               std::string_view property = {}) {
  using namespace attribute_detail;
  if constexpr (!kAbsent<Get>) {
    using A = GetAccessor<decltype(Get)>;
    static_assert(std::is_base_of_v<typename A::Interface, I>, "the getter is not a member of the row's interface");
    static_assert(kComValueFits<ComValue::Bstr, typename A::Value>, "the getter's value is not a text");
  }
  AttributeRow row = Describe(id, ComValue::Bstr, GetterFamily::InherentString, RepCap::None, itf, property);
  GetterOf<ComValue::Bstr>(row) = &InherentStringGet<Body>;
  return row;
}

// A property of the items the selector names, reached through Resolver.
template <class Resolver, class I, ComValue V, auto Get, auto Put, const MemberRow* GetDecl,
          const MemberRow* PutDecl>
constexpr AttributeRow ItemAttribute(ViAttr id, std::string_view itf, std::string_view property) {
  using namespace attribute_detail;
  static_assert(std::is_base_of_v<I, typename Resolver::KeptInterface>,
                "the row's interface is not the one its resolver keeps");
  CheckAttributeAccessors<I, V, Get, Put, GetDecl, PutDecl>();
  constexpr GetterFamily family = kAbsent<Get>               ? GetterFamily::None
                                  : V == ComValue::Bstr ? GetterFamily::ItemString
                                                             : GetterFamily::Item;
  AttributeRow row = Describe(id, V, family, Resolver::kRepCap, itf, property);
  row.getMember = GetDecl;
  row.putMember = PutDecl;
  if constexpr (family == GetterFamily::ItemString)
    GetterOf<V>(row) = &ItemGetString<Resolver, V, Get>;
  else if constexpr (family == GetterFamily::Item)
    GetterOf<V>(row) = &ItemGet<Resolver, V, Get>;
  if constexpr (!kAbsent<Put>) SetterOf<V>(row) = &ItemSet<Resolver, V, Put>;
  return row;
}

// Accessors of property P of interface I for the row macros: getter and
// setter, then their declarations (nullptr where the access has none).
#define VATOLBO_ATTR_DECL(I, accessor) &MemberRows<DeclaringInterfaceOf<decltype(&I::accessor)>>::accessor
#define VATOLBO_ATTR_ACCESS_RW(I, P) \
  &I::get_##P, &I::put_##P, VATOLBO_ATTR_DECL(I, get_##P), VATOLBO_ATTR_DECL(I, put_##P)
#define VATOLBO_ATTR_ACCESS_RO(I, P) &I::get_##P, nullptr, VATOLBO_ATTR_DECL(I, get_##P), nullptr
#define VATOLBO_ATTR_ACCESS_WO(I, P) nullptr, &I::put_##P, nullptr, VATOLBO_ATTR_DECL(I, put_##P)
