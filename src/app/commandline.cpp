/*
 * Turns the argument list into an action and an optional server name, and supplies the texts for
 * the version and help actions.
 */
#include "app/commandline.h"

#include "buildsettings.h"

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine result;
    // arguments[0] is the program itself; the first of the two options wins, like most tools.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A bare "--" ends the reading, so even --help behind it has no effect here.
        if (argument == QLatin1String("--")) {
            break;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.action = Action::PrintHelp;
            return result;
        }
        if (argument == QLatin1String("--version")) {
            result.action = Action::PrintVersion;
            return result;
        }
        const QLatin1String server("--server");
        // Advancing i keeps the name from being read as an option itself. A trailing "--server"
        // without a name is ignored, and of several server options the last one wins.
        if (argument == server && i + 1 < arguments.size()) {
            result.server = arguments.at(++i);
        } else if (argument.startsWith(server + QLatin1Char('='))) {
            // For "--server=local" the 8 characters of the option plus 1 for the equals sign are
            // skipped, leaving "local".
            result.server = argument.mid(server.size() + 1);
        }
    }
    return result;
}

QString VersionBanner() {
    return QStringLiteral("VelmoraQX %1").arg(QLatin1String(buildsettings::kVersionText));
}

QString HelpText(const QString& programName) {
    return QStringLiteral(
               "Aufruf: %1 [Option]\n"
               "%2 - der velmorisch komfortable Quorvix-Chat-Client\n"
               "\n"
               "  --help, -h   zeigt diese Hilfe\n"
               "  --version    zeigt die Programmversion\n"
               "  --server NAME  wählt im Login-Fenster den Server NAME vor\n"
               "\n"
               "Einstellungen, Protokolle und Sprachdateien liegen im Programmordner; ist er\n"
               "nicht beschreibbar, im Datenordner des Benutzers (~/.local/share/VelmoraQX).\n")
        .arg(programName, VersionBanner());
}
