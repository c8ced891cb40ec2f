#pragma once

#include <QString>

// Desktop notifications ("anna in Lobby: hallo me"). Where the desktop offers no notification
// service, nothing is shown and nothing fails.
class INotifier {
public:
    virtual ~INotifier() = default;
    virtual void notify(const QString& title, const QString& body) = 0;
};
