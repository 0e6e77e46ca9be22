; hello.asm: a stripe across the screen, then a greeting from the ROM
PrintChar .equ 0DF68h          ; the ROM's character output: the character in C
Video     .equ 04000h          ; video memory while port C2 bit 1 is clear
          .org 08000h
Start:    in   0C2h
          ani  0FDh            ; switch the video memory in
          out  0C2h
          lxi  h, Video + 64*120   ; row 120
          lxi  b, 64*16        ; 16 rows of 64 bytes
Stripe:   mvi  m, 0FFh         ; four pixels of colour 3
          inx  h
          dcx  b
          mov  a, b
          ora  c
          jnz  Stripe
          in   0C2h
          ori  2               ; and back to RAM
          out  0C2h
          lxi  h, Greeting
Next:     mov  a, m
          ora  a
          jz   Done
          mov  c, a
          push h
          call PrintChar
          pop  h
          inx  h
          jmp  Next
Done:     jmp  Done
Greeting: .text "\r\nHELLO, LVOV! ПРИВЕТ!\r\n"
          .db  0
          .end Start
