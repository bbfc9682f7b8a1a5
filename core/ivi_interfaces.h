// The five IVI inherent interfaces with their published IIDs, members in
// vtable order. Their implementation slots call the driver core's
// operation of the same name (core/ivi_inherent_members.h).
#pragma once

#include "core/member_declaration.h"
#include "platform/types.h"
#include "platform/unknown.h"

// The getters of IIviDriver take pointers to these three types, and its declaration comes before
// theirs. A pointer needs only the name, so forward declarations are enough.
struct IIviDriverOperation;
struct IIviDriverIdentity;
struct IIviDriverUtility;

// clang-format off
#define IIviDriver_MEMBERS(X, I)                                                                     \
  X(I, GET, DriverOperation, IIviDriverOperation*, SubInterface())                                   \
  X(I, GET, Identity, IIviDriverIdentity*, SubInterface())                                           \
  X(I, GET, Utility, IIviDriverUtility*, SubInterface())                                             \
  X(I, CALL, Initialize, ((BSTR, ResourceName), (VARIANT_BOOL, IdQuery), (VARIANT_BOOL, Reset),      \
                          (BSTR, OptionString)), CoreOperation().NoInitCheck())                      \
  X(I, GET, Initialized, VARIANT_BOOL, CoreOperation().NoInitCheck())                                \
  X(I, CALL, Close, (), CoreOperation())

// These members take the vtable places right after the three of IUnknown: Description 3, Revision
// 4, Vendor 5, counting from 0. Because IIviDriverIdentity derives from this interface, adding a
// member here would also move every member of that one.
#define IIviComponentIdentity_MEMBERS(X, I)                          \
  X(I, GET, Description, BSTR, CoreOperation().NoInitCheck())        \
  X(I, GET, Revision, BSTR, CoreOperation().NoInitCheck())           \
  X(I, GET, Vendor, BSTR, CoreOperation().NoInitCheck())

// Holds only the interface's own members; the inherited three come from the base. A mixin that
// implements this interface therefore has to be given both lists, as IviDriverIdentityMembers is,
// or the base's pure virtuals stay open. InstrumentManufacturer is at vtable place 6, after
// Vendor.
#define IIviDriverIdentity_MEMBERS(X, I)                                     \
  X(I, GET, InstrumentManufacturer, BSTR, CoreOperation())                   \
  X(I, GET, InstrumentModel, BSTR, CoreOperation())                          \
  X(I, GET, InstrumentFirmwareRevision, BSTR, CoreOperation())               \
  X(I, GET, Identifier, BSTR, CoreOperation().NoInitCheck())                 \
  X(I, GET, SupportedInstrumentModels, BSTR, CoreOperation().NoInitCheck())  \
  X(I, GET, SpecificationMajorVersion, LONG, CoreOperation().NoInitCheck())  \
  X(I, GET, SpecificationMinorVersion, LONG, CoreOperation().NoInitCheck())  \
  X(I, GET, GroupCapabilities, BSTR, CoreOperation().NoInitCheck())

// Each line takes one vtable place, so a read-write property takes two, getter first: get_Cache is
// at 5 and put_Cache at 6. A line inserted or moved would make existing clients call the wrong
// member. GET adds the pointer to the type itself, while CALL spells it out, as in BSTR*. The
// double parentheses hold a list of (type, name) pairs, here with one pair; an empty pair of
// parentheses means no parameters.
#define IIviDriverOperation_MEMBERS(X, I)                                  \
  X(I, GET, LogicalName, BSTR, CoreOperation())                            \
  X(I, GET, IoResourceDescriptor, BSTR, CoreOperation())                   \
  X(I, GET, Cache, VARIANT_BOOL, CoreOperation())                          \
  X(I, PUT, Cache, VARIANT_BOOL, CoreOperation())                          \
  X(I, GET, InterchangeCheck, VARIANT_BOOL, CoreOperation())               \
  X(I, PUT, InterchangeCheck, VARIANT_BOOL, CoreOperation())               \
  X(I, GET, QueryInstrumentStatus, VARIANT_BOOL, CoreOperation())          \
  X(I, PUT, QueryInstrumentStatus, VARIANT_BOOL, CoreOperation())          \
  X(I, GET, RangeCheck, VARIANT_BOOL, CoreOperation())                     \
  X(I, PUT, RangeCheck, VARIANT_BOOL, CoreOperation())                     \
  X(I, GET, RecordCoercions, VARIANT_BOOL, CoreOperation())                \
  X(I, PUT, RecordCoercions, VARIANT_BOOL, CoreOperation())                \
  X(I, GET, Simulate, VARIANT_BOOL, CoreOperation())                       \
  X(I, PUT, Simulate, VARIANT_BOOL, CoreOperation())                       \
  X(I, GET, DriverSetup, BSTR, CoreOperation())                            \
  X(I, CALL, InvalidateAllAttributes, (), CoreOperation())                 \
  X(I, CALL, ClearInterchangeWarnings, (), CoreOperation())                \
  X(I, CALL, GetNextInterchangeWarning, ((BSTR*, pbstrWarning)), CoreOperation()) \
  X(I, CALL, ResetInterchangeCheck, (), CoreOperation())                   \
  X(I, CALL, GetNextCoercionRecord, ((BSTR*, val)), CoreOperation())

// No line carries NoInitCheck(), in step with the utility rows that pass true for init.
#define IIviDriverUtility_MEMBERS(X, I)                                                        \
  X(I, CALL, Reset, (), CoreOperation())                                                       \
  X(I, CALL, ResetWithDefaults, (), CoreOperation())                                           \
  X(I, CALL, Disable, (), CoreOperation())                                                     \
  X(I, CALL, SelfTest, ((LONG*, TestResult), (BSTR*, TestMessage)), CoreOperation())           \
  X(I, CALL, ErrorQuery, ((LONG*, ErrorCode), (BSTR*, ErrorMessage)), CoreOperation())         \
  X(I, CALL, LockObject, (), CoreOperation())                                                  \
  X(I, CALL, UnlockObject, (), CoreOperation())
// clang-format on

VATOLBO_INTERFACE(IIviDriver, IUnknown, "{47ED5184-A398-11D4-BA58-000064657374}");
// Has to come before IIviDriverIdentity, since a base class must be complete where it is derived
// from.
VATOLBO_INTERFACE(IIviComponentIdentity, IUnknown, "{47ED5185-A398-11D4-BA58-000064657374}");
// The base argument puts the component members in front, so a pointer to this interface also
// serves as an IIviComponentIdentity pointer.
VATOLBO_INTERFACE(IIviDriverIdentity, IIviComponentIdentity, "{47ED5186-A398-11D4-BA58-000064657374}");
VATOLBO_INTERFACE(IIviDriverOperation, IUnknown, "{47ED5188-A398-11D4-BA58-000064657374}");
// The macro reads the member list by the interface's name, so the list must be defined first. It
// also gives the interface a protected, non-virtual destructor: clients cannot delete through the
// pointer, and no destructor entry disturbs the vtable.
VATOLBO_INTERFACE(IIviDriverUtility, IUnknown, "{47ED5189-A398-11D4-BA58-000064657374}");
