#pragma once

#include <QGroupBox>
#include <QObject>
#include <QString>

#include <memory>

#include <gtest/gtest.h>

// The child of root with that object name, as tools that drive the program find it; a test
// that needs a part the window lacks fails here with the name instead of crashing later.
template <typename T>
T* named(const QObject* root, const QString& name) {
    T* found = root ? root->findChild<T*>(name) : nullptr;
    if (!found) {
        ADD_FAILURE() << "no child named " << name.toStdString();
    }
    return found;
}

template <typename T>
T* named(const QObject* root, const char* name) {
    return named<T>(root, QString::fromLatin1(name));
}

template <typename T, typename Owner>
T* named(const std::unique_ptr<Owner>& root, const char* name) {
    return named<T>(root.get(), name);
}

// A page of the options window by its index ("fraOptions(i)").
inline QGroupBox* optionsPage(const QObject* window, int index) {
    return named<QGroupBox>(window, QStringLiteral("fraOptions(%1)").arg(index));
}

// The index of the page the options window shows; -1 when it shows none.
inline int visibleOptionsPage(const QObject* window) {
    const QString prefix = QStringLiteral("fraOptions(");
    for (const QGroupBox* page : window->findChildren<QGroupBox*>()) {
        if (page->objectName().startsWith(prefix) && !page->isHidden()) {
            return page->objectName().mid(prefix.size()).chopped(1).toInt();
        }
    }
    return -1;
}
