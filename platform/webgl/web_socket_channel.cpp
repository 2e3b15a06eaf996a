/*
 * Carries the byte stream of a sync editor over a browser WebSocket, behind the SyncChannel
 * interface. Browser events drive the receiving side: the static callbacks change the state and
 * append arriving bytes to a queue, and receive() later copies them out without waiting. Sending
 * goes the other way, through a buffer that cuts the caller's bytes into one message per command.
 * A caller checks the address with browserUrlProblem() before openWebSocketChannel(), which ties
 * the socket's lifetime to the channel it returns.
 */
#include "platform/webgl/web_socket_channel.h"

#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sync/editor_protocol.h"

namespace {

// Bytes that arrived and were not read yet. The page reads them each frame;
// an editor that sends more than this in between is flooding it.
constexpr size_t kMaxQueued = 16u << 20;

// Why a socket closed, from its close code: browsers give no more than that
// for a refused or broken connection.
std::string closeText(unsigned short code, const char* reason)
{
    std::string text;
    switch (code) {
    case 1000:
        text = "closed by the editor";
        break;
    case 1001:
        text = "the editor went away";
        break;
    case 1006:
        text = "refused, or ended without a close";
        break;
    default:
        text = "closed with code " + std::to_string(code);
        break;
    }
    // The editor's own words follow the text for the code: 1001 with reason "restart" gives "the
    // editor went away: restart".
    if (reason && *reason)
        text += std::string(": ") + reason;
    return text;
}

class WebSocketChannel final : public SyncChannel {
public:
    // The callbacks hold `this` as their user pointer, so the object must keep its address until
    // the destructor detaches them.
    explicit WebSocketChannel(EMSCRIPTEN_WEBSOCKET_T socket) : socket_(socket)
    {
        emscripten_websocket_set_onopen_callback(socket_, this, onOpen);
        emscripten_websocket_set_onmessage_callback(socket_, this, onMessage);
        emscripten_websocket_set_onclose_callback(socket_, this, onClose);
    }
    ~WebSocketChannel() override
    {
        if (state_ != State::Closed)
            emscripten_websocket_close(socket_, 1000, "");
        // Detaches the callbacks: the close event comes later and must not
        // reach a deleted channel.
        emscripten_websocket_delete(socket_);
    }

    State state() override { return state_; }

    void send(std::string_view bytes) override
    {
        // Bytes given before the socket opens are dropped, not kept for later, and do not count as
        // the greeting.
        if (state_ != State::Open)
            return;
        if (!greeted_) {
            // The greeting is the first thing sent, as text.
            greeted_ = true;
            // The whole of `bytes` becomes one message, so the greeting must come in a single
            // call. The copy supplies the terminating zero that a string_view does not promise.
            emscripten_websocket_send_utf8_text(socket_, std::string(bytes).c_str());
            return;
        }
        commands_.append(bytes);
        size_t at = 0;
        // A size of 0 means that no whole command is left and ends the loop. With a 5-byte command
        // and 2 bytes of the next one buffered, one 5-byte message goes out and the 2 bytes wait
        // for the next call.
        while (const size_t n = editor_protocol::playerCommandSize(std::string_view(commands_).substr(at))) {
            emscripten_websocket_send_binary(socket_, commands_.data() + at, uint32_t(n));
            at += n;
        }
        commands_.erase(0, at);
    }

    size_t unsent() const override
    {
        unsigned long long buffered = 0;
        emscripten_websocket_get_buffered_amount(socket_, &buffered);
        return size_t(buffered) + commands_.size();
    }

    // Does not look at the state, so bytes that came before a close can still be read after it.
    // Returns 0 when nothing is waiting.
    size_t receive(uint8_t* buffer, size_t size) override
    {
        const size_t n = std::min(size, incoming_.size() - read_);
        std::memcpy(buffer, incoming_.data() + read_, n);
        read_ += n;
        // What has been read goes once it is most of the queue.
        if (read_ > 0 && read_ >= incoming_.size() / 2) {
            incoming_.erase(incoming_.begin(), incoming_.begin() + std::ptrdiff_t(read_));
            read_ = 0;
        }
        return n;
    }

    std::string closeReason() const override { return reason_; }

private:
    static EM_BOOL onOpen(int, const EmscriptenWebSocketOpenEvent*, void* self)
    {
        static_cast<WebSocketChannel*>(self)->state_ = State::Open;
        return EM_TRUE;
    }

    static EM_BOOL onMessage(int, const EmscriptenWebSocketMessageEvent* e, void* data)
    {
        auto* self = static_cast<WebSocketChannel*>(data);
        if (self->state_ == State::Closed)
            return EM_TRUE;
        // A text message arrives with a terminating zero added.
        const uint32_t n = e->isText && e->numBytes > 0 ? e->numBytes - 1 : e->numBytes;
        // Only unread bytes count towards the limit, and reaching it exactly is still accepted.
        if (self->incoming_.size() - self->read_ + n > kMaxQueued) {
            self->reason_ = "the editor sent more than " + std::to_string(kMaxQueued >> 20) + " MiB at once";
            // Set here, ahead of the browser's close event, so that onClose keeps this reason and
            // later messages are ignored.
            self->state_ = State::Closed;
            emscripten_websocket_close(self->socket_, 1009, "too much at once");
            return EM_TRUE;
        }
        self->incoming_.insert(self->incoming_.end(), e->data, e->data + n);
        return EM_TRUE;
    }

    static EM_BOOL onClose(int, const EmscriptenWebSocketCloseEvent* e, void* data)
    {
        auto* self = static_cast<WebSocketChannel*>(data);
        if (self->state_ != State::Closed)
            self->reason_ = closeText(e->code, e->reason);
        self->state_ = State::Closed;
        return EM_TRUE;
    }

    EMSCRIPTEN_WEBSOCKET_T socket_;
    State state_ = State::Connecting;
    bool greeted_ = false;
    std::string commands_;  // the start of a command not yet whole
    std::vector<uint8_t> incoming_;
    // Index of the first unread byte in incoming_; it never passes the end, so the size
    // subtractions cannot wrap.
    size_t read_ = 0;
    std::string reason_;
};

EM_JS(int, jsPageIsSecure, (), { return window.location.protocol === 'https:' ? 1 : 0; });

// Returns 0 for an accepted address, otherwise the parser's message in memory from _malloc, which
// the caller must free.
EM_JS(char*, jsUrlProblem, (const char* url), {
    try {
        new URL(UTF8ToString(url));
        return 0;
    } catch (e) {
        const text = String(e.message || e);
        const size = lengthBytesUTF8(text) + 1;
        const out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    }
});

}  // namespace

std::unique_ptr<SyncChannel> openWebSocketChannel(const std::string& url, std::string* error)
{
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) {
        *error = "this browser cannot open a WebSocket (" + std::to_string(socket) + ")";
        return nullptr;
    }
    return std::make_unique<WebSocketChannel>(socket);
}

std::string browserUrlProblem(const std::string& url)
{
    char* raw = jsUrlProblem(url.c_str());
    if (!raw)
        return {};
    std::string problem(raw);
    std::free(raw);
    return problem;
}

bool pageIsSecure()
{
    return jsPageIsSecure() != 0;
}
