// The twelve typed attribute functions.
#include "include/vatolbo.h"
#include "ivic/attribute_table.h"
#include "ivic/export_guard.h"

namespace {

template <AttributeType T, class... Value>
ViStatus GuardedGet(ViSession vi, ViConstString repCapIdentifier, ViAttr id, Value... value) {
  return GetAttribute<T>(vi, repCapIdentifier, id, typename AttributeValue<T>::Out{value...});
}

template <AttributeType T, class Value>
ViStatus GuardedSet(ViSession vi, ViConstString repCapIdentifier, ViAttr id, Value value) {
  return SetAttribute<T>(vi, repCapIdentifier, id, value);
}

}  // namespace

extern "C" {

ViStatus vatolbo_GetAttributeViInt32(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt32* AttributeValue) {
  return GuardedGet<AttributeType::Int32>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_GetAttributeViInt64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt64* AttributeValue) {
  return GuardedGet<AttributeType::Int64>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_GetAttributeViReal64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViReal64* AttributeValue) {
  return GuardedGet<AttributeType::Real64>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_GetAttributeViBoolean(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViBoolean* AttributeValue) {
  return GuardedGet<AttributeType::Boolean>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_GetAttributeViSession(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViSession* AttributeValue) {
  return GuardedGet<AttributeType::Session>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_GetAttributeViString(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViInt32 BufferSize, ViChar AttributeValue[]) {
  return GuardedGet<AttributeType::String>(Vi, RepCapIdentifier, AttributeID, BufferSize, AttributeValue);
}

ViStatus vatolbo_SetAttributeViInt32(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt32 AttributeValue) {
  return GuardedSet<AttributeType::Int32>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_SetAttributeViInt64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt64 AttributeValue) {
  return GuardedSet<AttributeType::Int64>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_SetAttributeViReal64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViReal64 AttributeValue) {
  return GuardedSet<AttributeType::Real64>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_SetAttributeViBoolean(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViBoolean AttributeValue) {
  return GuardedSet<AttributeType::Boolean>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_SetAttributeViSession(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViSession AttributeValue) {
  return GuardedSet<AttributeType::Session>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_SetAttributeViString(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViConstString AttributeValue) {
  return GuardedSet<AttributeType::String>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

}  // extern "C"
