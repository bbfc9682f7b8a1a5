// The five IVI inherent interfaces as mixins of a root class (which derives
// from CDriver): each COM member runs the member template with its row and
// calls its implementation slot, a virtual named "<Interface>_<member>"
// that a class may override; the slot's default is the CDriver operation of
// the same name, or the root's own sub-interface.
//
// Interfaces that derive from IIviDriver (the root's own and the class
// interface) take the six shared bodies from IviDriverForwarding
// (core/member_mixin.h).
#pragma once

#include "core/driver.h"
#include "core/ivi_interfaces.h"
#include "core/member_mixin.h"

VATOLBO_CORE_MEMBER_MIXIN(IviDriverMembers, IIviDriver);
VATOLBO_CORE_MEMBER_MIXIN(IviDriverOperationMembers, IIviDriverOperation);
VATOLBO_CORE_MEMBER_MIXIN(IviDriverIdentityMembers, IIviDriverIdentity, IIviComponentIdentity);
VATOLBO_CORE_MEMBER_MIXIN(IviDriverUtilityMembers, IIviDriverUtility);
