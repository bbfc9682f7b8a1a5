// Every attribute of the C API is one row here: its id (the header's
// VATOLBO_ATTR_ name), the COM value, the interface and property it reaches
// and the access (RW, RO or WO). A row compiles only when the interface's
// accessors exist and carry that value. A property of the items a selector
// names adds its resolver (ivic/item_resolver.h):
//
//   ITEM(VOLTAGE_LEVEL2, R8, PhaseItems, IVarndelTolboOutputPhase, VoltageLevel, RW),
#include "ivic/attribute_rows.h"

#include <algorithm>
#include <array>

#include "core/ivi_interfaces.h"
#include "ivic/attribute_builders.h"
#include "ivic/inherent_strings.h"
#include "outputphase/interfaces.h"

namespace {

// clang-format off
#define ROOT(Id, Value, I, P, Access) \
  RootAttribute<I, ComValue::Value, VATOLBO_ATTR_ACCESS_##Access(I, P)>(VATOLBO_ATTR_##Id, #I, #P)
#define ROOT_LATE_VALUE_TEST(Id, Value, I, P, Access) \
  RootAttributeLateValueTest<I, ComValue::Value, VATOLBO_ATTR_ACCESS_##Access(I, P)>(VATOLBO_ATTR_##Id, #I, #P)
#define ROOT_NO_SESSION_NEEDED(Id, Value, I, P) \
  RootAttributeNoSessionNeeded<I, ComValue::Value, VATOLBO_ATTR_ACCESS_RO(I, P)>(VATOLBO_ATTR_##Id, #I, #P)
#define INHERENT_TEXT(Id, Body, I, P) InherentStringAttribute<Body, I, &I::get_##P>(VATOLBO_ATTR_##Id, #I, #P)
#define ITEM(Id, Value, Resolver, I, P, Access) \
  ItemAttribute<Resolver, I, ComValue::Value, VATOLBO_ATTR_ACCESS_##Access(I, P)>(VATOLBO_ATTR_##Id, #I, #P)

constexpr AttributeRow kRows[] = {
    // IVI inherent
    ROOT(RANGE_CHECK,                             VariantBool, IIviDriverOperation, RangeCheck,            RW),
    ROOT_LATE_VALUE_TEST(QUERY_INSTRUMENT_STATUS, VariantBool, IIviDriverOperation, QueryInstrumentStatus, RW),
    ROOT(CACHE,                                   VariantBool, IIviDriverOperation, Cache,                 RW),
    ROOT(SIMULATE,                                VariantBool, IIviDriverOperation, Simulate,              RW),
    ROOT(RECORD_COERCIONS,                        VariantBool, IIviDriverOperation, RecordCoercions,       RW),
    ROOT(INTERCHANGE_CHECK,                       VariantBool, IIviDriverOperation, InterchangeCheck,      RW),
    INHERENT_TEXT(DRIVER_SETUP,                   GetDriverSetupImpl,                IIviDriverOperation, DriverSetup),
    InherentStringAttribute<GetSpecificDriverPrefixImpl>(VATOLBO_ATTR_SPECIFIC_DRIVER_PREFIX),
    INHERENT_TEXT(IO_RESOURCE_DESCRIPTOR,         GetIoResourceDescriptorImpl,       IIviDriverOperation, IoResourceDescriptor),
    INHERENT_TEXT(LOGICAL_NAME,                   GetLogicalNameImpl,                IIviDriverOperation, LogicalName),
    INHERENT_TEXT(SUPPORTED_INSTRUMENT_MODELS,    GetSupportedInstrumentModelsImpl,  IIviDriverIdentity,  SupportedInstrumentModels),
    INHERENT_TEXT(GROUP_CAPABILITIES,             GetGroupCapabilitiesImpl,          IIviDriverIdentity,  GroupCapabilities),
    INHERENT_TEXT(INSTRUMENT_FIRMWARE_REVISION,   GetInstrumentFirmwareRevisionImpl, IIviDriverIdentity,  InstrumentFirmwareRevision),
    INHERENT_TEXT(INSTRUMENT_MANUFACTURER,        GetInstrumentManufacturerImpl,     IIviDriverIdentity,  InstrumentManufacturer),
    INHERENT_TEXT(INSTRUMENT_MODEL,               GetInstrumentModelImpl,            IIviDriverIdentity,  InstrumentModel),
    INHERENT_TEXT(SPECIFIC_DRIVER_VENDOR,         GetVendorImpl,                     IIviDriverIdentity,  Vendor),
    INHERENT_TEXT(SPECIFIC_DRIVER_DESCRIPTION,    GetDescriptionImpl,                IIviDriverIdentity,  Description),
    INHERENT_TEXT(SPECIFIC_DRIVER_REVISION,       GetRevisionImpl,                   IIviDriverIdentity,  Revision),
    ROOT_NO_SESSION_NEEDED(SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, I4, IIviDriverIdentity, SpecificationMajorVersion),
    ROOT_NO_SESSION_NEEDED(SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION, I4, IIviDriverIdentity, SpecificationMinorVersion),

    // Output impedance, phase control and soft start of all phases
    ROOT(ENABLED2,     VariantBool, IVarndelTolboOutputPhasesImpedance,    Enabled,     RW),
    ROOT(OFF_ENABLED,  VariantBool, IVarndelTolboOutputPhasesPhaseControl, OffEnabled,  RW),
    ROOT(OFF_LEVEL,    R8,          IVarndelTolboOutputPhasesPhaseControl, OffLevel,    RW),
    ROOT(ON_ENABLED,   VariantBool, IVarndelTolboOutputPhasesPhaseControl, OnEnabled,   RW),
    ROOT(ON_LEVEL,     R8,          IVarndelTolboOutputPhasesPhaseControl, OnLevel,     RW),
    ROOT(ENABLED3,     VariantBool, IVarndelTolboOutputPhasesSoftStart,    RiseEnabled, RW),
    ROOT(RISE_TIME,    R8,          IVarndelTolboOutputPhasesSoftStart,    RiseTime,    RW),
    ROOT(FALL_TIME,    R8,          IVarndelTolboOutputPhasesSoftStart,    FallTime,    RW),
    ROOT(FALL_ENABLED, VariantBool, IVarndelTolboOutputPhasesSoftStart,    FallEnabled, RW),
};
// clang-format on

#undef ROOT
#undef ROOT_LATE_VALUE_TEST
#undef ROOT_NO_SESSION_NEEDED
#undef INHERENT_TEXT
#undef ITEM

constexpr bool IdsAreUnique() {
  std::array<ViAttr, std::size(kRows)> ids{};
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = kRows[i].id;
  std::sort(ids.begin(), ids.end());
  return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}
static_assert(IdsAreUnique(), "two attribute rows share an id");

}  // namespace

std::span<const AttributeRow> AttributeRows() { return kRows; }
