# The core: platform layers, application core and the protocol client. Qt Core and Network only,
# so everything here is testable without a display.
add_library(vqx_core STATIC
  platform/chatsocket.h
  platform/tcpchatsocket.cpp
  platform/services.cpp
  platform/inifile.cpp
  platform/registrystore.cpp
  platform/protectedsecret.cpp
  platform/osversion.cpp
  platform/twips.cpp
  app/appstate.cpp
  app/settings.cpp
  app/misc.cpp
  app/osdetection.cpp
  app/startup.cpp
  app/commandline.cpp
  app/programfolder.cpp
  app/singleinstance.cpp
  app/useroptions.cpp
  protocol/numbers.cpp
  protocol/challenge.cpp
  protocol/serverparser.cpp
  protocol/clsquorvix.cpp
  protocol/quorvixcommands.cpp
)
target_link_libraries(vqx_core PUBLIC vqx_wire Qt6::Core Qt6::Network
  PRIVATE SQLite::SQLite3 PkgConfig::SODIUM)

