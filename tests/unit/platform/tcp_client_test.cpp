// The client's connection, against listeners of the test's own on
// 127.0.0.1: a refused connect is closed with its reason (on Windows seen
// through select, which sees it on every version), every address of a name
// is tried in turn (the next as soon as one refuses, or once one has not
// answered for kNextAddressSeconds), and names are looked up to all their
// addresses or one line.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp_client.h"
#include "unit/platform/tcp_listener.h"

namespace {

using State = TcpConnection::State;
using Clock = std::chrono::steady_clock;

std::vector<TcpAddress> at(uint16_t port)
{
    std::string error;
    std::vector<TcpAddress> addresses = TcpConnection::resolve("127.0.0.1", port, &error);
    EXPECT_EQ(1u, addresses.size()) << error;
    return addresses;
}

// The state once it is no longer Connecting, or after `seconds`.
State settle(TcpConnection& c, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    State s = c.state();
    while (s == State::Connecting && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        s = c.state();
    }
    return s;
}

// A port that refuses: a listener's, closed.
uint16_t refusingPort()
{
    TestListener gone;
    const uint16_t port = gone.port();
    gone.stop();
    return port;
}

TEST(TcpClient, ARefusedConnectIsClosedWithItsReason)
{
    std::unique_ptr<TcpConnection> c = TcpConnection::open(at(refusingPort()));
    EXPECT_EQ(State::Closed, settle(*c, 30.0));
    EXPECT_EQ("Connection refused", c->closeReason());
    // Closed for good, and quiet.
    uint8_t byte = 0;
    EXPECT_EQ(0u, c->receive(&byte, 1));
    EXPECT_EQ(State::Closed, c->state());
}

TEST(TcpClient, EveryAddressIsTriedInTurn)
{
    TestListener listening;
    // A listener with room for one connection not yet accepted, and that
    // one taken: the system answers no further connect (the packets of a
    // host that drops them).
    TestListener full(0);
    std::unique_ptr<TcpConnection> filler = TcpConnection::open(at(full.port()));
    ASSERT_EQ(State::Open, settle(*filler, 30.0));
    std::unique_ptr<TcpConnection> probe = TcpConnection::open(at(full.port()));
    const bool hangs = settle(*probe, 2 * TcpConnection::kNextAddressSeconds) == State::Connecting;

    const uint16_t refused = refusingPort();
    const struct {
        const char* what;
        std::vector<uint16_t> ports;
        State state;
        double leastSeconds;  // before it got there
    } cases[] = {
        {"one that refuses, then one that listens", {refused, listening.port()}, State::Open, 0.0},
        {"one that does not answer, then one that listens", {full.port(), listening.port()}, State::Open,
         TcpConnection::kNextAddressSeconds},
        {"two that refuse", {refused, refused}, State::Closed, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.leastSeconds > 0.0 && !hangs) {
            ADD_FAILURE() << "the full listener answered: no unanswered connect here";
            continue;
        }
        std::vector<TcpAddress> addresses;
        for (uint16_t port : c.ports)
            addresses.push_back(at(port).front());
        const auto start = Clock::now();
        std::unique_ptr<TcpConnection> connection = TcpConnection::open(addresses);
        EXPECT_EQ(c.state, settle(*connection, 30.0)) << connection->closeReason();
        EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), c.leastSeconds);
    }
}

TEST(TcpClient, ANameGivesAllItsAddressesOrOneLine)
{
    std::string error;
    const std::vector<TcpAddress> local = TcpConnection::resolve("localhost", 1338, &error);
    ASSERT_FALSE(local.empty()) << error;
    for (const TcpAddress& a : local)
        EXPECT_EQ("localhost:1338", a.text);
    EXPECT_EQ("[::1]:1338", TcpConnection::resolve("::1", 1338, &error).front().text);
    EXPECT_TRUE(TcpConnection::resolve("no-such-host.invalid", 1338, &error).empty());
    EXPECT_EQ(0u, error.find("cannot find the address of no-such-host.invalid: ")) << error;
    EXPECT_EQ(std::string::npos, error.find('\n')) << error;
}

}  // namespace
