# The desktop client. vqx_session holds the window logic that needs no display (session router,
# login state, window registry, task bar, page texts) on Qt Core only; vqx_desktop the widgets.
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets OpenGLWidgets Quick WebEngineWidgets DBus)

add_library(vqx_session STATIC
  session/windowinterfaces.cpp
  session/roomdata.cpp
  session/sessionrouter.cpp
  session/reconnector.cpp
  session/windowquota.cpp
  session/frmruvadov.cpp
  session/logincontroller.cpp
  app/windowregistry.cpp
  session/sessioncontext.cpp
  mainwindow/taskbarmodel.cpp
  mainwindow/webpages.cpp
  mainwindow/toplayout.cpp
  platform/webviewreports.cpp
  mainwindow/roomlistrules.cpp
  web/whoisrules.cpp
  mainwindow/optionstree.cpp
)
target_link_libraries(vqx_session PUBLIC vqx_core vqx_lang vqx_tagtext)

add_library(vqx_desktop STATIC
  platform/widgetservices.cpp
  platform/dbusnotifier.cpp
  platform/webview.h
  platform/webengineview.cpp
  platform/webenginestart.cpp
  mainwindow/icons.cpp
  mainwindow/mdichild.cpp
  mainwindow/frmbrowser.cpp
  mainwindow/frmmain.cpp
  mainwindow/desktopwindows.cpp
  mainwindow/frmroomlist.cpp
  mainwindow/frmoptionen.cpp
  mainwindow/optionfeaturepages.cpp
  mainwindow/optionicons.cpp
  mainwindow/langcontrols.cpp
  web/frmwhois.cpp
  conversation/conversationwindow.cpp
  conversation/frmchannel.cpp
  conversation/frmdialog.cpp
  session/frmlogin.cpp
)
target_link_libraries(vqx_desktop PUBLIC vqx_session vqx_conversation Qt6::Gui Qt6::Widgets
                      Qt6::OpenGLWidgets Qt6::Quick Qt6::WebEngineWidgets Qt6::DBus vqx_webwin)

add_executable(velmoraqx app/main.cpp)
target_link_libraries(velmoraqx PRIVATE vqx_desktop)
set_target_properties(velmoraqx PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/mainwindow/desktoptools.cmake)
  include(${CMAKE_CURRENT_SOURCE_DIR}/mainwindow/desktoptools.cmake)
endif()

include(GNUInstallDirs)
install(TARGETS velmoraqx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/velmoraqx.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/velmoraqx.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
