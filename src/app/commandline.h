#pragma once

#include <QString>
#include <QStringList>

// The only options the client itself reads; everything else is left to Qt (-platform, -style,
// ...), so a user's usual Qt switches keep working.
struct CommandLine {
    enum class Action { Run, PrintVersion, PrintHelp };
    Action action = Action::Run;
    // "--server NAME" or "--server=NAME": the login window's server entry to preselect, by its
    // caption (the start script picks the local development server with it).
    QString server;

    static CommandLine parse(const QStringList& arguments);
};

// "VelmoraQX 0.5.0a" and the German usage text printed by --version and --help.
QString VersionBanner();
QString HelpText(const QString& programName);
