// The KolibriOS program that "Generate to KOS" copies, built from template/ at
// build time and compiled in whole.
#pragma once

#include <cstddef>

#ifndef VOKEMU_KOS_TEMPLATE
#define VOKEMU_KOS_TEMPLATE 0
#endif

constexpr std::size_t KosTemplateSize = 99371;
#if VOKEMU_KOS_TEMPLATE
extern const unsigned char KosTemplate[KosTemplateSize];
#endif

// False in a build without a 32-bit x86 compiler (or without embedded ROMs):
// "Generate to KOS" then has nothing to copy.
constexpr bool KosTemplateAvailable() { return VOKEMU_KOS_TEMPLATE != 0; }
