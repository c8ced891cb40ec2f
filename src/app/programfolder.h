#pragma once

#include <QString>

// The folder the program keeps its INI files, logs, store and language packs in: the folder of
// the executable, as the program has always done, unless the program was installed somewhere
// the user cannot write (/usr/bin). Then the user's data folder takes that role, so an
// installed program keeps working with the same files, just elsewhere.
QString ChooseProgramFolder(const QString& executableFolder, const QString& userDataFolder);

// "$XDG_DATA_HOME/VelmoraQX" (~/.local/share/VelmoraQX), the folder that also holds the key
// for saved passwords.
QString DefaultUserDataFolder();

// An installed program ships its language packs in a shared, read-only folder; they are copied
// into the user's folder where missing, so the options window lists them. Nothing is replaced:
// a user's own or edited pack stays.
void SeedLanguagePacks(const QString& sharedFolder, const QString& folder);

// "<prefix>/share/velmoraqx" for an executable in "<prefix>/bin".
QString InstalledDataFolder(const QString& executableFolder);
