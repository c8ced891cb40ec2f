#pragma once

#include <QObject>
#include <QStringList>

class clsQuorvix;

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
