#pragma once

#include <QObject>
#include <QStringList>

#include "protocol/clsquorvix.h"
#include "protocol/servermessage.h"

#include <variant>

// "Name(arg|arg|...)" of one message, as the recorder writes it.
QString DescribeMessage(const ServerMessage& m);

// Writes every event of a protocol client as one text, "Name(arg|arg|...)", so a test can
// compare a whole sequence at once. Booleans read "true"/"false". DataReceived and DataSent
// are recorded only when asked for, as they accompany every line.
class EventRecorder : public QObject {
    Q_OBJECT
public:
    explicit EventRecorder(clsQuorvix* client, bool withRawLines = false);

    QStringList events;
    QStringList take();

private:
    void add(const char* name, const QStringList& args);
};

// Calls handler with every event of type Event that the client raises.
template <typename Event, typename Handler>
QMetaObject::Connection connectEvent(clsQuorvix* client, QObject* context, Handler handler) {
    return QObject::connect(client, &clsQuorvix::EventReceived, context,
                            [handler](const ServerMessage& m) {
                                if (const auto* e = std::get_if<Event>(&m)) {
                                    handler(*e);
                                }
                            });
}
