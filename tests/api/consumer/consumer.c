/* The smallest host: built against the installed library, it checks that the
 * header and the library it runs with are of one version. */
#include <stdio.h>
#include <string.h>

#include <vokemu.h>

int main(void) {
  char* upper = NULL;
  StrUpCase("lvov", &upper);
  printf("vokemu %s %d.%d %s\n", VokVersion(), VOKEMU_VERSION_MAJOR, VOKEMU_VERSION_MINOR, upper);
  return strcmp(VokVersion(), VOKEMU_VERSION) == 0 && strcmp(upper, "LVOV") == 0 ? 0 : 1;
}
