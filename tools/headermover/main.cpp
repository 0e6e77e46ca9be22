#include "uHeaderMover.h"

int main(int argc, char** argv) { return RunHeaderMover(argc, argv); }
