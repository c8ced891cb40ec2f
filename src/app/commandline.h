#pragma once

#include <QString>
#include <QStringList>

// The only options the client itself reads; everything else is left to Qt (-platform, -style,
// ...), so a user's usual Qt switches keep working.
struct CommandLine {
    enum class Action { Run, PrintVersion, PrintHelp };
    Action action = Action::Run;

    static CommandLine parse(const QStringList& arguments);
};

// "VelmoraQX 0.5.0a" and the German usage text printed by --version and --help.
QString VersionBanner();
QString HelpText(const QString& programName);
