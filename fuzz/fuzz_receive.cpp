// Arbitrary bytes from a hostile server, through the whole receive path of a client that is
// either in the middle of its login or already logged in.
#include "protocol/clsquorvix.h"
#include "support/fakechatsocket.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t control = data[0];
    ++data;
    --size;

    FakeChatSocket socket;
    clsQuorvix client(&socket);
    // Handlers that answer while a line is parsed, as the session form's do.
    QObject::connect(&client, &clsQuorvix::EventReceived, &client,
                     [&client](const ServerMessage& m) {
                         if (const auto* said = std::get_if<srv::ChannelMessage>(&m)) {
                             client.TalkInChannel(said->Channel, said->Text);
                         }
                     });
    QObject::connect(&client, &clsQuorvix::LoginError, &client, [&client](qint16) {
        client.Login(QStringLiteral("h"), 1, QStringLiteral("fuzz"), QString());
    });
    client.Login(QStringLiteral("h"), 1, (control & 1) ? QStringLiteral("fuzz") : QString(),
                 (control & 2) ? QStringLiteral("pw") : QString());
    socket.acceptConnection();
    if (control & 4) {
        socket.serverSend("]fuzz#0#1\n");
    }
    // Cut the input into reads of a size the input chooses, so lines split anywhere.
    const size_t chunk = 1 + (control >> 3) * 3;
    for (size_t pos = 0; pos < size; pos += chunk) {
        const size_t n = size - pos < chunk ? size - pos : chunk;
        socket.serverSend(
            QByteArray(reinterpret_cast<const char*>(data + pos), static_cast<qsizetype>(n)));
    }
    return 0;
}
