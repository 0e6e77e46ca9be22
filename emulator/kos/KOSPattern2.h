// The KolibriOS program that "Generate to KOS" copies, built from template/ at
// build time and compiled in whole.
#pragma once

#include <cstddef>

constexpr std::size_t KosTemplateSize = 99371;
extern const unsigned char KosTemplate[KosTemplateSize];
