// The item resolvers on a recording collection: which names reach the
// collection, in what order, what the list keeps, and what is recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ivic/item_resolver.h"
#include "platform/ivi_session/ivi_session.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/ivic/recording_collection.h"

namespace {

// Resolves selectors against a collection that logs each name it is asked for, so a test can check
// both the lookups and the items kept.
class ItemResolverTest : public IvicTest {
 protected:
  void SetUp() override {
    IvicTest::SetUp();
    // Each item's level is its phase number, which lets a list of levels tell which items were
    // found and in what order.
    for (int phase = 1; phase <= 3; ++phase) collection_.values("OutputPhase" + std::to_string(phase)).level = phase;
  }
  // The levels of the items in the list: which items they are.
  static std::vector<double> Levels(const ItemList<ITestItem>& items) {
    std::vector<double> levels;
    for (const auto& item : items) {
      double level = 0;
      item->get_Level(&level);
      levels.push_back(level);
    }
    return levels;
  }

  // Shared by all the cases of a test, including its log of names and its session.
  RecordingCollection collection_;
};

using Names = std::vector<std::string>;

// Entries are looked up one at a time and the first unknown one ends the search:
// "OutputPhase1,Nowhere,OutputPhase3" never asks for the third name and keeps the first item. A
// selector that can't be parsed asks for nothing. A blank one or "[]" is an empty list and
// succeeds, while an empty or null one is looked up as the name "".
TEST_F(ItemResolverTest, AsksTheCollectionForEachEntryInSelectorOrder) {
  const ViStatus kUnknown = VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER;
  const struct {
    const char* selector;
    bool ranges;
    Names asked;
    ViStatus status;
    std::vector<double> kept;
  } cases[] = {
      {"OutputPhase2", false, {"OutputPhase2"}, VI_SUCCESS, {2}},
      {"OutputPhase1-OutputPhase3", true, {"OutputPhase1", "OutputPhase2", "OutputPhase3"}, VI_SUCCESS, {1, 2, 3}},
      {"OutputPhase3,OutputPhase1", false, {"OutputPhase3", "OutputPhase1"}, VI_SUCCESS, {3, 1}},
      {"OutputPhase1:x,OutputPhase2:y", false, {"OutputPhase1", "OutputPhase2"}, VI_SUCCESS, {1, 2}},
      {"[OutputPhase1,OutputPhase3]:z", false, {"OutputPhase1", "OutputPhase3"}, VI_SUCCESS, {1, 3}},
      {" OutputPhase2 ", false, {"OutputPhase2"}, VI_SUCCESS, {2}},
      {"", false, {""}, kUnknown, {}},
      {nullptr, false, {""}, kUnknown, {}},
      {"OutputPhase1,Nowhere,OutputPhase3", false, {"OutputPhase1", "Nowhere"}, kUnknown, {1}},
      {"Phase1-Ph3", true, {"Phase1"}, kUnknown, {}},
      {"OutputPhase1-OutputPhase3", false, {}, VATOLBO_ERROR_BADLY_FORMED_SELECTOR, {}},
      {"OutputPhase3-OutputPhase1", true, {}, VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR, {}},
      {"   ", true, {}, VI_SUCCESS, {}},
      {"[]", true, {}, VI_SUCCESS, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector != nullptr ? c.selector : "(null)");
    // The log runs on across cases, so it is emptied to hold this selector's names alone.
    collection_.log().names.clear();
    ItemList<ITestItem> items;
    EXPECT_EQ(Hex(TestItems::Resolve(collection_.vi(), c.selector, c.ranges, items)), Hex(c.status));
    EXPECT_EQ(collection_.log().names, c.asked);
    EXPECT_EQ(Levels(items), c.kept);
    // Takes the case's error off the session, so that the next case starts without one.
    TakeError(collection_.vi());
  }
}

// A failed lookup records the driver's description, with its prefix; a selector refused before any
// lookup records the plain text for its status.
TEST_F(ItemResolverTest, RecordsTheCollectionsDescriptionOrTheSelectorsError) {
  ItemList<ITestItem> items;
  EXPECT_EQ(TestItems::Resolve(collection_.vi(), "OutputPhase1,Nowhere", false, items),
            VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER);
  RecordedError recorded = TakeError(collection_.vi());
  EXPECT_EQ(recorded.status, VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER);
  EXPECT_EQ(recorded.text, "VarndelTolbo: Unknown physical repeated capability selector.");

  EXPECT_EQ(TestItems::Resolve(collection_.vi(), "Ph1-Phase3", true, items), VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR);
  recorded = TakeError(collection_.vi());
  EXPECT_EQ(recorded.status, VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR);
  EXPECT_EQ(recorded.text, "Invalid range specified in repeated capability selector.");

  // A session the library no longer knows cannot take the record: its
  // answer is the status.
  ViSession gone = VI_NULL;
  // Opened and disposed at once, which gives a handle that was valid and is now unknown.
  ASSERT_EQ(IviSession_New(&gone), VI_SUCCESS);
  ASSERT_EQ(IviSession_Dispose(gone), VI_SUCCESS);
  EXPECT_EQ(Hex(TestItems::Resolve(gone, "a b", true, items)), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
  EXPECT_EQ(Hex(TestItems::Resolve(gone, "OutputPhase1", true, items)), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
}

// The name "Plain" is found, but its item can't give the wanted interface. That ends the list like
// an unknown name would: the first item is kept and OutputPhase2 is never asked for.
TEST_F(ItemResolverTest, AnItemWithoutTheWantedInterfaceEndsTheListWithItsCauseRecorded) {
  ItemList<ITestExtra> items;
  // The failure has no status of its own, so the generic INT32_MIN is returned and the recorded
  // text names the item at fault.
  EXPECT_EQ(Hex(TestExtras::Resolve(collection_.vi(), "OutputPhase1,Plain,OutputPhase2", false, items)),
            Hex(INT32_MIN));
  EXPECT_EQ(items.size(), 1u);
  EXPECT_EQ(collection_.log().names, (Names{"OutputPhase1", "Plain"}));
  const RecordedError recorded = TakeError(collection_.vi());
  EXPECT_EQ(Hex(recorded.status), Hex(INT32_MIN));
  EXPECT_EQ(recorded.text, "The item 'Plain' lacks the interface the function needs.");
}

}  // namespace
