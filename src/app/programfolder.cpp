#include "app/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// A real probe rather than the mode bits: what counts is whether files can be made here
// (root, ACLs and read-only mounts all answer differently from the bits).
bool folderIsWritable(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        return false;
    }
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".velmoraqx-probe-XXXXXX")));
    return probe.open();
}

}  // namespace

QString ChooseProgramFolder(const QString& executableFolder, const QString& userDataFolder) {
    // The start routine refuses the root folder with a message of its own; a fallback must not
    // hide that.
    if (executableFolder.endsWith(QLatin1Char('/')) || folderIsWritable(executableFolder) ||
        userDataFolder.isEmpty()) {
        return executableFolder;
    }
    if (!QDir().mkpath(userDataFolder)) {
        return executableFolder;
    }
    QFile::setPermissions(userDataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QDir(userDataFolder).absolutePath();
}

QString DefaultUserDataFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/VelmoraQX");
}

void SeedLanguagePacks(const QString& sharedFolder, const QString& folder) {
    if (sharedFolder.isEmpty() || QDir(sharedFolder) == QDir(folder)) {
        return;
    }
    const QDir shared(sharedFolder);
    const QStringList packs =
        shared.entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Readable);
    for (const QString& name : packs) {
        const QString target = QDir(folder).filePath(name);
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) {
            QFile::copy(shared.filePath(name), target);
        }
    }
}

QString InstalledDataFolder(const QString& executableFolder) {
    return QDir::cleanPath(executableFolder + QStringLiteral("/../share/velmoraqx"));
}
