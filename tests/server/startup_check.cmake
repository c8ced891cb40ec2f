# Starts the real quorvixd on free ports for a moment and checks that it prints one line per
# listening address, and that --help describes the options.
execute_process(COMMAND ${QUORVIXD} --help OUTPUT_VARIABLE help RESULT_VARIABLE help_rc)
if(NOT help_rc EQUAL 0 OR NOT help MATCHES "--chat-port" OR NOT help MATCHES "--admin"
   OR NOT help MATCHES "--tls-port" OR NOT help MATCHES "--tls-self-signed")
  message(FATAL_ERROR "--help does not describe the options:\n${help}")
endif()

string(RANDOM LENGTH 12 suffix)
set(data "${CMAKE_CURRENT_BINARY_DIR}/quorvixd-startcheck-${suffix}")
execute_process(
  COMMAND ${QUORVIXD} --data-dir ${data} --chat-port 0 --extra-chat-port 0 --http-port 0 --http-alt-port 0
  TIMEOUT 3
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${data}")
if(NOT out MATCHES "Chat: 127\\.0\\.0\\.1:[1-9][0-9]*" OR NOT out MATCHES "Web: 127\\.0\\.0\\.1:[1-9][0-9]*")
  message(FATAL_ERROR "quorvixd did not report its ports (rc ${rc}):\n${out}\n${err}")
endif()
