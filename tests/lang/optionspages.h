#pragma once

#include "support/named.h"

#include <QGroupBox>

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
