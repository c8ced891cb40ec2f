# Web services. vqx_qxwi is the record reader alone (Qt Core and the codec), so that the fuzz
# build can take it; vqx_web adds the HTTP exchange and the mail logic that needs no display;
# vqx_webwin holds the windows, which are children of the frame (MdiChild) in vqx_desktop.
add_library(vqx_qxwi STATIC
  web/qxwirecords.cpp
)
target_link_libraries(vqx_qxwi PUBLIC vqx_wire Qt6::Core)

# The search and update services' tag text, the codings around it and the search answer:
# Qt Core and the number reader only, for the fuzz build too.
add_library(vqx_tagtext STATIC
  web/tagtext.cpp
  web/zorsearchanswer.cpp
)
target_link_libraries(vqx_tagtext PUBLIC vqx_core Qt6::Core)

if(NOT VQX_FUZZ)
  add_library(vqx_web STATIC
    web/webrequest.cpp
    web/httpget.cpp
    web/clsqxwiclient.cpp
    web/maillogic.cpp
    web/httpexchange.cpp
    web/clszorsearch.cpp
    web/updatecheck.cpp
  )
  target_link_libraries(vqx_web PUBLIC vqx_qxwi vqx_tagtext vqx_core Qt6::Network)
endif()

if(VQX_BUILD_GUI AND NOT VQX_FUZZ)
  add_library(vqx_webwin STATIC
    web/frmmail.cpp
    web/frmwordinfo.cpp
    web/frmupdate.cpp
  )
  target_link_libraries(vqx_webwin PUBLIC vqx_web vqx_desktop)
endif()
