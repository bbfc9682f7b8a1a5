// The waveform-bank interfaces as the final classes take them: the bank
// collection of the driver root and the bank interface of each bank item,
// with its two block transfers.
#pragma once

#include "core/member_mixin.h"
#include "model/repcap_collection.h"
#include "sequence/sequence_slots.h"
#include "sequence/waveform_bank_interfaces.h"
#include "sequence/waveform_bank_slots.h"

VATOLBO_MEMBER_MIXIN(WaveformBanksMembers, IVarndelTolboWaveformBanks);
VATOLBO_MEMBER_MIXIN(WaveformBankMembers, IVarndelTolboWaveformBank);

// The root's bank collection; Bank is the bank item class.
template <class Node, class Bank>
class WaveformBanksRootMembers : public WaveformBanksMembers<Node> {
 public:
  HRESULT IVarndelTolboWaveformBanks_get_Count(LONG* val) override {
    return GetRepCapCount<Bank>(Root(), val);
  }
  HRESULT IVarndelTolboWaveformBanks_get_Name(LONG Index, BSTR* val) override {
    return GetRepCapName<Bank>(Root(), Index, val);
  }
  HRESULT IVarndelTolboWaveformBanks_get_Item(BSTR Name, IVarndelTolboWaveformBank** val) override {
    return GetRepCapItem<Bank, IVarndelTolboWaveformBank>(Root(), CopyName(Name), val);
  }

 private:
  CNode& Root() { return static_cast<Node&>(*this); }
};

// A bank item's bank interface.
template <class Node>
class WaveformBankItemMembers : public WaveformBankMembers<Node> {
 public:
  HRESULT IVarndelTolboWaveformBank_ConfigureUserData(SAFEARRAY** Block) override {
    Node& bank = static_cast<Node&>(*this);
    return ConfigureUserData(bank, bank.GetVisaComSession(), bank.CommandNumber(), Block);
  }
  HRESULT IVarndelTolboWaveformBank_QueryUserData(SAFEARRAY** Block) override {
    Node& bank = static_cast<Node&>(*this);
    return QueryUserData(bank, bank.GetVisaComSession(), bank.CommandNumber(), Block);
  }
};
