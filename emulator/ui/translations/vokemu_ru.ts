<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>TMainFormEmu</name>
    <message>
        <source>As the system</source>
        <translation>Как в системе</translation>
    </message>
    <message>
        <source>The original program's texts</source>
        <translation>Тексты оригинальной программы</translation>
    </message>
    <message>
        <source>Messages change at once, the menus at the next start</source>
        <translation>Сообщения меняются сразу, меню — после перезапуска</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
</context>
</TS>
