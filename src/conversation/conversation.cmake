# Conversation parts: the transcript with its RTF writer and the user list control. The
# transcript model and the user list model need no display; the two widgets are thin.
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets)

add_library(vqx_conversation STATIC
  conversation/logpaths.cpp
  conversation/rtfwriter.cpp
  conversation/transcriptlines.cpp
  conversation/transcript.cpp
  conversation/transcriptview.cpp
  conversation/userlistmodel.cpp
  conversation/ctluserlist.cpp
  conversation/userlistaccessible.cpp
  conversation/talkinterpreter.cpp
  conversation/talkline.cpp
)
target_link_libraries(vqx_conversation PUBLIC vqx_core Qt6::Gui Qt6::Widgets)
