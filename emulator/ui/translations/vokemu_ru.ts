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
        <source>The original program&apos;s texts</source>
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
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Recent files</source>
        <translation>Недавние файлы</translation>
    </message>
    <message>
        <source>Assemble and run…</source>
        <translation>Ассемблировать и запустить…</translation>
    </message>
    <message>
        <source>Rebuild and run</source>
        <translation>Пересобрать и запустить</translation>
    </message>
    <message>
        <source>Assemble and run resets the machine</source>
        <translation>«Ассемблировать и запустить» сбрасывает машину</translation>
    </message>
    <message>
        <source>Load labels…</source>
        <translation>Загрузить метки…</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Инструменты</translation>
    </message>
    <message>
        <source>Graphic mode</source>
        <translation>Графический режим</translation>
    </message>
    <message>
        <source>Registers and flags</source>
        <translation>Регистры и флаги</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Память</translation>
    </message>
    <message>
        <source>Breakpoints</source>
        <translation>Точки останова</translation>
    </message>
    <message>
        <source>Stack</source>
        <translation>Стек</translation>
    </message>
    <message>
        <source>Trace</source>
        <translation>Трассировка</translation>
    </message>
    <message>
        <source>Step	F7</source>
        <translation>Шаг	F7</translation>
    </message>
    <message>
        <source>Step over	F8</source>
        <translation>Шаг с обходом	F8</translation>
    </message>
    <message>
        <source>Step out	Shift+F8</source>
        <translation>Шаг наружу	Shift+F8</translation>
    </message>
    <message>
        <source>Run to cursor	F4</source>
        <translation>Выполнить до курсора	F4</translation>
    </message>
    <message>
        <source>Continue	F5</source>
        <translation>Продолжить	F5</translation>
    </message>
    <message>
        <source>Rewind (Backspace while paused)</source>
        <translation>Назад во времени (Backspace во время паузы)</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Клавиатура</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>Fullscreen (Menu key; F11 while paused)</source>
        <translation>Во весь экран (клавиша Menu; F11 во время паузы)</translation>
    </message>
    <message>
        <source>Turbo (or hold Scroll Lock)</source>
        <translation>Турбо (или держите Scroll Lock)</translation>
    </message>
    <message>
        <source>(none yet)</source>
        <translation>(пока нет)</translation>
    </message>
    <message>
        <source>Save slot</source>
        <translation>Сохранить в слот</translation>
    </message>
    <message>
        <source>Load slot</source>
        <translation>Восстановить из слота</translation>
    </message>
    <message>
        <source>Slots...</source>
        <translation>Слоты...</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Звук</translation>
    </message>
    <message>
        <source>Real speed (2.22 MHz)</source>
        <translation>Настоящая скорость (2,22 МГц)</translation>
    </message>
    <message>
        <source>Real machine (48.8 frames/s, RAM wait states)</source>
        <translation>Настоящая машина (48,8 кадра/с, ожидание памяти)</translation>
    </message>
    <message>
        <source>Tape</source>
        <translation>Кассета</translation>
    </message>
    <message>
        <source>Insert tape...</source>
        <translation>Вставить кассету...</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Воспроизвести</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>Перемотать</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Записать</translation>
    </message>
    <message>
        <source>Save recording...</source>
        <translation>Сохранить запись...</translation>
    </message>
    <message>
        <source>Eject</source>
        <translation>Извлечь</translation>
    </message>
    <message>
        <source>Automatic play and stop</source>
        <translation>Автоматический пуск и остановка</translation>
    </message>
    <message>
        <source>Fast load</source>
        <translation>Быстрая загрузка</translation>
    </message>
    <message>
        <source>Channel of a stereo recording</source>
        <translation>Канал стереозаписи</translation>
    </message>
    <message>
        <source>Best (chosen by decoding)</source>
        <translation>Лучший (по декодированию)</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Левый</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Правый</translation>
    </message>
    <message>
        <source>Mix of both</source>
        <translation>Смесь обоих</translation>
    </message>
    <message>
        <source>Files on the tape</source>
        <translation>Файлы на кассете</translation>
    </message>
    <message>
        <source>(none found)</source>
        <translation>(ничего не найдено)</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>Открыть…</translation>
    </message>
    <message>
        <source>Open the last file again</source>
        <translation>Открыть последний файл снова</translation>
    </message>
    <message>
        <source>Games</source>
        <translation>Игры</translation>
    </message>
    <message>
        <source>Quick save</source>
        <translation>Быстрое сохранение</translation>
    </message>
    <message>
        <source>Quick load</source>
        <translation>Быстрое восстановление</translation>
    </message>
    <message>
        <source>Save snapshot as…</source>
        <translation>Сохранить снимок как…</translation>
    </message>
    <message>
        <source>Save screenshot…</source>
        <translation>Сохранить снимок экрана…</translation>
    </message>
    <message>
        <source>Save in the original emulator&apos;s files</source>
        <translation>Сохранить в файлы оригинального эмулятора</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Машина</translation>
    </message>
    <message>
        <source>Reset to BASIC</source>
        <translation>Сброс в BASIC</translation>
    </message>
    <message>
        <source>Full reset (the machine kept in OnReset.VokLVE)</source>
        <translation>Полный сброс (машина сохранена в OnReset.VokLVE)</translation>
    </message>
    <message>
        <source>Type the clipboard&apos;s text</source>
        <translation>Набрать текст из буфера обмена</translation>
    </message>
    <message>
        <source>Type the clipboard&apos;s text, paced by time</source>
        <translation>Набрать текст из буфера обмена, по времени</translation>
    </message>
    <message>
        <source>BLOAD and BSAVE use the BloadBsave folder</source>
        <translation>BLOAD и BSAVE работают с папкой BloadBsave</translation>
    </message>
    <message>
        <source>Frame clock</source>
        <translation>Часы кадров</translation>
    </message>
    <message>
        <source>The window&apos;s timer</source>
        <translation>Таймер окна</translation>
    </message>
    <message>
        <source>The processor&apos;s time-stamp counter</source>
        <translation>Счётчик тактов процессора</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Настройки…</translation>
    </message>
    <message>
        <source>Key mapping…</source>
        <translation>Раскладка клавиш…</translation>
    </message>
    <message>
        <source>Keep what BASIC prints (Log/TTY.log)</source>
        <translation>Сохранять то, что печатает BASIC (Log/TTY.log)</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Отладка</translation>
    </message>
    <message>
        <source>Disassembly</source>
        <translation>Дизассемблер</translation>
    </message>
    <message>
        <source>Export for KolibriOS…</source>
        <translation>Экспорт для KolibriOS…</translation>
    </message>
    <message>
        <source>About vokemu</source>
        <translation>О vokemu</translation>
    </message>
    <message>
        <source>Square pixels (whole factor, centred)</source>
        <translation>Квадратные пиксели (целое увеличение, по центру)</translation>
    </message>
    <message>
        <source>Keep aspect (as large as fits)</source>
        <translation>Сохранять пропорции (как можно больше)</translation>
    </message>
    <message>
        <source>Stretch to the window</source>
        <translation>Растянуть на окно</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>CRT look (scanlines and glow)</source>
        <translation>Вид ЭЛТ (строки развёртки и свечение)</translation>
    </message>
</context>
</TS>
