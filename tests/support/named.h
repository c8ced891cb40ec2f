#pragma once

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
