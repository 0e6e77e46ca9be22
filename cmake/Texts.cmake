# The catalogue of texts (emulator/texts/texts.tsv) becomes a C++ table that
# every Qt-free part compiles in, and a script table for the browser page.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(VOKEMU_TEXTS_CATALOGUE ${PROJECT_SOURCE_DIR}/emulator/texts/texts.tsv)
set(VOKEMU_TEXTS_GENERATOR ${PROJECT_SOURCE_DIR}/emulator/texts/generate_texts.py)
set(VOKEMU_TEXTS_DIR ${PROJECT_BINARY_DIR}/generated/texts)

# Adds the generated C++ table to target (its include folder too).
function(vokemu_texts_table target)
  set(table ${VOKEMU_TEXTS_DIR}/uTextTable.inc)
  if(NOT TARGET vokemu_texts_table)
    add_custom_command(OUTPUT ${table}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VOKEMU_TEXTS_DIR}
      COMMAND Python3::Interpreter ${VOKEMU_TEXTS_GENERATOR} ${VOKEMU_TEXTS_CATALOGUE} --cpp ${table}
      DEPENDS ${VOKEMU_TEXTS_CATALOGUE} ${VOKEMU_TEXTS_GENERATOR}
      COMMENT "Generating the table of texts" VERBATIM)
    add_custom_target(vokemu_texts_table DEPENDS ${table})
  endif()
  add_dependencies(${target} vokemu_texts_table)
  target_sources(${target} PRIVATE ${table})
  target_include_directories(${target} PUBLIC ${VOKEMU_TEXTS_DIR})
endfunction()

# Writes the page's table (vokemu-texts.js) as `output`.
function(vokemu_texts_script output)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND Python3::Interpreter ${VOKEMU_TEXTS_GENERATOR} ${VOKEMU_TEXTS_CATALOGUE} --js ${output}
    DEPENDS ${VOKEMU_TEXTS_CATALOGUE} ${VOKEMU_TEXTS_GENERATOR}
    COMMENT "Generating the page's table of texts" VERBATIM)
endfunction()
