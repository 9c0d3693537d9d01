/*
 * Tests the receive ring directly and then over loopback sessions. The first tests call
 * NetServerReceive and InstructorReceiveNext on one thread to check how payloads are cut, padded
 * or ignored by size, the arrival order, and drops for a peer's share or a full ring. The network
 * tests host a real session and connect Client objects. They drive the tick by calling
 * InstructorProcessMessage whenever NetworkReceiveFlag is up, then read the replies the clients
 * collected. Both fixtures drain the ring before and after each test, so InstructorReceiveDropped
 * is the only ring state carried between tests, and the tests compare its differences rather than
 * its absolute values.
 */
#include "cabin_link/instructor_link_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "cabin_link/instructor_state_exchange.h"
#include "zu/platform/net_session.h"

namespace zu {
namespace {

using namespace std::chrono_literals;

// Zero-initialised, so every byte past items[0] is zero. A truncated payload built from it differs
// from a padded one only where the test puts other values.
InstructorMessage Request(uint8_t kind, uint16_t group, float value = 0, float state = 0) {
    InstructorMessage m{};
    m.kind = kind;
    m.group = group;
    m.items[0] = {value, state};
    return m;
}

// A `size` below the full message sends only a prefix of `m`, which exercises the cut and padding
// path of NetServerReceive.
void Receive(uint32_t player, const InstructorMessage& m, size_t size = sizeof(InstructorMessage)) {
    NetServerReceive(player, reinterpret_cast<const uint8_t*>(&m), size);
}

// Empties the ring between tests.
void Drain() {
    // Takes messages until the tail reaches the head. The flag is lowered by hand because the
    // receive path only raises it.
    while (InstructorReceiveNext()) {
    }
    NetworkReceiveFlag.store(0);
}

class InstructorReceiveTest : public ::testing::Test {
  protected:
    void SetUp() override { Drain(); }
    void TearDown() override { Drain(); }
};

// At 6000 bytes the payload is longer than a message, so it is cut to kInstructorMessageSize. The
// 0xAB bytes still present at items[511].state show the copy runs that far.
TEST_F(InstructorReceiveTest, PayloadsAreCutPaddedOrIgnoredBySize) {
    std::vector<uint8_t> big(6000, 0xAB);
    big[0] = kInstructorDataRequest;
    NetServerReceive(5, big.data(), big.size());
    ASSERT_EQ(NetworkReceiveFlag.load(), 1);
    ASSERT_TRUE(InstructorReceiveNext());
    EXPECT_EQ(InstructorMessageSender, 5u);
    EXPECT_EQ(+InstructorMessageBuffer.kind, kInstructorDataRequest);
    float expected;
    std::memset(&expected, 0xAB, sizeof expected);
    EXPECT_EQ(std::memcmp(&InstructorMessageBuffer.items[511].state, &expected, 4), 0);

    // A short message leaves no trace of the one before.
    const InstructorMessage m = Request(kInstructorSetValue, 3, 4, 32);
    // The header plus 8 bytes carries exactly items[0] (two floats). Everything after it comes
    // from the zero padding, not from the 0xAB message taken before.
    Receive(6, m, kInstructorHeaderSize + 8);
    ASSERT_TRUE(InstructorReceiveNext());
    EXPECT_EQ(+InstructorMessageBuffer.items[0].state, 32.0f);
    EXPECT_EQ(+InstructorMessageBuffer.items[1].value, 0.0f);
    EXPECT_EQ(+InstructorMessageBuffer.items[511].state, 0.0f);

    // Four to six bytes are a message whose counts read as zeros past the
    // bytes sent; under four bytes nothing arrives and the flag stays down.
    for (const size_t size : {4u, 5u, 6u}) {
        // A full message with state 32 is taken first, so a zero in items[0].state afterwards can
        // only come from padding.
        Receive(8, Request(kInstructorSetValue, 3, 4, 32));
        ASSERT_TRUE(InstructorReceiveNext());
        InstructorMessage shortened{};
        shortened.kind = 1;  // a data request
        shortened.group = 4;
        // With counts of 0x0101, each byte cut off is visible. By this test's expectations, 4
        // bytes keep only one byte of value_count (0x0001), 5 bytes keep all of it, and 6 bytes
        // add one byte of state_count.
        shortened.value_count = 0x0101;
        shortened.state_count = 0x0101;
        Receive(8, shortened, size);
        ASSERT_TRUE(InstructorReceiveNext()) << size;
        EXPECT_EQ(+InstructorMessageBuffer.kind, 1) << size;
        EXPECT_EQ(+InstructorMessageBuffer.group, 4) << size;
        EXPECT_EQ(+InstructorMessageBuffer.value_count, size >= 5 ? 0x0101 : 0x0001) << size;
        EXPECT_EQ(+InstructorMessageBuffer.state_count, size == 6 ? 0x0001 : 0) << size;
        EXPECT_EQ(+InstructorMessageBuffer.items[0].state, 0.0f) << size;
    }
    NetworkReceiveFlag.store(0);
    // Three bytes is below the shortest accepted payload, so nothing is queued. The flag was
    // lowered just before so that staying down can be checked.
    Receive(7, m, 3);
    EXPECT_EQ(NetworkReceiveFlag.load(), 0);
    EXPECT_FALSE(InstructorReceiveNext());
}

TEST_F(InstructorReceiveTest, MessagesArrivingDuringDecodingAreKeptInOrder) {
    Receive(1, Request(kInstructorSetValue, 4, 7, 8));
    ASSERT_TRUE(InstructorReceiveNext());  // the tick holds the first message
    // Four peers, each within its share, fill the ring.
    for (uint16_t g = 0; g < kInstructorReceiveSlots; ++g) {
        // g / kInstructorPeerShare spreads the 64 messages over peers 2 to 5, 16 each, exactly a
        // share each. The ring takes all 64 because the first message's slot was freed when the
        // tick took it.
        Receive(2 + g / kInstructorPeerShare, Request(1, g));
    }
    // Only InstructorReceiveNext writes the buffer, so arrivals land in slots and leave the
    // message being decoded alone.
    EXPECT_EQ(+InstructorMessageBuffer.group, 4);  // untouched
    EXPECT_EQ(+InstructorMessageBuffer.items[0].state, 8.0f);
    for (uint16_t g = 0; g < kInstructorReceiveSlots; ++g) {
        ASSERT_TRUE(InstructorReceiveNext());
        EXPECT_EQ(+InstructorMessageBuffer.group, g);
    }
    EXPECT_FALSE(InstructorReceiveNext());
}

TEST_F(InstructorReceiveTest, APeerOverItsShareOrAFullRingIsDroppedWithoutWaiting) {
    const uint32_t dropped = InstructorReceiveDropped.load();
    // A flooding peer gets its share and no more; the rest of its messages
    // are dropped at once (the network thread never waits for the tick).
    for (uint16_t g = 0; g < 3 * kInstructorPeerShare; ++g) Receive(1, Request(1, g));
    // Of 48 messages from peer 1, the first 16 fill its share and the other 32 are dropped at
    // once.
    EXPECT_EQ(InstructorReceiveDropped.load() - dropped, 2 * kInstructorPeerShare);
    // Another peer is taken meanwhile.
    Receive(2, Request(1, 500));
    // Once the tick has served one of the flooder's messages, it may send one more.
    ASSERT_TRUE(InstructorReceiveNext());
    EXPECT_EQ(+InstructorMessageBuffer.group, 0);
    // Taking group 0 left peer 1 with 15 waiting, one under its share, so group 600 is queued.
    Receive(1, Request(1, 600));
    std::vector<uint16_t> taken;
    while (InstructorReceiveNext())
        taken.push_back(static_cast<uint16_t>(InstructorMessageBuffer.group));
    // The 15 remaining flooder messages plus 500 and 600 make 17. Message 500 arrived after 15 of
    // them, so it is taken at index 15.
    ASSERT_EQ(taken.size(), kInstructorPeerShare + 1);
    EXPECT_EQ(taken[kInstructorPeerShare - 1], 500);
    EXPECT_EQ(taken.back(), 600);

    // A full ring drops whatever comes, from any peer.
    for (uint32_t i = 0; i < kInstructorReceiveSlots; ++i) {
        // Peers 10 to 13 each fill exactly their share, so the ring reaches 64 with no share drop.
        Receive(10 + i / kInstructorPeerShare, Request(1, 1));
    }
    const uint32_t before = InstructorReceiveDropped.load();
    // Peer 99 has nothing waiting, so only the full-ring check can drop this message.
    Receive(99, Request(1, 2));
    EXPECT_EQ(InstructorReceiveDropped.load(), before + 1);
    uint32_t count = 0;
    while (InstructorReceiveNext()) ++count;
    EXPECT_EQ(count, kInstructorReceiveSlots);
}

// ---------------------------------------------------------------------------
// Over the network

struct Client {
    // Keeps the payload of every Message event as a reply. The mutex and condition variable let
    // the test thread read and wait on replies the callback appends.
    std::unique_ptr<platform::SessionClient> session = platform::CreateSessionClient();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> replies;

    int32_t Connect(uint16_t port) {
        return session->Connect(
            "127.0.0.1", port, platform::kInstructorAppId,
            [this](platform::SessionEvent e, platform::PlayerId, const uint8_t* d, size_t n) {
                if (e != platform::SessionEvent::Message) return;
                std::lock_guard<std::mutex> lock(mutex);
                replies.emplace_back(d, d + n);
                changed.notify_all();
            });
    }
    void Send(const InstructorMessage& m) {
        ASSERT_EQ(session->Send(&m, sizeof m), platform::kSessionOk);
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return replies.size();
    }
    // Waits (bounded) for `n` replies without running the tick.
    bool WaitFor(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate form returns false after 10 s, so a missing reply fails the test instead
        // of hanging it.
        return changed.wait_for(lock, 10s, [&] { return replies.size() >= n; });
    }
    InstructorMessage Reply(size_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        InstructorMessage m{};
        // Replies are kInstructorReplySize bytes. The bytes past them stay zero in the returned
        // message.
        std::memcpy(&m, replies.at(i).data(), std::min(replies[i].size(), sizeof m));
        return m;
    }
};

// Runs the tick's part until every client has `n` replies (bounded).
void TickUntil(std::initializer_list<Client*> clients, size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        // Decodes only while the flag is up, as the systems tick does.
        if (NetworkReceiveFlag.load(std::memory_order_acquire) != 0) InstructorProcessMessage();
        bool all = true;
        for (Client* c : clients) all = all && c->Count() >= n;
        if (all || std::chrono::steady_clock::now() > deadline) return;
        std::this_thread::yield();
    }
}

class InstructorServerTest : public InstructorReceiveTest {
  protected:
    void SetUp() override {
        InstructorReceiveTest::SetUp();
        // A free port near the usual one, so parallel test runs do not clash.
        for (uint32_t port = 42660 + (::getpid() % 1000) * 7; port < 65000; port += 13) {
            NetServerPort = port;
            InstructorLinkStart();
            if (NetServerHosting.load() != 0) break;
        }
        ASSERT_NE(NetServerHosting.load(), 0);
    }
    void TearDown() override {
        NetServerStop();
        // Puts back the default port for whatever runs next.
        NetServerPort = 2660;
        InstructorReceiveTest::TearDown();
    }
};

TEST_F(InstructorServerTest, EachClientGetsItsOwnReply) {
    Client a, b;
    ASSERT_EQ(a.Connect(static_cast<uint16_t>(NetServerPort)), platform::kSessionOk);
    ASSERT_EQ(b.Connect(static_cast<uint16_t>(NetServerPort)), platform::kSessionOk);
    a.Send(Request(kInstructorDataRequest, kInstructorGroupAvionics));
    b.Send(Request(kInstructorDataRequest, kInstructorGroupPowerplants));
    TickUntil({&a, &b}, 1);
    ASSERT_EQ(a.Count(), 1u);
    ASSERT_EQ(b.Count(), 1u);
    // Only the first kInstructorReplySize bytes of the buffer are sent, not the whole message.
    EXPECT_EQ(a.replies[0].size(), kInstructorReplySize);
    EXPECT_EQ(+a.Reply(0).group, kInstructorGroupAvionics);
    EXPECT_EQ(+b.Reply(0).group, kInstructorGroupPowerplants);
    EXPECT_EQ(+b.Reply(0).value_count, 52);

    // A client's echo of a reply is not answered; its next request is.
    a.Send(a.Reply(0));
    a.Send(Request(kInstructorSetValue, kInstructorGroupAvionics, 0, 0));
    TickUntil({&a}, 2);
    ASSERT_EQ(a.Count(), 2u);
    EXPECT_EQ(+a.Reply(1).kind, kInstructorAcknowledge);
    EXPECT_EQ(b.Count(), 1u);
}

TEST_F(InstructorServerTest, OneTickAnswersEveryWaitingMessageInItsSendersOrder) {
    Client a, b;
    ASSERT_EQ(a.Connect(static_cast<uint16_t>(NetServerPort)), platform::kSessionOk);
    ASSERT_EQ(b.Connect(static_cast<uint16_t>(NetServerPort)), platform::kSessionOk);
    const uint16_t a_groups[] = {kInstructorGroupHydraulics, kInstructorGroupElectrics,
                                 kInstructorGroupAvionics, kInstructorGroupFlightSurfaces};
    for (uint16_t group : a_groups) a.Send(Request(kInstructorDataRequest, group));
    a.Send(Request(kInstructorSetValue, kInstructorGroupAvionics, 0, 0));
    b.Send(Request(kInstructorDataRequest, kInstructorGroupPowerplants));
    b.Send(Request(kInstructorAcknowledge, 0));  // not a request: no reply
    b.Send(Request(kInstructorDataRequest, kInstructorGroupHydraulics));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits until all 8 sends (5 from a, 3 from b) sit in the ring, so one call to
    // InstructorProcessMessage has to handle them all.
    while (InstructorReceiveHead.load() - InstructorReceiveTail.load() < 8 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(InstructorReceiveHead.load() - InstructorReceiveTail.load(), 8u);

    // One tick's pass: the replies it queued all go out after it, unasked.
    InstructorProcessMessage();
    ASSERT_TRUE(a.WaitFor(5));
    ASSERT_TRUE(b.WaitFor(2));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(+a.Reply(i).kind, kInstructorDataReply);
        EXPECT_EQ(+a.Reply(i).group, a_groups[i]);
    }
    EXPECT_EQ(+a.Reply(4).kind, kInstructorAcknowledge);
    EXPECT_EQ(+b.Reply(0).group, kInstructorGroupPowerplants);
    EXPECT_EQ(+b.Reply(1).group, kInstructorGroupHydraulics);
    for (const platform::SessionHostStats& s : platform::HostedSessions()) {
        if (s.port != NetServerPort) continue;
        uint64_t sent = 0;
        for (const platform::SessionPeerStats& peer : s.peers) sent += peer.frames_sent;
        // Eight messages arrived and the acknowledge got no answer, so 7 replies were sent, plus
        // one handshake answer per client.
        EXPECT_EQ(sent, 2u + 7u);  // the two handshake answers and the replies
        EXPECT_EQ(s.frames_dropped, 0u);
    }
}

// The session is "VUD4A77RA" and the server calls itself "Server"; a panel
// that names no session still finds it by the application identifier.
TEST_F(InstructorServerTest, TheSessionIsNamedAndAPanelGivingNoNameFindsIt) {
    EXPECT_STREQ(NetServerSessionName, "VUD4A77RA");
    const uint16_t port = static_cast<uint16_t>(NetServerPort);
    Client panel;  // as the instructor panel connects: no session name
    ASSERT_EQ(panel.Connect(port), platform::kSessionOk);
    auto noop = [](platform::SessionEvent, platform::PlayerId, const uint8_t*, size_t) {};
    auto named = platform::CreateSessionClient();
    ASSERT_EQ(
        named->Connect("127.0.0.1", port, platform::kInstructorAppId, noop, 5000, {}, "VUD4A77RA"),
        platform::kSessionOk);
    EXPECT_EQ(named->ServerName(), "Server");
    auto other = platform::CreateSessionClient();
    // "Server" is the server's own name, not the session name, so a client asking for it as the
    // session is refused.
    EXPECT_EQ(
        other->Connect("127.0.0.1", port, platform::kInstructorAppId, noop, 5000, {}, "Server"),
        platform::kSessionRefused);
    bool found = false;
    for (const platform::SessionHostStats& s : platform::HostedSessions()) {
        if (s.port != port) continue;
        found = true;
        EXPECT_EQ(s.session_name, "VUD4A77RA");
        EXPECT_EQ(s.server_name, "Server");
    }
    EXPECT_TRUE(found);
    panel.Send(Request(kInstructorDataRequest, kInstructorGroupAvionics));
    TickUntil({&panel}, 1);
    EXPECT_EQ(panel.Count(), 1u);
}

TEST_F(InstructorServerTest, StopFreesThePortForANewStart) {
    // The second stop has nothing to close and must leave the state unchanged.
    NetServerStop();
    NetServerStop();
    Client late;
    EXPECT_EQ(late.Connect(static_cast<uint16_t>(NetServerPort)), platform::kSessionNoHost);
    // Hosts again on the same port with the kept session object.
    InstructorLinkStart();
    ASSERT_NE(NetServerHosting.load(), 0);
    Client c;
    ASSERT_EQ(c.Connect(static_cast<uint16_t>(NetServerPort)), platform::kSessionOk);
}

}  // namespace
}  // namespace zu
