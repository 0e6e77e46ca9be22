# The KolibriOS program that "Generate to KOS" copies: built from its source
# with the host's GNU toolchain in 32-bit freestanding mode (gcc-multilib), then
# compiled into vokcore as the byte array KosTemplate.
set(KOS_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/kos/template)
set(KOS_CORE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/core)
set(KOS_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/kos)
file(MAKE_DIRECTORY ${KOS_BINARY_DIR})

# The same compiler family for every build type (the fuzzing build uses clang).
find_program(VOKEMU_KOS_CXX NAMES g++ REQUIRED)
find_program(VOKEMU_KOS_LD NAMES ld.bfd ld REQUIRED)
find_program(VOKEMU_KOS_OBJCOPY NAMES objcopy REQUIRED)

set(KOS_CXX_FLAGS
  -m32 -march=i586 -mno-mmx -mno-sse -ffreestanding -fno-pic -fno-pie -Os -std=c++20
  -mregparm=3  # arguments in registers: the shared opcodes fit the fixed image
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-stack-protector
  -fno-threadsafe-statics -fno-tree-loop-distribute-patterns -nostdinc++
  -Wall -Wextra -Werror -Wno-unused-parameter
  -I${KOS_SOURCE_DIR}/shim -I${KOS_SOURCE_DIR} -I${KOS_CORE_DIR})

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
