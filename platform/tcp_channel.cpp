/*
 * Adapts a TcpConnection to the SyncChannel interface, so its user needs to know nothing of
 * sockets. The wrapper keeps no state of its own: calls go straight through to the connection, and
 * only the state enum needs translating.
 */
#include "platform/tcp_channel.h"

namespace {

class TcpChannel final : public SyncChannel {
public:
    explicit TcpChannel(std::unique_ptr<TcpConnection> c) : c_(std::move(c)) {}
    State state() override
    {
        switch (c_->state()) {
        case TcpConnection::State::Connecting:
            return State::Connecting;
        case TcpConnection::State::Open:
            return State::Open;
        case TcpConnection::State::Closed:
            break;
        }
        return State::Closed;
    }
    void send(std::string_view bytes) override { c_->send(bytes); }
    size_t unsent() const override { return c_->unsent(); }
    size_t receive(uint8_t* buffer, size_t size) override { return c_->receive(buffer, size); }
    std::string closeReason() const override { return c_->closeReason(); }

private:
    std::unique_ptr<TcpConnection> c_;
};

}  // namespace

std::unique_ptr<SyncChannel> openTcpChannel(const std::vector<TcpAddress>& addresses)
{
    // The channel takes ownership, so destroying it also destroys the connection and its socket.
    return std::make_unique<TcpChannel>(TcpConnection::open(addresses));
}
