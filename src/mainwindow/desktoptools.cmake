# Quick-button bar, MP3 player and status panel. vqx_desktoptools holds their logic and the
# system probes, testable without a display; the widgets join vqx_desktop.
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets Multimedia)

add_library(vqx_desktoptools STATIC
  platform/systemprobes.cpp
  platform/mediadevice.h
  mainwindow/mp3playermodel.cpp
  mainwindow/quickbuttonsmodel.cpp
  mainwindow/statuspanelmodel.cpp
)
target_link_libraries(vqx_desktoptools PUBLIC vqx_core Qt6::Gui)

if(TARGET vqx_desktop)
  target_sources(vqx_desktop PRIVATE
    platform/qtmediadevice.cpp
    mainwindow/ctlquickbuttons.cpp
    mainwindow/quickbuttonsaccessible.cpp
    mainwindow/mp3playerline.cpp
    mainwindow/statuspanel.cpp
  )
  target_link_libraries(vqx_desktop PUBLIC vqx_desktoptools Qt6::Multimedia)
endif()
