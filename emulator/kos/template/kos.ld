/* Places the template at the fixed addresses the generator and the emulator's
   state block rely on. The image is exactly 99,371 bytes: 99,363 loaded bytes
   and 8 zero bytes after them. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(KosEntry)

/* The state block's cells, read and written in place by the program. */
MainMemory     = 46;
VideoMemory    = 65582;
Ports          = 81966;
KosFlagBytes   = 82222;
RgA  = 82478;  RgB = 82482;  RgC = 82486;  RgD = 82490;  RgE = 82494;
RgH  = 82498;  RgL = 82502;  RgF = 82506;  RgSP = 82510;
RgPC = 82514;
FlagMaskS  = 82518;  FlagMaskZ  = 82522;  FlagMask5 = 82526;  FlagMaskAc = 82530;
FlagMask3  = 82534;  FlagMaskP  = 82538;  FlagMask1 = 82542;  FlagMaskC  = 82546;
KosSpeed       = 82550;
KosGraphicMode = 82554;
KosSliderType  = 82558;
KosDelay       = 82562;

SECTIONS
{
  . = 0;
  .header : { KEEP(*(.kos.header)) }
  ASSERT(. == 46, "the header and marker must end at offset 46")
  .block : { KEEP(*(.kos.block)) }
  ASSERT(. == 82566, "the state block must end at offset 82,566")
  .text : {
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
  }
  KosCodeEnd = .;
  ASSERT(. <= 99213, "the template's code and data do not fit below the entry")
  . = 99213;
  .entry : { KEEP(*(.kos.entry)) }
  ASSERT(. <= 99363, "the entry does not fit below the image end")
  . = 99363;
  KosImageEnd = .;
  .tail : { QUAD(0) }
  . = ALIGN(64);
  .bss (NOLOAD) : {
    KosBssStart = .;
    *(.bss .bss.*) *(COMMON)
    KosBssEnd = .;
  }
  ASSERT(. <= 1600000, "the working storage runs into the stack")
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) }
}
