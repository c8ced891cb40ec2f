#pragma once

#include "serverconfig.h"

#include <QString>
#include <QStringList>

#include <optional>

class QCoreApplication;

struct LaunchOptions {
    ServerConfig config;
    QString adminNick;  // empty: no administrator account is touched
    QString adminPassword;
};

// Reads the command line (and QUORVIXD_ADMIN); prints help or an error and returns nullopt
// when the server should not start.
std::optional<LaunchOptions> parseLaunchOptions(const QCoreApplication& app);
