# The generator copies the image whole and writes the block at fixed offsets:
# the length and the marker must be exactly where it expects them.
file(SIZE "${IMAGE}" size)
if(NOT size EQUAL 99371)
  file(REMOVE "${IMAGE}")
  message(FATAL_ERROR "KolibriOS program is ${size} bytes, not 99371")
endif()
file(READ "${IMAGE}" marker OFFSET 36 LIMIT 10 HEX)
if(NOT marker STREQUAL "424547494e2044415441")  # "BEGIN DATA"
  file(REMOVE "${IMAGE}")
  message(FATAL_ERROR "KolibriOS program has no marker at offset 36")
endif()
