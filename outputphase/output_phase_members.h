// The per-phase interfaces of an output-phase item class T: each member is a
// row of outputphase_rows::kPerPhase run through the member template, each
// implementation slot a virtual that T may override.
#pragma once

#include "outputphase/interfaces.h"
#include "outputphase/member_mixin.h"

template <class T, class I>
using PerPhaseMixin = MemberMixin<T, I, outputphase_rows::kPerPhase>;

template <class T>
class OutputPhaseMembers : public PerPhaseMixin<T, IVarndelTolboOutputPhase> {
  using Mixin = OutputPhaseMembers;

 public:
  HRESULT Fetch(VarndelTolboMeasItemEnum MeasItem, SAFEARRAY** Values) override {
    return this->template Run<"Fetch">(&Mixin::IVarndelTolboOutputPhase_Fetch, MeasItem, Values);
  }
  HRESULT FetchArray(VarndelTolboHarmItemEnum HarmItem, SAFEARRAY** Values) override {
    return this->template Run<"FetchArray">(&Mixin::IVarndelTolboOutputPhase_FetchArray, HarmItem, Values);
  }
  HRESULT Measure(VarndelTolboMeasItemEnum MeasItem, SAFEARRAY** Values) override {
    return this->template Run<"Measure">(&Mixin::IVarndelTolboOutputPhase_Measure, MeasItem, Values);
  }
  HRESULT MeasureArray(VarndelTolboHarmItemEnum HarmItem, SAFEARRAY** Values) override {
    return this->template Run<"MeasureArray">(&Mixin::IVarndelTolboOutputPhase_MeasureArray, HarmItem,
                                              Values);
  }
  HRESULT get_CurrentLimit(double* val) override {
    return this->template Run<"get_CurrentLimit">(&Mixin::IVarndelTolboOutputPhase_get_CurrentLimit, val);
  }
  HRESULT put_CurrentLimit(double val) override {
    return this->template Run<"put_CurrentLimit">(&Mixin::IVarndelTolboOutputPhase_put_CurrentLimit, val);
  }
  HRESULT get_CurrentPeakLower(double* val) override {
    return this->template Run<"get_CurrentPeakLower">(&Mixin::IVarndelTolboOutputPhase_get_CurrentPeakLower,
                                                      val);
  }
  HRESULT put_CurrentPeakLower(double val) override {
    return this->template Run<"put_CurrentPeakLower">(&Mixin::IVarndelTolboOutputPhase_put_CurrentPeakLower,
                                                      val);
  }
  HRESULT get_CurrentPeakUpper(double* val) override {
    return this->template Run<"get_CurrentPeakUpper">(&Mixin::IVarndelTolboOutputPhase_get_CurrentPeakUpper,
                                                      val);
  }
  HRESULT put_CurrentPeakUpper(double val) override {
    return this->template Run<"put_CurrentPeakUpper">(&Mixin::IVarndelTolboOutputPhase_put_CurrentPeakUpper,
                                                      val);
  }
  HRESULT get_ImpedanceReac(double* val) override {
    return this->template Run<"get_ImpedanceReac">(&Mixin::IVarndelTolboOutputPhase_get_ImpedanceReac, val);
  }
  HRESULT put_ImpedanceReac(double val) override {
    return this->template Run<"put_ImpedanceReac">(&Mixin::IVarndelTolboOutputPhase_put_ImpedanceReac, val);
  }
  HRESULT get_ImpedanceReal(double* val) override {
    return this->template Run<"get_ImpedanceReal">(&Mixin::IVarndelTolboOutputPhase_get_ImpedanceReal, val);
  }
  HRESULT put_ImpedanceReal(double val) override {
    return this->template Run<"put_ImpedanceReal">(&Mixin::IVarndelTolboOutputPhase_put_ImpedanceReal, val);
  }
  HRESULT get_Status(IVarndelTolboOutputPhaseStatus** val) override {
    return this->template Run<"get_Status">(&Mixin::IVarndelTolboOutputPhase_get_Status, val);
  }
  HRESULT get_TriggeredVoltageLevel(double* val) override {
    return this->template Run<"get_TriggeredVoltageLevel">(
        &Mixin::IVarndelTolboOutputPhase_get_TriggeredVoltageLevel, val);
  }
  HRESULT put_TriggeredVoltageLevel(double val) override {
    return this->template Run<"put_TriggeredVoltageLevel">(
        &Mixin::IVarndelTolboOutputPhase_put_TriggeredVoltageLevel, val);
  }
  HRESULT get_VoltageLevel(double* val) override {
    return this->template Run<"get_VoltageLevel">(&Mixin::IVarndelTolboOutputPhase_get_VoltageLevel, val);
  }
  HRESULT put_VoltageLevel(double val) override {
    return this->template Run<"put_VoltageLevel">(&Mixin::IVarndelTolboOutputPhase_put_VoltageLevel, val);
  }
  HRESULT get_VoltageOffset(double* val) override {
    return this->template Run<"get_VoltageOffset">(&Mixin::IVarndelTolboOutputPhase_get_VoltageOffset, val);
  }
  HRESULT put_VoltageOffset(double val) override {
    return this->template Run<"put_VoltageOffset">(&Mixin::IVarndelTolboOutputPhase_put_VoltageOffset, val);
  }
  HRESULT get_TriggeredVoltageOffset(double* val) override {
    return this->template Run<"get_TriggeredVoltageOffset">(
        &Mixin::IVarndelTolboOutputPhase_get_TriggeredVoltageOffset, val);
  }
  HRESULT put_TriggeredVoltageOffset(double val) override {
    return this->template Run<"put_TriggeredVoltageOffset">(
        &Mixin::IVarndelTolboOutputPhase_put_TriggeredVoltageOffset, val);
  }
  HRESULT get_FunctionBank(SHORT* val) override {
    return this->template Run<"get_FunctionBank">(&Mixin::IVarndelTolboOutputPhase_get_FunctionBank, val);
  }
  HRESULT put_FunctionBank(SHORT val) override {
    return this->template Run<"put_FunctionBank">(&Mixin::IVarndelTolboOutputPhase_put_FunctionBank, val);
  }

  // Implementation slots.
  virtual HRESULT IVarndelTolboOutputPhase_Fetch(VarndelTolboMeasItemEnum MeasItem, SAFEARRAY** Values) {
    return this->template Default<"Fetch">(MeasItem, Values);
  }
  virtual HRESULT IVarndelTolboOutputPhase_FetchArray(VarndelTolboHarmItemEnum HarmItem, SAFEARRAY** Values) {
    return this->template Default<"FetchArray">(HarmItem, Values);
  }
  virtual HRESULT IVarndelTolboOutputPhase_Measure(VarndelTolboMeasItemEnum MeasItem, SAFEARRAY** Values) {
    return this->template Default<"Measure">(MeasItem, Values);
  }
  virtual HRESULT IVarndelTolboOutputPhase_MeasureArray(VarndelTolboHarmItemEnum HarmItem,
                                                        SAFEARRAY** Values) {
    return this->template Default<"MeasureArray">(HarmItem, Values);
  }
  virtual HRESULT IVarndelTolboOutputPhase_get_CurrentLimit(double* val) {
    return this->template Default<"get_CurrentLimit">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_put_CurrentLimit(double val) {
    return this->template Default<"put_CurrentLimit">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_get_CurrentPeakLower(double* val) {
    return this->template Default<"get_CurrentPeakLower">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_put_CurrentPeakLower(double val) {
    return this->template Default<"put_CurrentPeakLower">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_get_CurrentPeakUpper(double* val) {
    return this->template Default<"get_CurrentPeakUpper">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_put_CurrentPeakUpper(double val) {
    return this->template Default<"put_CurrentPeakUpper">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_get_ImpedanceReac(double* val) {
    return this->template Default<"get_ImpedanceReac">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_put_ImpedanceReac(double val) {
    return this->template Default<"put_ImpedanceReac">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_get_ImpedanceReal(double* val) {
    return this->template Default<"get_ImpedanceReal">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_put_ImpedanceReal(double val) {
    return this->template Default<"put_ImpedanceReal">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_get_Status(IVarndelTolboOutputPhaseStatus** val) {
    return this->Own(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_get_TriggeredVoltageLevel(double* val) {
    return this->template Default<"get_TriggeredVoltageLevel">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_put_TriggeredVoltageLevel(double val) {
    return this->template Default<"put_TriggeredVoltageLevel">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_get_VoltageLevel(double* val) {
    return this->template Default<"get_VoltageLevel">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_put_VoltageLevel(double val) {
    return this->template Default<"put_VoltageLevel">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_get_VoltageOffset(double* val) {
    return this->template Default<"get_VoltageOffset">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_put_VoltageOffset(double val) {
    return this->template Default<"put_VoltageOffset">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_get_TriggeredVoltageOffset(double* val) {
    return this->template Default<"get_TriggeredVoltageOffset">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_put_TriggeredVoltageOffset(double val) {
    return this->template Default<"put_TriggeredVoltageOffset">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_get_FunctionBank(SHORT* val) {
    return this->template Default<"get_FunctionBank">(val);
  }
  virtual HRESULT IVarndelTolboOutputPhase_put_FunctionBank(SHORT val) {
    return this->template Default<"put_FunctionBank">(val);
  }
};

template <class T>
class OutputPhaseStatusMembers : public PerPhaseMixin<T, IVarndelTolboOutputPhaseStatus> {
  using Mixin = OutputPhaseStatusMembers;

 public:
  HRESULT get_Operation(IVarndelTolboOutputPhaseStatusOperation** val) override {
    return this->template Run<"get_Operation">(&Mixin::IVarndelTolboOutputPhaseStatus_get_Operation, val);
  }
  HRESULT get_Questionable(IVarndelTolboOutputPhaseStatusQuestionable** val) override {
    return this->template Run<"get_Questionable">(&Mixin::IVarndelTolboOutputPhaseStatus_get_Questionable,
                                                  val);
  }

  // Implementation slots.
  virtual HRESULT IVarndelTolboOutputPhaseStatus_get_Operation(
      IVarndelTolboOutputPhaseStatusOperation** val) {
    return this->Own(val);
  }
  virtual HRESULT IVarndelTolboOutputPhaseStatus_get_Questionable(
      IVarndelTolboOutputPhaseStatusQuestionable** val) {
    return this->Own(val);
  }
};

// The operation and the questionable summary registers of the phase share
// their members; rows of interface I give the commands. The slots of both
// groups have one name per member, so T overrides a slot for both at once.
template <class T, class I>
class StatusRegisterMembers : public PerPhaseMixin<T, I> {
  using Mixin = StatusRegisterMembers;

 public:
  HRESULT get_Condition(SHORT* val) override {
    return this->template Run<"get_Condition">(&Mixin::Register_get_Condition, val);
  }
  HRESULT get_Enable(SHORT* val) override {
    return this->template Run<"get_Enable">(&Mixin::Register_get_Enable, val);
  }
  HRESULT put_Enable(SHORT val) override {
    return this->template Run<"put_Enable">(&Mixin::Register_put_Enable, val);
  }
  HRESULT get_NegativeTransition(SHORT* val) override {
    return this->template Run<"get_NegativeTransition">(&Mixin::Register_get_NegativeTransition, val);
  }
  HRESULT put_NegativeTransition(SHORT val) override {
    return this->template Run<"put_NegativeTransition">(&Mixin::Register_put_NegativeTransition, val);
  }
  HRESULT get_PositiveTransition(SHORT* val) override {
    return this->template Run<"get_PositiveTransition">(&Mixin::Register_get_PositiveTransition, val);
  }
  HRESULT put_PositiveTransition(SHORT val) override {
    return this->template Run<"put_PositiveTransition">(&Mixin::Register_put_PositiveTransition, val);
  }

  // Implementation slots.
  virtual HRESULT Register_get_Condition(SHORT* val) { return this->template Default<"get_Condition">(val); }
  virtual HRESULT Register_get_Enable(SHORT* val) { return this->template Default<"get_Enable">(val); }
  virtual HRESULT Register_put_Enable(SHORT val) { return this->template Default<"put_Enable">(val); }
  virtual HRESULT Register_get_NegativeTransition(SHORT* val) {
    return this->template Default<"get_NegativeTransition">(val);
  }
  virtual HRESULT Register_put_NegativeTransition(SHORT val) {
    return this->template Default<"put_NegativeTransition">(val);
  }
  virtual HRESULT Register_get_PositiveTransition(SHORT* val) {
    return this->template Default<"get_PositiveTransition">(val);
  }
  virtual HRESULT Register_put_PositiveTransition(SHORT val) {
    return this->template Default<"put_PositiveTransition">(val);
  }
};

template <class T>
using OutputPhaseStatusOperationMembers = StatusRegisterMembers<T, IVarndelTolboOutputPhaseStatusOperation>;
template <class T>
using OutputPhaseStatusQuestionableMembers =
    StatusRegisterMembers<T, IVarndelTolboOutputPhaseStatusQuestionable>;
