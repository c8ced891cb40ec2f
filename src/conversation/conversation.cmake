# Conversation parts: the transcript with its RTF writer, the user list control, the talk line
# and the window rules that need no display. The channel and dialog windows themselves are
# children of the frame (MdiChild) and build with the desktop library.
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets)

add_library(vqx_conversation STATIC
  conversation/logpaths.cpp
  conversation/rtfwriter.cpp
  conversation/transcriptlines.cpp
  conversation/logsaver.cpp
  conversation/transcript.cpp
  conversation/transcriptview.cpp
  conversation/transcriptsearch.cpp
  conversation/findbar.cpp
  conversation/userlistmodel.cpp
  conversation/ctluserlist.cpp
  conversation/userlistaccessible.cpp
  conversation/talkinterpreter.cpp
  conversation/talkline.cpp
  conversation/nickcompletion.cpp
  conversation/pastepacer.cpp
  conversation/highlightrules.cpp
  conversation/textlog.cpp
  conversation/spelling.cpp
  platform/hunspellchecker.cpp
  conversation/conversationrules.cpp
  widgets/accessiblerows.cpp
  widgets/twipsgeometry.cpp
)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
target_link_libraries(vqx_conversation PUBLIC vqx_core Qt6::Gui Qt6::Widgets
  PRIVATE PkgConfig::HUNSPELL)
