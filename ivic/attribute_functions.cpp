// The twelve typed attribute functions.
#include "include/vatolbo.h"
#include "ivic/attribute_table.h"
#include "ivic/export_guard.h"

extern "C" {

// Serves the I2, UI1, I4 and Enum rows, which AttributeTypeOf all maps to Int32; FromCom widens
// the narrow ones, so 16 bits holding 0xFFFF read as -1.
ViStatus vatolbo_GetAttributeViInt32(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt32* AttributeValue) {
  return GetAttribute<AttributeType::Int32>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_GetAttributeViInt64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt64* AttributeValue) {
  return GetAttribute<AttributeType::Int64>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

// The double reaches the caller unconverted, since FromCom changes only booleans and the 32-bit or
// narrower integers.
ViStatus vatolbo_GetAttributeViReal64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViReal64* AttributeValue) {
  return GetAttribute<AttributeType::Real64>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

// FromCom turns any non-zero VARIANT_BOOL into VI_TRUE, so the -1 that COM uses for true reads as
// 1.
ViStatus vatolbo_GetAttributeViBoolean(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViBoolean* AttributeValue) {
  return GetAttribute<AttributeType::Boolean>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

// AttributeTypeOf maps no ComValue to Session, so the row builders fill no session getter.
ViStatus vatolbo_GetAttributeViSession(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViSession* AttributeValue) {
  return GetAttribute<AttributeType::Session>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_GetAttributeViString(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViInt32 BufferSize, ViChar AttributeValue[]) {
  // A getter callback has one value parameter, so size and buffer travel together as a
  // StringBuffer; the braces follow its member order, size first.
  return GetAttribute<AttributeType::String>(Vi, RepCapIdentifier, AttributeID, {BufferSize, AttributeValue});
}

// ToCom narrows the value for I2 and UI1 rows: an 8-bit property takes -128 to 255, and -1 is
// stored as 255. With a selector naming several items, a failing put leaves the earlier ones
// changed.
ViStatus vatolbo_SetAttributeViInt32(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt32 AttributeValue) {
  return SetAttribute<AttributeType::Int32>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_SetAttributeViInt64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                     ViInt64 AttributeValue) {
  return SetAttribute<AttributeType::Int64>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_SetAttributeViReal64(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViReal64 AttributeValue) {
  return SetAttribute<AttributeType::Real64>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

// Any non-zero value is put as VARIANT_TRUE, so 2 and 1 have the same effect.
ViStatus vatolbo_SetAttributeViBoolean(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViBoolean AttributeValue) {
  return SetAttribute<AttributeType::Boolean>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

ViStatus vatolbo_SetAttributeViSession(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                       ViSession AttributeValue) {
  return SetAttribute<AttributeType::Session>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

// The text skips ToCom: ItemSet converts it with ToBStr for each item. RootSet refuses text rows
// at compile time, so a writable text belongs to an item row.
ViStatus vatolbo_SetAttributeViString(ViSession Vi, ViConstString RepCapIdentifier, ViAttr AttributeID,
                                      ViConstString AttributeValue) {
  return SetAttribute<AttributeType::String>(Vi, RepCapIdentifier, AttributeID, AttributeValue);
}

}  // extern "C"
