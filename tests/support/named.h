#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

// The child of root with that object name, as tools that drive the program find it; a test
// that needs a part the window lacks fails here with the name instead of crashing later.
template <typename T>
T* named(const QObject* root, const char* name) {
    T* found = root ? root->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found) {
        ADD_FAILURE() << "no child named " << name;
    }
    return found;
}
