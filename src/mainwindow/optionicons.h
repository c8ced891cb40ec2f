#pragma once

#include <QIcon>
#include <QString>

// The option tree's pictures by key ("ordner-zu", "note", "shell", ...), drawn at run time;
// selectedImage is shown while the node is selected.
QIcon OptionTreeIcon(const QString& image, const QString& selectedImage);
