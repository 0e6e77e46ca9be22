// The program vokemu: the stand-alone start of the emulator library.
#include "uMain.h"

int main() {
  StartEmulator();
  return 0;
}
