# A layer includes nothing above it: no header of the layers named in ABOVE
# (a regular expression of folder names under emulator/), and no Qt. Run by
# ctest as
#   cmake -DLAYER_DIR=emulator/core -DABOVE="tape|debug|..." -P check_layer_includes.cmake
# and fails naming each file and include that breaks the rule.
get_filename_component(layer "${LAYER_DIR}" NAME)
file(GLOB layer_files "${LAYER_DIR}/*.h" "${LAYER_DIR}/*.cpp")
if(NOT layer_files)
  message(FATAL_ERROR "no sources in ${LAYER_DIR}")
endif()
set(broken "")
foreach(f ${layer_files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "[\"<](${ABOVE})/" OR line MATCHES "<Q[A-Za-z]*>" OR line MATCHES "<Qt")
      get_filename_component(name "${f}" NAME)
      string(STRIP "${line}" line)
      list(APPEND broken "${layer}/${name}: ${line}")
    endif()
  endforeach()
endforeach()
if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "${layer} files include layers above it:\n  ${text}")
endif()
list(LENGTH layer_files n)
message(STATUS "${n} ${layer} files include nothing above ${layer}")
