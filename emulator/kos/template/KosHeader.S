// The executable's header, the state block with its defaults, and the entry.
// KolibriOS loads the image at address 0, so file offsets are addresses.

        .section .kos.header, "a"
        .ascii  "MENUET01"
        .long   1                       // header version
        .long   KosEntry
        .long   KosImageEnd
        .long   1700000                 // memory size
        .long   1700000                 // initial stack pointer
        .long   0                       // no parameters
        .long   0                       // no path
        .ascii  "BEGIN DATA"

// The block: memory with the ROM at 0xC000, video memory, ports, the low bytes
// of the flag table, the registers, the masks and the run settings. The
// generator overwrites all of it; these values start the ROM from reset.
        .section .kos.block, "aw"
        .space  0xC000
        .incbin "lvov-v1.rom"
        .space  16384                   // video memory
        .fill   256, 1, 0xFF            // ports, as after a reset

// Sign, zero, parity (set on even parity) and bit 1, for every byte value.
        .byte   0x46
        v = 1
        .rept   255
        p = (v ^ (v >> 1) ^ (v >> 2) ^ (v >> 3) ^ (v >> 4) ^ (v >> 5) ^ (v >> 6) ^ (v >> 7)) & 1
        .byte   0x02 + 4 - 4 * p + (v & 0x80)
        v = v + 1
        .endr

        .long   0, 0, 0, 0, 0, 0, 0, 0, 0       // A B C D E H L F SP
        .long   0xC000                          // PC
        .long   0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01  // masks S Z 5 Ac 3 P 1 C
        .long   43500                           // cycles in a block
        .long   2                               // 768 x 512
        .long   3                               // 50 blocks a second
        .long   2                               // delay

// The entry sits at the address the header names; the program proper is below.
        .section .kos.entry, "ax"
        .globl  KosEntry
KosEntry:
        call    KosMain
        orl     $-1, %eax                       // end the program
        int     $0x40

        .section .note.GNU-stack, "", @progbits
