#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Takes permissions away from a file or folder for the guard's life. A process running as root
// passes permission checks anyway, so the guard also drops the two override capabilities from
// the calling thread's effective set; they stay permitted and come back in the destructor.
class PermissionGuard {
public:
    PermissionGuard(const QString& path, mode_t mode) : path_(QFile::encodeName(path)) {
        struct stat st {};
        if (::stat(path_.constData(), &st) == 0) {
            oldMode_ = st.st_mode & 07777;
            changed_ = ::chmod(path_.constData(), mode) == 0;
        }
        if (::geteuid() == 0 && capabilities(data_)) {
            savedEffective_ = data_[0].effective;
            data_[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            dropped_ = setCapabilities(data_);
        }
    }
    ~PermissionGuard() {
        if (dropped_) {
            data_[0].effective = savedEffective_;
            setCapabilities(data_);
        }
        if (changed_) {
            ::chmod(path_.constData(), oldMode_);
        }
    }
    PermissionGuard(const PermissionGuard&) = delete;
    PermissionGuard& operator=(const PermissionGuard&) = delete;

    // Whether a new file can still be made in the folder (then the guard has no effect here,
    // for example on a file system that ignores modes).
    static bool canCreateIn(const QString& folder) {
        QFile probe(QDir(folder).filePath(QStringLiteral(".probe")));
        if (!probe.open(QIODevice::WriteOnly)) {
            return false;
        }
        probe.close();
        probe.remove();
        return true;
    }

private:
    static bool capabilities(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool setCapabilities(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    QByteArray path_;
    mode_t oldMode_ = 0;
    bool changed_ = false;
    __user_cap_data_struct data_[2] = {};
    quint32 savedEffective_ = 0;
    bool dropped_ = false;
};
