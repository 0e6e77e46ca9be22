// The ordinals of the exports. ELF has none, so a host asks here for the
// function of an ordinal; that is how it reaches the second copy of the file
// and log module, whose names the first copy holds.
#include "vokemu.h"

#include "uExportsSecondCopy.h"

namespace {
// F is deduced from the function's name, so a name with two visible overloads does not compile
// here. UpCase_, for one, also exists as a C++ function taking char; including its header in this
// place would make its entry ambiguous.
template <class F>
void* Entry(F* f) {
  // The signature is lost in this cast, so whoever takes the pointer must cast it back to the
  // exact type before calling. The cast is no constant expression either, which is why the table
  // is const and not constexpr.
  return reinterpret_cast<void*>(f);
}

// The position in the list is the ordinal; the numbers at the line ends are not checked by
// anything. A line inserted in the middle shifts every ordinal after it and breaks hosts that ask
// by number, so a new export belongs at the end. The second copy has no fixed distance from the
// first, because ReadS (29) has no counterpart there: GetDateTime is 27 and 47, but WriteS is 30
// and 49.
void* const ExportsByOrdinal[] = {
    nullptr,  // ordinals start at 1
    Entry(SaveToFile_),  // 1
    Entry(UpCase_),  // 2
    Entry(DownCase_),  // 3
    Entry(StrUpCase),  // 4
    Entry(StrDownCase),  // 5
    Entry(StrFirstUpCase),  // 6
    Entry(StrDelRemark),  // 7
    Entry(StrDelBeginSpace),  // 8
    Entry(StrDelEndSpace),  // 9
    Entry(StrDelSpace),  // 10
    Entry(StrDelALLSpace),  // 11
    Entry(StrDELStr),  // 12
    Entry(StrDElALLStr),  // 13
    Entry(StrReplace),  // 14
    Entry(StrReplaceALL),  // 15
    Entry(EnlargeStrInEnd),  // 16
    Entry(EnlargeStrInBegin),  // 17
    Entry(StrToCener),  // 18
    Entry(AnsiToAsc),  // 19
    Entry(KoiToAnsi),  // 20
    Entry(AnsiToKoi),  // 21
    Entry(LoadFromFile),  // 22
    Entry(SetAsmView),  // 23
    Entry(SetMemoryView),  // 24
    Entry(SetFPSMemoryView),  // 25
    Entry(GetFPSMemoryView),  // 26
    Entry(GetDateTime),  // 27
    Entry(GetTimeStr),  // 28
    Entry(ReadS),  // 29
    Entry(WriteS),  // 30
    Entry(LoadStringFromFile),  // 31
    Entry(SaveStringToFile),  // 32
    Entry(SetReportFileName),  // 33
    Entry(Report),  // 34
    Entry(HourlyReport),  // 35
    Entry(MinutlyReport),  // 36
    Entry(SetLogFileName),  // 37
    Entry(Log),  // 38
    Entry(ZERKALKA),  // 39
    Entry(CallInMemLV),  // 40
    Entry(RunAndRetCom),  // 41
    Entry(QuickRunAndRetCom),  // 42
    Entry(RunAndRetRgPC),  // 43
    Entry(QuickRunAndRetRgPC),  // 44
    Entry(RunInMemLV),  // 45
    Entry(SetExitUnderCloseForm),  // 46
    Entry(SecondCopy::GetDateTime),  // 47
    Entry(SecondCopy::GetTimeStr),  // 48
    Entry(SecondCopy::WriteS),  // 49
    Entry(SecondCopy::LoadStringFromFile),  // 50
    Entry(SecondCopy::SaveStringToFile),  // 51
    Entry(SecondCopy::SetReportFileName),  // 52
    Entry(SecondCopy::Report),  // 53
    Entry(SecondCopy::HourlyReport),  // 54
    Entry(SecondCopy::MinutlyReport),  // 55
    Entry(SecondCopy::SetLogFileName),  // 56
    Entry(SecondCopy::Log),  // 57
    Entry(SecondCopy::ZERKALKA),  // 58
    Entry(MainFormEmuApplicationProcessMessages),  // 59
    Entry(RefreshScreen),  // 60
    Entry(Pause),  // 61
    Entry(SetPause),  // 62
    Entry(RestorePause),  // 63
    Entry(SetFPSscreen),  // 64
    Entry(GetFPSscreen),  // 65
    Entry(SetFreq),  // 66
    Entry(GetFreq),  // 67
    Entry(f_CloseForm),  // 68
    Entry(SetOpenOnClose),  // 69
    Entry(SetSaveOnTimer),  // 70
    Entry(SetSaveOnPause),  // 71
    Entry(MainFormEmuFormKeyUp),  // 72
    Entry(MainFormEmuFormKeyDown),  // 73
    Entry(SetKeyUp),  // 74
    Entry(SetKeyDown),  // 75
    Entry(SetSaveOnClose),  // 76
    Entry(SetDragAcceptFiles),  // 77
    Entry(SetHaltOnCloseForm),  // 78
    Entry(mOpen),  // 79
    Entry(mReOpen),  // 80
    Entry(mQuickOpen),  // 81
    Entry(mQuickSave),  // 82
    Entry(mSave),  // 83
    Entry(mGenerateToKOS),  // 84
    Entry(mFullResetCPU),  // 85
    Entry(mQuickResetCPU),  // 86
    Entry(mPause),  // 87
    Entry(mExit),  // 88
    Entry(SetGraphicMode),  // 89
    Entry(mPasteFromClipboard1),  // 90
    Entry(mPasteFromClipboard2),  // 91
    Entry(mAssembler),  // 92
    Entry(mRegistersAndFlags),  // 93
    Entry(mMemory),  // 94
    Entry(mLog),  // 95
    Entry(mAbout),  // 96
    Entry(SetMenu),  // 97
    Entry(SetMainFromStayOnTop),  // 98
    Entry(SetMainFromPos),  // 99
    Entry(SetProcessQuickKeysMenu),  // 100
    Entry(SetToolBar),  // 101
    Entry(SetMainFromDrawScreen),  // 102
    Entry(SetRegisterAndFlagsView),  // 103
    Entry(SetInfo),  // 104
    Entry(GetInfo),  // 105
    Entry(SetFPSregView),  // 106
    Entry(GetFPSregView),  // 107
    Entry(RefreshRegView),  // 108
    Entry(delay),  // 109
    Entry(GetTestRDTSC),  // 110
    Entry(RDTSC),  // 111
    Entry(delayBegin),  // 112
    Entry(delayEnd),  // 113
    Entry(GetStatusINport),  // 114
    Entry(GetStatusOUTport),  // 115
    Entry(SetFlagS),  // 116
    Entry(SetFlagZ),  // 117
    Entry(SetFlag5),  // 118
    Entry(SetFlagAc),  // 119
    Entry(SetFlag3),  // 120
    Entry(SetFlagP),  // 121
    Entry(SetFlagC),  // 122
    Entry(FlagS),  // 123
    Entry(FlagZ),  // 124
    Entry(Flag5),  // 125
    Entry(FlagAc),  // 126
    Entry(Flag3),  // 127
    Entry(FlagP),  // 128
    Entry(FlagC),  // 129
    Entry(GetRgA),  // 130
    Entry(GetRgB),  // 131
    Entry(GetRgC),  // 132
    Entry(GetRgD),  // 133
    Entry(GetRgE),  // 134
    Entry(GetRgH),  // 135
    Entry(GetRgL),  // 136
    Entry(GetRgF),  // 137
    Entry(GetRgSP),  // 138
    Entry(GetRgPC),  // 139
    Entry(GetRgBC),  // 140
    Entry(GetRgDE),  // 141
    Entry(GetRgHL),  // 142
    Entry(GetRgPSW),  // 143
    Entry(SetRgA),  // 144
    Entry(SetRgB),  // 145
    Entry(SetRgC),  // 146
    Entry(SetRgD),  // 147
    Entry(SetRgE),  // 148
    Entry(SetRgH),  // 149
    Entry(SetRgL),  // 150
    Entry(SetRgF),  // 151
    Entry(SetRgPC),  // 152
    Entry(SetRgBC),  // 153
    Entry(SetRgDE),  // 154
    Entry(SetRgHL),  // 155
    Entry(SetRgPSW),  // 156
    Entry(SetRgSP),  // 157
    Entry(SetPorts),  // 158
    Entry(GetPorts),  // 159
    Entry(StartEmulator),  // 160
    Entry(InitDLL),  // 161
    Entry(WaitClose),  // 162
    Entry(QuickResetComp),  // 163
    Entry(QuickResetCompAndRetRgPCD7D9),  // 164
};
// The empty first slot is taken off: 165 pointers give 164, which is also the last valid index.
constexpr int32_t ExportCount = sizeof ExportsByOrdinal / sizeof ExportsByOrdinal[0] - 1;
// Stops the build when a line is dropped or added without changing the number here. Two lines that
// changed places keep the count and pass unnoticed.
static_assert(ExportCount == 164);
}  // namespace

// C linkage keeps the name unmangled, so a host can find this one function with dlsym and get the
// others through it. It only reads a constant table and touches no machine state, hence no thread
// check as in the exports themselves.
extern "C" void* VokExportByOrdinal(int32_t ordinal) {
  // The ordinal is signed, so a negative one is caught here before it can index in front of the
  // table. 164 still passes; 165 would read past the end and gives null instead.
  if (ordinal < 1 || ordinal > ExportCount) return nullptr;
  // No minus one is needed: the null in slot 0 makes ordinal 1 land on SaveToFile_.
  return ExportsByOrdinal[ordinal];
}
