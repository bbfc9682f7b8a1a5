// Opening, resource facts, attributes, locks, events and class registration
// of the VISA-COM stand-in.
#include <chrono>
#include <string>
#include <thread>

#include "platform/com_runtime.h"
#include "platform/variant.h"
#include "platform/visa/resource_manager.h"
#include "platform/visa/visa_constants.h"
#include "tests/platform/visa/visa_fixture.h"
#include "tests/support/event_wait.h"

namespace visa_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class VisaSession : public VisaFixture {};

// Takes the getter as a pointer to member, so that one helper serves the name, class and interface
// properties alike. The string handed out belongs to the caller, so it is freed here once its
// UTF-8 copy is made.
std::string Text(HRESULT (IVisaSession::*getter)(BSTR*), IVisaSession* session) {
  BSTR text = nullptr;
  EXPECT_EQ((session->*getter)(&text), S_OK);
  std::string out = BstrToUtf8(text);
  SysFreeString(text);
  return out;
}

// The rows fall into two groups: names of another kind of resource answer VISA_E_RSRC_NFOUND,
// while names that cannot be parsed, or whose host or port is unusable (no host, port 0, port
// 70000 above 65535, a space after the host), answer VISA_E_INV_RSRC_NAME.
TEST_F(VisaSession, OpenRefusesOtherResourcesClearly) {
  struct Case {
    std::string resource;
    HRESULT hr;
    const char* description;
  };
  // The malformed rows carry the emulator's real port where they can, so that their refusal comes
  // from the name and not from a port nobody listens on.
  const std::string port = std::to_string(emulator.port());
  const Case cases[] = {
      {"GPIB0::5::INSTR", VISA_E_RSRC_NFOUND, "resource not supported"},
      {"gpib::5", VISA_E_RSRC_NFOUND, "resource not supported"},
      {"USB0::0x1234::0x5678::SN1::INSTR", VISA_E_RSRC_NFOUND, "resource not supported"},
      {"ASRL1::INSTR", VISA_E_RSRC_NFOUND, "resource not supported"},
      {"TCPIP0::127.0.0.1::inst0::INSTR", VISA_E_RSRC_NFOUND, "resource not supported"},
      {"TCPIP::127.0.0.1::INSTR", VISA_E_RSRC_NFOUND, "resource not supported"},
      {"", VISA_E_INV_RSRC_NAME, "invalid resource name"},
      {"nonsense", VISA_E_INV_RSRC_NAME, "invalid resource name"},
      {"TCPIP0::127.0.0.1::0::SOCKET", VISA_E_INV_RSRC_NAME, "invalid resource name"},
      {"TCPIP0::127.0.0.1::70000::SOCKET", VISA_E_INV_RSRC_NAME, "invalid resource name"},
      {"TCPIP0::127.0.0.1::x::SOCKET", VISA_E_INV_RSRC_NAME, "invalid resource name"},
      {"TCPIP0::::" + port + "::SOCKET", VISA_E_INV_RSRC_NAME, "invalid resource name"},
      {"TCPIP0::127.0.0.1::" + port + "::SOCKET::X", VISA_E_INV_RSRC_NAME, "invalid resource name"},
      {"TCPIP0::127.0.0.1 ::" + port + "::SOCKET", VISA_E_INV_RSRC_NAME, "invalid resource name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    ComPtr<IVisaSession> session;
    EXPECT_EQ(OpenResource(c.resource, session), c.hr);
    EXPECT_EQ(LastErrorDescription(), c.description);
    EXPECT_FALSE(session);
  }
  // Checked once after all rows: every refusal came before a connection was made, though several
  // rows name the address and port of a live listener.
  EXPECT_EQ(emulator.accepted_connections(), 0u);
}

TEST_F(VisaSession, OpenFailsForAPortWithoutListener) {
  // Starting an emulator and stopping it again yields a port number that was free a moment ago and
  // has no listener now.
  vatolbo::emulator::Emulator closed;
  const uint16_t port = closed.start();
  closed.stop();
  ComPtr<IVisaSession> session;
  EXPECT_EQ(OpenResource("TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET", session), VISA_E_RSRC_NFOUND);
  // The code is the same as for an unsupported resource, so only the description tells the two
  // failures apart.
  EXPECT_NE(LastErrorDescription().find("cannot connect"), std::string::npos);
}

TEST_F(VisaSession, ResourceFactsAndOfferedInterfaces) {
  ComPtr<IVisaSession> session;
  // Lower case and no interface number: the session must still report the full name that
  // Resource() gives, with "TCPIP0" in front.
  const std::string lower = "tcpip::127.0.0.1::" + std::to_string(emulator.port()) + "::socket";
  ASSERT_EQ(OpenResource(lower, session), S_OK);
  EXPECT_EQ(Text(&IVisaSession::get_ResourceName, session), Resource());
  EXPECT_EQ(Text(&IVisaSession::get_ResourceClass, session), "SOCKET");
  EXPECT_EQ(Text(&IVisaSession::get_HardwareInterfaceName, session), "TCPIP0");
  // The number starts at -1 because 0 is the expected answer; a getter that wrote nothing would
  // otherwise pass.
  SHORT type = 0, number = -1;
  EXPECT_EQ(session->get_HardwareInterfaceType(&type), S_OK);
  EXPECT_EQ(type, VISA_INTF_TCPIP);
  EXPECT_EQ(session->get_HardwareInterfaceNumber(&number), S_OK);
  EXPECT_EQ(number, 0);

  EXPECT_TRUE(session.As<IMessage>());
  EXPECT_TRUE(session.As<IEventManager>());
  // An interface the session does not offer comes back as a null pointer.
  EXPECT_EQ(session.As<IAsyncMessage>(), nullptr);
  EXPECT_EQ(session.As<IRegister>(), nullptr);
  EXPECT_EQ(session.As<ISharedRegister>(), nullptr);

  // A socket session starts with termination off and send END on.
  ComPtr<IMessage> message = session.As<IMessage>();
  // The flags start at the opposite of what is expected, and the character at 0, so a getter that
  // leaves its output alone fails the checks below.
  VARIANT_BOOL term = VARIANT_TRUE, end = VARIANT_FALSE;
  BYTE termChar = 0;
  message->get_TerminationCharacterEnabled(&term);
  message->get_SendEndEnabled(&end);
  message->get_TerminationCharacter(&termChar);
  EXPECT_EQ(term, VARIANT_FALSE);
  EXPECT_EQ(end, VARIANT_TRUE);
  EXPECT_EQ(termChar, '\n');

  // The message pointer still holds a reference after Close, so the object outlives its
  // connection: a second Close and a read must answer with an error code.
  EXPECT_EQ(session->Close(), S_OK);
  EXPECT_EQ(session->Close(), VISA_E_INV_OBJECT);
  EXPECT_EQ(ReadBytes(message, 1).hr, VISA_E_INV_OBJECT);
  // The peer learns of the close a little later, so this waits for the count to reach 0 instead of
  // reading it at once.
  EXPECT_TRUE(emulator.wait_for_open_connections(0, vatolbo::test::kEventLimit));
}

TEST_F(VisaSession, AttributesTravelAsTheirVariantTypes) {
  // These expectations are for a session from OpenSession(), which has termination enabled, unlike
  // the one opened through OpenResource in the test above.
  ComPtr<IVisaSession> session = OpenSession();
  struct Case {
    LONG id;
    VARTYPE vt;
    LONGLONG value;  // of the numeric types
  };
  const Case cases[] = {
      {VISA_ATTR_TMO_VALUE, VT_UI4, 2000},     {VISA_ATTR_INTF_TYPE, VT_UI2, VISA_INTF_TCPIP},
      {VISA_ATTR_TERMCHAR, VT_UI1, '\n'},      {VISA_ATTR_TERMCHAR_EN, VT_BOOL, VARIANT_TRUE},
      {VISA_ATTR_SEND_END_EN, VT_BOOL, VARIANT_TRUE}, {VISA_ATTR_IO_PROT, VT_UI2, VISA_PROT_NORMAL},
      {VISA_ATTR_MAX_QUEUE_LENGTH, VT_UI4, 50}, {VISA_ATTR_RSRC_CLASS, VT_BSTR, 0},
      {VISA_ATTR_RSRC_NAME, VT_BSTR, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Variant value;
    ASSERT_EQ(session->GetAttribute(c.id, &value), S_OK);
    EXPECT_EQ(value.vt, c.vt);
    if (c.vt == VT_BSTR) {
      EXPECT_EQ(BstrToUtf8(value.bstrVal), c.id == VISA_ATTR_RSRC_CLASS ? "SOCKET" : Resource());
      continue;
    }
    // Widening to VT_I8 lets one comparison serve every numeric row: a VT_UI4 fits without turning
    // negative, and VARIANT_TRUE stays -1.
    Variant wide;
    ASSERT_EQ(VariantChangeType(&wide, &value, 0, VT_I8), S_OK);
    EXPECT_EQ(wide.llVal, c.value);
  }
}

TEST_F(VisaSession, AttributeWritesAsTheSessionSendsThem) {
  ComPtr<IVisaSession> session = OpenSession();
  // Every value goes in as VT_I4 whatever type the attribute reads back as, so the session has to
  // convert and range-check it: the termination character, for one, is a VT_UI1 when read.
  auto set = [&](LONG id, LONG value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return session->SetAttribute(id, v);
  };
  EXPECT_EQ(set(VISA_ATTR_TMO_VALUE, -1), S_OK);  // 0xFFFFFFFF as VT_I4
  LONG timeout = 0;
  session->get_Timeout(&timeout);
  // One setting in three forms: written as -1 in a VT_I4, read as the LONG -1 from get_Timeout,
  // and as the unsigned VISA_TMO_INFINITE from GetAttribute.
  EXPECT_EQ(timeout, -1);
  Variant value;
  session->GetAttribute(VISA_ATTR_TMO_VALUE, &value);
  EXPECT_EQ(value.ulVal, VISA_TMO_INFINITE);
  EXPECT_EQ(set(VISA_ATTR_TMO_VALUE, 5000), S_OK);
  session->get_Timeout(&timeout);
  EXPECT_EQ(timeout, 5000);

  EXPECT_EQ(set(VISA_ATTR_TERMCHAR, '\r'), S_OK);
  // 300 does not fit a byte. Cut to its low byte it would be 44, a comma; the check for '\r'
  // further down shows that the refused write changed nothing.
  EXPECT_EQ(set(VISA_ATTR_TERMCHAR, 300), VISA_E_NSUP_ATTR_STATE);
  EXPECT_EQ(set(VISA_ATTR_TERMCHAR_EN, 0), S_OK);
  EXPECT_EQ(set(VISA_ATTR_IO_PROT, VISA_PROT_4882_STRS), S_OK);
  EXPECT_EQ(set(VISA_ATTR_IO_PROT, 5), VISA_E_NSUP_ATTR_STATE);
  EXPECT_EQ(set(VISA_ATTR_MAX_QUEUE_LENGTH, 10), S_OK);
  // A known attribute that cannot be written has its own code, distinct from the one for an
  // attribute a socket session does not have, as on the next line.
  EXPECT_EQ(set(VISA_ATTR_INTF_TYPE, 1), VISA_E_ATTR_READONLY);
  EXPECT_EQ(set(VISA_ATTR_ASRL_END_IN, 0), VISA_E_NSUP_ATTR);
  EXPECT_EQ(LastErrorDescription(), "unsupported attribute");
  Variant unknown;
  EXPECT_EQ(session->GetAttribute(VISA_ATTR_ASRL_END_IN, &unknown), VISA_E_NSUP_ATTR);

  // Attributes and IMessage properties are two views of the same state, so what SetAttribute
  // stored must show here, with the refused values 300 and 5 leaving no trace.
  ComPtr<IMessage> message = MessageOf(session);
  BYTE termChar = 0;
  VARIANT_BOOL enabled = VARIANT_TRUE;
  LONG protocol = 0;
  message->get_TerminationCharacter(&termChar);
  message->get_TerminationCharacterEnabled(&enabled);
  message->get_IOProtocol(&protocol);
  EXPECT_EQ(termChar, '\r');
  EXPECT_EQ(enabled, VARIANT_FALSE);
  EXPECT_EQ(protocol, VISA_PROT_4882_STRS);
}

TEST_F(VisaSession, ExclusiveLockKeepsOtherSessionsOut) {
  ComPtr<IVisaSession> a = OpenSession();
  ComPtr<IVisaSession> b = OpenSession();
  BSTR key = nullptr;
  ASSERT_EQ(a->LockRsrc(VISA_EXCLUSIVE_LOCK, 0, nullptr, &key), S_OK);
  EXPECT_EQ(key, nullptr);
  // Locks by the same session nest: this second one succeeds with a status of its own, and A now
  // needs two unlocks before anyone else gets in.
  EXPECT_EQ(a->LockRsrc(VISA_EXCLUSIVE_LOCK, 0, nullptr, &key), VISA_S_NESTED_EXCLUSIVE);

  const auto start = Clock::now();
  EXPECT_EQ(b->LockRsrc(VISA_EXCLUSIVE_LOCK, 200, nullptr, &key), VISA_E_TMO);
  EXPECT_GE(Clock::now() - start, 200ms);
  // The lock guards I/O as well as locking: B cannot write while A holds it, and cannot release
  // what it does not hold.
  EXPECT_EQ(WriteText(MessageOf(b), "*OPC?\n"), VISA_E_RSRC_LOCKED);
  EXPECT_EQ(b->UnlockRsrc(), VISA_E_SESN_NLOCKED);
  EXPECT_EQ(WriteText(MessageOf(a), "*OPC?\n"), S_OK);

  // B waits; A's last unlock lets it in.
  std::thread waiter([&] { EXPECT_EQ(b->LockRsrc(VISA_EXCLUSIVE_LOCK, 3000, nullptr, nullptr), S_OK); });
  // The first unlock only undoes the nested lock, and its status says that A still holds the
  // resource. The pause after it falls well within B's 3000 ms, so B is still waiting when the
  // last unlock comes.
  EXPECT_EQ(a->UnlockRsrc(), VISA_S_NESTED_EXCLUSIVE);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(a->UnlockRsrc(), S_OK);
  // Joining first makes sure B has the lock before A's write is expected to fail.
  waiter.join();
  EXPECT_EQ(WriteText(MessageOf(a), "*OPC?\n"), VISA_E_RSRC_LOCKED);
  EXPECT_EQ(b->Close(), S_OK);  // closing gives the lock up
  EXPECT_EQ(WriteText(MessageOf(a), "*OPC?\n"), S_OK);
}

TEST_F(VisaSession, SharedLockAdmitsTheHoldersOfItsKey) {
  ComPtr<IVisaSession> a = OpenSession();
  ComPtr<IVisaSession> b = OpenSession();
  ComPtr<IVisaSession> c = OpenSession();
  BSTR key = nullptr;
  // With no key passed in, the session makes one and hands it out; whoever gives the same key may
  // share the lock. Both strings received here are the caller's to free at the end.
  ASSERT_EQ(a->LockRsrc(VISA_SHARED_LOCK, 0, nullptr, &key), S_OK);
  ASSERT_NE(key, nullptr);
  BSTR same = nullptr;
  EXPECT_EQ(b->LockRsrc(VISA_SHARED_LOCK, 0, key, &same), S_OK);
  EXPECT_EQ(BstrToUtf8(same), BstrToUtf8(key));
  BStr wrong(u"other");
  // Another key does not join the lock, nor does an exclusive request on the next line: both wait
  // out their 100 ms and fail.
  EXPECT_EQ(c->LockRsrc(VISA_SHARED_LOCK, 100, wrong.Get(), nullptr), VISA_E_TMO);
  EXPECT_EQ(c->LockRsrc(VISA_EXCLUSIVE_LOCK, 100, nullptr, nullptr), VISA_E_TMO);
  EXPECT_EQ(WriteText(MessageOf(c), "*OPC?\n"), VISA_E_RSRC_LOCKED);
  EXPECT_EQ(WriteText(MessageOf(b), "*OPC?\n"), S_OK);
  EXPECT_EQ(a->LockRsrc(3, 0, nullptr, nullptr), VISA_E_INV_LOCK_TYPE);
  SysFreeString(key);
  SysFreeString(same);
}

TEST_F(VisaSession, OpenWithAnExclusiveLockWaitsItsOpenTimeout) {
  ComPtr<IVisaSession> holder = OpenSession(VISA_EXCLUSIVE_LOCK);
  ComPtr<IVisaSession> second;
  EXPECT_EQ(OpenResource(Resource(), second, VISA_EXCLUSIVE_LOCK, 100), VISA_E_TMO);
  EXPECT_EQ(OpenResource(Resource(), second, 8), VISA_E_INV_ACC_MODE);
  // Opening without asking for a lock succeeds although the holder still has its exclusive one;
  // only the request for a second lock had to wait.
  EXPECT_EQ(OpenResource(Resource(), second, VISA_NO_LOCK | VISA_LOAD_CONFIG), S_OK);
}

TEST_F(VisaSession, EventBookkeeping) {
  ComPtr<IVisaSession> session = OpenSession();
  ComPtr<IEventManager> events = session.As<IEventManager>();
  struct Step {
    const char* name;
    HRESULT (IEventManager::*call)(LONG, LONG, LONG);
    LONG type;
    LONG mechanism;
    HRESULT expected;
  };
  // The steps run in order on one event manager, and each relies on the state left by those before
  // it: "enable again" needs the first enable, and "disable again" finds nothing left to disable.
  const Step steps[] = {
      {"enable", &IEventManager::EnableEvent, VISA_EVENT_SERVICE_REQ, VISA_QUEUE, S_OK},
      {"enable again", &IEventManager::EnableEvent, VISA_EVENT_SERVICE_REQ, VISA_QUEUE, VISA_S_EVENT_ENABLED},
      {"handler missing", &IEventManager::EnableEvent, VISA_EVENT_SERVICE_REQ, VISA_HNDLR, VISA_E_HNDLR_NINSTALLED},
      {"not a socket event", &IEventManager::EnableEvent, VISA_EVENT_GPIB_CIC, VISA_QUEUE, VISA_E_INV_EVENT},
      {"bad mechanism", &IEventManager::EnableEvent, VISA_EVENT_SERVICE_REQ, 3, VISA_E_INV_MECH},
      {"discard", &IEventManager::DiscardEvents, VISA_ALL_ENABLED_EVENTS, VISA_ALL_MECH, VISA_S_QUEUE_EMPTY},
      {"disable", &IEventManager::DisableEvent, VISA_EVENT_SERVICE_REQ, VISA_QUEUE, S_OK},
      {"disable again", &IEventManager::DisableEvent, VISA_ALL_ENABLED_EVENTS, VISA_ALL_MECH, VISA_S_EVENT_DISABLED},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ((events.Get()->*s.call)(s.type, s.mechanism, 0), s.expected);
  }
  // A non-null marker that is never dereferenced: it shows that a failed wait sets the output to
  // null itself.
  IEvent* event = reinterpret_cast<IEvent*>(1);
  EXPECT_EQ(events->WaitOnEvent(100, VISA_EVENT_SERVICE_REQ, 0, &event), VISA_E_NENABLED);
  EXPECT_EQ(event, nullptr);
  // The steps left the event disabled, which made the wait above fail as not enabled. Enabled
  // again with an empty queue, the next wait has to run its full 150 ms.
  ASSERT_EQ(events->EnableEvent(VISA_EVENT_SERVICE_REQ, VISA_QUEUE, 0), S_OK);
  const auto start = Clock::now();
  EXPECT_EQ(events->WaitOnEvent(150, VISA_EVENT_SERVICE_REQ, 0, &event), VISA_E_TMO);
  EXPECT_GE(Clock::now() - start, 150ms);

  EXPECT_EQ(events->put_MaximumQueueLength(0), VISA_E_NSUP_ATTR_STATE);
  EXPECT_EQ(events->put_MaximumQueueLength(7), S_OK);
  LONG length = 0;
  events->get_MaximumQueueLength(&length);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(events->UninstallHandler(VISA_EVENT_SERVICE_REQ, 1, 0), VISA_E_INV_HNDLR_REF);

  // An endless wait ends when the session closes.
  std::thread waiter([&] {
    IEvent* none = nullptr;
    EXPECT_EQ(events->WaitOnEvent(-1, VISA_EVENT_SERVICE_REQ, 0, &none), VISA_E_NENABLED);
  });
  // Gives the waiter time to be inside WaitOnEvent, so that Close has a blocked call to wake. With
  // an endless timeout nothing else here would end it, and join would hang.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(session->Close(), S_OK);
  waiter.join();
}

TEST_F(VisaSession, AlternateClassServesWhenTheFirstIsNotInstalled) {
  ComPtr<IResourceManager> manager;
  // Class registration outlives the objects of this test, so both classes revoked here are
  // registered again before it ends; OpenSession then proves that they work.
  ASSERT_EQ(RevokeVisaComClass(VisaComClass::ResourceManager), S_OK);
  EXPECT_EQ(CoCreateInstance(CLSID_VisaComResourceManager, nullptr, CLSCTX_INPROC_SERVER, IidOf<IResourceManager>,
                             manager.ReleaseAndGetVoidAddressOf()),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(CLSID_VisaComResourceManagerAlternate, nullptr, CLSCTX_INPROC_SERVER,
                             IidOf<IResourceManager>, manager.ReleaseAndGetVoidAddressOf()),
            S_OK);
  ASSERT_EQ(RevokeVisaComClass(VisaComClass::ResourceManagerAlternate), S_OK);
  // Revoking a class that is no longer registered is no error, but S_FALSE tells it from a real
  // removal.
  EXPECT_EQ(RevokeVisaComClass(VisaComClass::ResourceManagerAlternate), S_FALSE);
  EXPECT_EQ(CoCreateInstance(CLSID_VisaComResourceManagerAlternate, nullptr, CLSCTX_INPROC_SERVER,
                             IidOf<IResourceManager>, manager.ReleaseAndGetVoidAddressOf()),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(RegisterVisaComClasses(), S_OK);
  EXPECT_TRUE(OpenSession());
}

TEST_F(VisaSession, FormattedIoHoldsTheMessageItIsGiven) {
  ComPtr<IVisaSession> session = OpenSession();
  ComPtr<IFormattedIO488> formatted;
  ASSERT_EQ(CoCreateInstance(CLSID_FormattedIO488, nullptr, CLSCTX_INPROC_SERVER, IidOf<IFormattedIO488>,
                             formatted.ReleaseAndGetVoidAddressOf()),
            S_OK);
  ComPtr<IMessage> message = MessageOf(session);
  ASSERT_EQ(formatted->putref_IO(message), S_OK);
  ComPtr<IMessage> held;
  ASSERT_EQ(formatted->get_IO(held.ReleaseAndGetAddressOf()), S_OK);
  // Compares the pointers themselves: the formatted I/O object must return the very message it was
  // given, not another one on the same session.
  EXPECT_EQ(held.Get(), message.Get());
}

}  // namespace
}  // namespace visa_test
