#pragma once

#include <QString>
#include <QStringList>

// Tab completion of nicknames in a channel's talk line. The word before the caret is completed
// from the room's users (prefix, without regard to letter case); further Tabs on the line just
// completed cycle through the other candidates. At the start of a line the nickname gets ": "
// (the usual way to address someone), elsewhere a blank.
class NickCompleter {
public:
    struct Edit {
        QString text;
        int caret = 0;
        bool changed = false;
    };

    Edit complete(const QString& text, int caret, const QStringList& users);
    // Whether there is a word right before the caret to complete.
    static bool hasWordBefore(const QString& text, int caret);
    // Any other key ends a cycle; the next Tab starts from what is typed then.
    void reset() { cycling_ = false; }

private:
    Edit apply(const QString& nick);

    bool cycling_ = false;
    QString before_;  // text before the completed word
    QString after_;   // text after the caret when the cycle began
    QStringList candidates_;
    int index_ = 0;
    Edit last_;
};
