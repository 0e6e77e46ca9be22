# Copies the sample programs into the site and writes their list for the page:
# cmake -DOUT=<folder> -DFILES=<a;b;...> -P Samples.cmake
file(MAKE_DIRECTORY ${OUT})
set(names)
string(REPLACE "|" ";" FILES "${FILES}")
foreach(f ${FILES})
  get_filename_component(name ${f} NAME)
  file(COPY ${f} DESTINATION ${OUT})
  list(APPEND names "\"${name}\"")
endforeach()
list(SORT names)
list(JOIN names ",\n  " body)
file(WRITE ${OUT}/index.json "[\n  ${body}\n]\n")
