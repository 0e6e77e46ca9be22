/* A host program as a user would write one: it does not link the emulator,
 * it loads libvokemu.so with dlopen, finds every export of the numbered index
 * by name and by ordinal, starts the emulator hosted and drives it through
 * exports only.
 *
 * vokhost LIBRARY INDEX SOFTWARE_FOLDER WORK_FOLDER
 * vokhost --folder LIBRARY     (where a hosted emulator keeps its files)
 */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vokemu.h"

static void* Library;
static int Failures;

#define CHECK(cond)                                                   \
  do {                                                                \
    if (!(cond)) {                                                    \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++Failures;                                                     \
    }                                                                 \
  } while (0)

static void* Need(const char* name) {
  void* f = dlsym(Library, name);
  if (!f) {
    fprintf(stderr, "no export %s\n", name);
    exit(2);
  }
  return f;
}

/* The export of that name, with the type the public header gives it. */
#define FN(name) ((__typeof__(&name))Need(#name))
/* The export of an ordinal, typed like the export of that name. */
#define ORD(name, ordinal) ((__typeof__(&name))ByOrdinal(ordinal))

static void* (*ByOrdinal)(int32_t);

static char* ReadFile(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  *size = ftell(f);
  fseek(f, 0, SEEK_SET);
  char* bytes = malloc((size_t)*size + 1);
  if (fread(bytes, 1, (size_t)*size, f) != (size_t)*size) *size = 0;
  bytes[*size] = 0;
  fclose(f);
  return bytes;
}

static int FileHas(const char* path, const char* text) {
  long size = 0;
  char* bytes = ReadFile(path, &size);
  int found = bytes && strstr(bytes, text) != NULL;
  free(bytes);
  return found;
}

static uint32_t ResultLength(const char* text) {
  const unsigned char* p = (const unsigned char*)text - 4;
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* Every name of the index resolves; every ordinal gives the function of its
 * name, except that the second copy of the file module is a function of its own. */
static void CheckIndex(const char* indexPath) {
  FILE* f = fopen(indexPath, "r");
  if (!f) {
    fprintf(stderr, "cannot read %s\n", indexPath);
    exit(2);
  }
  char line[256];
  int count = 0;
  while (fgets(line, sizeof line, f)) {
    int ordinal;
    char name[200];
    if (line[0] == '#' || sscanf(line, "%d %199s", &ordinal, name) != 2) continue;
    ++count;
    void* byName = Need(name);
    void* byOrdinal = ByOrdinal(ordinal);
    CHECK(byOrdinal != NULL);
    if (ordinal >= 47 && ordinal <= 58)
      CHECK(byOrdinal != byName);
    else if (byOrdinal != byName)
      fprintf(stderr, "ordinal %d is not %s\n", ordinal, name), ++Failures;
  }
  fclose(f);
  CHECK(count == 164);
  CHECK(ByOrdinal(0) == NULL);
  CHECK(ByOrdinal(165) == NULL);
  CHECK(ByOrdinal(-1) == NULL);
}

static void CheckRegisters(void) {
  FN(SetRgBC)(0x12345);
  CHECK(FN(GetRgBC)() == 0x2345);
  CHECK(FN(GetRgB)() == 0x23);
  CHECK(FN(GetRgC)() == 0x45);
  FN(SetRgDE)(0xBEEF);
  CHECK(FN(GetRgD)() == 0xBE && FN(GetRgE)() == 0xEF);
  FN(SetRgHL)(0x4000);
  CHECK(FN(GetRgHL)() == 0x4000);
  FN(SetRgA)(0x5A);
  CHECK(FN(GetRgA)() == 0x5A);
  FN(SetRgPSW)(0xAB00);
  CHECK(FN(GetRgA)() == 0xAB);
  FN(SetFlagC)(1);
  CHECK(FN(FlagC)() == 1);
  FN(SetFlagC)(0);
  CHECK(FN(FlagC)() == 0);
  FN(SetFlagZ)(1);
  CHECK(FN(FlagZ)() == 1 && (FN(GetRgF)() & 0x40));
  FN(SetPorts)(0x10, 0x77);
  CHECK(FN(GetPorts)(0x10) == 0x77);
  CHECK(FN(GetStatusINport)() == 0 && FN(GetStatusOUTport)() == 0);
}

static void CheckGuestCalls(void) {
  /* A routine placed with the memory export: MVI A,7; ADD A; RET */
  const uint8_t routine[] = {0x3E, 0x07, 0x87, 0xC9};
  FN(SetMainMemoryBlock)(0x9000, routine, sizeof routine);
  uint8_t back[4] = {0};
  FN(GetMainMemoryBlock)(0x9000, back, sizeof back);
  CHECK(memcmp(back, routine, sizeof routine) == 0);
  const uint16_t sp = FN(GetRgSP)();
  FN(CallInMemLV)(0x9000);
  CHECK(FN(GetRgA)() == 14);
  CHECK(FN(GetRgPC)() == 0x8003);
  CHECK(FN(GetRgSP)() == sp);

  /* RunAndRetCom(0) and (1) each execute one instruction. */
  const uint8_t nops[] = {0x00, 0x00, 0x00};
  FN(SetMainMemoryBlock)(0x9100, nops, sizeof nops);
  FN(SetRgPC)(0x9100);
  FN(RunAndRetCom)(0);
  CHECK(FN(GetRgPC)() == 0x9101);
  FN(RunAndRetCom)(1);
  CHECK(FN(GetRgPC)() == 0x9102);

  /* Entered at its address, an address call runs until it comes again:
   * INR A; INR A; JMP 9200 counts two per round. */
  const uint8_t loop[] = {0x3C, 0x3C, 0xC3, 0x00, 0x92};
  FN(SetMainMemoryBlock)(0x9200, loop, sizeof loop);
  FN(SetRgA)(0);
  FN(SetRgPC)(0x9200);
  FN(QuickRunAndRetRgPC)(0x9200);
  CHECK(FN(GetRgPC)() == 0x9200);
  CHECK(FN(GetRgA)() == 2);
  FN(RunAndRetRgPC)(0x9200);
  CHECK(FN(GetRgA)() == 4);
}

static void CheckLoadAndPaste(const char* software, const char* work) {
  char path[4096];
  /* $VOKEMU_SHARED_DIR names the shared data folder at run time. */
  const char* shared = getenv("VOKEMU_SHARED_DIR");
  char sharedSoftware[2048];
  if (shared && *shared) {
    snprintf(sharedSoftware, sizeof sharedSoftware, "%.2000s/software", shared);
    software = sharedSoftware;
  }
  snprintf(path, sizeof path, "%s/xdev-demolvov.lvt", software);
  long size = 0;
  char* tape = ReadFile(path, &size);
  if (!tape) printf("skipped: loading a real program (%s is absent)\n", path);
  if (tape) CHECK(size > 22);
  if (tape && size > 22) {
    const uint16_t run = (uint16_t)((unsigned char)tape[20] | (unsigned char)tape[21] << 8);
    CHECK(FN(LoadFromFile)(path));
    CHECK(FN(GetRgPC)() == run);
  }
  free(tape);
  snprintf(path, sizeof path, "%s/no-such-file.lvt", work);
  CHECK(!FN(LoadFromFile)(path));

  /* A snapshot written through the export comes back with the machine. */
  const uint16_t pc = FN(GetRgPC)();
  snprintf(path, sizeof path, "%s/host.VokLVE", work);
  FN(SaveToFile_)(path, 1, 0x31);
  FN(SetRgPC)(0x1234);
  CHECK(FN(LoadFromFile)(path));
  CHECK(FN(GetRgPC)() == pc);

  /* BASIC types and prints through the paste; the TTY log receives it. */
  FN(QuickResetCompAndRetRgPCD7D9)();
  FN(mLog)(1);
  FN(PasteString)("PRINT 2+3\n", 1);
  FN(mPause)(); /* the pause command writes the log out */
  FN(mPause)();
  snprintf(path, sizeof path, "%s/Log/TTY.log", work);
  CHECK(FileHas(path, "PRINT 2+3"));
  CHECK(FileHas(path, " 5"));
  FN(mLog)(0);

  uint32_t* picture = malloc(256 * 256 * 4);
  FN(GetScreenBitmap)(picture);
  int inked = 0;
  for (int i = 0; i < 256 * 256; ++i) inked += picture[i] != picture[0];
  CHECK(inked > 100); /* the BASIC screen's text */
  free(picture);
}

static void CheckTextsAndLogs(const char* work) {
  char* text = NULL;
  FN(StrUpCase)("abc\xe0", &text);
  CHECK(strcmp(text, "ABC\xc0") == 0 && ResultLength(text) == 4);
  FN(StrReplace)("a", "bb", "banana", &text);
  CHECK(strcmp(text, "bbbnana") == 0);
  FN(EnlargeStrInBegin)("0", "7", 3, &text);
  CHECK(strcmp(text, "007") == 0);
  FN(StrDelSpace)(NULL, &text); /* a null text is the empty text */
  CHECK(text[0] == 0 && ResultLength(text) == 0);
  CHECK(FN(UpCase_)(0xB8) == 0xA8 && FN(DownCase_)(0xA8) == 0xA8);
  CHECK(FN(KoiToAnsi)(FN(AnsiToKoi)('A')) == 'A');

  ORD(ZERKALKA, 39)("abc", &text);
  CHECK(strcmp(text, "cba") == 0);
  ORD(ZERKALKA, 58)("abcd", &text);
  CHECK(strcmp(text, "dcba") == 0);

  char info[301];
  memset(info, 'x', 300);
  info[300] = 0;
  FN(SetInfo)(info);
  FN(GetInfo)(&text);
  CHECK(ResultLength(text) == 255 && strlen(text) == 255);

  /* Binary file contents keep their zero bytes. */
  char path[4096];
  snprintf(path, sizeof path, "%s/binary.bin", work);
  FILE* f = fopen(path, "wb");
  fwrite("a\0b\0c", 1, 5, f);
  fclose(f);
  FN(ReadS)(path, &text);
  CHECK(ResultLength(text) == 5 && memcmp(text, "a\0b\0c", 5) == 0);
  ORD(LoadStringFromFile, 50)(path, &text);
  CHECK(ResultLength(text) == 5);
  FN(WriteS)("written.txt", "hello");
  FN(ReadS)("written.txt", &text);
  CHECK(strcmp(text, "hello") == 0);
  FN(GetTimeStr)(&text);
  CHECK(strchr(text, ':') != NULL);
  uint16_t h = 99, m = 99, s = 99, ms = 9999;
  ORD(GetDateTime, 47)(&h, &m, &s, &ms);
  CHECK(h < 24 && m < 60 && s < 61 && ms < 1000);

  /* Each copy of the log module writes to its own file name. */
  ORD(SetLogFileName, 37)("first.log");
  ORD(Log, 38)("from the first copy");
  ORD(SetLogFileName, 56)("second.log");
  ORD(Log, 57)("from the second copy");
  ORD(Log, 38)("first again");
  CHECK(FileHas("first.log", "from the first copy") && FileHas("first.log", "first again"));
  CHECK(!FileHas("first.log", "second copy"));
  CHECK(FileHas("second.log", "from the second copy") && !FileHas("second.log", "first"));
}

static void CheckOptions(void) {
  FN(SetFreq)(-5);
  CHECK(FN(GetFreq)() == 68500);
  FN(SetFreq)(40000);
  CHECK(FN(GetFreq)() == 40000);
  FN(SetFreq)(68500);
  FN(SetFPSscreen)(50);
  CHECK(FN(GetFPSscreen)() == 50);
  FN(SetFPSMemoryView)(7);
  CHECK(FN(GetFPSMemoryView)() == 7);
  FN(SetFPSregView)(9);
  CHECK(FN(GetFPSregView)() == 9);
  FN(mAssembler)(); /* the tool windows' toggles store their state and open nothing yet */
  FN(mAssembler)();
  FN(SetPause)(1);
  FN(SetPause)(1);
  FN(RestorePause)();
  FN(SetPause)(0);
}

static int IsFolder(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

/* Without VOKEMU_HOME the emulator's folders are made beside the library, not
 * beside the host program (nor in the current folder). */
static int CheckProgramFolder(const char* library) {
  unsetenv("VOKEMU_HOME");
  Library = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!Library) {
    fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  FN(InitDLL)();
  FN(mExit)();
  FN(WaitClose)();
  char folder[4096];
  snprintf(folder, sizeof folder, "%s", library);
  char* slash = strrchr(folder, '/');
  if (!slash) return 2;
  strcpy(slash + 1, "AutoSave");
  CHECK(IsFolder(folder));
  CHECK(!IsFolder("AutoSave"));
  if (Failures) return 1;
  printf("the hosted emulator keeps its files beside the library\n");
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--folder") == 0) return CheckProgramFolder(argv[2]);
  if (argc != 5) {
    fprintf(stderr, "usage: vokhost LIBRARY INDEX SOFTWARE_FOLDER WORK_FOLDER\n");
    return 2;
  }
  setenv("VOKEMU_HOME", argv[4], 1);
  if (chdir(argv[4]) != 0) return 2;
  Library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!Library) {
    fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  ByOrdinal = FN(VokExportByOrdinal);
  CheckIndex(argv[2]);

  FN(InitDLL)();
  CHECK(FN(f_CloseForm)() == 0);
  FN(QuickResetCompAndRetRgPCD7D9)();
  CHECK(FN(GetRgPC)() == 0xD7D9);
  /* Frame ticks redraw but run nothing. */
  for (int i = 0; i < 20; ++i) {
    FN(MainFormEmuApplicationProcessMessages)();
    usleep(10000);
  }
  CHECK(FN(GetRgPC)() == 0xD7D9);

  CheckRegisters();
  CheckGuestCalls();
  CheckLoadAndPaste(argv[3], argv[4]);
  CheckTextsAndLogs(argv[4]);
  CheckOptions();

  FN(mExit)();
  FN(WaitClose)();
  CHECK(FN(f_CloseForm)() == 1);
  /* With the window closed a guest call returns at once. */
  FN(SetRgPC)(0x9100);
  FN(RunInMemLV)(0x9100);
  CHECK(FN(GetRgPC)() == 0x9100);

  if (Failures) fprintf(stderr, "%d checks failed\n", Failures);
  else printf("all host checks passed\n");
  return Failures ? 1 : 0;
}
