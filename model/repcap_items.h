// The driver's three repeated capabilities: output phases, sequence steps and
// waveform banks, as bases of the final item classes (which add the
// interfaces of the upper folders). Each names its items, lists their
// physical names and gives the number its commands carry.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/repcap_object.h"

// "OutputPhase1" to "OutputPhase3", "Step0" to "Step599", "Bank0" to
// "Bank256"; each list ends with an empty string.
const char* const* OutputPhasePhysicalNames();
const char* const* StepPhysicalNames();
const char* const* WaveformBankPhysicalNames();

template <class T>
class _OutputPhaseItem : public _RepCap<T> {
 public:
  static constexpr std::string_view kClassName = "VarndelTolboOutputPhase";
  static constexpr std::string_view kRepCapName = "OutputPhase";
  static const char* const* GetPhysicalNames() { return OutputPhasePhysicalNames(); }
  // Output phases are numbered from 1 in commands.
  int32_t CommandNumber() const { return this->GetIndex() + 1; }

 protected:
  _OutputPhaseItem() = default;
};

template <class T>
class _StepItem : public _RepCap<T> {
 public:
  static constexpr std::string_view kClassName = "VarndelTolboStep";
  static constexpr std::string_view kRepCapName = "Step";
  static const char* const* GetPhysicalNames() { return StepPhysicalNames(); }
  // Steps are numbered from 0 in commands.
  int32_t CommandNumber() const { return this->GetIndex(); }

 protected:
  _StepItem() = default;
};

template <class T>
class _WaveformBankItem : public _RepCap<T> {
 public:
  static constexpr std::string_view kClassName = "VarndelTolboWaveformBank";
  static constexpr std::string_view kRepCapName = "WaveformBank";
  static const char* const* GetPhysicalNames() { return WaveformBankPhysicalNames(); }
  // Waveform banks are numbered from 1 in commands.
  int32_t CommandNumber() const { return this->GetIndex() + 1; }

 protected:
  _WaveformBankItem() = default;
};
