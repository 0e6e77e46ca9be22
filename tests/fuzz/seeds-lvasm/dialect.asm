#define N 3
#include "inc.asm"
Value = N*2+LOW(1234h)>>1
Begin   .equ 0100h
        .org Begin
Start:  mvi a, Value
        lxi h, Table
        .db 1, 0FFh, $FF, 0xFF, %1010, 1010b, 'A', "text\n"
        .dw Start, $, End-Begin
#ifdef N
        .fill N, 7
#else
        .block 4
#endif
Table:  .text "ПРИВЕТ"
        push psw
        rst 7
End:
        .end Start
