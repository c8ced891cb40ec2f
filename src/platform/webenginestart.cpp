#include "platform/webenginestart.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

// The web engine library, once linked, makes a shared OpenGL context when the application
// object is built, and on a desktop without a graphics card that loads a software OpenGL stack
// of some 50 MB, at start, for web views that most sessions never open. Nothing else here draws
// with OpenGL. So the X11 platform is started without its OpenGL integration (the shared
// context then stays empty, as on the offscreen platform), and Qt Quick, which hosts the web
// views, draws in software; the engine sees no usable OpenGL and composes its pages in
// software too. A user who wants OpenGL back sets QT_XCB_GL_INTEGRATION themselves.
void PrepareWebEngine() {
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool PageViewsUseOpenGL() {
    return QQuickWindow::graphicsApi() != QSGRendererInterface::Software;
}
