#pragma once

#include <QHash>
#include <QString>

// Language packs applied to windows: a pack's section for a window replaces the window's
// caption, the captions and tool tips of its named controls, and the window's string table in
// LangStrings (App().LangStrings; CurrentLangFile is App().CurrentLangFile).

// A window as a pack sees it. Control names are the designed names ("lblFriends",
// "mnuUserLevel(3)"); an unknown name, or a property the control does not have, is passed over.
class ILangTarget {
public:
    virtual ~ILangTarget() = default;
    // The window's designed name, used when no window key is given ("frmMain").
    virtual QString langWindowName() const = 0;
    virtual void setLangCaption(const QString& caption) = 0;
    virtual void setLangControlCaption(const QString& control, const QString& text) = 0;
    virtual void setLangControlToolTip(const QString& control, const QString& text) = 0;
    // Every entry of the pack is set: the window lays itself out once for all of them.
    virtual void langApplied() {}
};

// A pack is a file a user may fetch from anywhere; real packs hold a few kilobytes, so a file
// above this size is no pack and is refused before anything of it is read.
inline constexpr qint64 kMaxLanguagePackBytes = 1024 * 1024;
bool IsLanguagePackTooLarge(const QString& path);

// Applies every whole section of the pack whose key equals windowKey (empty: the window's name)
// to the window, in file order, so a later section wins. True when the file is a version 3 pack,
// whether or not it holds such a section; false for anything else (missing file, a folder,
// a device, a file over kMaxLanguagePackBytes, wrong magic or version), which changes nothing.
bool ApplyLanguagePack(ILangTarget& window, const QString& path, const QString& windowKey);

// Sets CurrentLangFile and applies the pack to the main window.
void LoadLanguagePack(const QString& path, ILangTarget* mainWindow);

// The text under key (any letter case) in the string table of windowKey (empty: the window's
// name); fallback when there is no such table or key.
QString GetLangString(const ILangTarget& window, const QString& key, const QString& fallback,
                      const QString& windowKey);
