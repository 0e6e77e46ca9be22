 ; {Дизкомпилированный файл: '/work/shared/software/xdev-asmtest.lvt'}
 ; {Формат LVT}
 ; { Начальный адрес: $0000 (0) }
 ; { Конечный адрес : $001A (26) }
 ; { Адрес старта   : $0000 (0) }

Begin               .equ	00000h
                    .org	Begin

Start:
                    JMP L000F

L0003:
                    Pop D
                    Pop H
                    Push H
                    Push D
                    Mov A,L
                    Sta 0BE38h
                    Call 0F836h
                    RET

L000F:
                    Lxi H, L0019
                    Push H
                    Call L0003
                    Pop B

L0017:

L0019               .equ	$+2 ; (Labelp2)
                    JMP L0017
                    .db 0C9h
End:  ; конец кода КР580 (далее будет вырезано в начало файла)


 ; "Шапка" должна находится последняя в файле.
 ; Сразу же за HatOfFileEND должно находится размер "шапки"
 ; т.е. ".dw HatOfFileEND-HatOfFileBEGIN "  и  ".db "KLEMB"
 ; После HatOfFileEND исключительно для программы KLEMB.exe
 ; (Никуда не добавляется)
 ; ============================= BEGIN "Шапка файла" ===================
HatOfFileBEGIN:   ; В начало файла :
                    .db "LVOV/2.0/"
                    .db 0D0h
 ; имя в КОИ
                    .db 041h
                    .db 073h
                    .db 06Dh
                    .db 054h
                    .db 065h
                    .db 073h

                    .dw Begin,End-1,Start
HatOfFileEND:
 ; ============================= END "Шапка файла"===================
                    .dw HatOfFileEND-HatOfFileBEGIN
                    .db "KLEMB"
                    .end
