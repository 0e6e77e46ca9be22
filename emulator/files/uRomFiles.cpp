/*
 * Looks for each of the three ROM images separately through the folders in order, so they may come
 * from different folders; only the first image decides the result.
 */
#include "uRomFiles.h"

#include <exception>

#include "core/uBIOS.h"
#include "io/uFileIo.h"

bool LoadRomImages(const std::vector<std::string>& folders, std::string& error) {
  bool first = false;
  for (int n = 1; n <= 3; ++n) {
    SetLoadedRomImage(n, nullptr);
    for (const std::string& folder : folders) {
      std::string bytes;
      try {
        if (!ReadBoundedFile(folder + RomFileName(n), bytes, RomSize)) continue;
      } catch (const std::exception&) {
        continue;  // unreadable: the next folder may have it
      }
      // A file of another size does not end the search: the next folder is tried.
      if (bytes.size() != RomSize) continue;
      // The pointer is valid only until `bytes` goes out of scope at the end of this pass.
      SetLoadedRomImage(n, reinterpret_cast<const uint8_t*>(bytes.data()));
      if (n == 1) first = true;
      break;
    }
  }
  if (first) return true;
  error = "The ROM image " + RomFileName(1) + " was not found (as a file of 16384 bytes) in:";
  for (const std::string& folder : folders) error += "\n" + folder;
  error += "\nThe computer cannot start without it.";
  return false;
}
