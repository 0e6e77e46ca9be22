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
        <source>Save...</source>
        <translation>Сохранить снимок...</translation>
    </message>
    <message>
        <source>Generate to KOS</source>
        <translation>Создать программу для KolibriOS</translation>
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
        <source>Assembler</source>
        <translation>Ассемблер</translation>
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
        <source>Natural typing (Print Screen switches)</source>
        <translation>Естественный ввод (Print Screen переключает)</translation>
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
        <source>Assemler</source>
        <translation>Ассемблер</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Добавить...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Clear all</source>
        <translation>Очистить все</translation>
    </message>
    <message>
        <source>Add watchpoint...</source>
        <translation>Добавить точку наблюдения...</translation>
    </message>
    <message>
        <source>Clear watchpoints</source>
        <translation>Очистить точки наблюдения</translation>
    </message>
    <message>
        <source>Watchpoints (the machine stops after the access):</source>
        <translation>Точки наблюдения (машина останавливается после обращения):</translation>
    </message>
    <message>
        <source>Tacts in block (Speed):</source>
        <translation>Тактов в блоке (скорость):</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Delay:</source>
        <translation>Задержка:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Written: %1</source>
        <translation>Записано: %1</translation>
    </message>
    <message>
        <source>Open a tape image, memory dump or snapshot</source>
        <translation>Открыть образ ленты, дамп памяти или снимок</translation>
    </message>
    <message>
        <source>Full reset (the machine before it is kept in OnReset.VokLVE)</source>
        <translation>Полный сброс (машина перед ним сохраняется в OnReset.VokLVE)</translation>
    </message>
    <message>
        <source>Reset and start BASIC</source>
        <translation>Сбросить и запустить BASIC</translation>
    </message>
    <message>
        <source>Pause and resume (Pause or Delete)</source>
        <translation>Пауза и продолжение (Pause или Delete)</translation>
    </message>
    <message>
        <source>Close the emulator (the machine is kept for the next start)</source>
        <translation>Закрыть эмулятор (машина сохраняется до следующего запуска)</translation>
    </message>
    <message>
        <source>Click to change the frames a second</source>
        <translation>Щёлкните, чтобы изменить число кадров в секунду</translation>
    </message>
    <message>
        <source>Click to change the processor cycles a frame</source>
        <translation>Щёлкните, чтобы изменить число тактов процессора за кадр</translation>
    </message>
    <message>
        <source>Go to address...</source>
        <translation>Перейти к адресу...</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Сохранено %1</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Громкость</translation>
    </message>
    <message>
        <source>Intr BL/BS (BLOAD and BSAVE use the BloadBsave folder)</source>
        <translation>Intr BL/BS (BLOAD и BSAVE работают с папкой BloadBsave)</translation>
    </message>
    <message>
        <source>A snapshot every minute (AutoSave.VokLVE)</source>
        <translation>Снимок каждую минуту (AutoSave.VokLVE)</translation>
    </message>
    <message>
        <source>Resume where the last run ended</source>
        <translation>Продолжать с места, где закончился последний запуск</translation>
    </message>
    <message>
        <source>Paste (Ctrl+V while paused)</source>
        <translation>Вставка (Ctrl+V во время паузы)</translation>
    </message>
    <message>
        <source>A host key for the job, besides the built-in one; it no longer reaches the Lvov</source>
        <translation>Клавиша компьютера для этого действия, кроме встроенной; до «Львова» она больше не доходит</translation>
    </message>
    <message>
        <source>Registers And Flags</source>
        <translation>Регистры и флаги</translation>
    </message>
    <message>
        <source>Save slots</source>
        <translation>Слоты сохранения</translation>
    </message>
    <message>
        <source>PAUSED  -  Del resumes, Menu leaves fullscreen</source>
        <translation>ПАУЗА  -  Del продолжает, Menu выходит из полноэкранного режима</translation>
    </message>
    <message>
        <source>Key mapping</source>
        <translation>Раскладка клавиш</translation>
    </message>
    <message>
        <source>There is no tape to save.</source>
        <translation>Нет кассеты, которую можно сохранить.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>Click to open the games list (also File / Games)</source>
        <translation>Щёлкните, чтобы открыть список игр (также Файл / Игры)</translation>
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
        <source>CRT look (scanlines and glow)</source>
        <translation>Вид ЭЛТ (строки развёртки и свечение)</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Изображение</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Исходный текст</translation>
    </message>
    <message>
        <source>Step source line	Ctrl+F7</source>
        <translation>Шаг по строке исходника	Ctrl+F7</translation>
    </message>
    <message>
        <source>Step over source line	Ctrl+F8</source>
        <translation>Шаг по строке исходника с обходом	Ctrl+F8</translation>
    </message>
    <message>
        <source>Rebuild and run when the source is saved</source>
        <translation>Пересобирать и запускать, как только исходник сохранён</translation>
    </message>
    <message>
        <source>Step line (F7)</source>
        <translation>Шаг по строке (F7)</translation>
    </message>
    <message>
        <source>Step over line (F8)</source>
        <translation>Строка с обходом (F8)</translation>
    </message>
    <message>
        <source>Continue (F5)</source>
        <translation>Продолжить (F5)</translation>
    </message>
    <message>
        <source>No source lines: assemble a program with Tools / Assemble and run, or open a tape image with its .debug.json beside it.</source>
        <translation>Строк исходника нет: соберите программу через Инструменты / Ассемблировать и запустить или откройте образ ленты с файлом .debug.json рядом.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 не удаётся прочитать: %2</translation>
    </message>
    <message>
        <source>Line %1 holds no code</source>
        <translation>Строка %1 не содержит кода</translation>
    </message>
    <message>
        <source>Stepping a line: the program is still on it (Continue or Pause ends the step)</source>
        <translation>Шаг по строке: программа ещё на ней (Продолжить или Пауза завершает шаг)</translation>
    </message>
    <message>
        <source>Breakpoint at %1</source>
        <translation>Точка останова на %1</translation>
    </message>
    <message>
        <source>The routine returned to code without source lines</source>
        <translation>Подпрограмма вернулась в код без строк исходника</translation>
    </message>
    <message>
        <source>No source line here: one instruction stepped</source>
        <translation>Здесь нет строки исходника: выполнена одна команда</translation>
    </message>
    <message>
        <source>Assemble and run</source>
        <translation>Ассемблировать и запустить</translation>
    </message>
    <message>
        <source>Load labels...</source>
        <translation>Загрузить метки...</translation>
    </message>
    <message>
        <source>Toggle breakpoint	F2</source>
        <translation>Точка останова	F2</translation>
    </message>
    <message>
        <source>Run to here	F4</source>
        <translation>Выполнить досюда	F4</translation>
    </message>
    <message>
        <source>Set PC here</source>
        <translation>Установить PC сюда</translation>
    </message>
    <message>
        <source>Go to address...	Ctrl+G</source>
        <translation>Перейти к адресу...	Ctrl+G</translation>
    </message>
    <message>
        <source>set at %1, found there after a rebuild</source>
        <translation>установлена на %1, найдена там после пересборки</translation>
    </message>
    <message>
        <source>port %1</source>
        <translation>порт %1</translation>
    </message>
    <message>
        <source>write: port PORT[-LAST] [r|w|rw] (r: IN, w: OUT), in hexadecimal, e.g. port C2 w</source>
        <translation>пишите: port ПОРТ[-ПОСЛЕДНИЙ] [r|w|rw] (r: IN, w: OUT), в шестнадцатеричном виде, например port C2 w</translation>
    </message>
    <message>
        <source>write: START [LENGTH [r|w|rw]], the length in hexadecimal, e.g. 9000 10 w or Sprite 8 rw</source>
        <translation>пишите: НАЧАЛО [ДЛИНА [r|w|rw]], длину в шестнадцатеричном виде, например 9000 10 w или Sprite 8 rw</translation>
    </message>
    <message>
        <source>Add breakpoint</source>
        <translation>Добавить точку останова</translation>
    </message>
    <message>
        <source>Address (hexadecimal, a label, label+offset or file.asm:line) and a condition,
e.g. C000, Draw+2, game.asm:40 or 0105 A==3:</source>
        <translation>Адрес (шестнадцатеричный, метка, метка+смещение или файл.asm:строка) и условие,
например C000, Draw+2, game.asm:40 или 0105 A==3:</translation>
    </message>
    <message>
        <source>Add watchpoint</source>
        <translation>Добавить точку наблюдения</translation>
    </message>
    <message>
        <source>Start (an address or a label), length and r, w or rw, e.g. 9000 10 w or Score 1 w;
or a port: port C2 w (OUT), port D0-D2 r (IN):</source>
        <translation>Начало (адрес или метка), длина и r, w или rw, например 9000 10 w или Score 1 w;
или порт: port C2 w (OUT), port D0-D2 r (IN):</translation>
    </message>
    <message>
        <source>Breakpoints cleared: another file was loaded</source>
        <translation>Точки останова сброшены: загружен другой файл</translation>
    </message>
    <message>
        <source>Stopped at %1</source>
        <translation>Остановка на %1</translation>
    </message>
    <message>
        <source>Digit keys open no snapshot at a debugger stop (pause with Del to use them)</source>
        <translation>На остановке отладчика цифровые клавиши не открывают снимков (чтобы ими воспользоваться, поставьте паузу клавишей Del)</translation>
    </message>
    <message>
        <source>Load labels</source>
        <translation>Загрузить метки</translation>
    </message>
    <message>
        <source>Listings, symbol files and debug information (*.asm *.sym *.txt *.lst *.json);;All files (*)</source>
        <translation>Листинги, файлы символов и отладочная информация (*.asm *.sym *.txt *.lst *.json);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Cassette recordings (*.wav *.WAV *.flac *.ogg)</source>
        <translation>Записи кассет (*.wav *.WAV *.flac *.ogg)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Open read-only</source>
        <translation>Открыть только для чтения</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>Another vokemu window is using the folder %1.
Open this one read-only (no automatic snapshots, nothing of the folder written), or quit?</source>
        <translation>Другое окно vokemu уже работает с папкой %1.
Открыть это окно только для чтения (без автоматических снимков, в папку ничего не записывается) или выйти?</translation>
    </message>
    <message>
        <source>Graphic mode:</source>
        <translation>Графический режим:</translation>
    </message>
    <message>
        <source>Type of slider:</source>
        <translation>Тип ползунка:</translation>
    </message>
    <message>
        <source>Choose a game: the computer is reset and the game loaded (also File / Games)</source>
        <translation>Выберите игру: компьютер будет сброшен и игра загружена (также Файл / Игры)</translation>
    </message>
    <message>
        <source>No games: put NAME=FILE lines into %1</source>
        <translation>Игр нет: запишите строки НАЗВАНИЕ=ФАЙЛ в %1</translation>
    </message>
    <message>
        <source>Graphic mode %1 x %2 is larger than the screen: shown at %3 x %4</source>
        <translation>Графический режим %1 x %2 больше экрана: показан в %3 x %4</translation>
    </message>
    <message>
        <source>Full Reset CPU</source>
        <translation>Полный сброс процессора</translation>
    </message>
    <message>
        <source>Quick Reset CPU</source>
        <translation>Быстрый сброс процессора</translation>
    </message>
    <message>
        <source>Edit memory</source>
        <translation>Редактировать память</translation>
    </message>
    <message>
        <source>Memory (editing)</source>
        <translation>Память (редактирование)</translation>
    </message>
    <message>
        <source>The computer&apos;s picture, 256 x 256 (*.png)</source>
        <translation>Изображение компьютера, 256 x 256 (*.png)</translation>
    </message>
    <message>
        <source>The picture as the window shows it (*.png)</source>
        <translation>Изображение, как его показывает окно (*.png)</translation>
    </message>
    <message>
        <source>Save screenshot</source>
        <translation>Сохранить снимок экрана</translation>
    </message>
    <message>
        <source>1: keys paced by time</source>
        <translation>1: клавиши по времени</translation>
    </message>
    <message>
        <source>2: each key waits for the ROM (never loses one)</source>
        <translation>2: каждая клавиша ждёт ПЗУ (ни одна не теряется)</translation>
    </message>
    <message>
        <source>Natural typing: a key types its character (off: the key at its place)</source>
        <translation>Естественный ввод: клавиша набирает свой символ (выключено: клавишу на её месте)</translation>
    </message>
    <message>
        <source>Pause key</source>
        <translation>Клавиша паузы</translation>
    </message>
    <message>
        <source>Fullscreen key</source>
        <translation>Клавиша полного экрана</translation>
    </message>
    <message>
        <source>Turbo key (held)</source>
        <translation>Клавиша турбо (удерживать)</translation>
    </message>
    <message>
        <source>Quick Save key</source>
        <translation>Клавиша быстрого сохранения</translation>
    </message>
    <message>
        <source>Quick Open key</source>
        <translation>Клавиша быстрого открытия</translation>
    </message>
    <message>
        <source>Typing mode key</source>
        <translation>Клавиша режима ввода</translation>
    </message>
    <message>
        <source>Gamepad %1</source>
        <translation>Геймпад: %1</translation>
    </message>
    <message>
        <source>%1 (hexadecimal)</source>
        <translation>%1 (шестнадцатеричное)</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(пусто)</translation>
    </message>
    <message>
        <source>Slot %1</source>
        <translation>Слот %1</translation>
    </message>
    <message>
        <source>Saved into slot %1</source>
        <translation>Сохранено в слот %1</translation>
    </message>
    <message>
        <source>Slot %1 is empty</source>
        <translation>Слот %1 пуст</translation>
    </message>
    <message>
        <source>Loaded slot %1</source>
        <translation>Восстановлен слот %1</translation>
    </message>
    <message>
        <source>Save here</source>
        <translation>Сохранить сюда</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>Переименовать...</translation>
    </message>
    <message>
        <source>Rename slot</source>
        <translation>Переименовать слот</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Название:</translation>
    </message>
    <message>
        <source>to Cyrillic</source>
        <translation>на кириллицу</translation>
    </message>
    <message>
        <source>to Latin</source>
        <translation>на латиницу</translation>
    </message>
    <message>
        <source>cursor left</source>
        <translation>курсор влево</translation>
    </message>
    <message>
        <source>cursor up</source>
        <translation>курсор вверх</translation>
    </message>
    <message>
        <source>cursor right</source>
        <translation>курсор вправо</translation>
    </message>
    <message>
        <source>cursor down</source>
        <translation>курсор вниз</translation>
    </message>
    <message>
        <source>%1 or %2: the Lvov keyboard&apos;s alphabet (Ctrl switches it).
Pause or Delete: pause and resume. Menu key: fullscreen. Scroll Lock held: turbo.
While paused: S and O quick save and open, the digits reopen the automatic snapshots.
Help / Keyboard shows what every key types.</source>
        <translation>%1 или %2: алфавит клавиатуры «Львова» (переключает Ctrl).
Pause или Delete: пауза и продолжение. Клавиша Menu: полный экран. Удерживаемый Scroll Lock: турбо.
Во время паузы: S и O — быстрое сохранение и открытие, цифры снова открывают автоматические снимки.
Справка / Клавиатура показывает, что набирает каждая клавиша.</translation>
    </message>
    <message>
        <source>Natural typing (View / Natural typing, Print Screen): a key types the character it gives on
your layout; under each Lvov key, the characters that type it. Keys without a character go
by their place, as the table below says. On each key: the Latin character (bottom left),
with Shift (top left) and the Cyrillic letter (right).</source>
        <translation>Естественный ввод (Вид / Естественный ввод, Print Screen): клавиша набирает символ, который даёт
в вашей раскладке; под каждой клавишей «Львова» — символы, которые её набирают. Клавиши без символа
действуют по месту, как показывает таблица ниже. На каждой клавише: латинский символ (слева внизу),
с Shift (слева вверху) и кириллическая буква (справа).</translation>
    </message>
    <message>
        <source>Positional typing (View / Natural typing, Print Screen switches): each host key presses the
Lvov key at its place; under each Lvov key, the host keys on it (%1, %2: in that
alphabet only). On each key: the Latin character (bottom left), with Shift (top left) and
the Cyrillic letter (right).</source>
        <translation>Ввод по месту (Вид / Естественный ввод, переключает Print Screen): каждая клавиша компьютера
нажимает клавишу «Львова» на том же месте; под каждой клавишей «Львова» — клавиши компьютера на ней
(%1, %2: только в этом алфавите). На каждой клавише: латинский символ (слева внизу), с Shift
(слева вверху) и кириллическая буква (справа).</translation>
    </message>
    <message>
        <source>The window&apos;s own keys: Pause or Delete pauses, Menu switches fullscreen, Scroll Lock held
runs turbo, Print Screen switches natural typing.</source>
        <translation>Собственные клавиши окна: Pause или Delete ставит паузу, Menu переключает полный экран, удерживаемый
Scroll Lock включает турбо, Print Screen переключает естественный ввод.</translation>
    </message>
    <message>
        <source>Host key</source>
        <translation>Клавиша компьютера</translation>
    </message>
    <message>
        <source>Lvov, Latin</source>
        <translation>«Львов», латиница</translation>
    </message>
    <message>
        <source>Lvov, Cyrillic</source>
        <translation>«Львов», кириллица</translation>
    </message>
    <message>
        <source>The Lvov matrix key each host key presses, as MatrixCode (hex): high byte line and bit of the
main matrix, low byte extra line and bit, FF for none (FFFF: no key). OK writes VOKEmulator.key.</source>
        <translation>Клавиша матрицы «Львова», которую нажимает каждая клавиша компьютера, как MatrixCode (hex): старший байт —
строка и бит основной матрицы, младший — дополнительная строка и бит, FF — нет (FFFF: никакой клавиши).
OK записывает VOKEmulator.key.</translation>
    </message>
    <message>
        <source>Latin</source>
        <translation>Латиница</translation>
    </message>
    <message>
        <source>Cyrillic</source>
        <translation>Кириллица</translation>
    </message>
    <message>
        <source>Insert tape</source>
        <translation>Вставить кассету</translation>
    </message>
    <message>
        <source>Tapes (*.lvt *.LVT *.wav *.WAV *.flac *.ogg);;All files (*)</source>
        <translation>Кассеты (*.lvt *.LVT *.wav *.WAV *.flac *.ogg);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Save recording</source>
        <translation>Сохранить запись</translation>
    </message>
    <message>
        <source>WAV sound (*.wav *.WAV)</source>
        <translation>Звук WAV (*.wav *.WAV)</translation>
    </message>
    <message>
        <source>The tape holds a recording that has not been saved.
Save it first?</source>
        <translation>На кассете есть несохранённая запись.
Сначала сохранить её?</translation>
    </message>
    <message>
        <source>Tape %1 %2/%3 </source>
        <translation>Кассета %1 %2/%3 </translation>
    </message>
    <message>
        <source>Tape image %1</source>
        <translation>Образ ленты %1</translation>
    </message>
    <message>
        <source>Go to address</source>
        <translation>Перейти к адресу</translation>
    </message>
    <message>
        <source>Address (hexadecimal), a label, label+offset or file.asm:line:</source>
        <translation>Адрес (шестнадцатеричный), метка, метка+смещение или файл.asm:строка:</translation>
    </message>
    <message>
        <source>Save the trace</source>
        <translation>Сохранить трассировку</translation>
    </message>
    <message>
        <source>Text (*.txt);;All files (*)</source>
        <translation>Текст (*.txt);;Все файлы (*)</translation>
    </message>
    <message>
        <source>%1 is larger than 16 MB: not shown</source>
        <translation>%1 больше 16 МБ: не показан</translation>
    </message>
</context>
</TS>
