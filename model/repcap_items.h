// The driver's three repeated capabilities: output phases, sequence steps and
// waveform banks. Each class names its items and lists their physical names;
// the root declares them in this order.
#pragma once

#include <string_view>

#include "model/repcap_object.h"

class VarndelTolboOutputPhase : public _RepCap<VarndelTolboOutputPhase> {
 public:
  static constexpr CLSID kClsid = MakeGuid("{8D0C22D0-12BB-41C3-A652-9CAF45FFCA50}");
  static constexpr std::string_view kClassName = "VarndelTolboOutputPhase";
  static constexpr std::string_view kRepCapName = "OutputPhase";
  using Interfaces = InterfaceList<ISupportErrorInfo>;

  // "OutputPhase1" to "OutputPhase3", then an empty string.
  static const char* const* GetPhysicalNames();

 protected:
  VarndelTolboOutputPhase() = default;
};

class VarndelTolboStep : public _RepCap<VarndelTolboStep> {
 public:
  static constexpr CLSID kClsid = MakeGuid("{15AAB1A7-840F-4C38-9171-2C91D7DF8720}");
  static constexpr std::string_view kClassName = "VarndelTolboStep";
  static constexpr std::string_view kRepCapName = "Step";
  using Interfaces = InterfaceList<ISupportErrorInfo>;

  // "Step0" to "Step599", then an empty string.
  static const char* const* GetPhysicalNames();

 protected:
  VarndelTolboStep() = default;
};

class VarndelTolboWaveformBank : public _RepCap<VarndelTolboWaveformBank> {
 public:
  static constexpr CLSID kClsid = MakeGuid("{FCFD869D-5629-4D51-8788-9E936E798C3F}");
  static constexpr std::string_view kClassName = "VarndelTolboWaveformBank";
  static constexpr std::string_view kRepCapName = "WaveformBank";
  using Interfaces = InterfaceList<ISupportErrorInfo>;

  // "Bank0" to "Bank256", then an empty string.
  static const char* const* GetPhysicalNames();

 protected:
  VarndelTolboWaveformBank() = default;
};
