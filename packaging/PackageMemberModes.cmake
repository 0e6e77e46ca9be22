# Run by CPack after the packages are made: their members' modes as dpkg-deb
# writes them, whatever the packager's umask.
find_program(python3 python3 REQUIRED)
execute_process(COMMAND ${python3} ${CMAKE_CURRENT_LIST_DIR}/ar_member_modes.py ${CPACK_PACKAGE_FILES}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not set the packages' member modes")
endif()
