// The whole command vocabulary, reached the way the driver's enum formatter
// reaches it: by enum type name and member key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/enum_tables.h"
#include "model/model_table.h"
#include "tests/model/vocabulary_oracle.h"

namespace {

using vocabulary_oracle::Group;
using vocabulary_oracle::Groups;

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
// Used on type names and keys, which match in any case, and on tokens, which do not.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The rows are expected to be the same for every model, so the listed models are joined by an
// empty name, an unknown one, a lower case one and a family name.
std::vector<std::string> ModelsToTry() {
  std::vector<std::string> models;
  for (const CModelEntry& row : GetModelRows()) models.emplace_back(row.model);
  models.insert(models.end(), {"", "NOT-A-MODEL", "tol1000bo", "TOLBO"});
  return models;
}

// What a token reads as: the value of the last row that lists it.
std::map<std::string, int32_t> ReadBack(const Group& group) {
  std::map<std::string, int32_t> values;
  // Assignment lets a later row replace an earlier one, where emplace would keep the first. For
  // the plain rows "1" is first set to 1 and then to -1.
  for (const auto& [value, token] : group.rows) values[token] = value;
  return values;
}

// Writes each row's value and reads its token back, for every key and model. The value read is
// compared with ReadBack and not with the value written, since two values may share a token: 1
// writes "1", which reads as -1.
TEST(Vocabulary, EveryRowRoundTripsForEveryModel) {
  const std::vector<std::string> models = ModelsToTry();
  for (const Group& group : Groups()) {
    const auto readBack = ReadBack(group);
    for (const char* key : group.keys) {
      IEnumCommandConverter* converter = GetEnumCommandConverter(group.typeName, key);
      // Stops the test, as the converter is used through the pointer from here on.
      ASSERT_NE(converter, nullptr) << group.typeName << " " << key;
      EXPECT_EQ(converter->GetMaxCommandLength(), group.maxLength) << group.typeName << " " << key;
      for (const std::string& model : models) {
        for (const auto& [value, token] : group.rows) {
          SCOPED_TRACE(testing::Message() << group.typeName << " " << key << " model '" << model << "' value "
                                          << value << " token '" << token << "'");
          std::string command;
          EXPECT_TRUE(converter->GetCommand(model, value, command));
          EXPECT_EQ(command, token);
          // A reply may come with blanks, tabs and a line end around it; " \t1\r\n" must read like
          // "1".
          for (const std::string& reply : {std::string(token), " \t" + std::string(token) + "\r\n"}) {
            // No row has this value, so a converter that reports success without writing the
            // output is caught.
            int32_t read = 12345;
            EXPECT_TRUE(converter->GetValue(model, reply, read));
            EXPECT_EQ(read, readBack.at(token));
          }
        }
      }
    }
  }
}

// The converse of the round trip: values and replies outside the rows must be refused, and a
// refusal must leave the output as it was.
TEST(Vocabulary, NothingOutsideTheRowsConverts) {
  for (const Group& group : Groups()) {
    const auto readBack = ReadBack(group);
    for (const char* key : group.keys) {
      IEnumCommandConverter* converter = GetEnumCommandConverter(group.typeName, key);
      ASSERT_NE(converter, nullptr);
      // The probes lie around the ranges in use, such as 28 just past the last measurement item. A
      // probe that is a real value of the group is skipped, so 2 is tried on the booleans but not
      // on the phases.
      for (int32_t value : {-100, -2, 2, 5, 9, 28, 100}) {
        if (std::any_of(group.rows.begin(), group.rows.end(), [&](const auto& row) { return row.first == value; }))
          continue;
        std::string command = "kept";
        EXPECT_FALSE(converter->GetCommand("TOL1000BO", value, command)) << group.typeName << " " << key << " " << value;
        EXPECT_EQ(command, "kept");
      }
      std::vector<std::string> replies = {"", " ", "?"};
      for (const auto& [value, token] : group.rows) {
        std::string text = token;
        // For the token EXT these are "ext", "EXT;", "EX" and "EXTEXT": tokens are case-sensitive
        // and must match whole.
        replies.insert(replies.end(), {Lower(text), text + ";", text.substr(0, text.size() - 1), text + text});
      }
      for (const std::string& reply : replies) {
        // Some variants are tokens after all: "1" in lower case is still "1", and would rightly
        // convert.
        if (readBack.count(reply) != 0) continue;
        int32_t read = 12345;
        EXPECT_FALSE(converter->GetValue("TOL1000BO", reply, read)) << group.typeName << " " << key << " '" << reply << "'";
        EXPECT_EQ(read, 12345);
      }
    }
  }
}

TEST(Vocabulary, MemberKeysChooseTheirOwnConverter) {
  std::map<std::string, IEnumCommandConverter*> firstOfType;
  std::set<IEnumCommandConverter*> seen;
  for (const Group& group : Groups()) {
    for (const char* key : group.keys) {
      IEnumCommandConverter* converter = GetEnumCommandConverter(group.typeName, key);
      // Does nothing when the type is already present, so the entry stays at the first key of the
      // type's first group.
      firstOfType.emplace(group.typeName, converter);
      // The set spans all types, so a key listed under two types must also lead to two different
      // converters.
      EXPECT_TRUE(seen.insert(converter).second) << "shared converter for " << key;
      // Repeated lookups must give the same object, whatever the case of the key.
      EXPECT_EQ(GetEnumCommandConverter(group.typeName, key), converter) << key;
      EXPECT_EQ(GetEnumCommandConverter(group.typeName, Upper(key)), converter) << key;
      EXPECT_EQ(GetEnumCommandConverter(group.typeName, Lower(key)), converter) << key;
    }
  }
  // The empty key chooses the first listed key of the type.
  for (const auto& [typeName, first] : firstOfType)
    EXPECT_EQ(GetEnumCommandConverter(typeName, ""), first) << typeName;

  // A non-empty key the type does not list: null, except for VARIANT_BOOL,
  // whose default converter carries the plain rows.
  const char* foreign[] = {"IVarndelTolboOutputPhasesPhaseControl.OnLevel", "IVarndelTolboStep.EditImpState ",
                           "IVarndelTolboOutputPhases", ".", "IVarndelTolboTrigger.Initiate2"};
  for (const auto& [typeName, first] : firstOfType) {
    // This type answers unknown keys with its default converter, which is checked further down.
    if (typeName == "VARIANT_BOOL") continue;
    // One key ends in a blank and one is an interface without a member: keys are neither trimmed
    // nor matched by prefix.
    for (const char* key : foreign) EXPECT_EQ(GetEnumCommandConverter(typeName, key), nullptr) << typeName << " " << key;
  }
  // These three keys are real but belong to another type; EditImpState, for one, is a VARIANT_BOOL
  // key.
  EXPECT_EQ(GetEnumCommandConverter("VarndelTolboPhaseEnum", "IVarndelTolboStep.EditImpState"), nullptr);
  EXPECT_EQ(GetEnumCommandConverter("VarndelTolboTriggerSourceEnum", "IVarndelTolboOutputPhases.SyncMode"), nullptr);
  EXPECT_EQ(GetEnumCommandConverter("VarndelTolboProgramStateEnum", "IVarndelTolboSimulation.ExecuteState"), nullptr);

  IEnumCommandConverter* fallback = GetVariantBoolConverter("IVarndelTolboOutputPhasesPhaseControl.OnLevel");
  ASSERT_NE(fallback, nullptr);
  // The default is a separate object, not the converter of some listed key.
  EXPECT_EQ(seen.count(fallback), 0u);
  for (const char* key : foreign) EXPECT_EQ(GetEnumCommandConverter("VARIANT_BOOL", key), fallback) << key;
  std::string command;
  int32_t value = 0;
  EXPECT_TRUE(fallback->GetCommand("", -1, command));
  EXPECT_EQ(command, "1");
  EXPECT_TRUE(fallback->GetValue("", "1", value));
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(fallback->GetCommand("", 0, command));
  EXPECT_EQ(command, "0");
}

// GetShortValue reads into the 16 bits of a VARIANT_BOOL and must follow the member's own rows,
// not a general idea of true and false.
TEST(Vocabulary, BooleanParserFormReadsTheMemberRows) {
  int16_t value = 0;
  // OnEnabled is inverted, so "0" means true and reads as -1.
  EXPECT_TRUE(GetVariantBoolConverter("IVarndelTolboOutputPhasesPhaseControl.OnEnabled")->GetShortValue("", "0", value));
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(GetVariantBoolConverter("IIviACPwrExternalSync.Locked")->GetShortValue("TOL1000BO", "LINE\n", value));
  EXPECT_EQ(value, 0);
  value = 7;
  // "1" is no token of Locked, whose rows are EXT and LINE, so the call fails and the 7 stays.
  EXPECT_FALSE(GetVariantBoolConverter("IIviACPwrExternalSync.Locked")->GetShortValue("TOL1000BO", "1", value));
  EXPECT_EQ(value, 7);
}

// The parts from which the accepted spellings of a type name are put together. Prefix, stem and
// "Enum" joined give the canonical name.
struct TypeStem {
  const char* prefix;
  const char* stem;
  const char* canonical;  // the name in the oracle
};

const TypeStem kStems[] = {
    {"VarndelTolbo", "Channel", "VarndelTolboChannelEnum"},
    {"VarndelTolbo", "CurrentLimitBehavior", "VarndelTolboCurrentLimitBehaviorEnum"},
    {"VarndelTolbo", "FunctionMode", "VarndelTolboFunctionModeEnum"},
    {"VarndelTolbo", "HarmItem", "VarndelTolboHarmItemEnum"},
    {"VarndelTolbo", "MeasItem", "VarndelTolboMeasItemEnum"},
    {"VarndelTolbo", "MeasItemTotal", "VarndelTolboMeasItemTotalEnum"},
    {"VarndelTolbo", "Phase", "VarndelTolboPhaseEnum"},
    {"VarndelTolbo", "Polarity", "VarndelTolboPolarityEnum"},
    {"VarndelTolbo", "ProgramState", "VarndelTolboProgramStateEnum"},
    {"VarndelTolbo", "Ramp", "VarndelTolboRampEnum"},
    {"VarndelTolbo", "ResponseSpeed", "VarndelTolboResponseSpeedEnum"},
    {"VarndelTolbo", "SignalSource", "VarndelTolboSignalSourceEnum"},
    {"VarndelTolbo", "SimulationState", "VarndelTolboSimulationStateEnum"},
    {"VarndelTolbo", "SoftSensTarget", "VarndelTolboSoftSensTargetEnum"},
    {"VarndelTolbo", "SoftTerminal", "VarndelTolboSoftTerminalEnum"},
    {"VarndelTolbo", "SyncMode", "VarndelTolboSyncModeEnum"},
    {"VarndelTolbo", "TriggerSequenceGourp", "VarndelTolboTriggerSequenceGourpEnum"},
    {"VarndelTolbo", "TriggerSource", "VarndelTolboTriggerSourceEnum"},
    {"VarndelTolbo", "VoltageCompMode", "VarndelTolboVoltageCompModeEnum"},
    {"VarndelTolbo", "VoltageTerminalMode", "VarndelTolboVoltageTerminalModeEnum"},
    {"VarndelTolbo", "VprogramMap", "VarndelTolboVprogramMapEnum"},
    {"VarndelTolbo", "WaveformType", "VarndelTolboWaveformTypeEnum"},
    {"IviACPwr", "MeasurementGroup", "IviACPwrMeasurementGroupEnum"},
};

TEST(EnumTypeDispatch, AcceptsFourFormsOfEveryTypeInAnyCase) {
  // VARIANT_BOOL has a single spelling and no stem, so it is entered by hand. All forms are stored
  // in lower case so that case variants count once.
  std::set<std::string> accepted = {"variant_bool"};
  for (const TypeStem& type : kStems) {
    // The empty key selects the type's first converter, which gives all spellings one pointer to
    // be compared with.
    IEnumCommandConverter* expected = GetEnumCommandConverter(type.canonical, "");
    ASSERT_NE(expected, nullptr) << type.canonical;
    const std::string stem = type.stem;
    for (const std::string& form :
         {stem, type.prefix + stem + "Enum", type.prefix + stem, stem + "Enum"}) {
      accepted.insert(Lower(form));
      for (const std::string& spelled : {form, Upper(form), Lower(form)})
        EXPECT_EQ(GetEnumCommandConverter(spelled, ""), expected) << spelled;
    }
  }
  // 23 stems with four forms each make 92, and variant_bool makes 93. Two types sharing a form
  // would lower the count, so adding a type means adding 4 here.
  EXPECT_EQ(accepted.size(), 93u);
  for (const char* name : {"VARIANT_BOOL", "variant_bool", "Variant_Bool"})
    EXPECT_EQ(GetEnumCommandConverter(name, "IVarndelTolboOutputPhases.Enabled"),
              GetVariantBoolConverter("IVarndelTolboOutputPhases.Enabled"))
        << name;
}

// A type name must match as a whole. Blanks are not trimmed, prefix and suffix may each occur
// once, a prefix goes with its own stems only, and VARIANT_BOOL takes neither.
// TriggerSequenceGroup is refused because the accepted spelling is TriggerSequenceGourp.
TEST(EnumTypeDispatch, RejectsOtherNames) {
  const char* rejected[] = {"",
                            "VarndelTolboRampEnum ",
                            " Ramp",
                            "VarndelTolboTriggerSequenceGroupEnum",
                            "TriggerSequenceGroup",
                            "IviACPwrMeasurementTypeEnum",
                            "MeasurementType",
                            "IviACPwrDCGenerationEnum",
                            "DCGenerationEnum",
                            "IviACPwrWaveformCatalog",
                            "MeasurementTypeArrayEnum",
                            "Timeout",
                            "AccessMode",
                            "EventType",
                            "VarndelTolboMeasurementGroupEnum",
                            "IviACPwrRampEnum",
                            "VarndelTolboVARIANT_BOOL",
                            "VARIANT_BOOLEnum",
                            "EnumRamp",
                            "RampEnumEnum",
                            "VarndelTolboVarndelTolboRamp",
                            "VarndelTolbo",
                            "Enum",
                            "VarndelTolboEnum"};
  // Every accepted type answers the empty key with a converter, so null here can come only from
  // the type name.
  for (const char* name : rejected) EXPECT_EQ(GetEnumCommandConverter(name, ""), nullptr) << "'" << name << "'";
}

// A known type without rows still has a converter, one that refuses every value and reply, which
// differs from the null given for an unknown type or key.
TEST(EnumTypeDispatch, MeasurementGroupConverterHoldsNoTokens) {
  IEnumCommandConverter* converter =
      GetEnumCommandConverter("IviACPwrMeasurementGroupEnum", "IIviACPwrOutputPhases.InitiateMeasurement");
  ASSERT_NE(converter, nullptr);
  EXPECT_EQ(GetIviACPwrMeasurementGroupConverter(""), converter);
  EXPECT_EQ(GetIviACPwrMeasurementGroupConverter("IIviACPwrOutputPhases.Enabled"), nullptr);
  std::string command = "kept";
  int32_t value = 3;
  // The outputs are checked once after all calls, since none of them may write.
  for (int32_t group : {0, 1, 2, -1}) EXPECT_FALSE(converter->GetCommand("TOL1000BO", group, command));
  EXPECT_FALSE(converter->GetValue("TOL1000BO", "", value));
  EXPECT_FALSE(converter->GetValue("TOL1000BO", "0", value));
  EXPECT_EQ(command, "kept");
  EXPECT_EQ(value, 3);
  EXPECT_EQ(converter->GetMaxCommandLength(), 0);
}

}  // namespace
