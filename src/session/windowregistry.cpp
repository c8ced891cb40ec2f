/*
 * Builds the three window lists, whose creators read factory_ through this at each call, so
 * setFactory also takes effect for existing lists; with a null factory they give nullptr and the
 * list records its not-found text.
 */
#include "session/windowregistry.h"

WindowRegistry::WindowRegistry(IWindowFactory* factory)
    : channels(QStringLiteral("Channel %1 not found"),
               [this](const QString& room) {
                   return factory_ ? factory_->createChannelWindow(room) : nullptr;
               }),
      dialogs(QStringLiteral("Dialog with %1 not found"),
              [this](const QString& nickname) {
                  return factory_ ? factory_->createDialogWindow(nickname) : nullptr;
              }),
      whois(QStringLiteral("Whois about %1 not found"),
            [this](const QString& nickname) {
                return factory_ ? factory_->createWhoisWindow(nickname) : nullptr;
            }),
      factory_(factory) {}
