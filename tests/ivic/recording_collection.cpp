/*
 * Builds a COM object over plain test values and parks it behind a session: the object is
 * registered in a global interface table, and the cookie becomes the session's data pointer.
 * get_Item logs the name it is asked for, then hands out a stored item or an error. The item
 * accessors read or write one TestValues entry and end in Answer, which turns that entry's result
 * into a return code and an error object. Values and log belong to RecordingCollection and are
 * reached through raw pointers, so they must outlive the objects; its member order sees to that
 * for its own reference.
 */
#include "tests/ivic/recording_collection.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ivic/driver_link.h"
#include "platform/bstr.h"
#include "platform/errorinfo.h"
#include "platform/ivi_session/ivi_session.h"

namespace {

HRESULT Answer(const TestValues& values) {
  if (values.answer != S_OK) {
    ComPtr<ICreateErrorInfo> create;
    CreateErrorInfo(create.ReleaseAndGetAddressOf());
    // SetDescription takes a pointer to non-const characters, so the text is copied out of the
    // const values first.
    std::u16string description = values.description;
    create->SetDescription(description.data());
    ComPtr<IErrorInfo> info;
    create.As(&info);
    SetErrorInfo(0, info.Get());
  }
  return values.answer;
}

template <class T>
std::string Text(T value) {
  std::ostringstream out;
  // The unary plus promotes a BYTE to int, so an octet of 65 is logged as "65" and not as the
  // character "A".
  out << +value;
  return out.str();
}

// The accessors of ITestItem and ITestExtra over one entry of values.
class TestItemBase : public ComObjectRoot, public ITestItem, public ITestExtra {
 public:
  TestItemBase(std::string name, TestValues* values, CollectionLog* log)
      : name_(std::move(name)), values_(values), log_(log) {}

  HRESULT get_Level(double* val) override { return Get(&TestValues::level, val); }
  HRESULT put_Level(double val) override { return Put(&TestValues::level, val, "Level", Text(val)); }
  HRESULT get_Word(SHORT* val) override { return Get(&TestValues::word, val); }
  HRESULT put_Word(SHORT val) override { return Put(&TestValues::word, val, "Word", Text(val)); }
  HRESULT get_Octet(BYTE* val) override { return Get(&TestValues::octet, val); }
  HRESULT put_Octet(BYTE val) override { return Put(&TestValues::octet, val, "Octet", Text(val)); }
  HRESULT get_Flag(VARIANT_BOOL* val) override { return Get(&TestValues::flag, val); }
  HRESULT put_Flag(VARIANT_BOOL val) override { return Put(&TestValues::flag, val, "Flag", Text(val)); }
  HRESULT get_Label(BSTR* val) override {
    *val = SysAllocStringLen(values_->label.data(), static_cast<UINT>(values_->label.size()));
    return Answer(*values_);
  }
  HRESULT put_Label(BSTR val) override {
    // Keeps the address only, to compare identity later; the string stays the caller's and may be
    // freed after the call.
    log_->labels.push_back(val);
    return Put(&TestValues::label, std::u16string(BstrView(val)), "Label",
               val == nullptr ? "null" : BstrToUtf8(val));
  }
  HRESULT get_Count(LONG* val) override { return Get(&TestValues::count, val); }
  HRESULT put_Count(LONG val) override { return Put(&TestValues::count, val, "Count", Text(val)); }

 private:
  // The value is handed out even when the answer is a failure, so a caller has to go by the result
  // and not by the output.
  template <class T>
  HRESULT Get(T TestValues::*field, T* val) {
    *val = values_->*field;
    return Answer(*values_);
  }
  // The put is logged before the answer is looked at, so a refused one still shows in the log. The
  // value changes on success codes only, which include warnings such as S_FALSE.
  template <class T>
  HRESULT Put(T TestValues::*field, T val, const char* property, const std::string& text) {
    log_->puts.push_back(name_ + "." + property + "=" + text);
    if (SUCCEEDED(values_->answer)) values_->*field = std::move(val);
    return Answer(*values_);
  }

  std::string name_;
  TestValues* values_;
  CollectionLog* log_;
};

class TestItemObject : public TestItemBase {
 public:
  using TestItemBase::TestItemBase;
  using Interfaces = InterfaceList<ITestItem, ITestExtra>;
};

// It inherits the ITestExtra accessors in C++ but leaves that interface out of its list, so asking
// this item for ITestExtra fails.
class PlainItemObject : public TestItemBase {
 public:
  using TestItemBase::TestItemBase;
  using Interfaces = InterfaceList<ITestItem>;
};

class CollectionObject : public TestItemBase, public ITestItems {
 public:
  using Interfaces = InterfaceList<ITestItems, ITestItem, ITestExtra>;

  CollectionObject(std::map<std::string, TestValues>* values, CollectionLog* log)
      : TestItemBase("Root", &(*values)["Root"], log), log_(log) {
    // Each item keeps a pointer to its map entry. Entries added later do not move it, as std::map
    // never relocates its elements.
    for (const char* name : {"OutputPhase1", "OutputPhase2", "OutputPhase3"}) Add<TestItemObject>(name, values);
    Add<PlainItemObject>("Plain", values);
  }

  HRESULT get_Item(BSTR name, ITestItem** item) override {
    const std::string text = BstrToUtf8(name);
    log_->names.push_back(text);
    *item = nullptr;
    const auto found = items_.find(text);
    if (found == items_.end()) {
      TestValues unknown;
      unknown.answer = static_cast<HRESULT>(0x80047067u);
      unknown.description = u"VarndelTolbo: Unknown physical repeated capability selector.";
      return Answer(unknown);
    }
    return found->second.CopyTo(item);
  }

 private:
  template <class Item>
  void Add(const std::string& name, std::map<std::string, TestValues>* values) {
    ComPtr<ComObject<Item>> item;
    ASSERT_EQ(CreateComObject<Item>(&item, name, &(*values)[name], log_), S_OK);
    items_[name] = ComPtr<ITestItem>(item.Get());
  }

  CollectionLog* log_;
  std::map<std::string, ComPtr<ITestItem>> items_;
};

}  // namespace

RecordingCollection::RecordingCollection() {
  ComPtr<ComObject<CollectionObject>> driver;
  EXPECT_EQ(CreateComObject<CollectionObject>(&driver, &values_, &log_), S_OK);
  // The object has several IUnknown bases, one for each interface, so the cast through ITestItems
  // picks one and keeps the conversion unambiguous.
  driver_ = ComPtr<IUnknown>(static_cast<ITestItems*>(driver.Get()));
  EXPECT_EQ(IviSession_New(&vi_), VI_SUCCESS);
  EXPECT_EQ(CreateGlobalInterfaceTable(table_.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(table_->RegisterInterfaceInGlobal(driver_.Get(), IID_IUnknown, &cookie_), S_OK);
  EXPECT_EQ(IviSession_SetDataPtr(vi_, CookieToDataPtr(cookie_)), VI_SUCCESS);
}

RecordingCollection::~RecordingCollection() {
  // Gives up the table's reference to the driver object while the values and log it points to
  // still exist.
  table_->RevokeInterfaceFromGlobal(cookie_);
  IviSession_Dispose(vi_);
}
