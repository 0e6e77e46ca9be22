# Finishes the built site once every file is in place: writes the service
# worker with the build's version (a hash of the files it caches) and their
# list, then precompresses each file that shrinks (NAME.gz, NAME.br), so any
# static server can send them as they are.
# cmake -DSITE=<folder> -DWORKER=<template> -DGZIP=<gzip> -DBROTLI=<brotli> -P Site.cmake
file(GLOB_RECURSE all RELATIVE ${SITE} ${SITE}/*)
list(FILTER all EXCLUDE REGEX "\\.(gz|br)$")
list(FILTER all EXCLUDE REGEX "^(vokemu-sw\\.js|bench\\.html|vokemu-bench\\.js)$")
list(SORT all)

set(hashes "")
set(names "")
foreach(f ${all})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND hashes "${h} ${f}\n")
  list(APPEND names "'${f}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 version)
list(JOIN names ", " files)
file(READ ${WORKER} worker)
string(REPLACE "@SITE_VERSION@" "${version}" worker "${worker}")
string(REPLACE "@SITE_FILES@" "${files}" worker "${worker}")
file(WRITE ${SITE}/vokemu-sw.js "${worker}")

# PNG is compressed already; everything else is text or the wasm.
file(GLOB_RECURSE compressible ${SITE}/*)
list(FILTER compressible EXCLUDE REGEX "\\.(gz|br|png)$")
foreach(f ${compressible})
  file(SIZE ${f} size)
  foreach(kind gz br)
    if(kind STREQUAL gz)
      execute_process(COMMAND ${GZIP} -9 -n -c ${f} OUTPUT_FILE ${f}.gz RESULT_VARIABLE failed)
    else()
      execute_process(COMMAND ${BROTLI} -q 11 -f -o ${f}.br ${f} RESULT_VARIABLE failed)
    endif()
    if(failed)
      message(FATAL_ERROR "${kind} of ${f} failed")
    endif()
    file(SIZE ${f}.${kind} packed)
    # A file too small to shrink is sent as it is.
    if(NOT packed LESS size)
      file(REMOVE ${f}.${kind})
    endif()
  endforeach()
endforeach()
