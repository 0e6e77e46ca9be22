<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk_UA">
<context>
    <name>TMainFormEmu</name>
    <message>
        <source>As the system</source>
        <translation>Як у системі</translation>
    </message>
    <message>
        <source>The original program's texts</source>
        <translation>Тексти оригінальної програми</translation>
    </message>
    <message>
        <source>Messages change at once, the menus at the next start</source>
        <translation>Повідомлення змінюються одразу, меню — після перезапуску</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Мова</translation>
    </message>
</context>
</TS>
