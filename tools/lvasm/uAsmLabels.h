// The debugger's File / Load labels: a symbol file ("NAME ADDR" lines, as
// lvasm -s writes them) or an assembler source, a tape lister's listing
// among them, whose labels are found by assembling it. Qt-free.
#pragma once

#include <string>

// Replaces the debugger's labels with those of the file; false with the reason
// (and the labels left as they were) when it holds none.
bool LoadDebugLabels(const std::string& path, std::string& error, size_t& count);
