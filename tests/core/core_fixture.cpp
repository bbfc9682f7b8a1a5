/*
 * Lets the core tests run a driver root without an instrument. A fake vocabulary answers converter
 * and model questions from small fixed tables, and the recording session serves replies from a
 * queue the test fills beforehand. BuildTree hangs two items under a root and ReleaseTree takes
 * them down; the raw pointers BuildTree returns stay valid past that only for items the test holds
 * a reference on. TakeErrorObject moves the thread's COM error object into a plain struct, so a
 * second call finds nothing until another error is set.
 */
#include "core_fixture.h"

#include <cstdarg>
#include <cstdlib>
#include <string_view>

#include "core/repcap_info.h"
#include "platform/ascii.h"
#include "platform/bstr.h"
#include "platform/errorinfo.h"
#include "platform/text_codec.h"

// --- stand-in for the model folder's services --------------------------------

namespace {

struct Row {
  int32_t value;
  const char* token;
};

class FakeConverter final : public IEnumCommandConverter {
 public:
  // The first row of a value is sent for it; a token reads as its first row.
  FakeConverter(std::initializer_list<Row> rows) : rows_(rows) {}
  // A value without a row answers false and leaves the command as it was.
  bool GetCommand(std::string_view, int32_t value, std::string& command) const override {
    for (const Row& row : rows_)
      if (row.value == value) {
        command = row.token;
        return true;
      }
    return false;
  }
  // Blanks around the reply are ignored but case counts: with the mode table " FAST " gives 1 and
  // "fast" fails, leaving the value alone.
  bool GetValue(std::string_view, std::string_view text, int32_t& value) const override {
    const std::string_view trimmed = ascii::Trim(text);
    for (const Row& row : rows_)
      if (trimmed == row.token) {
        value = row.value;
        return true;
      }
    return false;
  }
  int GetMaxCommandLength() const override {
    int longest = 0;
    for (const Row& row : rows_) longest = std::max(longest, int(std::string_view(row.token).size()));
    return longest;
  }

 private:
  std::vector<Row> rows_;
};

// Both -1 and 1 are sent as "1". The row for -1 comes first so that "1" reads back as
// VARIANT_TRUE, which is -1; swapping the rows would change that.
FakeConverter gDefaultBool({{-1, "1"}, {1, "1"}, {0, "0"}});
FakeConverter gInvertedBool({{-1, "0"}, {1, "0"}, {0, "1"}});
FakeConverter gMode({{0, "SLOW"}, {1, "FAST"}});

}  // namespace

// The models and vocabulary of the core tests.
class FakeVocabulary final : public IModelVocabulary {
 public:
  // The converters are globals, so callers do not own the pointer. A VARIANT_BOOL gets a converter
  // for any member, while TestMode needs its own member key as well; other pairs answer null.
  IEnumCommandConverter* GetEnumCommandConverter(std::string_view typeName,
                                                 std::string_view memberKey) const override {
    if (ascii::EqualsNoCase(typeName, "VARIANT_BOOL"))
      return ascii::EqualsNoCase(memberKey, kInvertedBoolKey) ? &gInvertedBool : &gDefaultBool;
    if (ascii::EqualsNoCase(typeName, "TestMode") && ascii::EqualsNoCase(memberKey, kModeKey)) return &gMode;
    return nullptr;
  }
  bool IsModelInModelTable(std::string_view model) const override {
    return model == "TOL1000BO" || model == "TOL1000BOA";
  }
  bool IsModelInModelFamily(std::string_view model, std::string_view family) const override {
    return (family == "TOLBO" && model == "TOL1000BO") || (family == "VUVIDA" && model == "TOL1000BOA");
  }
  const std::string& GetSupportedModelList() const override {
    static const std::string list = "TOL1000BOA,TOL1000BO";
    return list;
  }
};

// Built on the first call and kept until the process ends. CoreRoot stores the address in its
// constructor, so the object has to outlive the roots.
const IModelVocabulary& TestModelVocabulary() {
  static const FakeVocabulary vocabulary;
  return vocabulary;
}

// Tables end with a null entry, so an empty one is a valid pointer to a lone null, not a null
// pointer.
const CRepCapInfo* const* NoRepCaps() {
  static const CRepCapInfo* const none[] = {nullptr};
  return none;
}

// --- recording session --------------------------------------------------------

HRESULT RecordingSession::Next(std::string* text) {
  if (replies.empty()) return kNotConnected;
  *text = replies.front();
  replies.pop_front();
  return S_OK;
}

// Takes one reply per "%d": "%d,%d" with replies "3" and "7" fills two integers. If the script
// runs out midway, the targets already written keep their values and the error is returned. The
// format is recorded even then.
HRESULT RecordingSession::VScanf(const std::string& format, va_list* args, int32_t) {
  scanFormats.push_back(format);
  for (size_t at = format.find("%d"); at != std::string::npos; at = format.find("%d", at + 2)) {
    std::string reply;
    const HRESULT hr = Next(&reply);
    if (FAILED(hr)) return hr;
    *va_arg(*args, int*) = std::atoi(reply.c_str());
  }
  return S_OK;
}

// --- objects ------------------------------------------------------------------

const CRepCapInfo* const* TestItem::GetRepCapTable() { return NoRepCaps(); }

ComPtr<ComObject<TestRoot>> MakeRoot() {
  ComPtr<ComObject<TestRoot>> root;
  if (FAILED(CreateComObject<TestRoot>(&root))) std::abort();
  return root;
}

ComPtr<ComObject<TestItem>> MakeItem() {
  ComPtr<ComObject<TestItem>> item;
  if (FAILED(CreateComObject<TestItem>(&item))) std::abort();
  return item;
}

namespace {
// The empty string ends the list of names, so two items are made.
const char* const kTestItemNames[] = {"Item0", "Item1", ""};
const CRepCapInfo kTestItemDeclaration{
    "TestItem", [] { return static_cast<CNode*>(new ComObject<TestItem>()); }, kTestItemNames};
}  // namespace

const CRepCapInfo* const kTwoTestItems[] = {&kTestItemDeclaration, nullptr};

std::vector<TestItem*> BuildTree(TestRoot& root) {
  // Has to be set before the build, because the root otherwise answers the empty table.
  root.repCapTable = kTwoTestItems;
  if (FAILED(CDriver::BuildNodeTree(root, &root, nullptr))) std::abort();
  std::vector<TestItem*> items;
  // The cast holds because the factory in this declaration creates TestItem objects.
  for (CNode* item : *root.FindChildren("TestItem")) items.push_back(static_cast<TestItem*>(item));
  return items;
}

void ReleaseTree(CNode& root) {
  root.AddRef();  // as the client's call of Close does
  CDriver::ReleaseChildren(root);
  root.Release();
}

ErrorObject TakeErrorObject() {
  ErrorObject taken;
  ComPtr<IErrorInfo> info;
  // GetErrorInfo clears the thread's object as it hands it over. With none set it answers S_FALSE,
  // and the result keeps present false.
  if (GetErrorInfo(0, info.ReleaseAndGetAddressOf()) != S_OK || !info) return taken;
  taken.present = true;
  info->GetGUID(&taken.guid);
  // Each getter allocates a BSTR that the caller must free, so the text is copied before
  // SysFreeString.
  const auto text = [&](HRESULT (IErrorInfo::*get)(BSTR*)) {
    BSTR b = nullptr;
    ((*info).*get)(&b);
    std::string s = BstrToUtf8(b);
    SysFreeString(b);
    return s;
  };
  taken.source = text(&IErrorInfo::GetSource);
  taken.description = text(&IErrorInfo::GetDescription);
  taken.helpFile = text(&IErrorInfo::GetHelpFile);
  info->GetHelpContext(&taken.helpContext);
  return taken;
}
