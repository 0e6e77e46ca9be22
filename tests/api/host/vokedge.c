/* A host at the edges: each case runs in a process of its own (the test runner
 * bounds its time), calls the library the way a careless or unlucky host
 * would, and checks that the call comes back with its failure value and its
 * message in the host's handler.
 *
 * vokedge CASE [SOFTWARE_FOLDER]
 *
 * It links the library and defines a function of its own under an exported
 * name (QuickRunAndRetCom): the library's own calls must not land in it. */
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vokemu.h"

static int Failures;

#define CHECK(cond)                                                             \
  do {                                                                          \
    if (!(cond)) {                                                              \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++Failures;                                                               \
    }                                                                           \
  } while (0)

/* What the handler received. */
enum { MaxMessages = 64 };
static char Messages[MaxMessages][512];
static int Kinds[MaxMessages];
static int MessageCount;
static pthread_t HandlerThread;

static void Handler(const char* text, int kind, void* user) {
  CHECK(user == &MessageCount);
  CHECK(pthread_equal(pthread_self(), HandlerThread));
  if (MessageCount < MaxMessages) {
    snprintf(Messages[MessageCount], sizeof Messages[0], "%s", text);
    Kinds[MessageCount] = kind;
  }
  ++MessageCount;
}

static void Listen(void) {
  HandlerThread = pthread_self();
  MessageCount = 0;
  VokSetMessageHandler(Handler, &MessageCount);
}

/* The last message contains `part` and is of this kind. */
static int Said(const char* part, int kind) {
  if (MessageCount == 0 || MessageCount > MaxMessages) return 0;
  const int last = MessageCount - 1;
  if (Kinds[last] != kind || !strstr(Messages[last], part)) {
    fprintf(stderr, "last message (kind %d): %s\n", Kinds[last], Messages[last]);
    return 0;
  }
  return 1;
}

/* The host's own function under a name the library exports. */
static int HostRunCalls;
void QuickRunAndRetCom(uint64_t count) {
  (void)count;
  ++HostRunCalls;
}
/* The library's, reached through its ordinal. */
static void LibraryRun(uint64_t count) {
  ((void (*)(uint64_t))VokExportByOrdinal(42))(count);
}

static void Start(void) {
  InitDLL();
  QuickResetCompAndRetRgPCD7D9();
  CHECK(GetRgPC() == 0xD7D9);
}

/* ---- the cases ----------------------------------------------------------- */

static void LoadsOfNonRegularFiles(void) {
  Listen();
  mkfifo("fifo", 0600);
  const char* names[] = {"/dev/null", "/dev/zero", "/", "fifo", "missing.lvt"};
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    VokClearError();
    CHECK(!LoadFromFile(names[i]));
    CHECK(strstr(VokLastError(), names[i]) != NULL);
  }
  CHECK(MessageCount == 0); /* loaders show nothing */
  VokClearError();
  CHECK(strcmp(VokLastError(), "") == 0);
}

static void FailedWritesAreMessages(void) {
  Start();
  Listen();
  SaveToFile_("/nonexistent/dir/x", 1, 0x31);
  CHECK(Said("/nonexistent/dir/x", VOKEMU_MESSAGE_ERROR));
  CHECK(strstr(VokLastError(), "/nonexistent/dir/x") != NULL);
  SetLogFileName("/nonexistent/d/x.log");
  Log("x");
  CHECK(Said("/nonexistent/d/x.log", VOKEMU_MESSAGE_ERROR));
  WriteS("/nonexistent/d/y.txt", "y");
  CHECK(Said("/nonexistent/d/y.txt", VOKEMU_MESSAGE_ERROR));
}

static void BoundsAreRefused(void) {
  Listen();
  char* out = NULL;
  EnlargeStrInEnd("x", "", 0xFFFFFFFFu, &out);
  CHECK(out && out[0] == 0);
  CHECK(Said("EnlargeStrInEnd", VOKEMU_MESSAGE_ERROR));
  EnlargeStrInBegin("x", "", 0xFFFFFFFFu, &out);
  CHECK(out && out[0] == 0);
  CHECK(Said("EnlargeStrInBegin", VOKEMU_MESSAGE_ERROR));
  StrToCener("", 0xFFFFFFFFu, &out);
  CHECK(out && out[0] == 0);
  CHECK(Said("StrToCener", VOKEMU_MESSAGE_ERROR));
  EnlargeStrInEnd("x", "", 5, &out);
  CHECK(strcmp(out, "xxxxx") == 0); /* what can be meant still works */
  ReadS("/dev/zero", &out);
  CHECK(out && out[0] == 0);
  CHECK(Said("/dev/zero", VOKEMU_MESSAGE_ERROR));
  SetGraphicMode(65535, 65535);
  CHECK(Said("SetGraphicMode", VOKEMU_MESSAGE_ERROR));
  Start();
  const int before = MessageCount;
  SetGraphicMode(4097, 300);
  CHECK(MessageCount == before + 1);
  QuickResetCompAndRetRgPCD7D9(); /* the window goes on */
  CHECK(GetRgPC() == 0xD7D9);
}

static void PasteLimitAndAbout(void) {
  Start();
  Listen();
  char* text = malloc(48002);
  memset(text, 'A', 48001);
  text[48001] = 0;
  PasteString(text, 1);
  free(text);
  CHECK(MessageCount == 1);
  mAbout();
  CHECK(MessageCount == 2 && Kinds[1] == VOKEMU_MESSAGE_INFORMATION && Messages[1][0] != 0);
}

/* Without a handler an offscreen window writes to standard error. */
static void NoHandlerWritesToStandardError(void) {
  Start();
  fflush(stderr);
  const int saved = dup(2);
  const int file = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 2);
  mAbout();
  SaveToFile_("/nonexistent/dir/x", 1, 0x31);
  fflush(stderr);
  dup2(saved, 2);
  close(file);
  char text[4096] = {0};
  FILE* f = fopen("stderr.txt", "r");
  CHECK(f && fread(text, 1, sizeof text - 1, f) > 0);
  if (f) fclose(f);
  CHECK(strncmp(text, "vokemu: ", 8) == 0);
  CHECK(strstr(text, "\nvokemu: /nonexistent/dir/x") != NULL);
}

/* Calls that need the started emulator return at once before InitDLL, and
 * write nothing into the current folder. */
static void CallsBeforeStart(void) {
  Listen();
  RunAndRetCom(10);
  CHECK(Said("RunAndRetCom", VOKEMU_MESSAGE_ERROR));
  CallInMemLV(0x9000);
  CHECK(Said("CallInMemLV", VOKEMU_MESSAGE_ERROR));
  Pause();
  CHECK(Said("Pause", VOKEMU_MESSAGE_ERROR));
  WaitClose();
  CHECK(Said("WaitClose", VOKEMU_MESSAGE_ERROR));
  mQuickSave();
  CHECK(Said("mQuickSave", VOKEMU_MESSAGE_ERROR));
  mQuickResetCPU();
  CHECK(Said("mQuickResetCPU", VOKEMU_MESSAGE_ERROR));
  MainFormEmuFormKeyDown(0x41, 0);
  CHECK(Said("MainFormEmuFormKeyDown", VOKEMU_MESSAGE_ERROR));
  CHECK(strstr(VokLastError(), "InitDLL") != NULL);
  struct stat st;
  CHECK(stat("QuickSave.VokLVE", &st) != 0);
  CHECK(stat("OnReset.VokLVE", &st) != 0);
  /* Plain data works without the window. */
  SetRgA(42);
  CHECK(GetRgA() == 42);
  char* out = NULL;
  StrUpCase("abc", &out);
  CHECK(strcmp(out, "ABC") == 0);
}

static void* OtherThread(void* unused) {
  (void)unused;
  RefreshScreen();
  SetAsmView(1);
  RunAndRetCom(1000);
  mAbout();
  return NULL;
}

static void CallsFromAnotherThread(void) {
  Start();
  Listen();
  const uint16_t pc = GetRgPC();
  pthread_t t;
  pthread_create(&t, NULL, OtherThread, NULL);
  pthread_join(t, NULL);
  CHECK(GetRgPC() == pc); /* nothing ran */
  CHECK(strstr(VokLastError(), "thread") != NULL);
  /* The refusals are told on the owning thread, at its next call. */
  CHECK(MessageCount >= 4);
  CHECK(Said("mAbout", VOKEMU_MESSAGE_ERROR));
}

/* Two threads that both begin before InitDLL: the first to call owns the
 * library, the other's calls are refused and share nothing with it (the file
 * buffers had no lock: a sanitizer build saw the two overwrite each other). */
static pthread_barrier_t Together;
static int Loaded[2], Refused[2];
static void* Loader(void* which) {
  const int me = (int)(intptr_t)which;
  pthread_barrier_wait(&Together);
  for (int i = 0; i < 50; ++i) {
    SaveToFile_("shared.VokLVE", 1, 0x31);
    if (LoadFromFile("shared.VokLVE"))
      ++Loaded[me];
    else if (strstr(VokLastError(), "thread") != NULL)
      ++Refused[me];
  }
  return NULL;
}

static void ThreadsBeforeStart(void) {
  pthread_t t[2];
  pthread_barrier_init(&Together, NULL, 2);
  for (int i = 0; i < 2; ++i) pthread_create(&t[i], NULL, Loader, (void*)(intptr_t)i);
  for (int i = 0; i < 2; ++i) pthread_join(t[i], NULL);
  /* One thread did all its work, the other none of it. */
  CHECK((Loaded[0] == 50 && Refused[1] == 50) || (Loaded[1] == 50 && Refused[0] == 50));
  /* The main thread came later: refused too. */
  CHECK(!LoadFromFile("shared.VokLVE"));
  CHECK(strstr(VokLastError(), "thread") != NULL);
}

/* A guest call while the machine stands at a watchpoint's or breakpoint's stop
 * returns at once with its message instead of waiting for a resume nobody
 * gives; resumed, the calls run again, and a stop inside a running call ends
 * that call. The test runner's time limit catches a call that waits. */
static void GuestCallsAtAStop(void) {
  Start();
  Listen();
  CHECK(VokSetWatchpoint(0, 65536, 3) == 1);
  VokStepFrames(2);
  CHECK(strncmp(VokStopReason(), "watchpoint", 10) == 0);
  const uint16_t pc = GetRgPC();
  static const struct {
    const char* name;
    void (*call)(void);
  } calls[] = {
      {"RunAndRetCom", NULL}, {"QuickRunAndRetCom", NULL}, {"RunAndRetRgPC", NULL},
      {"QuickRunAndRetRgPC", NULL}, {"CallInMemLV", NULL}, {"RunInMemLV", NULL},
  };
  for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i) {
    const int before = MessageCount;
    const uint16_t sp = GetRgSP();
    switch (i) {
      case 0: RunAndRetCom(1); break;
      case 1: LibraryRun(1000); break;
      case 2: RunAndRetRgPC(0x0000); break;
      case 3: QuickRunAndRetRgPC(0x0000); break;
      case 4: CallInMemLV(0x9000); break;
      default: RunInMemLV(0x9000); break;
    }
    CHECK(MessageCount == before + 1);
    CHECK(Said(calls[i].name, VOKEMU_MESSAGE_ERROR));
    CHECK(Said("the machine stands at watchpoint", VOKEMU_MESSAGE_ERROR));
    CHECK(GetRgPC() == pc && GetRgSP() == sp); /* nothing ran, nothing pushed */
  }
  VokClearWatchpoints();
  SetPause(0);
  const int before = MessageCount;
  LibraryRun(1000);
  CHECK(MessageCount == before);
  CHECK(GetRgPC() != pc);
  /* A breakpoint inside a running call: the call ends there. */
  QuickResetCompAndRetRgPCD7D9();
  CHECK(VokSetBreakpoint(0xD7D9, NULL) == 1);
  LibraryRun(100000000);
  CHECK(GetRgPC() == 0xD7D9);
  CHECK(strncmp(VokStopReason(), "breakpoint D7D9", 15) == 0);
  VokClearBreakpoints();
  SetPause(0);
}

/* A host's key tap (held for some instructions, then let go) types one
 * character, not a row of repeats: the release reaches the matrix at once. */
static void KeyTapTypesOnce(void) {
  Start();
  static uint32_t before[256 * 256], after[256 * 256];
  LibraryRun(2000000);
  GetScreenBitmap(before);
  MainFormEmuFormKeyDown(0x41, 0);
  LibraryRun(100000);
  MainFormEmuFormKeyUp(0x41, 0);
  LibraryRun(20000000);
  GetScreenBitmap(after);
  int changed = 0, left = 256, right = -1, top = 256, bottom = -1;
  for (int i = 0; i < 256 * 256; ++i) {
    if (before[i] == after[i]) continue;
    ++changed;
    const int x = i % 256, y = i / 256;
    if (x < left) left = x;
    if (x > right) right = x;
    if (y < top) top = y;
    if (y > bottom) bottom = y;
  }
  /* One character cell of the prompt line changed: the "A". */
  CHECK(changed > 0);
  CHECK(right - left < 12);
  CHECK(bottom - top < 10);
  CHECK(HostRunCalls == 0);
}

/* The library's calls of its own exports stay inside it. */
static void OwnCallsStayInside(void) {
  InitDLL();
  QuickResetComp(); /* runs its instructions through QuickRunAndRetCom */
  CHECK(HostRunCalls == 0);
  CHECK(GetRgPC() >= 0xC000); /* the ROM ran */
}

/* A second InitDLL after the window closed gives a working window again; the
 * host's command line (a file that does not exist) is not the library's. */
static void StartAgainAfterClose(void) {
  Listen();
  InitDLL();
  CHECK(MessageCount == 0);
  mExit();
  CHECK(f_CloseForm() == 1);
  InitDLL();
  CHECK(f_CloseForm() == 0);
  QuickResetCompAndRetRgPCD7D9();
  CHECK(GetRgPC() == 0xD7D9);
  CHECK(strcmp(VokVersion(), VOKEMU_VERSION) == 0);
}

/* Without a display the hosted start fails with a value and a message, and
 * the host goes on: no abort inside Qt. */
static void NoDisplayIsAFailureValue(void) {
  Listen();
  CHECK(InitDLL() == 0);
  CHECK(strstr(VokLastError(), "display") != NULL);
  CHECK(MessageCount == 1);
  CHECK(MessageCount == 0 || Kinds[0] == VOKEMU_MESSAGE_ERROR);
  /* Still not started: the calls that need the window say so. */
  VokClearError();
  QuickResetComp();
  CHECK(strstr(VokLastError(), "InitDLL") != NULL);
}

static void* ViewFromAnotherThread(void* unused) {
  (void)unused;
  return (void*)VokScreenRgb();
}

static uint32_t HandlerSamples;
static int HandlerCalls;
static void SoundHandler(const int16_t* samples, uint32_t count, void* user) {
  CHECK(user == &HandlerSamples);
  CHECK(samples != NULL && count > 0);
  HandlerSamples += count;
  ++HandlerCalls;
}

/* The views are the library's own buffers, in step with the machine; the
 * sound waits to be taken or goes to a handler; a stop ends VokStepFrames. */
static void ViewsAndSound(void) {
  Listen();
  InitDLL();
  QuickResetCompAndRetRgPCD7D9();
  VokStepFrames(10);
  static uint32_t words[65536];
  GetScreenBitmap(words);
  const uint8_t* rgb = VokScreenRgb();
  const uint8_t* indices = VokScreenIndices();
  CHECK(rgb != NULL && indices != NULL);
  uint32_t colour[4] = {0, 0, 0, 0};
  int seen[4] = {0, 0, 0, 0}, mismatches = 0;
  for (int i = 0; i < 65536; ++i) {
    const uint32_t word = words[i] & 0xFFFFFF;
    if (rgb[3 * i] != (word & 0xFF) || rgb[3 * i + 1] != ((word >> 8) & 0xFF) ||
        rgb[3 * i + 2] != (word >> 16))
      ++mismatches;
    CHECK(indices[i] < 4);
    if (indices[i] < 4) {
      if (seen[indices[i]] && colour[indices[i]] != word) ++mismatches;
      seen[indices[i]] = 1;
      colour[indices[i]] = word;
    }
  }
  CHECK(mismatches == 0);
  CHECK(seen[0] && (seen[1] || seen[2] || seen[3])); /* the banner is on the screen */
  CHECK(VokScreenRgb() == rgb && VokScreenIndices() == indices);
  const uint8_t bytes[3] = {1, 2, 3};
  SetMainMemoryBlock(0x9000, bytes, 3);
  CHECK(memcmp(VokMainMemory() + 0x9000, bytes, 3) == 0);
  /* The upper nibble gives the low bit of each index, the lower the high bit,
   * the leftmost pixel in bits 7 and 3. */
  const uint8_t video[3] = {0x80, 0x04, 0x11};
  SetVideoMemoryBlock(0, video, 3);
  CHECK(memcmp(VokVideoMemory(), video, 3) == 0);
  const uint8_t* now = VokScreenIndices();
  CHECK(now[0] == 1 && now[1] == 0 && now[4 + 1] == 2 && now[8 + 3] == 3);
  pthread_t other;
  void* fromOther = &other;
  pthread_create(&other, NULL, ViewFromAnotherThread, NULL);
  pthread_join(other, &fromOther);
  CHECK(fromOther == NULL);

  VokClearError();
  CHECK(VokSetSoundCapture(7999) == 0);
  CHECK(strstr(VokLastError(), "7999") != NULL);
  CHECK(VokSetSoundCapture(48000) == 1);
  VokStepFrames(50);
  const uint32_t waiting = VokSoundSamples(NULL, 0);
  const uint32_t second = 48000u * 50u / GetFPSscreen(); /* 50 frames */
  CHECK(waiting + 50 >= second && waiting <= second + 50);
  static int16_t samples[200000];
  CHECK(VokSoundSamples(samples, 1000) == 1000);
  CHECK(VokSoundSamples(samples, sizeof samples / sizeof samples[0]) == waiting - 1000);
  CHECK(VokSoundSamples(NULL, 0) == 0);
  VokSetSoundHandler(SoundHandler, &HandlerSamples);
  CHECK(VokTypeText("A") == 1);
  CHECK(HandlerCalls > 25 && HandlerSamples > 25 * 900);
  CHECK(VokSoundSamples(NULL, 0) == 0);
  VokSetSoundHandler(NULL, NULL);
  VokSetSoundCapture(0);

  const uint8_t loop[4] = {0x3C, 0xC3, 0x00, 0x90}; /* INR A; JMP 9000 */
  SetMainMemoryBlock(0x9000, loop, 4);
  SetRgPC(0x9000);
  CHECK(VokSetBreakpoint(0x9000, "A==0") == 1);
  SetRgA(1);
  CHECK(VokStopped() == 0);
  CHECK(VokStepFrames(20) == 1);
  CHECK(VokStopped() == 1 && GetRgPC() == 0x9000);
  SetPause(0);
  CHECK(VokStopped() == 0);
}

int main(int argc, char** argv) {
  static const struct {
    const char* name;
    void (*run)(void);
  } cases[] = {
      {"loads", LoadsOfNonRegularFiles},   {"writes", FailedWritesAreMessages},
      {"bounds", BoundsAreRefused},        {"paste-about", PasteLimitAndAbout},
      {"stderr", NoHandlerWritesToStandardError}, {"before-start", CallsBeforeStart},
      {"thread", CallsFromAnotherThread},  {"key-tap", KeyTapTypesOnce},
      {"own-calls", OwnCallsStayInside},   {"start-again", StartAgainAfterClose},
      {"threads-before-start", ThreadsBeforeStart}, {"guest-call-at-stop", GuestCallsAtAStop},
      {"no-display", NoDisplayIsAFailureValue}, {"views-sound", ViewsAndSound},
  };
  if (argc < 2) {
    fprintf(stderr, "usage: vokedge CASE\n");
    return 2;
  }
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    if (strcmp(argv[1], cases[i].name) == 0) {
      cases[i].run();
      if (Failures) fprintf(stderr, "%s: %d checks failed\n", argv[1], Failures);
      return Failures ? 1 : 0;
    }
  }
  fprintf(stderr, "no case %s\n", argv[1]);
  return 2;
}
