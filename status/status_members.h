// The status and system interfaces of the driver root class. Register
// members and the sub-interface getters take their rows' defaults; the
// system members' own slots are in status/system_slots.h.
#pragma once

#include "core/member_mixin.h"
#include "status/status_interfaces.h"
#include "status/system_interfaces.h"
#include "status/system_slots.h"

// Turns the interfaces' member rows into base classes for the driver root. Each macro line names a
// class template over the root's Node type and the interface whose members it carries. Where rows
// are marked Own(), a slots class derives from that template and overrides the matching hooks,
// which hand Self() and the arguments to the free functions in status/system_slots.h.
// StatusAndSystemMembers joins the plain templates and the slots classes into one base, and
// StatusAndSystemInterfaces lists the same ten interfaces for the root.
VATOLBO_MEMBER_MIXIN(StatusMembers, IVarndelTolboStatus);
VATOLBO_MEMBER_MIXIN(StatusStatusByteMembers, IVarndelTolboStatusStatusByte);
VATOLBO_MEMBER_MIXIN(StatusStandardEventMembers, IVarndelTolboStatusStandardEvent);
VATOLBO_MEMBER_MIXIN(StatusQuestionableMembers, IVarndelTolboStatusQuestionable);
VATOLBO_MEMBER_MIXIN(StatusQuestionableInstrumentMembers, IVarndelTolboStatusQuestionableInstrument);
VATOLBO_MEMBER_MIXIN(StatusOperationMembers, IVarndelTolboStatusOperation);
VATOLBO_MEMBER_MIXIN(StatusOperationInstrumentMembers, IVarndelTolboStatusOperationInstrument);
VATOLBO_MEMBER_MIXIN(SystemConfigurationMembers, IVarndelTolboSystemConfiguration);
VATOLBO_MEMBER_MIXIN(SystemMembers, IVarndelTolboSystem);
VATOLBO_MEMBER_MIXIN(DirectReadMembers, IVarndelTolboDirectRead);

template <class Node>
class SystemConfigurationSlots : public SystemConfigurationMembers<Node> {
 public:
  // The row for ChangeWiring holds no command text, so the number has to travel as an argument;
  // the function formats the command itself and waits for the instrument's completion reply.
  HRESULT IVarndelTolboSystemConfiguration_ChangeWiring(LONG wiring) override {
    return ChangeWiringAndWait(this->Self(), wiring);
  }
  // The value is left unnamed because the row's "SYST:CONF:WIR %d" already holds its place in the
  // command; WriteWiring only sends the pushed command under the longer timeout.
  HRESULT IVarndelTolboSystemConfiguration_put_Wiring(LONG) override { return WriteWiring(this->Self()); }
};

// Configuration needs no override here, as its row is a SubInterface() getter and not an Own()
// slot.
template <class Node>
class SystemSlots : public SystemMembers<Node> {
 public:
  HRESULT IVarndelTolboSystem_ReadBytes(SAFEARRAY** val) override { return DirectReadBytes(this->Self(), val); }
  HRESULT IVarndelTolboSystem_ReadString(BSTR* val) override { return DirectReadString(this->Self(), val); }
  HRESULT IVarndelTolboSystem_WriteBytes(SAFEARRAY** buffer, LONGLONG* val) override {
    return DirectWriteBytes(this->Self(), buffer, val);
  }
  HRESULT IVarndelTolboSystem_WriteString(BSTR data) override { return DirectWriteString(this->Self(), data); }
  // Unlike direct I/O, both timeout rows are Kept(), so the timeout also works while simulating.
  HRESULT IVarndelTolboSystem_get_IOTimeout(LONG* val) override { return GetSessionTimeout(this->Self(), val); }
  HRESULT IVarndelTolboSystem_put_IOTimeout(LONG val) override { return SetSessionTimeout(this->Self(), val); }
  HRESULT IVarndelTolboSystem_get_DirectIO(IFormattedIO488** val) override {
    return DirectFormattedIo(this->Self(), val);
  }
};

template <class Node>
class DirectReadSlots : public DirectReadMembers<Node> {
 public:
  // The count is an upper limit: a read that it ends early reports VISA_S_MAX_CNT, and the
  // remainder of the message is still to be read.
  HRESULT IVarndelTolboDirectRead_Read(LONG count, SAFEARRAY** val) override {
    return DirectReadUpTo(this->Self(), count, val);
  }
};

// Everything this folder gives the root: derive from it and list
// StatusAndSystemInterfaces in the root's Interfaces.
template <class Node>
class StatusAndSystemMembers : public StatusMembers<Node>,
                               public StatusStatusByteMembers<Node>,
                               public StatusStandardEventMembers<Node>,
                               public StatusQuestionableMembers<Node>,
                               public StatusQuestionableInstrumentMembers<Node>,
                               public StatusOperationMembers<Node>,
                               public StatusOperationInstrumentMembers<Node>,
                               public SystemConfigurationSlots<Node>,
                               public SystemSlots<Node>,
                               public DirectReadSlots<Node> {};

using StatusAndSystemInterfaces =
    InterfaceList<IVarndelTolboSystem, IVarndelTolboStatus, IVarndelTolboStatusStatusByte,
                  IVarndelTolboStatusStandardEvent, IVarndelTolboStatusQuestionable,
                  IVarndelTolboStatusQuestionableInstrument, IVarndelTolboStatusOperation,
                  IVarndelTolboStatusOperationInstrument, IVarndelTolboSystemConfiguration,
                  IVarndelTolboDirectRead>;
