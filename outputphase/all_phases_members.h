// The all-phase interfaces of the driver root class T: impedance, phase
// control and soft start. Each member is a row of outputphase_rows::kAllPhases
// run through the member template on the root; each implementation slot a
// virtual that T may override.
#pragma once

#include "outputphase/interfaces.h"
#include "outputphase/member_mixin.h"

template <class T, class I>
using AllPhasesMixin = MemberMixin<T, I, outputphase_rows::kAllPhases>;

template <class T>
class OutputPhasesImpedanceMembers : public AllPhasesMixin<T, IVarndelTolboOutputPhasesImpedance> {
  using Mixin = OutputPhasesImpedanceMembers;

 public:
  HRESULT QueryReactivesMinMax(double* Min, double* Max) override {
    return this->template Run<"QueryReactivesMinMax">(
        &Mixin::IVarndelTolboOutputPhasesImpedance_QueryReactivesMinMax, Min, Max);
  }
  HRESULT QueryReactives(SAFEARRAY** Reactives) override {
    return this->template Run<"QueryReactives">(&Mixin::IVarndelTolboOutputPhasesImpedance_QueryReactives,
                                                Reactives);
  }
  HRESULT QueryReals(SAFEARRAY** Reals) override {
    return this->template Run<"QueryReals">(&Mixin::IVarndelTolboOutputPhasesImpedance_QueryReals, Reals);
  }
  HRESULT Reactives(double U, double V, double W) override {
    return this->template Run<"Reactives">(&Mixin::IVarndelTolboOutputPhasesImpedance_Reactives, U, V, W);
  }
  HRESULT Reals(double U, double V, double W) override {
    return this->template Run<"Reals">(&Mixin::IVarndelTolboOutputPhasesImpedance_Reals, U, V, W);
  }
  HRESULT QueryRealsMinMax(double* Min, double* Max) override {
    return this->template Run<"QueryRealsMinMax">(&Mixin::IVarndelTolboOutputPhasesImpedance_QueryRealsMinMax,
                                                  Min, Max);
  }
  HRESULT get_Enabled(VARIANT_BOOL* val) override {
    return this->template Run<"get_Enabled">(&Mixin::IVarndelTolboOutputPhasesImpedance_get_Enabled, val);
  }
  HRESULT put_Enabled(VARIANT_BOOL val) override {
    return this->template Run<"put_Enabled">(&Mixin::IVarndelTolboOutputPhasesImpedance_put_Enabled, val);
  }

  // Implementation slots.
  virtual HRESULT IVarndelTolboOutputPhasesImpedance_QueryReactivesMinMax(double* Min, double* Max) {
    return this->template Default<"QueryReactivesMinMax">(Min, Max);
  }
  virtual HRESULT IVarndelTolboOutputPhasesImpedance_QueryReactives(SAFEARRAY** Reactives) {
    return this->template Default<"QueryReactives">(Reactives);
  }
  virtual HRESULT IVarndelTolboOutputPhasesImpedance_QueryReals(SAFEARRAY** Reals) {
    return this->template Default<"QueryReals">(Reals);
  }
  virtual HRESULT IVarndelTolboOutputPhasesImpedance_Reactives(double U, double V, double W) {
    return this->template Default<"Reactives">(U, V, W);
  }
  virtual HRESULT IVarndelTolboOutputPhasesImpedance_Reals(double U, double V, double W) {
    return this->template Default<"Reals">(U, V, W);
  }
  virtual HRESULT IVarndelTolboOutputPhasesImpedance_QueryRealsMinMax(double* Min, double* Max) {
    return this->template Default<"QueryRealsMinMax">(Min, Max);
  }
  virtual HRESULT IVarndelTolboOutputPhasesImpedance_get_Enabled(VARIANT_BOOL* val) {
    return this->template Default<"get_Enabled">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesImpedance_put_Enabled(VARIANT_BOOL val) {
    return this->template Default<"put_Enabled">(val);
  }
};

template <class T>
class OutputPhasesPhaseControlMembers : public AllPhasesMixin<T, IVarndelTolboOutputPhasesPhaseControl> {
  using Mixin = OutputPhasesPhaseControlMembers;

 public:
  HRESULT get_OffEnabled(VARIANT_BOOL* val) override {
    return this->template Run<"get_OffEnabled">(&Mixin::IVarndelTolboOutputPhasesPhaseControl_get_OffEnabled,
                                                val);
  }
  HRESULT put_OffEnabled(VARIANT_BOOL val) override {
    return this->template Run<"put_OffEnabled">(&Mixin::IVarndelTolboOutputPhasesPhaseControl_put_OffEnabled,
                                                val);
  }
  HRESULT get_OffLevel(double* val) override {
    return this->template Run<"get_OffLevel">(&Mixin::IVarndelTolboOutputPhasesPhaseControl_get_OffLevel,
                                              val);
  }
  HRESULT put_OffLevel(double val) override {
    return this->template Run<"put_OffLevel">(&Mixin::IVarndelTolboOutputPhasesPhaseControl_put_OffLevel,
                                              val);
  }
  HRESULT get_OnEnabled(VARIANT_BOOL* val) override {
    return this->template Run<"get_OnEnabled">(&Mixin::IVarndelTolboOutputPhasesPhaseControl_get_OnEnabled,
                                               val);
  }
  HRESULT put_OnEnabled(VARIANT_BOOL val) override {
    return this->template Run<"put_OnEnabled">(&Mixin::IVarndelTolboOutputPhasesPhaseControl_put_OnEnabled,
                                               val);
  }
  HRESULT get_OnLevel(double* val) override {
    return this->template Run<"get_OnLevel">(&Mixin::IVarndelTolboOutputPhasesPhaseControl_get_OnLevel, val);
  }
  HRESULT put_OnLevel(double val) override {
    return this->template Run<"put_OnLevel">(&Mixin::IVarndelTolboOutputPhasesPhaseControl_put_OnLevel, val);
  }

  // Implementation slots.
  virtual HRESULT IVarndelTolboOutputPhasesPhaseControl_get_OffEnabled(VARIANT_BOOL* val) {
    return this->template Default<"get_OffEnabled">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesPhaseControl_put_OffEnabled(VARIANT_BOOL val) {
    return this->template Default<"put_OffEnabled">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesPhaseControl_get_OffLevel(double* val) {
    return this->template Default<"get_OffLevel">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesPhaseControl_put_OffLevel(double val) {
    return this->template Default<"put_OffLevel">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesPhaseControl_get_OnEnabled(VARIANT_BOOL* val) {
    return this->template Default<"get_OnEnabled">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesPhaseControl_put_OnEnabled(VARIANT_BOOL val) {
    return this->template Default<"put_OnEnabled">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesPhaseControl_get_OnLevel(double* val) {
    return this->template Default<"get_OnLevel">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesPhaseControl_put_OnLevel(double val) {
    return this->template Default<"put_OnLevel">(val);
  }
};

template <class T>
class OutputPhasesSoftStartMembers : public AllPhasesMixin<T, IVarndelTolboOutputPhasesSoftStart> {
  using Mixin = OutputPhasesSoftStartMembers;

 public:
  HRESULT get_RiseEnabled(VARIANT_BOOL* val) override {
    return this->template Run<"get_RiseEnabled">(&Mixin::IVarndelTolboOutputPhasesSoftStart_get_RiseEnabled,
                                                 val);
  }
  HRESULT put_RiseEnabled(VARIANT_BOOL val) override {
    return this->template Run<"put_RiseEnabled">(&Mixin::IVarndelTolboOutputPhasesSoftStart_put_RiseEnabled,
                                                 val);
  }
  HRESULT get_RiseTime(double* val) override {
    return this->template Run<"get_RiseTime">(&Mixin::IVarndelTolboOutputPhasesSoftStart_get_RiseTime, val);
  }
  HRESULT put_RiseTime(double val) override {
    return this->template Run<"put_RiseTime">(&Mixin::IVarndelTolboOutputPhasesSoftStart_put_RiseTime, val);
  }
  HRESULT get_FallTime(double* val) override {
    return this->template Run<"get_FallTime">(&Mixin::IVarndelTolboOutputPhasesSoftStart_get_FallTime, val);
  }
  HRESULT put_FallTime(double val) override {
    return this->template Run<"put_FallTime">(&Mixin::IVarndelTolboOutputPhasesSoftStart_put_FallTime, val);
  }
  HRESULT get_FallEnabled(VARIANT_BOOL* val) override {
    return this->template Run<"get_FallEnabled">(&Mixin::IVarndelTolboOutputPhasesSoftStart_get_FallEnabled,
                                                 val);
  }
  HRESULT put_FallEnabled(VARIANT_BOOL val) override {
    return this->template Run<"put_FallEnabled">(&Mixin::IVarndelTolboOutputPhasesSoftStart_put_FallEnabled,
                                                 val);
  }

  // Implementation slots.
  virtual HRESULT IVarndelTolboOutputPhasesSoftStart_get_RiseEnabled(VARIANT_BOOL* val) {
    return this->template Default<"get_RiseEnabled">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesSoftStart_put_RiseEnabled(VARIANT_BOOL val) {
    return this->template Default<"put_RiseEnabled">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesSoftStart_get_RiseTime(double* val) {
    return this->template Default<"get_RiseTime">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesSoftStart_put_RiseTime(double val) {
    return this->template Default<"put_RiseTime">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesSoftStart_get_FallTime(double* val) {
    return this->template Default<"get_FallTime">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesSoftStart_put_FallTime(double val) {
    return this->template Default<"put_FallTime">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesSoftStart_get_FallEnabled(VARIANT_BOOL* val) {
    return this->template Default<"get_FallEnabled">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhasesSoftStart_put_FallEnabled(VARIANT_BOOL val) {
    return this->template Default<"put_FallEnabled">(val);
  }
};
