# The desktop client: widgets, windows and the executable.
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets)
add_library(vqx_desktop STATIC
  platform/widgetservices.cpp
)
target_link_libraries(vqx_desktop PUBLIC vqx_core Qt6::Gui Qt6::Widgets)

add_executable(velmoraqx app/main.cpp)
target_link_libraries(velmoraqx PRIVATE vqx_desktop)
set_target_properties(velmoraqx PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
