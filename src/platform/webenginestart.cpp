#include "platform/webenginestart.h"

#include <QCoreApplication>

void PrepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
