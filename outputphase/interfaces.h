// The instrument-specific output-phase interfaces. The per-phase ones live on
// each output-phase item, the all-phase Impedance, PhaseControl and SoftStart
// ones on the driver root. Member order is the type library's and a contract:
// the C functions call the members by position.
#pragma once

#include <cstdint>

#include "model/enums.h"
#include "platform/safearray.h"
#include "platform/unknown.h"

struct IVarndelTolboOutputPhaseStatusOperation : IUnknown {
  static constexpr IID iid = MakeGuid("{2420142E-8C9E-4E47-A92A-295FC2F6BAAF}");
  virtual HRESULT get_Condition(SHORT* val) = 0;
  virtual HRESULT get_Enable(SHORT* val) = 0;
  virtual HRESULT put_Enable(SHORT val) = 0;
  virtual HRESULT get_NegativeTransition(SHORT* val) = 0;
  virtual HRESULT put_NegativeTransition(SHORT val) = 0;
  virtual HRESULT get_PositiveTransition(SHORT* val) = 0;
  virtual HRESULT put_PositiveTransition(SHORT val) = 0;

 protected:
  ~IVarndelTolboOutputPhaseStatusOperation() = default;
};

struct IVarndelTolboOutputPhaseStatusQuestionable : IUnknown {
  static constexpr IID iid = MakeGuid("{CE38D44A-4B6F-4D62-A516-4AAF97CA2D9F}");
  virtual HRESULT get_Condition(SHORT* val) = 0;
  virtual HRESULT get_Enable(SHORT* val) = 0;
  virtual HRESULT put_Enable(SHORT val) = 0;
  virtual HRESULT get_NegativeTransition(SHORT* val) = 0;
  virtual HRESULT put_NegativeTransition(SHORT val) = 0;
  virtual HRESULT get_PositiveTransition(SHORT* val) = 0;
  virtual HRESULT put_PositiveTransition(SHORT val) = 0;

 protected:
  ~IVarndelTolboOutputPhaseStatusQuestionable() = default;
};

struct IVarndelTolboOutputPhaseStatus : IUnknown {
  static constexpr IID iid = MakeGuid("{BA7A385E-58F8-463D-A173-1509E889EDCE}");
  virtual HRESULT get_Operation(IVarndelTolboOutputPhaseStatusOperation** val) = 0;
  virtual HRESULT get_Questionable(IVarndelTolboOutputPhaseStatusQuestionable** val) = 0;

 protected:
  ~IVarndelTolboOutputPhaseStatus() = default;
};

struct IVarndelTolboOutputPhase : IUnknown {
  static constexpr IID iid = MakeGuid("{CC8156B8-5188-4E22-BC15-7134D04A8E14}");
  virtual HRESULT Fetch(VarndelTolboMeasItemEnum MeasItem, SAFEARRAY** Values) = 0;
  virtual HRESULT FetchArray(VarndelTolboHarmItemEnum HarmItem, SAFEARRAY** Values) = 0;
  virtual HRESULT Measure(VarndelTolboMeasItemEnum MeasItem, SAFEARRAY** Values) = 0;
  virtual HRESULT MeasureArray(VarndelTolboHarmItemEnum HarmItem, SAFEARRAY** Values) = 0;
  virtual HRESULT get_CurrentLimit(double* val) = 0;
  virtual HRESULT put_CurrentLimit(double val) = 0;
  virtual HRESULT get_CurrentPeakLower(double* val) = 0;
  virtual HRESULT put_CurrentPeakLower(double val) = 0;
  virtual HRESULT get_CurrentPeakUpper(double* val) = 0;
  virtual HRESULT put_CurrentPeakUpper(double val) = 0;
  virtual HRESULT get_ImpedanceReac(double* val) = 0;
  virtual HRESULT put_ImpedanceReac(double val) = 0;
  virtual HRESULT get_ImpedanceReal(double* val) = 0;
  virtual HRESULT put_ImpedanceReal(double val) = 0;
  virtual HRESULT get_Status(IVarndelTolboOutputPhaseStatus** val) = 0;
  virtual HRESULT get_TriggeredVoltageLevel(double* val) = 0;
  virtual HRESULT put_TriggeredVoltageLevel(double val) = 0;
  virtual HRESULT get_VoltageLevel(double* val) = 0;
  virtual HRESULT put_VoltageLevel(double val) = 0;
  virtual HRESULT get_VoltageOffset(double* val) = 0;
  virtual HRESULT put_VoltageOffset(double val) = 0;
  virtual HRESULT get_TriggeredVoltageOffset(double* val) = 0;
  virtual HRESULT put_TriggeredVoltageOffset(double val) = 0;
  virtual HRESULT get_FunctionBank(SHORT* val) = 0;
  virtual HRESULT put_FunctionBank(SHORT val) = 0;

 protected:
  ~IVarndelTolboOutputPhase() = default;
};

struct IVarndelTolboOutputPhasesImpedance : IUnknown {
  static constexpr IID iid = MakeGuid("{BCB88928-0C3E-465D-BBA0-00AE0278E483}");
  virtual HRESULT QueryReactivesMinMax(double* Min, double* Max) = 0;
  virtual HRESULT QueryReactives(SAFEARRAY** Reactives) = 0;
  virtual HRESULT QueryReals(SAFEARRAY** Reals) = 0;
  virtual HRESULT Reactives(double U, double V, double W) = 0;
  virtual HRESULT Reals(double U, double V, double W) = 0;
  virtual HRESULT QueryRealsMinMax(double* Min, double* Max) = 0;
  virtual HRESULT get_Enabled(VARIANT_BOOL* val) = 0;
  virtual HRESULT put_Enabled(VARIANT_BOOL val) = 0;

 protected:
  ~IVarndelTolboOutputPhasesImpedance() = default;
};

struct IVarndelTolboOutputPhasesPhaseControl : IUnknown {
  static constexpr IID iid = MakeGuid("{A17C43D7-5DC4-4D4B-8E46-09D7397A5316}");
  virtual HRESULT get_OffEnabled(VARIANT_BOOL* val) = 0;
  virtual HRESULT put_OffEnabled(VARIANT_BOOL val) = 0;
  virtual HRESULT get_OffLevel(double* val) = 0;
  virtual HRESULT put_OffLevel(double val) = 0;
  virtual HRESULT get_OnEnabled(VARIANT_BOOL* val) = 0;
  virtual HRESULT put_OnEnabled(VARIANT_BOOL val) = 0;
  virtual HRESULT get_OnLevel(double* val) = 0;
  virtual HRESULT put_OnLevel(double val) = 0;

 protected:
  ~IVarndelTolboOutputPhasesPhaseControl() = default;
};

struct IVarndelTolboOutputPhasesSoftStart : IUnknown {
  static constexpr IID iid = MakeGuid("{9A68AFB9-837F-43EC-9214-0D1540A76A72}");
  virtual HRESULT get_RiseEnabled(VARIANT_BOOL* val) = 0;
  virtual HRESULT put_RiseEnabled(VARIANT_BOOL val) = 0;
  virtual HRESULT get_RiseTime(double* val) = 0;
  virtual HRESULT put_RiseTime(double val) = 0;
  virtual HRESULT get_FallTime(double* val) = 0;
  virtual HRESULT put_FallTime(double val) = 0;
  virtual HRESULT get_FallEnabled(VARIANT_BOOL* val) = 0;
  virtual HRESULT put_FallEnabled(VARIANT_BOOL val) = 0;

 protected:
  ~IVarndelTolboOutputPhasesSoftStart() = default;
};
