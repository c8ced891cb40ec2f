/*
 * Describes the options tree as data and answers questions about it without touching a widget. A
 * flat table of pages is expanded once into folder and page nodes, and callers share that list by
 * reference. The remaining functions keep no state: they work on the node keys built here, of the
 * form "folder:page", or on plain sizes in twips.
 */
#include "mainwindow/optionstree.h"

namespace {

// Each row stands for one page. A folder has no row of its own; it comes from the row that carries
// folderText.
struct Row {
    const char* folderKey;
    const char* folderText;  // only on a folder's first row
    const char* pageKey;
    const char* pageText;
    const char* image;
    const char* selectedImage;  // "" = the image
};

// Keep a folder's rows together with the titled one first, because nodes are added in row order.
// Page keys such as "prefs" and "log" repeat between folders, so only the combined key identifies
// a page.
const Row kRows[] = {
    {"general", "Allgemein", "start", "Start", "note", ""},
    {"general", nullptr, "login", "Login", "connection", ""},
    {"general", nullptr, "debug", "Debug", "shell", ""},
    {"general", nullptr, "lang", "Sprache", "note", ""},
    {"chat", "Chat", "automsgs", "Auto-Nachrichten", "note", ""},
    {"chat", nullptr, "autojoin", "Auto-Join", "note", ""},
    {"chat", nullptr, "korrektur", "Korrektur", "note", ""},
    {"chat", nullptr, "highlight", "Highlighting", "note", ""},
    {"chat", nullptr, "log", "Logs", "note-leer", "note-text"},
    {"chat", nullptr, "servermsgs", "Servernachrichten", "note", ""},
    {"chat", nullptr, "quickbuttons", "Quick-Buttons", "note", ""},
    {"chat", nullptr, "design", "Design", "note", ""},
    {"dias", "Dialoge", "prefs", "Einstellungen", "sprechblase", "sprechblase-rot"},
    {"dias", nullptr, "autoanswer", "Auto-Antworten", "note", ""},
    {"dias", nullptr, "log", "Logs", "note-leer", "note-text"},
    {"dias", nullptr, "quickbuttons", "Quick-Buttons", "note", ""},
    {"dias", nullptr, "design", "Design", "note", ""},
    {"browser", "Browser", "prefs", "Einstellungen", "inet", ""},
    {"browser", nullptr, "favos", "Favoriten", "favos", ""},
    {"script", "Skript", "editor", "Editor", "script-gruen", "script-gelb"},
    {"script", nullptr, "prefs", "Einstellungen", "note", ""},
    {"wordinfo", "Wort-Informationen", "prefs", "Einstellungen", "note", ""},
    {"box", "Multimedia-Box", "prefs", "Einstellungen", "note", ""},
    {"mp3", "MP3-Player", "pref", "Einstellungen", "note", ""},
    {"mp3", nullptr, "playlist", "Playlist", "speaker-on", ""},
};

QList<OptionNode> buildNodes() {
    QList<OptionNode> nodes;
    for (const Row& row : kRows) {
        const QString folder = QString::fromLatin1(row.folderKey);
        if (row.folderText) {
            nodes.append({folder, QString(), QString::fromUtf8(row.folderText),
                          QStringLiteral("ordner-zu"), QStringLiteral("ordner-auf")});
        }
        const QString image = QString::fromLatin1(row.image);
        const QString selected =
            *row.selectedImage ? QString::fromLatin1(row.selectedImage) : image;
        // "chat" and "log" become the key "chat:log" with the parent "chat". OptionPageFor()
        // compares against these same strings, so a key renamed in the table has to be renamed
        // there too.
        nodes.append({folder + QLatin1Char(':') + QString::fromLatin1(row.pageKey), folder,
                      QString::fromUtf8(row.pageText), image, selected});
    }
    return nodes;
}

}  // namespace

const QList<OptionNode>& OptionTreeNodes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static const QList<OptionNode> nodes = buildNodes();
    return nodes;
}

// The whole key has to match, including case: "chat:log" gives 8 and "dias:log" 9, while
// "chat:design" or the bare folder "chat" gives 0.
int OptionPageFor(const QString& nodeKey) {
    if (nodeKey == QLatin1String("general:start")) return 1;
    if (nodeKey == QLatin1String("general:login")) return 2;
    if (nodeKey == QLatin1String("general:debug")) return 3;
    if (nodeKey == QLatin1String("general:lang")) return 4;
    if (nodeKey == QLatin1String("chat:autojoin")) return 5;
    if (nodeKey == QLatin1String("chat:highlight")) return 6;
    if (nodeKey == QLatin1String("chat:korrektur")) return 7;
    if (nodeKey == QLatin1String("chat:log")) return 8;
    if (nodeKey == QLatin1String("dias:log")) return 9;
    return 0;
}

QString OptionPlaceholderCaption(const QString& nodeKey, const QString& nodeText,
                                 const QString& parentText) {
    // Only page keys contain a colon. "chat" yields "Chat" and ignores parentText, while
    // "chat:design" yields "Chat / Design".
    if (!nodeKey.contains(QLatin1Char(':'))) {
        return nodeText;
    }
    return parentText + QStringLiteral(" / ") + nodeText;
}

OptionsLayout OptionsLayoutFor(int outerHeightTwips, int outerWidthTwips) {
    // Zero is kept as a real size; only negative results become -1. An outer height of 560 gives
    // the tree 30, but the page would get -35 and is therefore reported as -1.
    const auto size = [](int value) { return value >= 0 ? value : -1; };
    return {size(outerHeightTwips - 530), size(outerHeightTwips - 595),
            size(outerWidthTwips - 2970)};
}
