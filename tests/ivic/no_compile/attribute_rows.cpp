// Attribute rows that must not compile: each BAD_ROW case names accessors
// that do not fit the row. Case 0 is a row done right, so a failure of the
// others is the check's and not the file's.
#include "core/ivi_interfaces.h"
#include "ivic/attribute_builders.h"
#include "outputphase/interfaces.h"

// clang-format off
#define IPhasesToCheck_MEMBERS(X, I) X(I, CALL, get_Item, ((BSTR, Name), (IVarndelTolboOutputPhase**, Item)), Own())
// clang-format on
VATOLBO_INTERFACE(IPhasesToCheck, IUnknown, "{5B0F6A51-29C4-4A53-9E0B-2F1C4D9A7E20}");
using Phases = ItemResolver<RepCap::OutputPhase, &IPhasesToCheck::get_Item>;

using SoftStart = IVarndelTolboOutputPhasesSoftStart;
using Phase = IVarndelTolboOutputPhase;

#if BAD_ROW == 0
constexpr AttributeRow kRows[] = {
    RootAttribute<SoftStart, ComValue::R8, VATOLBO_ATTR_ACCESS_RW(SoftStart, RiseTime)>(1, "", ""),
    RootAttribute<SoftStart, ComValue::VariantBool, VATOLBO_ATTR_ACCESS_RW(SoftStart, RiseEnabled)>(2, "", ""),
    ItemAttribute<Phases, Phase, ComValue::I2, VATOLBO_ATTR_ACCESS_RW(Phase, FunctionBank)>(3, "", ""),
    ItemAttribute<Phases, Phase, ComValue::R8, VATOLBO_ATTR_ACCESS_WO(Phase, VoltageLevel)>(4, "", ""),
};
#elif BAD_ROW == 1  // a double read as a boolean
constexpr AttributeRow kRow =
    RootAttribute<SoftStart, ComValue::VariantBool, VATOLBO_ATTR_ACCESS_RW(SoftStart, RiseTime)>(1, "", "");
#elif BAD_ROW == 2  // the accessors of another interface
constexpr AttributeRow kRow =
    RootAttribute<IVarndelTolboOutputPhasesPhaseControl, ComValue::R8, VATOLBO_ATTR_ACCESS_RW(SoftStart, RiseTime)>(
        1, "", "");
#elif BAD_ROW == 3  // a 16-bit number read as a boolean
constexpr AttributeRow kRow =
    ItemAttribute<Phases, Phase, ComValue::VariantBool, VATOLBO_ATTR_ACCESS_RW(Phase, FunctionBank)>(1, "", "");
#elif BAD_ROW == 4  // a boolean read as a 16-bit number
constexpr AttributeRow kRow =
    RootAttribute<SoftStart, ComValue::I2, VATOLBO_ATTR_ACCESS_RW(SoftStart, RiseEnabled)>(1, "", "");
#elif BAD_ROW == 5  // an interface the resolver's items do not carry
constexpr AttributeRow kRow =
    ItemAttribute<Phases, SoftStart, ComValue::R8, VATOLBO_ATTR_ACCESS_RW(SoftStart, RiseTime)>(1, "", "");
#elif BAD_ROW == 6  // a 32-bit number read as an enum
constexpr AttributeRow kRow =
    RootAttribute<IIviDriverIdentity, ComValue::Enum, VATOLBO_ATTR_ACCESS_RO(IIviDriverIdentity, SpecificationMajorVersion)>(
        1, "", "");
#endif
