/*
 * Walks main memory from one address to another, stepping by each opcode's length, and keeps the
 * rows in one shared array that every new walk overwrites. The other functions read that array:
 * rows are looked up by binary search, compared with memory to see whether they have gone stale,
 * and turned into text one cell at a time. The search relies on rows in ascending address order,
 * which the walk gives because it only moves forward. Cell text comes from the bytes kept in the
 * row, while label names are looked up when the text is made.
 */
#include "uAsmListing.h"

#include <algorithm>

#include "core/uI8080.h"
#include "uDebugSymbols.h"
#include "core/uOpcodeLengths.h"

// Indexed by opcode. AsmCellText appends the second byte of a two-byte instruction straight to
// this text, so the trailing space or comma is part of the spelling: 3E 05 reads "MVI A ,05".
// Names between underscores are the undocumented duplicates of regular opcodes.
const char* const AsmMnemonic[256] = {
    // 00
    "NOP", "LXI B,", "STAX B", "INX B",
    "INR B", "DCR B", "MVI B ,", "RLC",
    "_nop_", "DAD B", "LDAX B", "DCX B",
    "INR C", "DCR C", "MVI C ,", "RRC",
    // 10
    "_nop_", "LXI D,", "STAX D", "INX D",
    "INR D", "DCR D", "MVI D ,", "RAL",
    "_nop_", "DAD D", "LDAX D", "DCX D",
    "INR E", "DCR E", "MVI E ,", "RAR",
    // 20
    "_nop_", "LXI H,", "SHLD ", "INX H",
    "INR H", "DCR H", "MVI H ,", "DAA",
    "_nop_", "DAD H", "LHLD ", "DCX H",
    "INR L", "DCR L", "MVI L ,", "CMA",
    // 30
    "_nop_", "LXI SP,", "STA ", "INX SP",
    "INR M", "DCR M", "MVI M ,", "STC",
    "_nop_", "DAD SP", "LDA ", "DCX SP",
    "INR A", "DCR A", "MVI A ,", "CMC",
    // 40
    "MOV B,B", "MOV B,C", "MOV B,D", "MOV B,E",
    "MOV B,H", "MOV B,L", "MOV B,M", "MOV B,A",
    "MOV C,B", "MOV C,C", "MOV C,D", "MOV C,E",
    "MOV C,H", "MOV C,L", "MOV C,M", "MOV C,A",
    // 50
    "MOV D,B", "MOV D,C", "MOV D,D", "MOV D,E",
    "MOV D,H", "MOV D,L", "MOV D,M", "MOV D,A",
    "MOV E,B", "MOV E,C", "MOV E,D", "MOV E,E",
    "MOV E,H", "MOV E,L", "MOV E,M", "MOV E,A",
    // 60
    "MOV H,B", "MOV H,C", "MOV H,D", "MOV H,E",
    "MOV H,H", "MOV H,L", "MOV H,M", "MOV H,A",
    "MOV L,B", "MOV L,C", "MOV L,D", "MOV L,E",
    "MOV L,H", "MOV L,L", "MOV L,M", "MOV L,A",
    // 70
    "MOV M,B", "MOV M,C", "MOV M,D", "MOV M,E",
    "MOV M,H", "MOV M,L", "HLT", "MOV M,A",
    "MOV A,B", "MOV A,C", "MOV A,D", "MOV A,E",
    "MOV A,H", "MOV A,L", "MOV A,M", "MOV A,A",
    // 80
    "ADD B", "ADD C", "ADD D", "ADD E",
    "ADD H", "ADD L", "ADD M", "ADD A",
    "ADC B", "ADC C", "ADC D", "ADC E",
    "ADC H", "ADC L", "ADC M", "ADC A",
    // 90
    "SUB B", "SUB C", "SUB D", "SUB E",
    "SUB H", "SUB L", "SUB M", "SUB A",
    "SBB B", "SBB C", "SBB D", "SBB E",
    "SBB H", "SBB L", "SBB M", "SBB A",
    // A0
    "ANA B", "ANA C", "ANA D", "ANA E",
    "ANA H", "ANA L", "ANA M", "ANA A",
    "XRA B", "XRA C", "XRA D", "XRA E",
    "XRA H", "XRA L", "XRA M", "XRA A",
    // B0
    "ORA B", "ORA C", "ORA D", "ORA E",
    "ORA H", "ORA L", "ORA M", "ORA A",
    "CMP B", "CMP C", "CMP D", "CMP E",
    "CMP H", "CMP L", "CMP M", "CMP A",
    // C0
    "RNZ", "POP B", "JNZ ", "JMP ",
    "CNZ ", "PUSH B", "ADI ,", "RST 0",
    "RZ", "RET", "JZ ", "_jmp_ ",
    "CZ ", "CALL ", "ACI ,", "RST 1",
    // D0
    "RNC", "POP D", "JNC ", "OUT port",
    "CNC ", "PUSH D", "SUI ,", "RST 2",
    "RC", "_ret_", "JC ", "IN ",
    "CC ", "_call_ ", "SBI ,", "RST 3",
    // E0
    "RPO", "POP H", "JPO ", "XTHL",
    "CPO ", "PUSH H", "ANI ,", "RST 4",
    "RPE", "PCHL", "JPE ", "XCHG",
    "CPE ", "_call_ ", "XRI ,", "RST 5",
    // F0
    "RP", "POP PSW", "JP ", "DI",
    "CP ", "PUSH PSW", "ORI ,", "RST 6",
    "RM", "SPHL", "JM ", "EI",
    "CM ", "_call_ ", "CPI ", "RST 7",
};

// Only the first AsmListingCount rows are valid; those after them may be left from a longer
// listing.
AsmListingRow AsmListingRows[AsmListingMaxRows];
int AsmListingCount = 0;

void AppendHex(std::string& out, unsigned value, int digits) {
  static constexpr char HexDigits[] = "0123456789ABCDEF";
  // The highest digit goes first, and bits above the requested digits are dropped: 0x1234 with two
  // digits appends "34".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out += HexDigits[(value >> shift) & 0xF];
}

int AssFromTo(int first, int last, void (*progress)(int rowsWritten), int sync) {
  int rows = 0;
  int address = std::max(first, 0);
  last = std::min(last, MainMemorySize - 1);
  while (address <= last && rows < AsmListingMaxRows) {
    AsmListingRow& row = AsmListingRows[rows];
    row.address = static_cast<uint16_t>(address);
    // Three bytes are kept whatever the instruction's length; a row at FFFF takes its other two
    // from 0000 and 0001.
    for (int i = 0; i < 3; ++i) row.bytes[i] = MainMemory[(address + i) & 0xFFFF];
    const int next = address + OpcodeLength[row.bytes[0]];
    // With a three-byte JMP at 0100 and sync 0101, next is 0103, so the walk goes to 0101 instead
    // and the following row starts there. The cut row still shows its full three bytes. The
    // default -1 is never above an address, so it cuts nothing.
    address = sync > address && sync < next ? sync : next;
    ++rows;
    if (rows % AsmProgressRows == 0 && progress) progress(rows);
  }
  // Set only after the walk, so during `progress` the count is still that of the previous listing.
  AsmListingCount = rows;
  return rows;
}

bool AsmListingStaleNear(uint16_t address, int rows) {
  // An address before the first row counts from row 0. With an empty listing `last` is -1, the
  // loop does not run and the answer is false.
  const int centre = std::max(AsmRowOfAddress(address), 0);
  const int last = std::min(centre + rows, AsmListingCount - 1);
  for (int r = std::max(centre - rows, 0); r <= last; ++r) {
    const AsmListingRow& row = AsmListingRows[r];
    // The length comes from the listed opcode, so a change in bytes that belong to the next
    // instruction does not make this row stale.
    const int length = OpcodeLength[row.bytes[0]];
    for (int i = 0; i < length; ++i) {
      if (MainMemory[(row.address + i) & 0xFFFF] != row.bytes[i]) return true;
    }
  }
  return false;
}

std::string AsmCellText(const AsmListingRow& row, int column) {
  const uint8_t opcode = row.bytes[0];
  const int length = OpcodeLength[opcode];
  std::string text;
  switch (column) {
    case 0:
      // A label names the row when the debugger knows one.
      if (const DebugSymbol* label = DebugSymbolAt(row.address)) {
        text = label->Name + ':';
        break;
      }
      AppendHex(text, row.address, 4);
      text += ':';
      break;
    case 1:
      AppendHex(text, opcode, 2);
      text += ' ';
      if (length >= 2) AppendHex(text, row.bytes[1], 2);
      if (length == 3) {
        text += ' ';
        AppendHex(text, row.bytes[2], 2);
      }
      break;
    case 2:
      text = AsmMnemonic[opcode];
      // OUT (D3) is left out because its table text already ends in a word for the operand.
      if (length == 2 && opcode != 0xD3) AppendHex(text, row.bytes[1], 2);
      break;
    case 3:
      if (length == 3) {
        // The low byte comes first in memory: C3 00 C0 gives C000.
        const uint16_t operand = static_cast<uint16_t>(row.bytes[1] | (row.bytes[2] << 8));
        // Every three-byte instruction passes here, so the constant of an LXI is also shown as a
        // label when one has that value.
        if (const DebugSymbol* label = DebugSymbolAt(operand))
          text = label->Name;
        else
          AppendHex(text, operand, 4);
      }
      break;
    default:
      break;
  }
  return text;
}

int AsmRowOfAddress(uint16_t address) {
  const AsmListingRow* begin = AsmListingRows;
  const AsmListingRow* after = std::upper_bound(
      begin, begin + AsmListingCount, address,
      [](uint16_t a, const AsmListingRow& row) { return a < row.address; });
  // The row before the first one that starts beyond the address covers it: with rows at 0100 and
  // 0103, address 0102 finds row 1 as the later one and returns 0. An address past the end of the
  // listing returns the last row, however far away it is.
  return static_cast<int>(after - begin) - 1;
}

int AsmRowStartingAt(uint16_t address) {
  const int row = AsmRowOfAddress(address);
  return row >= 0 && AsmListingRows[row].address == address ? row : -1;
}
