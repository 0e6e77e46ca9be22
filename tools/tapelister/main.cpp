// tapedasm and tapedasm0: one program, built twice; TAPEDASM_NUMERIC picks the
// listing with numeric operands.
#include "io/uFileIo.h"
#include "uTapeLister.h"

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
#if TAPEDASM_NUMERIC
  return RunTapeLister(ListingVariant::Numeric, argc, argv);
#else
  return RunTapeLister(ListingVariant::Symbolic, argc, argv);
#endif
}
