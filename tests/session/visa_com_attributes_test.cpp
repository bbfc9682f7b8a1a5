// VISA attributes, the I/O protocol and the trigger: codes mapped to
// VISA's values, attribute values through VARIANTs, conversions that do
// not fit refused with the attribute's id.
#include <gmock/gmock.h>

#include "platform/bstr.h"
#include "platform/visa/visa_constants.h"
#include "session_fixture.h"
#include "visa_com_recording_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using SocketAttributes = EmulatorSession;

TEST_F(SocketAttributes, IeeeStringsProtocolLetsTheTriggerSendStarTrg) {
  // Starts as a protocol other than the expected one, so GetProtocol has to overwrite it for the
  // next check to pass.
  VisaIoProtocol protocol = VisaIoProtocolUsbtmcVendor;
  EXPECT_EQ(session.GetProtocol(&protocol), S_OK);
  EXPECT_EQ(protocol, VisaIoProtocolNormal);
  ASSERT_EQ(session.SetProtocol(VisaIoProtocol4882Strings), S_OK);
  EXPECT_EQ(session.GetProtocol(&protocol), S_OK);
  EXPECT_EQ(protocol, VisaIoProtocol4882Strings);
  uint16_t visaProtocol = 0;
  EXPECT_EQ(session.GetAttribute(VISA_ATTR_IO_PROT, &visaProtocol), S_OK);
  // The raw attribute holds VISA's own number for this protocol, not the library's enum code.
  EXPECT_EQ(visaProtocol, 4);

  // The trigger is asserted on the low-level object, past the session's own AssertTrigger. The
  // socket has no trigger line, so under this protocol the trigger travels as the text "*TRG".
  EXPECT_EQ(session.GetLowLevelIo()->AssertTrigger(VisaTriggerDefault), S_OK);
  WaitForMessages(1);
  EXPECT_THAT(Wire(), ElementsAre("*TRG\n"));
}

TEST_F(SocketAttributes, UnsupportedProtocolAndTriggerCodesAreRefusedAndNothingChanges) {
  // 5 and -1 lie just outside the accepted codes, which run from 0 to 4.
  for (const int32_t code : {5, -1}) {
    EXPECT_TRUE(IoRefusal(session.SetProtocol(static_cast<VisaIoProtocol>(code)), "Unsupported VISA I/O protocol."));
  }
  // Still the normal protocol: a refused code must leave the earlier setting in place.
  VisaIoProtocol protocol = VisaIoProtocolHs488;
  EXPECT_EQ(session.GetProtocol(&protocol), S_OK);
  EXPECT_EQ(protocol, VisaIoProtocolNormal);
  // Trigger codes run from 0 to 3, so 4 and -1 are the nearest values outside.
  EXPECT_TRUE(IoRefusal(session.AssertTrigger(static_cast<VisaTriggerProtocol>(4)),
                        "Unsupported VISA trigger protocol."));
  EXPECT_TRUE(IoRefusal(session.AssertTrigger(static_cast<VisaTriggerProtocol>(-1)),
                        "Unsupported VISA trigger protocol."));
  EXPECT_TRUE(NullRefusal(session.GetProtocol(nullptr), "GetProtocol", "peProtocol"));
  EXPECT_THAT(Wire(), IsEmpty());
}

TEST_F(SocketAttributes, TimeoutAttributeReadsInEveryWidthThatHoldsItAndOverflowIsRefused) {
  // 5000 needs 13 bits. It therefore reads back into 16, 32 and 64 bits but not into a byte, which
  // gives both outcomes from one setting.
  ASSERT_EQ(session.SetAttribute(VISA_ATTR_TMO_VALUE, uint32_t{5000}), S_OK);
  int32_t timeout = 0;
  EXPECT_EQ(session.GetTimeout(&timeout), S_OK);
  EXPECT_EQ(timeout, 5000);

  uint64_t wide = 0;
  uint32_t word = 0;
  uint16_t half = 0;
  EXPECT_EQ(session.GetAttribute(VISA_ATTR_TMO_VALUE, &wide), S_OK);
  EXPECT_EQ(session.GetAttribute(VISA_ATTR_TMO_VALUE, &word), S_OK);
  EXPECT_EQ(session.GetAttribute(VISA_ATTR_TMO_VALUE, &half), S_OK);
  EXPECT_EQ(wide, 5000u);
  EXPECT_EQ(word, 5000u);
  EXPECT_EQ(half, 5000u);

  uint8_t narrow = 7;
  // The message gives the attribute's id in decimal, and the byte keeps its 7 because nothing is
  // stored when the conversion fails.
  EXPECT_TRUE(IoRefusal(session.GetAttribute(VISA_ATTR_TMO_VALUE, &narrow),
                        "GetAttribute could not convert attribute with ID 1073676314 to a UINT8 value."));
  EXPECT_EQ(narrow, 7);
}

TEST_F(SocketAttributes, StringAndBooleanAttributesOfTheSocket) {
  std::string resourceClass = "old";
  EXPECT_EQ(session.GetAttribute(VISA_ATTR_RSRC_CLASS, resourceClass), S_OK);
  EXPECT_EQ(resourceClass, "SOCKET");
  // Starts as false, so the true checked below can only have come from the session.
  bool enabled = false;
  EXPECT_EQ(session.GetAttribute(VISA_ATTR_TERMCHAR_EN, &enabled), S_OK);
  EXPECT_TRUE(enabled);
  ASSERT_EQ(session.SetAttribute(VISA_ATTR_TERMCHAR_EN, false), S_OK);
  EXPECT_EQ(session.GetAttribute(VISA_ATTR_TERMCHAR_EN, &enabled), S_OK);
  EXPECT_FALSE(enabled);
  // VISA-COM's own failure comes back unchanged and the value stays.
  EXPECT_EQ(session.GetAttribute(0x3FFF0FFF, resourceClass), VISA_E_NSUP_ATTR);
  EXPECT_EQ(resourceClass, "SOCKET");
}

TEST_F(SocketAttributes, NullOutPointersAreRefusedByName) {
  // The casts select the overload. Each overload names its own parameter in the message, so a call
  // that reached the wrong one would fail the check.
  EXPECT_TRUE(NullRefusal(session.GetAttribute(VISA_ATTR_TMO_VALUE, static_cast<bool*>(nullptr)), "GetAttribute",
                          "pbValue"));
  EXPECT_TRUE(NullRefusal(session.GetAttribute(VISA_ATTR_TMO_VALUE, static_cast<uint64_t*>(nullptr)),
                          "GetAttribute", "pullValue"));
  EXPECT_TRUE(NullRefusal(session.GetAttribute(VISA_ATTR_TMO_VALUE, static_cast<uint32_t*>(nullptr)),
                          "GetAttribute", "pulValue"));
  EXPECT_TRUE(NullRefusal(session.GetAttribute(VISA_ATTR_TMO_VALUE, static_cast<uint16_t*>(nullptr)),
                          "GetAttribute", "pusValue"));
  EXPECT_TRUE(NullRefusal(session.GetAttribute(VISA_ATTR_TMO_VALUE, static_cast<uint8_t*>(nullptr)),
                          "GetAttribute", "puchValue"));
}

using RecordedAttributes = RecordingSession;

TEST_F(RecordedAttributes, SettersSendTheVariantOfTheirWidth) {
  // Checks the result and returns a copy of the VARIANT the recorder last received, so that the
  // next setter cannot change the value under test.
  const auto sent = [&](HRESULT hr) {
    EXPECT_EQ(hr, S_OK);
    return Variant(resource->lastAttributeSet);
  };
  // VT_I4 is signed, so the bits are kept and the number changes: 0xFFFFFFFF is sent as -1.
  Variant v = sent(session.SetAttribute(VISA_ATTR_TMO_VALUE, uint32_t{0xFFFFFFFFu}));
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, -1);
  // A boolean is sent as the integer 1, not as a VT_BOOL, whose true value would be -1.
  v = sent(session.SetAttribute(VISA_ATTR_TMO_VALUE, true));
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 1);
  // Narrower unsigned values are widened without their sign: 0xFFFF is sent as 65535 and, below,
  // 0xF0 as 240.
  v = sent(session.SetAttribute(VISA_ATTR_TMO_VALUE, uint16_t{0xFFFF}));
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 0xFFFF);
  v = sent(session.SetAttribute(VISA_ATTR_TMO_VALUE, uint8_t{0xF0}));
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 0xF0);
  // Both halves hold set bits, so a value cut to 32 bits on the way would show.
  v = sent(session.SetAttribute(VISA_ATTR_TMO_VALUE, uint64_t{0xFFFFFFFF00000001u}));
  EXPECT_EQ(v.vt, VT_I8);
  EXPECT_EQ(static_cast<uint64_t>(v.llVal), 0xFFFFFFFF00000001u);
  // The five UTF-8 bytes become three UTF-16 characters in the BSTR.
  v = sent(session.SetAttribute(VISA_ATTR_RSRC_NAME, std::string("\xC3\xA9t\xC3\xA9")));
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(BstrView(v.bstrVal), u"\u00E9t\u00E9");
}

TEST_F(RecordedAttributes, ConversionFailuresNameTheIdAsASignedNumberAndLeaveTheValue) {
  resource->attribute = Variant::FromI4(300);
  // The top bit of this id is set, so it is negative as a signed 32-bit number. The literal in the
  // next line keeps the expected messages from resting on this computation alone.
  const std::string id = std::to_string(static_cast<int32_t>(VISA_ATTR_RSRC_CLASS));
  ASSERT_EQ(id, "-1073807359");
  uint8_t narrow = 9;
  EXPECT_TRUE(IoRefusal(session.GetAttribute(VISA_ATTR_RSRC_CLASS, &narrow),
                        "GetAttribute could not convert attribute with ID " + id + " to a UINT8 value."));
  EXPECT_EQ(narrow, 9);

  // -1 is refused for every unsigned width, although the 32-bit setter sends 0xFFFFFFFF as exactly
  // this value. Reading checks the number, not its bits.
  resource->attribute = Variant::FromI4(-1);
  uint64_t wide = 3;
  uint32_t word = 3;
  uint16_t half = 3;
  EXPECT_TRUE(IoRefusal(session.GetAttribute(VISA_ATTR_RSRC_CLASS, &wide),
                        "GetAttribute could not convert attribute with ID " + id + " to a UINT64 value."));
  EXPECT_TRUE(IoRefusal(session.GetAttribute(VISA_ATTR_RSRC_CLASS, &word),
                        "GetAttribute could not convert attribute with ID " + id + " to a UINT32 value."));
  EXPECT_TRUE(IoRefusal(session.GetAttribute(VISA_ATTR_RSRC_CLASS, &half),
                        "GetAttribute could not convert attribute with ID " + id + " to a UINT16 value."));
  // Each of the three started as 3, so the sum is 9 when none was written.
  EXPECT_EQ(wide + word + half, 9u);

  // Text that cannot be read as a boolean must be reported, not taken as true because it is not
  // empty.
  resource->attribute = Variant::AttachingBstr(SysAllocString(u"not a flag"));
  bool flag = false;
  EXPECT_TRUE(IoRefusal(session.GetAttribute(VISA_ATTR_RSRC_CLASS, &flag),
                        "GetAttribute could not convert attribute with ID " + id + " to a boolean value."));
  // Clear frees the string while the type still says VT_BSTR. Once vt is overwritten, nothing
  // would know that there is a string to free.
  resource->attribute.Clear();
  resource->attribute.vt = VT_UNKNOWN;  // no conversion to text
  resource->attribute.punkVal = nullptr;
  std::string text = "kept";
  EXPECT_TRUE(IoRefusal(session.GetAttribute(VISA_ATTR_RSRC_CLASS, text),
                        "GetAttribute could not convert attribute with ID " + id + " to a string value."));
  EXPECT_EQ(text, "kept");
}

TEST_F(RecordedAttributes, BooleansAreTrueForAnyNonZeroValue) {
  resource->attribute = Variant::FromBool(true);
  bool flag = false;
  EXPECT_EQ(session.GetAttribute(VISA_ATTR_TERMCHAR_EN, &flag), S_OK);
  EXPECT_TRUE(flag);
  // 2 is neither 1 nor VARIANT_TRUE, so a comparison with either of them would wrongly give false.
  resource->attribute = Variant::FromI4(2);
  // Reset, because the first read left it true and a getter that stored nothing would pass.
  flag = false;
  EXPECT_EQ(session.GetAttribute(VISA_ATTR_TERMCHAR_EN, &flag), S_OK);
  EXPECT_TRUE(flag);
}

TEST_F(RecordedAttributes, ProtocolAndTriggerCodesReachVisaAsItsValues) {
  // The protocol codes 0 to 4 reach VISA as 1 to 5. Of the trigger codes, 0 to 2 go through
  // unchanged and 3 becomes 5, so a plain cast would be wrong for both.
  for (int32_t code = 0; code <= 4; ++code) EXPECT_EQ(session.SetProtocol(static_cast<VisaIoProtocol>(code)), S_OK);
  for (const int32_t code : {0, 1, 2, 3}) EXPECT_EQ(session.AssertTrigger(static_cast<VisaTriggerProtocol>(code)), S_OK);
  EXPECT_THAT(resource->Take(),
              ElementsAre("put_IOProtocol(1)", "put_IOProtocol(2)", "put_IOProtocol(3)", "put_IOProtocol(4)",
                          "put_IOProtocol(5)", "AssertTrigger(0)", "AssertTrigger(1)", "AssertTrigger(2)",
                          "AssertTrigger(5)"));
}

TEST_F(RecordedAttributes, AVisaProtocolWithoutACodeIsRefusedAndTheCallersValueKept) {
  // VISA values 1 to 5 have a code; 6 is the first above them.
  resource->protocol = 6;
  VisaIoProtocol protocol = VisaIoProtocolHs488;
  EXPECT_TRUE(IoRefusal(session.GetProtocol(&protocol), "Unsupported VISA I/O protocol."));
  EXPECT_EQ(protocol, VisaIoProtocolHs488);
  // The highest value that does have a code, read back by the reverse mapping: 5 becomes code 4.
  resource->protocol = 5;
  EXPECT_EQ(session.GetProtocol(&protocol), S_OK);
  EXPECT_EQ(protocol, VisaIoProtocolUsbtmcVendor);

  // Now the VISA call itself fails. Its error is returned as it is, not as an unsupported
  // protocol, and the caller's value again stays.
  resource->result = VISA_E_NSUP_OPER;
  protocol = VisaIoProtocolHs488;
  EXPECT_EQ(session.GetProtocol(&protocol), VISA_E_NSUP_OPER);
  EXPECT_EQ(protocol, VisaIoProtocolHs488);
}

}  // namespace
