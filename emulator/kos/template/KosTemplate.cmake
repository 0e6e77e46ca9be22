# The KolibriOS program that "Generate to KOS" copies: built from its source
# in 32-bit x86 freestanding mode, then compiled into vokcore as the byte array
# KosTemplate. On x86 the host's GNU toolchain does it (gcc-multilib); elsewhere
# an i686 cross toolchain (g++-i686-linux-gnu) when there is one. Without
# either, the build leaves the program out and the command says so. It also
# carries the ROM, so a build without embedded ROMs leaves it out too.
set(KOS_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/kos/template)
set(KOS_CORE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/core)
set(KOS_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/kos)
set(VOKEMU_KOS_TEMPLATE OFF)

# The same compiler family for every build type (the fuzzing build uses clang).
if(NOT VOKEMU_EMBED_ROMS)
  set(kos_why "the ROMs are not embedded (VOKEMU_EMBED_ROMS=OFF)")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  find_program(VOKEMU_KOS_CXX NAMES g++)
  find_program(VOKEMU_KOS_LD NAMES ld.bfd ld)
  find_program(VOKEMU_KOS_OBJCOPY NAMES objcopy)
  set(kos_why "no 32-bit GNU toolchain (g++ -m32: install gcc-multilib)")
else()
  find_program(VOKEMU_KOS_CXX NAMES i686-linux-gnu-g++)
  find_program(VOKEMU_KOS_LD NAMES i686-linux-gnu-ld.bfd i686-linux-gnu-ld)
  find_program(VOKEMU_KOS_OBJCOPY NAMES i686-linux-gnu-objcopy)
  set(kos_why "no i686 cross compiler (i686-linux-gnu-g++: install g++-i686-linux-gnu)")
endif()
if(VOKEMU_EMBED_ROMS AND VOKEMU_KOS_CXX AND VOKEMU_KOS_LD AND VOKEMU_KOS_OBJCOPY)
  # The compiler must really produce 32-bit freestanding code (-m32 needs the
  # multilib headers even for that).
  set(kos_probe ${CMAKE_CURRENT_BINARY_DIR}/kos-probe)
  file(MAKE_DIRECTORY ${kos_probe})
  file(WRITE ${kos_probe}/probe.cpp "#include <stdint.h>\nint32_t probe(int32_t v) { return v + 1; }\n")
  execute_process(COMMAND ${VOKEMU_KOS_CXX} -m32 -ffreestanding -c ${kos_probe}/probe.cpp -o ${kos_probe}/probe.o
    RESULT_VARIABLE kos_probe_result OUTPUT_QUIET ERROR_QUIET)
  if(kos_probe_result EQUAL 0)
    set(VOKEMU_KOS_TEMPLATE ON)
  endif()
endif()
set_property(GLOBAL PROPERTY VOKEMU_KOS_TEMPLATE ${VOKEMU_KOS_TEMPLATE})
if(NOT VOKEMU_KOS_TEMPLATE)
  message(STATUS "The KolibriOS program (File / Generate to KOS) is left out: ${kos_why}")
  return()
endif()
file(MAKE_DIRECTORY ${KOS_BINARY_DIR})
target_compile_definitions(vokcore PUBLIC VOKEMU_KOS_TEMPLATE=1)

set(KOS_CXX_FLAGS
  -m32 -march=i586 -mno-mmx -mno-sse -ffreestanding -fno-pic -fno-pie -Os -std=c++20
  -DVOKEMU_KOS_PROGRAM  # its memories at the state block's fixed addresses (uI8080.h)
  -mregparm=3  # arguments in registers: the shared opcodes fit the fixed image
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-stack-protector
  -fno-threadsafe-statics -fno-tree-loop-distribute-patterns -nostdinc++
  -Wall -Wextra -Wno-unused-parameter
  -I${KOS_SOURCE_DIR}/shim -I${KOS_SOURCE_DIR} -I${KOS_CORE_DIR})
# Warnings stop the build only where the project's own warnings do: a newer
# compiler's new warning must not break a distribution's build.
if(VOKEMU_WERROR)
  list(APPEND KOS_CXX_FLAGS -Werror)
endif()

add_custom_command(
  OUTPUT ${KOS_BINARY_DIR}/KosMain.o
  COMMAND ${VOKEMU_KOS_CXX} ${KOS_CXX_FLAGS} -c ${KOS_SOURCE_DIR}/KosMain.cpp
          -o ${KOS_BINARY_DIR}/KosMain.o
  DEPENDS ${KOS_SOURCE_DIR}/KosMain.cpp ${KOS_SOURCE_DIR}/KosBlock.h
          ${KOS_SOURCE_DIR}/KosKeyMap.h ${KOS_SOURCE_DIR}/shim/cstdint
          ${KOS_CORE_DIR}/uI8080.h ${KOS_CORE_DIR}/uI8080Alu.h ${KOS_CORE_DIR}/uI8080Cycles.h
  COMMENT "Compiling the KolibriOS program"
  VERBATIM)

add_custom_command(
  OUTPUT ${KOS_BINARY_DIR}/KosHeader.o
  COMMAND ${VOKEMU_KOS_CXX} -m32 -c ${KOS_SOURCE_DIR}/KosHeader.S -Wa,-I${KOS_CORE_DIR}
          -o ${KOS_BINARY_DIR}/KosHeader.o
  DEPENDS ${KOS_SOURCE_DIR}/KosHeader.S ${KOS_CORE_DIR}/lvov-v1.rom
  COMMENT "Assembling the KolibriOS program's header and state block"
  VERBATIM)

add_custom_command(
  OUTPUT ${KOS_BINARY_DIR}/KosTemplate.bin ${KOS_BINARY_DIR}/KosTemplate.elf
  COMMAND ${VOKEMU_KOS_LD} -m elf_i386 -nostdlib --no-warn-rwx-segments -T ${KOS_SOURCE_DIR}/kos.ld
          -Map=${KOS_BINARY_DIR}/KosTemplate.map -o ${KOS_BINARY_DIR}/KosTemplate.elf
          ${KOS_BINARY_DIR}/KosHeader.o ${KOS_BINARY_DIR}/KosMain.o
  COMMAND ${VOKEMU_KOS_OBJCOPY} -O binary ${KOS_BINARY_DIR}/KosTemplate.elf
          ${KOS_BINARY_DIR}/KosTemplate.bin
  COMMAND ${CMAKE_COMMAND} -DIMAGE=${KOS_BINARY_DIR}/KosTemplate.bin
          -P ${KOS_SOURCE_DIR}/KosTemplateCheck.cmake
  DEPENDS ${KOS_BINARY_DIR}/KosHeader.o ${KOS_BINARY_DIR}/KosMain.o
          ${KOS_SOURCE_DIR}/kos.ld ${KOS_SOURCE_DIR}/KosTemplateCheck.cmake
  COMMENT "Linking the KolibriOS program"
  VERBATIM)

embed_binary(vokcore ${KOS_BINARY_DIR}/KosTemplate.bin KosTemplate)
