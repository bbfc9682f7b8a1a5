/*
 * Runs traced calls through CMethodTrace against a CTraceWriter and reads back the XML file they
 * leave. A trace object writes the first half of a record, with the inputs, when it is built, and
 * the second half, with outputs, result and duration, when it is destroyed. That is why each call
 * sits in a block and why results and outputs are passed by address. Open traces on one writer
 * nest as their scopes do. A writer needs its settings before Start, and its file must be ended
 * before it can be parsed as a whole document.
 */
#include "core/trace/method_trace.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/bstr.h"
#include "platform/errorinfo.h"
#include "platform/safearray.h"
#include "tests/core/trace/trace_files.h"
#include "tests/core/trace/xml_check.h"

namespace {

using trace_test::MaskVolatileAttributes;
using trace_test::ParseXml;
using trace_test::ReadFile;
using trace_test::TempFolder;
using trace_test::XmlNode;

class MethodTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tracing and the file name are set before Start, which opens the file. The name is given
    // without an extension; the writer adds .xml, as the reads of run.xml show.
    writer_.SetTrace(true);
    writer_.SetTraceName(folder_.File("run"));
    ASSERT_EQ(writer_.Start("VarndelTolbo"), S_OK);
  }
  // Some tests leave an error object on the thread. It is cleared here, because a failing call in
  // the next test would otherwise show it as its message.
  void TearDown() override { SetErrorInfo(0, nullptr); }

  std::string Close() {
    // The request only marks the file for closing. No traced call is ending here to act on it, so
    // the next line carries it out.
    writer_.RequestClose();
    writer_.CloseIfPending();
    return ReadFile(folder_.File("run.xml"));
  }
  // The records of the closed file, read back by the parser.
  std::vector<XmlNode> Records() {
    // Ends the file as a side effect, so call it once and only after the last trace object is
    // gone.
    const auto parsed = ParseXml(Close());
    EXPECT_TRUE(parsed.wellFormed) << parsed.error;
    return parsed.root.children;
  }
  static void SetThreadError(const std::u16string& description) {
    ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.ReleaseAndGetAddressOf()), S_OK);
    // SetDescription takes a pointer to non-const text, hence the copy.
    std::u16string text = description;
    create->SetDescription(text.data());
    ComPtr<IErrorInfo> info = create.As<IErrorInfo>();
    // The thread keeps its own reference to the object, so it outlives the pointers in this
    // function.
    SetErrorInfo(0, info.Get());
  }

  // Declared before the writer so that the writer is destroyed first, while the folder still
  // exists.
  TempFolder folder_;
  CTraceWriter writer_;
};

// A scripted sequence of calls against the exact bytes of the file.
TEST_F(MethodTraceTest, ScriptedCallsGiveTheExactRecords) {
  writer_.SetTraceArray(true);
  // With a limit of 2, the three-element array below is listed with two elements, while its
  // DimSizes still says 3.
  writer_.SetTraceArraySizeMax(2);
  {
    HRESULT hr = S_OK;
    // A value is an input and is written at once, before the member's work would run.
    CMethodTrace trace(&writer_, "IIviACPwrOutputPhase", "put_VoltageLevel", &hr, MethodTraceParameter("val", 100.5));
  }
  {
    HRESULT hr = S_OK;
    double level = 0.0;
    // A pointer is an output and is read when the block ends. Nothing is assigned to level, so the
    // record shows 0 although the call fails.
    CMethodTrace trace(&writer_, "IIviACPwrOutputPhase", "get_VoltageLevel", &hr, MethodTraceParameter("val", &level));
    // Must be set before the block ends, because the trace takes the message from the thread's
    // error object at that point. The text holds the characters that XML needs escaped, and a line
    // break.
    SetThreadError(u"Instrument \"busy\" & <waiting>\r\nretry");
    hr = static_cast<HRESULT>(0x80047062u);
  }
  {
    HRESULT hr = S_OK;
    CMethodTrace trace(&writer_, "IIviDriverUtility", "Reset", &hr);
  }
  {
    HRESULT hr = S_OK;
    // Declared before the trace, so the array is destroyed after it and is still there when the
    // record ends.
    SafeArray values(SafeArrayCreateVector(VT_R8, 0, 3));
    const double data[] = {1, 2.5, 3};
    for (LONG i = 0; i < 3; ++i) SafeArrayPutElement(values, &i, &data[i]);
    CMethodTrace trace(&writer_, "IVarndelTolboWaveformBank", "WriteData", &hr,
                       MethodTraceParameter("Data", values.Get()));
  }
  {
    HRESULT hr = S_OK;
    CMethodTrace outer(&writer_, "IIviDriverUtility", "ResetWithDefaults", &hr);
    HRESULT inner = S_OK;
    // Destroyed before outer, so its whole element lies inside the outer record, ahead of the
    // outer HRESULT and Execution lines.
    CMethodTrace nested(&writer_, "IIviDriverOperation", "put_Cache", &inner,
                        MethodTraceParameter("val", VARIANT_TRUE));
  }
  // The stars stand for times, thread and timestamp, which differ from run to run. The line break
  // in the message must be written as &#13;&#10; because an XML reader turns a raw line break
  // inside an attribute into blanks. The greater-than sign needs no escape.
  const std::string expected =
      "<?xml version=\"1.0\"?>\r\n"
      "<TraceRecords>\r\n"
      "\t<Method Name=\"put_VoltageLevel\" Interface=\"IIviACPwrOutputPhase\" StartTime=\"*\" Thread=\"*\" Timestamp=\"*\">\r\n"
      "\t\t<Parameter Name=\"val\" Direction=\"In\" Value=\"100.5\" DataType=\"Double\"/>\r\n"
      "\t\t<HRESULT Value=\"0x00000000\"/>\r\n"
      "\t\t<Execution ExecutionTime=\"*\"/>\r\n"
      "\t</Method>\r\n"
      "\t<Method Name=\"get_VoltageLevel\" Interface=\"IIviACPwrOutputPhase\" StartTime=\"*\" Thread=\"*\" Timestamp=\"*\">\r\n"
      "\t\t<Parameter Name=\"val\" Direction=\"Out\" Value=\"0\" DataType=\"Double\"/>\r\n"
      "\t\t<HRESULT Value=\"0x80047062\" Message=\"Instrument &quot;busy&quot; &amp; &lt;waiting>&#13;&#10;retry\"/>\r\n"
      "\t\t<Execution ExecutionTime=\"*\"/>\r\n"
      "\t</Method>\r\n"
      "\t<Method Name=\"Reset\" Interface=\"IIviDriverUtility\" StartTime=\"*\" Thread=\"*\" Timestamp=\"*\">\r\n"
      "\t\t<HRESULT Value=\"0x00000000\"/>\r\n"
      "\t\t<Execution ExecutionTime=\"*\"/>\r\n"
      "\t</Method>\r\n"
      "\t<Method Name=\"WriteData\" Interface=\"IVarndelTolboWaveformBank\" StartTime=\"*\" Thread=\"*\" Timestamp=\"*\">\r\n"
      "\t\t<Parameter Name=\"Data\" Direction=\"In\" NumDims=\"1\" DimSizes=\"3\" DataType=\"Double[]\">\r\n"
      "\t\t\t<Element Value=\"1\" DataType=\"Double\"/>\r\n"
      "\t\t\t<Element Value=\"2.5\" DataType=\"Double\"/>\r\n"
      "\t\t</Parameter>\r\n"
      "\t\t<HRESULT Value=\"0x00000000\"/>\r\n"
      "\t\t<Execution ExecutionTime=\"*\"/>\r\n"
      "\t</Method>\r\n"
      "\t<Method Name=\"ResetWithDefaults\" Interface=\"IIviDriverUtility\" StartTime=\"*\" Thread=\"*\" Timestamp=\"*\">\r\n"
      "\t\t<Method Name=\"put_Cache\" Interface=\"IIviDriverOperation\" StartTime=\"*\" Thread=\"*\" Timestamp=\"*\">\r\n"
      "\t\t\t<Parameter Name=\"val\" Direction=\"In\" Value=\"true\" DataType=\"Boolean\"/>\r\n"
      "\t\t\t<HRESULT Value=\"0x00000000\"/>\r\n"
      "\t\t\t<Execution ExecutionTime=\"*\"/>\r\n"
      "\t\t</Method>\r\n"
      "\t\t<HRESULT Value=\"0x00000000\"/>\r\n"
      "\t\t<Execution ExecutionTime=\"*\"/>\r\n"
      "\t</Method>\r\n"
      "</TraceRecords>\r\n";
  const std::string text = Close();
  EXPECT_EQ(MaskVolatileAttributes(text), expected);
  const auto parsed = ParseXml(text);
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  // Child 0 of the second record is its parameter and child 1 its HRESULT. Reading it back gives
  // the message as it was set, so the escapes lose nothing.
  EXPECT_EQ(parsed.root.children.at(1).children.at(1).Attribute("Message"),
            "Instrument \"busy\" & <waiting>\r\nretry");
}

TEST_F(MethodTraceTest, VolatileFieldsHaveTheirForms) {
  {
    HRESULT hr = S_OK;
    CMethodTrace trace(&writer_, "I", "M", &hr);
  }
  const auto method = Records().at(0);
  const std::string start = method.Attribute("StartTime");
  // Values of -1 fail the range checks below if a field is not filled in.
  int h = -1, m = -1, s = -1, ms = -1;
  ASSERT_EQ(std::sscanf(start.c_str(), "%d:%d:%d:%d", &h, &m, &s, &ms), 4) << start;
  // 60 is allowed for the seconds because the C library's time fields leave room for a leap
  // second.
  EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s <= 60 && ms >= 0 && ms < 1000) << start;
  EXPECT_GT(std::stoll(method.Attribute("Thread")), 0);
  EXPECT_GT(std::stoull(method.Attribute("Timestamp")), 0u);
  const std::string seconds = method.ChildrenNamed("Execution").at(0)->Attribute("ExecutionTime");
  double value = -1;
  ASSERT_EQ(std::sscanf(seconds.c_str(), "%le", &value), 1);
  EXPECT_GE(value, 0.0);
  char printed[64];
  // Printing the value again with %e must give the same characters, which fixes the format as well
  // as the number: six decimals and an exponent, as in 1.234000e-05.
  std::snprintf(printed, sizeof printed, "%e", value);
  EXPECT_EQ(seconds, printed);
}

TEST_F(MethodTraceTest, ParameterRecordsShowTheirTypes) {
  // The variables come before the loop that traces them, because the output parameters keep their
  // addresses and read them when each record ends.
  BYTE byteOut = 200;
  VARIANT_BOOL boolOut = VARIANT_FALSE;
  LONG longOut = -7;
  double doubleOut = 0.1;
  LONGLONG wideOut = 1LL << 40;
  BStr textOut(u"out \"x\"");
  // An output string is passed as the address of a BSTR variable, so the text needs one besides
  // its owner.
  BSTR textOutSlot = textOut.Get();
  // VARIANT_BOOL is itself a 16-bit integer type, so overloads cannot tell a register from a
  // boolean. A register with the value 8 would be shown as true, which is why the table uses the
  // Int16 functions for it.
  SHORT registerOut = 8;
  IUnknown* interfaceOut = nullptr;
  BStr textIn(u"caf\u00e9 & <b>");
  struct Case {
    MethodTraceParameter parameter;
    const char* direction;
    const char* value;
    const char* dataType;
  };
  // The C++ type of the argument picks both direction and data type: a value gives In, a pointer
  // gives Out. A null string shows an empty value but keeps the type String. Text is stored as
  // UTF-8, so the accented letter comes back as two bytes.
  const Case cases[] = {
      {MethodTraceParameter("p", BYTE{255}), "In", "255", "Byte"},
      {MethodTraceParameter("p", VARIANT_BOOL{0}), "In", "false", "Boolean"},
      {MethodTraceParameter("p", LONG{-2147483647 - 1}), "In", "-2147483648", "Int32"},
      {MethodTraceParameter("p", 0.1), "In", "0.1", "Double"},
      {MethodTraceParameter("p", LONGLONG{1234567890123}), "In", "1234567890123", "Int64"},
      {MethodTraceParameter("p", textIn.Get()), "In", "caf\xC3\xA9 & <b>", "String"},
      {MethodTraceParameter("p", BSTR{nullptr}), "In", "", "String"},
      {MethodTraceParameter("p", &byteOut), "Out", "200", "Byte"},
      {MethodTraceParameter("p", &boolOut), "Out", "false", "Boolean"},
      {MethodTraceParameter("p", &longOut), "Out", "-7", "Int32"},
      {MethodTraceParameter("p", &doubleOut), "Out", "0.1", "Double"},
      {MethodTraceParameter("p", &wideOut), "Out", "1099511627776", "Int64"},
      {MethodTraceParameter("p", &textOutSlot), "Out", "out \"x\"", "String"},
      // 16-bit register values are integers, not booleans.
      {MethodTraceParameter::Int16("p", SHORT{8}), "In", "8", "Int16"},
      {MethodTraceParameter::Int16("p", SHORT{-32768}), "In", "-32768", "Int16"},
      {MethodTraceParameter::Int16Out("p", &registerOut), "Out", "8", "Int16"},
      {MethodTraceParameter::InterfaceOut("p", &interfaceOut), "Out", "(interface)", "IUnknown"},
  };
  // Each pass builds and ends one trace, so record i in the file belongs to case i.
  for (const auto& c : cases) {
    HRESULT hr = S_OK;
    CMethodTrace trace(&writer_, "IUnitTest", "Call", &hr, c.parameter);
  }
  const auto records = Records();
  // Stops the test on a wrong count, since the loop below uses the same index for records and
  // cases.
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    const auto parameters = records[i].ChildrenNamed("Parameter");
    ASSERT_EQ(parameters.size(), 1u) << i;
    EXPECT_EQ(parameters[0]->Attribute("Name"), "p");
    EXPECT_EQ(parameters[0]->Attribute("Direction"), cases[i].direction) << i;
    EXPECT_EQ(parameters[0]->Attribute("Value"), cases[i].value) << i;
    EXPECT_EQ(parameters[0]->Attribute("DataType"), cases[i].dataType) << i;
  }
}

TEST_F(MethodTraceTest, ScalarValuesFollowTheTypeTable) {
  struct Case {
    VARTYPE vt;
    // A plain function pointer, so the lambdas in the table cannot capture anything. Those that
    // need a target for a reference use a static variable, which is also still there when the
    // record is written.
    void (*set)(VARIANT&);
    const char* value;
    const char* dataType;
  };
  // Real numbers are printed with up to 15 significant digits. 0.1f therefore shows the error of
  // its single precision, 0.100000001490116, while the double 0.1 stays short. Any nonzero boolean
  // is true, here 8. Types outside the table give "(unknown)" for both value and type. A null
  // reference still names its type, since that comes from vt and not from the data.
  const Case cases[] = {
      {VT_EMPTY, [](VARIANT&) {}, "(empty)", "(unknown)"},
      {VT_NULL, [](VARIANT&) {}, "(null)", "(unknown)"},
      {VT_I1, [](VARIANT& v) { v.cVal = -1; }, "-1", "Char"},
      {VT_UI1, [](VARIANT& v) { v.bVal = 255; }, "255", "Byte"},
      {VT_I2, [](VARIANT& v) { v.iVal = -300; }, "-300", "Int16"},
      {VT_UI2, [](VARIANT& v) { v.uiVal = 65535; }, "65535", "UInt16"},
      {VT_I4, [](VARIANT& v) { v.lVal = -5; }, "-5", "Int32"},
      {VT_INT, [](VARIANT& v) { v.intVal = 6; }, "6", "Int32"},
      {VT_UI4, [](VARIANT& v) { v.ulVal = 0xFFFFFFFFu; }, "4294967295", "UInt32"},
      {VT_I8, [](VARIANT& v) { v.llVal = -9000000000LL; }, "-9000000000", "Int64"},
      {VT_UI8, [](VARIANT& v) { v.ullVal = ~0ULL; }, "18446744073709551615", "UInt64"},
      {VT_R4, [](VARIANT& v) { v.fltVal = 0.1f; }, "0.100000001490116", "Single"},
      {VT_R8, [](VARIANT& v) { v.dblVal = 1e300; }, "1e+300", "Double"},
      {VT_R8, [](VARIANT& v) { v.dblVal = -0.000123456789012345678; }, "-0.000123456789012346", "Double"},
      {VT_BOOL, [](VARIANT& v) { v.boolVal = 8; }, "true", "Boolean"},
      {VT_DISPATCH, [](VARIANT& v) { v.pdispVal = nullptr; }, "(interface)", "IDispatch"},
      {VT_UNKNOWN, [](VARIANT& v) { v.punkVal = nullptr; }, "(interface)", "IUnknown"},
      {VT_CY, [](VARIANT& v) { v.llVal = 5; }, "(unknown)", "(unknown)"},
      {VT_DATE, [](VARIANT& v) { v.date = 1.5; }, "(unknown)", "(unknown)"},
      {VT_UINT, [](VARIANT& v) { v.uintVal = 1; }, "(unknown)", "(unknown)"},
      // By reference: read through the reference.
      {VT_I4 | VT_BYREF, [](VARIANT& v) { static LONG x = 42; v.plVal = &x; }, "42", "Int32"},
      {VT_VARIANT | VT_BYREF, [](VARIANT& v) { static VARIANT x{}; v.pvarVal = &x; }, "(variant)", "VARIANT"},
      {VT_R8 | VT_BYREF, [](VARIANT& v) { v.pdblVal = nullptr; }, "(null)", "Double"},
  };
  for (const auto& c : cases) {
    VARIANT v;
    VariantInit(&v);
    // The type is set here and the lambda fills only the matching union member. No case stores
    // anything that needs freeing, so the variant is not cleared afterwards.
    v.vt = c.vt;
    c.set(v);
    HRESULT hr = S_OK;
    CMethodTrace trace(&writer_, "IUnitTest", "Call", &hr, MethodTraceParameter::Scalar("v", v, TraceDirection::In));
  }
  const auto records = Records();
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& p = records[i].children.at(0);
    EXPECT_EQ(p.Attribute("Value"), cases[i].value) << i;
    EXPECT_EQ(p.Attribute("DataType"), cases[i].dataType) << i;
  }
}

TEST_F(MethodTraceTest, InOutParametersAppearInBothHalves) {
  double level = 1.5;
  VARIANT reference;
  VariantInit(&reference);
  // The variant refers to level instead of holding a copy, so a change made during the call can be
  // seen when the record ends.
  reference.vt = VT_R8 | VT_BYREF;
  reference.pdblVal = &level;
  {
    HRESULT hr = S_OK;
    CMethodTrace trace(&writer_, "I", "QueryRange", &hr, MethodTraceParameter::Scalar("Max", reference, TraceDirection::InOut));
    // Changed after the first half was written and before the second: the record has 1.5 first and
    // then 250, both under the same parameter name.
    level = 250.0;
  }
  const auto records = Records();
  const auto parameters = records.at(0).ChildrenNamed("Parameter");
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_EQ(parameters[0]->Attribute("Value"), "1.5");
  EXPECT_EQ(parameters[1]->Attribute("Value"), "250");
  EXPECT_EQ(parameters[1]->Attribute("Direction"), "InOut");
}

TEST_F(MethodTraceTest, ArraysShowShapeTypeAndLeadingElements) {
  const auto vector = [](VARTYPE vt, LONG lowerBound, ULONG count) {
    return SafeArrayCreateVector(vt, lowerBound, count);
  };
  // The wrappers own the arrays until the end of the test; the case table below only borrows their
  // pointers.
  SafeArray doubles(vector(VT_R8, 0, 3));
  SafeArray oneBased(vector(VT_I4, 1, 3));
  SafeArray fromMinusOne(vector(VT_I4, -1, 3));
  SafeArray strings(vector(VT_BSTR, 0, 2));
  SafeArray variants(vector(VT_VARIANT, 0, 2));
  SafeArray empty(vector(VT_I2, 0, 0));
  // Each bound is a count followed by a lower bound, so this is a 2 by 3 array counted from 0.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
  SafeArray matrix(SafeArrayCreate(VT_R8, 2, bounds));
  // All three arrays hold three values, but under different indices: doubles at 0 to 2, oneBased
  // at 1 to 3 and fromMinusOne at -1 to 1.
  for (LONG i = 0; i < 3; ++i) {
    const double d = i + 0.5;
    const LONG l = 10 * (i + 1);
    const LONG one = i + 1;
    SafeArrayPutElement(doubles, &i, &d);
    SafeArrayPutElement(oneBased, &one, &l);
    const LONG minusOne = i - 1;
    SafeArrayPutElement(fromMinusOne, &minusOne, &l);
  }
  BStr a(u"a&b"), b(u"");
  LONG i0 = 0, i1 = 1;
  // For string arrays the BSTR itself is passed; for variant arrays, below, the address of the
  // variant. The array stores a copy in both cases.
  SafeArrayPutElement(strings, &i0, a.Get());
  SafeArrayPutElement(strings, &i1, b.Get());
  Variant v0 = Variant::FromI4(7), v1 = Variant::FromUtf8("x");
  SafeArrayPutElement(variants, &i0, &v0);
  SafeArrayPutElement(variants, &i1, &v1);

  struct Case {
    SAFEARRAY* array;
    bool traceArray;
    int32_t sizeMax;
    const char* numDims;
    const char* dimSizes;  // null: no such attribute
    const char* dataType;
    std::vector<std::pair<std::string, std::string>> elements;
  };
  // A null array has zero dimensions and neither sizes nor a type. A limit of 0 or less lists no
  // elements. For fromMinusOne the listing starts at index 0, so the 10 stored at -1 is passed
  // over, 20 and 30 are shown, and index 2 ends it. In oneBased index 0 is already outside, so
  // nothing is shown.
  const Case cases[] = {
      {nullptr, true, 10, "0", nullptr, nullptr, {}},
      {doubles, false, 10, "1", "3", "Double[]", {}},
      {doubles, true, 10, "1", "3", "Double[]", {{"0.5", "Double"}, {"1.5", "Double"}, {"2.5", "Double"}}},
      {doubles, true, 2, "1", "3", "Double[]", {{"0.5", "Double"}, {"1.5", "Double"}}},
      {doubles, true, 0, "1", "3", "Double[]", {}},
      {doubles, true, -1, "1", "3", "Double[]", {}},
      // Indices count from 0, not from the lower bound: the first index
      // outside the array ends the list.
      {oneBased, true, 10, "1", "3", "Int32[]", {}},
      {fromMinusOne, true, 10, "1", "3", "Int32[]", {{"20", "Int32"}, {"30", "Int32"}}},
      {strings, true, 10, "1", "2", "String[]", {{"a&b", "String"}, {"", "String"}}},
      {variants, true, 10, "1", "2", "VARIANT[]", {{"7", "Int32"}, {"x", "String"}}},
      {empty, true, 10, "1", "0", "Int16[]", {}},
      // The descriptor keeps the last dimension first; no elements.
      {matrix, true, 10, "2", "3,2", "Double[]", {}},
  };
  for (const auto& c : cases) {
    // The writer's settings are changed before the trace is built and stay the same until its
    // record ends, so each record follows its own case.
    writer_.SetTraceArray(c.traceArray);
    writer_.SetTraceArraySizeMax(c.sizeMax);
    HRESULT hr = S_OK;
    CMethodTrace trace(&writer_, "I", "M", &hr, MethodTraceParameter("Data", c.array));
  }
  const auto records = Records();
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& p = records[i].children.at(0);
    const Case& c = cases[i];
    EXPECT_EQ(p.Attribute("NumDims"), c.numDims) << i;
    EXPECT_EQ(p.HasAttribute("DimSizes"), c.dimSizes != nullptr) << i;
    // The plain comparison would not notice a missing attribute, because that also reads as empty
    // text. The presence check before it tells the two apart.
    EXPECT_EQ(p.Attribute("DimSizes"), c.dimSizes ? c.dimSizes : "") << i;
    EXPECT_EQ(p.HasAttribute("DataType"), c.dataType != nullptr) << i;
    EXPECT_EQ(p.Attribute("DataType"), c.dataType ? c.dataType : "") << i;
    EXPECT_FALSE(p.HasAttribute("Value")) << i;
    ASSERT_EQ(p.children.size(), c.elements.size()) << i;
    for (size_t e = 0; e < c.elements.size(); ++e) {
      EXPECT_EQ(p.children[e].name, "Element");
      EXPECT_EQ(p.children[e].Attribute("Value"), c.elements[e].first) << i << "/" << e;
      EXPECT_EQ(p.children[e].Attribute("DataType"), c.elements[e].second) << i << "/" << e;
    }
  }
  // A lock left behind by reading the elements would make a later SafeArrayDestroy refuse to free
  // the array.
  EXPECT_EQ(doubles.Get()->cLocks, 0u);
}

TEST_F(MethodTraceTest, OutArrayShowsWhatTheCallLeftInTheCallersVariable) {
  writer_.SetTraceArray(true);
  SAFEARRAY* result = nullptr;
  {
    HRESULT hr = S_OK;
    // The variable is still null here. The trace keeps its address, so the array created below is
    // what the record shows.
    CMethodTrace trace(&writer_, "I", "ReadData", &hr, MethodTraceParameter("Data", &result));
    result = SafeArrayCreateVector(VT_UI1, 0, 1);
    LONG i = 0;
    const BYTE value = 9;
    SafeArrayPutElement(result, &i, &value);
  }
  const auto records = Records();
  const auto& p = records.at(0).children.at(0);
  EXPECT_EQ(p.Attribute("Direction"), "Out");
  EXPECT_EQ(p.Attribute("DataType"), "Byte[]");
  ASSERT_EQ(p.children.size(), 1u);
  EXPECT_EQ(p.children[0].Attribute("Value"), "9");
  // The raw pointer has no owner, so the test frees the array once the record has been written.
  SafeArrayDestroy(result);
}

TEST_F(MethodTraceTest, FailingGetterKeepsItsErrorObjectForTheCaller) {
  double level = 0.0;
  HRESULT hr = S_OK;
  {
    CMethodTrace trace(&writer_, "IIviACPwrOutputPhase", "get_VoltageLevel", &hr, MethodTraceParameter("val", &level));
    SetThreadError(u"Instrument timeout");
    hr = static_cast<HRESULT>(0x80047062u);
  }
  ComPtr<IErrorInfo> still;
  // GetErrorInfo takes the object off the thread. The trace needs its description for the Message
  // attribute, so it must leave the object in place for the caller, who asks for it only after the
  // trace has ended.
  ASSERT_EQ(GetErrorInfo(0, still.ReleaseAndGetAddressOf()), S_OK);
  BStr description;
  still->GetDescription(description.Receive());
  EXPECT_EQ(description.ToUtf8(), "Instrument timeout");

  const auto records = Records();
  const auto result = records.at(0).ChildrenNamed("HRESULT").at(0);
  EXPECT_EQ(result->Attribute("Value"), "0x80047062");
  EXPECT_EQ(result->Attribute("Message"), "Instrument timeout");
}

TEST_F(MethodTraceTest, FailureWithoutErrorObjectHasNoMessage) {
  {
    // The result fails but no error object was set, so the Message attribute is left out and not
    // written as empty.
    HRESULT hr = E_INVALIDARG;
    CMethodTrace trace(&writer_, "I", "M", &hr);
  }
  const auto records = Records();
  const auto result = records.at(0).ChildrenNamed("HRESULT").at(0);
  EXPECT_EQ(result->Attribute("Value"), "0x80070057");
  EXPECT_FALSE(result->HasAttribute("Message"));
}

TEST_F(MethodTraceTest, MemberFailingByExceptionIsTracedWithItsFailure) {
  {
    HRESULT hr = S_OK;
    CMethodTrace trace(&writer_, "I", "Raises", &hr);
    // Run turns an exception into a result code, so hr is set before the trace ends. A thrown
    // HRESULT is kept as it is, and bad_alloc becomes 0x8007000E, the out-of-memory code.
    hr = CMethodTrace::Run([]() -> HRESULT { ThrowHResult(static_cast<HRESULT>(0x80047010u)); });
  }
  {
    HRESULT hr = S_OK;
    CMethodTrace trace(&writer_, "I", "OutOfMemory", &hr);
    hr = CMethodTrace::Run([]() -> HRESULT { throw std::bad_alloc(); });
  }
  // An exception that passes the trace itself still fails the record.
  try {
    HRESULT hr = S_OK;
    CMethodTrace trace(&writer_, "I", "Escapes", &hr);
    // hr still says S_OK when the exception leaves the block. The trace is destroyed while the
    // stack unwinds and must record 0x80004005, the general failure, instead of that success.
    throw std::runtime_error("escapes");
  } catch (const std::runtime_error&) {
  }
  const auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].ChildrenNamed("HRESULT").at(0)->Attribute("Value"), "0x80047010");
  EXPECT_EQ(records[1].ChildrenNamed("HRESULT").at(0)->Attribute("Value"), "0x8007000E");
  EXPECT_EQ(records[2].ChildrenNamed("HRESULT").at(0)->Attribute("Value"), "0x80004005");
}

TEST_F(MethodTraceTest, InactiveTraceWritesNothing) {
  CTraceWriter idle;  // never started
  double level = 1.0;
  HRESULT hr = S_OK;
  EXPECT_FALSE(CMethodTrace::IsActive(nullptr));
  EXPECT_FALSE(CMethodTrace::IsActive(&idle));
  {
    CMethodTrace none(nullptr, "I", "M", &hr, MethodTraceParameter("val", &level));
    // A null writer and one that was not started behave alike: the trace object can be built and
    // destroyed but does nothing.
    CMethodTrace notStarted(&idle, "I", "M", &hr, MethodTraceParameter("val", &level));
    EXPECT_FALSE(none.Active());
    EXPECT_FALSE(notStarted.Active());
  }
  // The fixture's own writer did start, so its file must still parse, with an empty root element.
  EXPECT_TRUE(Records().empty());
}

TEST_F(MethodTraceTest, SizeLimitStopsLaterRecordsButNotTheOpenOne) {
  writer_.SetTraceSaveInterval(0);
  // A limit this small is reached by the nested record. That record is still written whole, since
  // it shows up inside Outer at the end.
  writer_.SetTraceSizeMax(10);
  {
    HRESULT hr = S_OK;
    CMethodTrace outer(&writer_, "I", "Outer", &hr);
    {
      HRESULT inner = S_OK;
      CMethodTrace nested(&writer_, "I", "Nested", &inner);
    }
    // The nested record found the limit; the outer one still ends.
    EXPECT_EQ(writer_.GetState(), TraceState::SizeLimitReached);
    // The start of Outer is already in the file, so it has to stay active and write its end;
    // otherwise the XML would be left open.
    EXPECT_TRUE(outer.Active());
  }
  {
    HRESULT hr = S_OK;
    CMethodTrace later(&writer_, "I", "Later", &hr);
    EXPECT_FALSE(later.Active());
  }
  // Close's own record is not written either, but the file is ended.
  {
    // Requested before the Close trace is built. That trace is inactive because of the limit, yet
    // the file has been ended by the time its block is left.
    writer_.RequestClose();
    HRESULT hr = S_OK;
    CMethodTrace close(&writer_, "IIviDriver", "Close", &hr);
  }
  EXPECT_EQ(writer_.GetState(), TraceState::NewFileNeeded);
  const auto parsed = ParseXml(ReadFile(folder_.File("run.xml")));
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  // Only Outer remains at the top level, with Nested inside it. Later and Close were refused.
  ASSERT_EQ(parsed.root.children.size(), 1u);
  EXPECT_EQ(parsed.root.children[0].Attribute("Name"), "Outer");
  EXPECT_EQ(parsed.root.children[0].ChildrenNamed("Method").size(), 1u);
}

TEST_F(MethodTraceTest, CloseRecordIsTheLastInTheFile) {
  {
    HRESULT hr = S_OK;
    CMethodTrace close(&writer_, "IIviDriver", "Close", &hr);
    // The file cannot end here, because the record of this call is still open. The close waits
    // until the trace is destroyed and has written its second half.
    writer_.RequestClose();
  }
  // In this state new traces stay inactive, so nothing can be added behind the end of the
  // document.
  EXPECT_EQ(writer_.GetState(), TraceState::NewFileNeeded);
  {
    HRESULT hr = S_OK;
    CMethodTrace after(&writer_, "I", "AfterClose", &hr);
    EXPECT_FALSE(after.Active());
  }
  const std::string text = ReadFile(folder_.File("run.xml"));
  // Checked on the raw bytes: the Close record is complete and the root's end tag is the last
  // thing in the file.
  EXPECT_TRUE(text.ends_with("\t</Method>\r\n</TraceRecords>\r\n"));
  const auto parsed = ParseXml(text);
  ASSERT_TRUE(parsed.wellFormed) << parsed.error;
  ASSERT_EQ(parsed.root.children.size(), 1u);
  EXPECT_EQ(parsed.root.children[0].Attribute("Name"), "Close");
}

TEST_F(MethodTraceTest, RecordBegunInOneFileIsNotContinuedInTheNext) {
  {
    HRESULT hr = S_OK;
    CMethodTrace outer(&writer_, "I", "Outer", &hr);
    // The trace is switched off and on again while the call runs.
    writer_.SetTrace(false);
    writer_.SetTrace(true);
    writer_.SetTraceName(folder_.File("next"));
    // From here the writer has a new file while outer still belongs to the old one. When outer is
    // destroyed it must notice this, since its second half would put end tags into next.xml that
    // were not opened there.
    ASSERT_EQ(writer_.Start("VarndelTolbo"), S_OK);
  }
  // The first file must be a whole document even though Outer was still running when the trace was
  // switched off.
  const auto first = ParseXml(ReadFile(folder_.File("run.xml")));
  ASSERT_TRUE(first.wellFormed) << first.error;
  // Ends the second file so that it can be parsed.
  writer_.Stop();
  const auto second = ParseXml(ReadFile(folder_.File("next.xml")));
  ASSERT_TRUE(second.wellFormed) << second.error;
  EXPECT_TRUE(second.root.children.empty());
}

// Two drivers, each with its own writer, trace on two threads at once.
TEST(MethodTraceThreads, TwoDriversTraceInParallel) {
  TempFolder folder;
  constexpr int kRecords = 200;
  const auto run = [&](const std::string& name) {
    // The writer is local to the function, so each thread has its own. The threads share just the
    // folder, which they use to build paths.
    CTraceWriter writer;
    writer.SetTrace(true);
    writer.SetTraceName(folder.File(name));
    writer.SetTraceSaveInterval(0);
    ASSERT_EQ(writer.Start("VarndelTolbo"), S_OK);
    for (int i = 0; i < kRecords; ++i) {
      HRESULT hr = S_OK;
      // The thread's name is the method name and the loop index the value, so a record that is
      // lost, repeated, out of order or in the wrong file shows up in the checks below.
      CMethodTrace trace(&writer, "IUnitTest", name, &hr, MethodTraceParameter("val", LONG{i}));
    }
    writer.RequestClose();
    writer.CloseIfPending();
  };
  std::thread first(run, "first");
  std::thread second(run, "second");
  // Both files are read only after both threads have finished and closed them.
  first.join();
  second.join();
  for (const char* name : {"first", "second"}) {
    const auto parsed = ParseXml(ReadFile(folder.File(std::string(name) + ".xml")));
    ASSERT_TRUE(parsed.wellFormed) << name << ": " << parsed.error;
    // Stops the test on a wrong count before the records are read by index.
    ASSERT_EQ(parsed.root.children.size(), static_cast<size_t>(kRecords)) << name;
    for (int i = 0; i < kRecords; ++i) {
      EXPECT_EQ(parsed.root.children[i].Attribute("Name"), name);
      EXPECT_EQ(parsed.root.children[i].children.at(0).Attribute("Value"), std::to_string(i));
    }
  }
}

}  // namespace
