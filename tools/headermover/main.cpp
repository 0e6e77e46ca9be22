/*
 * Runs the header mover and returns its status as exit code.
 */
#include "io/uFileIo.h"
#include "uHeaderMover.h"

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  return RunHeaderMover(argc, argv);
}
