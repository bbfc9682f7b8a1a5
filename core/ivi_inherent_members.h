// The five IVI inherent interfaces as mixins of a root class T (which
// derives from CDriver): each COM member runs the member template with its
// row and calls its implementation slot, a virtual named
// "<Interface>_<member>" that a class may override; the slot's default is
// the CDriver operation of the same name.
//
// Interfaces that derive from IIviDriver (the root's own and the class
// interface) take the six shared bodies from IviDriverForwarding<T, I>.
#pragma once

#include "core/driver.h"
#include "core/ivi_inherent_rows.h"
#include "core/ivi_interfaces.h"
#include "core/member_template.h"


template <class T>
class IviDriverMembers : public IIviDriver {
 public:
  HRESULT get_DriverOperation(IIviDriverOperation** val) override {
    return RunMember<ivi_rows::kGetDriverOperation>(Self(), &IviDriverMembers::IIviDriver_get_DriverOperation, val);
  }
  HRESULT get_Identity(IIviDriverIdentity** val) override {
    return RunMember<ivi_rows::kGetIdentity>(Self(), &IviDriverMembers::IIviDriver_get_Identity, val);
  }
  HRESULT get_Utility(IIviDriverUtility** val) override {
    return RunMember<ivi_rows::kGetUtility>(Self(), &IviDriverMembers::IIviDriver_get_Utility, val);
  }
  HRESULT Initialize(BSTR ResourceName, VARIANT_BOOL IdQuery, VARIANT_BOOL Reset, BSTR OptionString) override {
    return RunMember<ivi_rows::kInitialize>(Self(), &IviDriverMembers::IIviDriver_Initialize, ResourceName, IdQuery, Reset, OptionString);
  }
  HRESULT get_Initialized(VARIANT_BOOL* val) override {
    return RunMember<ivi_rows::kGetInitialized>(Self(), &IviDriverMembers::IIviDriver_get_Initialized, val);
  }
  HRESULT Close() override {
    return RunMember<ivi_rows::kClose>(Self(), &IviDriverMembers::IIviDriver_Close);
  }

  virtual HRESULT IIviDriver_get_DriverOperation(IIviDriverOperation** val) { return QueryOwn(val); }
  virtual HRESULT IIviDriver_get_Identity(IIviDriverIdentity** val) { return QueryOwn(val); }
  virtual HRESULT IIviDriver_get_Utility(IIviDriverUtility** val) { return QueryOwn(val); }
  virtual HRESULT IIviDriver_Initialize(BSTR ResourceName, VARIANT_BOOL IdQuery, VARIANT_BOOL Reset, BSTR OptionString) { return Driver().Initialize(ResourceName, IdQuery, Reset, OptionString); }
  virtual HRESULT IIviDriver_get_Initialized(VARIANT_BOOL* val) { return Driver().get_Initialized(val); }
  virtual HRESULT IIviDriver_Close() { return Driver().Close(); }

 protected:
  T& Self() { return static_cast<T&>(*this); }
  CDriver& Driver() { return static_cast<CDriver&>(Self()); }
  // The same driver object's interface, one reference added.
  template <class I>
  HRESULT QueryOwn(I** val) {
    return QueryInterfaceAs(static_cast<CNode*>(&Self()), val);
  }
};

template <class T>
class IviDriverOperationMembers : public IIviDriverOperation {
 public:
  HRESULT get_LogicalName(BSTR* val) override {
    return RunMember<ivi_rows::kGetLogicalName>(Self(), &IviDriverOperationMembers::IIviDriverOperation_get_LogicalName, val);
  }
  HRESULT get_IoResourceDescriptor(BSTR* val) override {
    return RunMember<ivi_rows::kGetIoResourceDescriptor>(Self(), &IviDriverOperationMembers::IIviDriverOperation_get_IoResourceDescriptor, val);
  }
  HRESULT get_Cache(VARIANT_BOOL* val) override {
    return RunMember<ivi_rows::kGetCache>(Self(), &IviDriverOperationMembers::IIviDriverOperation_get_Cache, val);
  }
  HRESULT put_Cache(VARIANT_BOOL val) override {
    return RunMember<ivi_rows::kPutCache>(Self(), &IviDriverOperationMembers::IIviDriverOperation_put_Cache, val);
  }
  HRESULT get_InterchangeCheck(VARIANT_BOOL* val) override {
    return RunMember<ivi_rows::kGetInterchangeCheck>(Self(), &IviDriverOperationMembers::IIviDriverOperation_get_InterchangeCheck, val);
  }
  HRESULT put_InterchangeCheck(VARIANT_BOOL val) override {
    return RunMember<ivi_rows::kPutInterchangeCheck>(Self(), &IviDriverOperationMembers::IIviDriverOperation_put_InterchangeCheck, val);
  }
  HRESULT get_QueryInstrumentStatus(VARIANT_BOOL* val) override {
    return RunMember<ivi_rows::kGetQueryInstrumentStatus>(Self(), &IviDriverOperationMembers::IIviDriverOperation_get_QueryInstrumentStatus, val);
  }
  HRESULT put_QueryInstrumentStatus(VARIANT_BOOL val) override {
    return RunMember<ivi_rows::kPutQueryInstrumentStatus>(Self(), &IviDriverOperationMembers::IIviDriverOperation_put_QueryInstrumentStatus, val);
  }
  HRESULT get_RangeCheck(VARIANT_BOOL* val) override {
    return RunMember<ivi_rows::kGetRangeCheck>(Self(), &IviDriverOperationMembers::IIviDriverOperation_get_RangeCheck, val);
  }
  HRESULT put_RangeCheck(VARIANT_BOOL val) override {
    return RunMember<ivi_rows::kPutRangeCheck>(Self(), &IviDriverOperationMembers::IIviDriverOperation_put_RangeCheck, val);
  }
  HRESULT get_RecordCoercions(VARIANT_BOOL* val) override {
    return RunMember<ivi_rows::kGetRecordCoercions>(Self(), &IviDriverOperationMembers::IIviDriverOperation_get_RecordCoercions, val);
  }
  HRESULT put_RecordCoercions(VARIANT_BOOL val) override {
    return RunMember<ivi_rows::kPutRecordCoercions>(Self(), &IviDriverOperationMembers::IIviDriverOperation_put_RecordCoercions, val);
  }
  HRESULT get_Simulate(VARIANT_BOOL* val) override {
    return RunMember<ivi_rows::kGetSimulate>(Self(), &IviDriverOperationMembers::IIviDriverOperation_get_Simulate, val);
  }
  HRESULT put_Simulate(VARIANT_BOOL val) override {
    return RunMember<ivi_rows::kPutSimulate>(Self(), &IviDriverOperationMembers::IIviDriverOperation_put_Simulate, val);
  }
  HRESULT get_DriverSetup(BSTR* val) override {
    return RunMember<ivi_rows::kGetDriverSetup>(Self(), &IviDriverOperationMembers::IIviDriverOperation_get_DriverSetup, val);
  }
  HRESULT InvalidateAllAttributes() override {
    return RunMember<ivi_rows::kInvalidateAllAttributes>(Self(), &IviDriverOperationMembers::IIviDriverOperation_InvalidateAllAttributes);
  }
  HRESULT ClearInterchangeWarnings() override {
    return RunMember<ivi_rows::kClearInterchangeWarnings>(Self(), &IviDriverOperationMembers::IIviDriverOperation_ClearInterchangeWarnings);
  }
  HRESULT GetNextInterchangeWarning(BSTR* val) override {
    return RunMember<ivi_rows::kGetNextInterchangeWarning>(Self(), &IviDriverOperationMembers::IIviDriverOperation_GetNextInterchangeWarning, val);
  }
  HRESULT ResetInterchangeCheck() override {
    return RunMember<ivi_rows::kResetInterchangeCheck>(Self(), &IviDriverOperationMembers::IIviDriverOperation_ResetInterchangeCheck);
  }
  HRESULT GetNextCoercionRecord(BSTR* val) override {
    return RunMember<ivi_rows::kGetNextCoercionRecord>(Self(), &IviDriverOperationMembers::IIviDriverOperation_GetNextCoercionRecord, val);
  }

  virtual HRESULT IIviDriverOperation_get_LogicalName(BSTR* val) { return Driver().get_LogicalName(val); }
  virtual HRESULT IIviDriverOperation_get_IoResourceDescriptor(BSTR* val) { return Driver().get_IoResourceDescriptor(val); }
  virtual HRESULT IIviDriverOperation_get_Cache(VARIANT_BOOL* val) { return Driver().get_Cache(val); }
  virtual HRESULT IIviDriverOperation_put_Cache(VARIANT_BOOL val) { return Driver().put_Cache(val); }
  virtual HRESULT IIviDriverOperation_get_InterchangeCheck(VARIANT_BOOL* val) { return Driver().get_InterchangeCheck(val); }
  virtual HRESULT IIviDriverOperation_put_InterchangeCheck(VARIANT_BOOL val) { return Driver().put_InterchangeCheck(val); }
  virtual HRESULT IIviDriverOperation_get_QueryInstrumentStatus(VARIANT_BOOL* val) { return Driver().get_QueryInstrumentStatus(val); }
  virtual HRESULT IIviDriverOperation_put_QueryInstrumentStatus(VARIANT_BOOL val) { return Driver().put_QueryInstrumentStatus(val); }
  virtual HRESULT IIviDriverOperation_get_RangeCheck(VARIANT_BOOL* val) { return Driver().get_RangeCheck(val); }
  virtual HRESULT IIviDriverOperation_put_RangeCheck(VARIANT_BOOL val) { return Driver().put_RangeCheck(val); }
  virtual HRESULT IIviDriverOperation_get_RecordCoercions(VARIANT_BOOL* val) { return Driver().get_RecordCoercions(val); }
  virtual HRESULT IIviDriverOperation_put_RecordCoercions(VARIANT_BOOL val) { return Driver().put_RecordCoercions(val); }
  virtual HRESULT IIviDriverOperation_get_Simulate(VARIANT_BOOL* val) { return Driver().get_Simulate(val); }
  virtual HRESULT IIviDriverOperation_put_Simulate(VARIANT_BOOL val) { return Driver().put_Simulate(val); }
  virtual HRESULT IIviDriverOperation_get_DriverSetup(BSTR* val) { return Driver().get_DriverSetup(val); }
  virtual HRESULT IIviDriverOperation_InvalidateAllAttributes() { return Driver().InvalidateAllAttributes(); }
  virtual HRESULT IIviDriverOperation_ClearInterchangeWarnings() { return Driver().ClearInterchangeWarnings(); }
  virtual HRESULT IIviDriverOperation_GetNextInterchangeWarning(BSTR* val) { return Driver().GetNextInterchangeWarning(val); }
  virtual HRESULT IIviDriverOperation_ResetInterchangeCheck() { return Driver().ResetInterchangeCheck(); }
  virtual HRESULT IIviDriverOperation_GetNextCoercionRecord(BSTR* val) { return Driver().GetNextCoercionRecord(val); }

 protected:
  T& Self() { return static_cast<T&>(*this); }
  CDriver& Driver() { return static_cast<CDriver&>(Self()); }
};

template <class T>
class IviDriverIdentityMembers : public IIviDriverIdentity {
 public:
  HRESULT get_Description(BSTR* val) override {
    return RunMember<ivi_rows::kGetDescription>(Self(), &IviDriverIdentityMembers::IIviComponentIdentity_get_Description, val);
  }
  HRESULT get_Revision(BSTR* val) override {
    return RunMember<ivi_rows::kGetRevision>(Self(), &IviDriverIdentityMembers::IIviComponentIdentity_get_Revision, val);
  }
  HRESULT get_Vendor(BSTR* val) override {
    return RunMember<ivi_rows::kGetVendor>(Self(), &IviDriverIdentityMembers::IIviComponentIdentity_get_Vendor, val);
  }
  HRESULT get_InstrumentManufacturer(BSTR* val) override {
    return RunMember<ivi_rows::kGetInstrumentManufacturer>(Self(), &IviDriverIdentityMembers::IIviDriverIdentity_get_InstrumentManufacturer, val);
  }
  HRESULT get_InstrumentModel(BSTR* val) override {
    return RunMember<ivi_rows::kGetInstrumentModel>(Self(), &IviDriverIdentityMembers::IIviDriverIdentity_get_InstrumentModel, val);
  }
  HRESULT get_InstrumentFirmwareRevision(BSTR* val) override {
    return RunMember<ivi_rows::kGetInstrumentFirmwareRevision>(Self(), &IviDriverIdentityMembers::IIviDriverIdentity_get_InstrumentFirmwareRevision, val);
  }
  HRESULT get_Identifier(BSTR* val) override {
    return RunMember<ivi_rows::kGetIdentifier>(Self(), &IviDriverIdentityMembers::IIviDriverIdentity_get_Identifier, val);
  }
  HRESULT get_SupportedInstrumentModels(BSTR* val) override {
    return RunMember<ivi_rows::kGetSupportedInstrumentModels>(Self(), &IviDriverIdentityMembers::IIviDriverIdentity_get_SupportedInstrumentModels, val);
  }
  HRESULT get_SpecificationMajorVersion(LONG* val) override {
    return RunMember<ivi_rows::kGetSpecificationMajorVersion>(Self(), &IviDriverIdentityMembers::IIviDriverIdentity_get_SpecificationMajorVersion, val);
  }
  HRESULT get_SpecificationMinorVersion(LONG* val) override {
    return RunMember<ivi_rows::kGetSpecificationMinorVersion>(Self(), &IviDriverIdentityMembers::IIviDriverIdentity_get_SpecificationMinorVersion, val);
  }
  HRESULT get_GroupCapabilities(BSTR* val) override {
    return RunMember<ivi_rows::kGetGroupCapabilities>(Self(), &IviDriverIdentityMembers::IIviDriverIdentity_get_GroupCapabilities, val);
  }

  virtual HRESULT IIviComponentIdentity_get_Description(BSTR* val) { return Driver().get_Description(val); }
  virtual HRESULT IIviComponentIdentity_get_Revision(BSTR* val) { return Driver().get_Revision(val); }
  virtual HRESULT IIviComponentIdentity_get_Vendor(BSTR* val) { return Driver().get_Vendor(val); }
  virtual HRESULT IIviDriverIdentity_get_InstrumentManufacturer(BSTR* val) { return Driver().get_InstrumentManufacturer(val); }
  virtual HRESULT IIviDriverIdentity_get_InstrumentModel(BSTR* val) { return Driver().get_InstrumentModel(val); }
  virtual HRESULT IIviDriverIdentity_get_InstrumentFirmwareRevision(BSTR* val) { return Driver().get_InstrumentFirmwareRevision(val); }
  virtual HRESULT IIviDriverIdentity_get_Identifier(BSTR* val) { return Driver().get_Identifier(val); }
  virtual HRESULT IIviDriverIdentity_get_SupportedInstrumentModels(BSTR* val) { return Driver().get_SupportedInstrumentModels(val); }
  virtual HRESULT IIviDriverIdentity_get_SpecificationMajorVersion(LONG* val) { return Driver().get_SpecificationMajorVersion(val); }
  virtual HRESULT IIviDriverIdentity_get_SpecificationMinorVersion(LONG* val) { return Driver().get_SpecificationMinorVersion(val); }
  virtual HRESULT IIviDriverIdentity_get_GroupCapabilities(BSTR* val) { return Driver().get_GroupCapabilities(val); }

 protected:
  T& Self() { return static_cast<T&>(*this); }
  CDriver& Driver() { return static_cast<CDriver&>(Self()); }
};

template <class T>
class IviDriverUtilityMembers : public IIviDriverUtility {
 public:
  HRESULT Reset() override {
    return RunMember<ivi_rows::kReset>(Self(), &IviDriverUtilityMembers::IIviDriverUtility_Reset);
  }
  HRESULT ResetWithDefaults() override {
    return RunMember<ivi_rows::kResetWithDefaults>(Self(), &IviDriverUtilityMembers::IIviDriverUtility_ResetWithDefaults);
  }
  HRESULT Disable() override {
    return RunMember<ivi_rows::kDisable>(Self(), &IviDriverUtilityMembers::IIviDriverUtility_Disable);
  }
  HRESULT SelfTest(LONG* TestResult, BSTR* TestMessage) override {
    return RunMember<ivi_rows::kSelfTest>(Self(), &IviDriverUtilityMembers::IIviDriverUtility_SelfTest, TestResult, TestMessage);
  }
  HRESULT ErrorQuery(LONG* ErrorCode, BSTR* ErrorMessage) override {
    return RunMember<ivi_rows::kErrorQuery>(Self(), &IviDriverUtilityMembers::IIviDriverUtility_ErrorQuery, ErrorCode, ErrorMessage);
  }
  HRESULT LockObject() override {
    return RunMember<ivi_rows::kLockObject>(Self(), &IviDriverUtilityMembers::IIviDriverUtility_LockObject);
  }
  HRESULT UnlockObject() override {
    return RunMember<ivi_rows::kUnlockObject>(Self(), &IviDriverUtilityMembers::IIviDriverUtility_UnlockObject);
  }

  virtual HRESULT IIviDriverUtility_Reset() { return Driver().Reset(); }
  virtual HRESULT IIviDriverUtility_ResetWithDefaults() { return Driver().ResetWithDefaults(); }
  virtual HRESULT IIviDriverUtility_Disable() { return Driver().Disable(); }
  virtual HRESULT IIviDriverUtility_SelfTest(LONG* TestResult, BSTR* TestMessage) { return Driver().SelfTest(TestResult, TestMessage); }
  virtual HRESULT IIviDriverUtility_ErrorQuery(LONG* ErrorCode, BSTR* ErrorMessage) { return Driver().ErrorQuery(ErrorCode, ErrorMessage); }
  virtual HRESULT IIviDriverUtility_LockObject() { return Driver().LockObject(); }
  virtual HRESULT IIviDriverUtility_UnlockObject() { return Driver().UnlockObject(); }

 protected:
  T& Self() { return static_cast<T&>(*this); }
  CDriver& Driver() { return static_cast<CDriver&>(Self()); }
};

// The six members of IIviDriver inside an interface I derived from it,
// answered by the root's IIviDriver bodies (same call context, same trace).
template <class T, class I>
class IviDriverForwarding : public I {
 public:
  HRESULT get_DriverOperation(IIviDriverOperation** val) override {
    return Members().get_DriverOperation(val);
  }
  HRESULT get_Identity(IIviDriverIdentity** val) override { return Members().get_Identity(val); }
  HRESULT get_Utility(IIviDriverUtility** val) override { return Members().get_Utility(val); }
  HRESULT Initialize(BSTR ResourceName, VARIANT_BOOL IdQuery, VARIANT_BOOL Reset,
                     BSTR OptionString) override {
    return Members().Initialize(ResourceName, IdQuery, Reset, OptionString);
  }
  HRESULT get_Initialized(VARIANT_BOOL* val) override { return Members().get_Initialized(val); }
  HRESULT Close() override { return Members().Close(); }

 private:
  IviDriverMembers<T>& Members() { return static_cast<T&>(*this); }
};
