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
        <source>The original program&apos;s texts</source>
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
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Recent files</source>
        <translation>Недавні файли</translation>
    </message>
    <message>
        <source>Assemble and run…</source>
        <translation>Асемблювати й запустити…</translation>
    </message>
    <message>
        <source>Rebuild and run</source>
        <translation>Перебудувати й запустити</translation>
    </message>
    <message>
        <source>Assemble and run resets the machine</source>
        <translation>«Асемблювати й запустити» скидає машину</translation>
    </message>
    <message>
        <source>Load labels…</source>
        <translation>Завантажити мітки…</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Зберегти знімок...</translation>
    </message>
    <message>
        <source>Generate to KOS</source>
        <translation>Створити програму для KolibriOS</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Вихід</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Інструменти</translation>
    </message>
    <message>
        <source>Graphic mode</source>
        <translation>Графічний режим</translation>
    </message>
    <message>
        <source>Assembler</source>
        <translation>Асемблер</translation>
    </message>
    <message>
        <source>Registers and flags</source>
        <translation>Регістри й прапорці</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Пам’ять</translation>
    </message>
    <message>
        <source>Breakpoints</source>
        <translation>Точки зупину</translation>
    </message>
    <message>
        <source>Stack</source>
        <translation>Стек</translation>
    </message>
    <message>
        <source>Trace</source>
        <translation>Трасування</translation>
    </message>
    <message>
        <source>Step	F7</source>
        <translation>Крок	F7</translation>
    </message>
    <message>
        <source>Step over	F8</source>
        <translation>Крок із обходом	F8</translation>
    </message>
    <message>
        <source>Step out	Shift+F8</source>
        <translation>Крок назовні	Shift+F8</translation>
    </message>
    <message>
        <source>Run to cursor	F4</source>
        <translation>Виконати до курсора	F4</translation>
    </message>
    <message>
        <source>Continue	F5</source>
        <translation>Продовжити	F5</translation>
    </message>
    <message>
        <source>Rewind (Backspace while paused)</source>
        <translation>Назад у часі (Backspace під час паузи)</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Довідка</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Клавіатура</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вигляд</translation>
    </message>
    <message>
        <source>Fullscreen (Menu key; F11 while paused)</source>
        <translation>На весь екран (клавіша Menu; F11 під час паузи)</translation>
    </message>
    <message>
        <source>Turbo (or hold Scroll Lock)</source>
        <translation>Турбо (або тримайте Scroll Lock)</translation>
    </message>
    <message>
        <source>Natural typing (Print Screen switches)</source>
        <translation>Природне введення (Print Screen перемикає)</translation>
    </message>
    <message>
        <source>(none yet)</source>
        <translation>(поки немає)</translation>
    </message>
    <message>
        <source>Save slot</source>
        <translation>Зберегти в слот</translation>
    </message>
    <message>
        <source>Load slot</source>
        <translation>Відновити зі слота</translation>
    </message>
    <message>
        <source>Slots...</source>
        <translation>Слоти...</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Звук</translation>
    </message>
    <message>
        <source>Real speed (2.22 MHz)</source>
        <translation>Справжня швидкість (2,22 МГц)</translation>
    </message>
    <message>
        <source>Real machine (48.8 frames/s, RAM wait states)</source>
        <translation>Справжня машина (48,8 кадру/с, очікування пам’яті)</translation>
    </message>
    <message>
        <source>Tape</source>
        <translation>Касета</translation>
    </message>
    <message>
        <source>Insert tape...</source>
        <translation>Вставити касету...</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Відтворити</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>Перемотати</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Записати</translation>
    </message>
    <message>
        <source>Save recording...</source>
        <translation>Зберегти запис...</translation>
    </message>
    <message>
        <source>Eject</source>
        <translation>Вийняти</translation>
    </message>
    <message>
        <source>Automatic play and stop</source>
        <translation>Автоматичний пуск і зупинка</translation>
    </message>
    <message>
        <source>Fast load</source>
        <translation>Швидке завантаження</translation>
    </message>
    <message>
        <source>Channel of a stereo recording</source>
        <translation>Канал стереозапису</translation>
    </message>
    <message>
        <source>Best (chosen by decoding)</source>
        <translation>Найкращий (за декодуванням)</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Лівий</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Правий</translation>
    </message>
    <message>
        <source>Mix of both</source>
        <translation>Суміш обох</translation>
    </message>
    <message>
        <source>Files on the tape</source>
        <translation>Файли на касеті</translation>
    </message>
    <message>
        <source>(none found)</source>
        <translation>(нічого не знайдено)</translation>
    </message>
    <message>
        <source>Assemler</source>
        <translation>Асемблер</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Додати...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Вилучити</translation>
    </message>
    <message>
        <source>Clear all</source>
        <translation>Очистити все</translation>
    </message>
    <message>
        <source>Add watchpoint...</source>
        <translation>Додати точку спостереження...</translation>
    </message>
    <message>
        <source>Clear watchpoints</source>
        <translation>Очистити точки спостереження</translation>
    </message>
    <message>
        <source>Watchpoints (the machine stops after the access):</source>
        <translation>Точки спостереження (машина зупиняється після звернення):</translation>
    </message>
    <message>
        <source>Tacts in block (Speed):</source>
        <translation>Тактів у блоці (швидкість):</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Типово</translation>
    </message>
    <message>
        <source>Delay:</source>
        <translation>Затримка:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Створити</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>Written: %1</source>
        <translation>Записано: %1</translation>
    </message>
    <message>
        <source>Open a tape image, memory dump or snapshot</source>
        <translation>Відкрити образ стрічки, дамп пам’яті або знімок</translation>
    </message>
    <message>
        <source>Full reset (the machine before it is kept in OnReset.VokLVE)</source>
        <translation>Повне скидання (машина перед ним зберігається в OnReset.VokLVE)</translation>
    </message>
    <message>
        <source>Reset and start BASIC</source>
        <translation>Скинути й запустити BASIC</translation>
    </message>
    <message>
        <source>Pause and resume (Pause or Delete)</source>
        <translation>Пауза й продовження (Pause або Delete)</translation>
    </message>
    <message>
        <source>Close the emulator (the machine is kept for the next start)</source>
        <translation>Закрити емулятор (машина зберігається до наступного запуску)</translation>
    </message>
    <message>
        <source>Click to change the frames a second</source>
        <translation>Клацніть, щоб змінити кількість кадрів за секунду</translation>
    </message>
    <message>
        <source>Click to change the processor cycles a frame</source>
        <translation>Клацніть, щоб змінити кількість тактів процесора за кадр</translation>
    </message>
    <message>
        <source>Go to address...</source>
        <translation>Перейти до адреси...</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Збережено %1</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Налаштування</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Гучність</translation>
    </message>
    <message>
        <source>Intr BL/BS (BLOAD and BSAVE use the BloadBsave folder)</source>
        <translation>Intr BL/BS (BLOAD і BSAVE працюють із текою BloadBsave)</translation>
    </message>
    <message>
        <source>A snapshot every minute (AutoSave.VokLVE)</source>
        <translation>Знімок щохвилини (AutoSave.VokLVE)</translation>
    </message>
    <message>
        <source>Resume where the last run ended</source>
        <translation>Продовжувати з місця, де закінчився останній запуск</translation>
    </message>
    <message>
        <source>Paste (Ctrl+V while paused)</source>
        <translation>Вставлення (Ctrl+V під час паузи)</translation>
    </message>
    <message>
        <source>A host key for the job, besides the built-in one; it no longer reaches the Lvov</source>
        <translation>Клавіша комп’ютера для цієї дії, крім вбудованої; до «Львова» вона вже не доходить</translation>
    </message>
    <message>
        <source>Registers And Flags</source>
        <translation>Регістри й прапорці</translation>
    </message>
    <message>
        <source>Save slots</source>
        <translation>Слоти збереження</translation>
    </message>
    <message>
        <source>PAUSED  -  Del resumes, Menu leaves fullscreen</source>
        <translation>ПАУЗА  -  Del продовжує, Menu виходить з повного екрана</translation>
    </message>
    <message>
        <source>Key mapping</source>
        <translation>Розкладка клавіш</translation>
    </message>
    <message>
        <source>There is no tape to save.</source>
        <translation>Немає касети, яку можна зберегти.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистити</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Продовжити</translation>
    </message>
    <message>
        <source>Click to open the games list (also File / Games)</source>
        <translation>Клацніть, щоб відкрити список ігор (також Файл / Ігри)</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>Відкрити…</translation>
    </message>
    <message>
        <source>Open the last file again</source>
        <translation>Відкрити останній файл знову</translation>
    </message>
    <message>
        <source>Games</source>
        <translation>Ігри</translation>
    </message>
    <message>
        <source>Quick save</source>
        <translation>Швидке збереження</translation>
    </message>
    <message>
        <source>Quick load</source>
        <translation>Швидке відновлення</translation>
    </message>
    <message>
        <source>Save snapshot as…</source>
        <translation>Зберегти знімок як…</translation>
    </message>
    <message>
        <source>Save screenshot…</source>
        <translation>Зберегти знімок екрана…</translation>
    </message>
    <message>
        <source>Save in the original emulator&apos;s files</source>
        <translation>Зберегти у файли оригінального емулятора</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Машина</translation>
    </message>
    <message>
        <source>Reset to BASIC</source>
        <translation>Скинути до BASIC</translation>
    </message>
    <message>
        <source>Full reset (the machine kept in OnReset.VokLVE)</source>
        <translation>Повне скидання (машину збережено в OnReset.VokLVE)</translation>
    </message>
    <message>
        <source>Type the clipboard&apos;s text</source>
        <translation>Набрати текст із буфера обміну</translation>
    </message>
    <message>
        <source>Type the clipboard&apos;s text, paced by time</source>
        <translation>Набрати текст із буфера обміну, за часом</translation>
    </message>
    <message>
        <source>BLOAD and BSAVE use the BloadBsave folder</source>
        <translation>BLOAD і BSAVE працюють із текою BloadBsave</translation>
    </message>
    <message>
        <source>Frame clock</source>
        <translation>Годинник кадрів</translation>
    </message>
    <message>
        <source>The window&apos;s timer</source>
        <translation>Таймер вікна</translation>
    </message>
    <message>
        <source>The processor&apos;s time-stamp counter</source>
        <translation>Лічильник тактів процесора</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Налаштування…</translation>
    </message>
    <message>
        <source>Key mapping…</source>
        <translation>Розкладка клавіш…</translation>
    </message>
    <message>
        <source>Keep what BASIC prints (Log/TTY.log)</source>
        <translation>Зберігати те, що друкує BASIC (Log/TTY.log)</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Налагодження</translation>
    </message>
    <message>
        <source>Disassembly</source>
        <translation>Дизасемблер</translation>
    </message>
    <message>
        <source>Export for KolibriOS…</source>
        <translation>Експорт для KolibriOS…</translation>
    </message>
    <message>
        <source>About vokemu</source>
        <translation>Про vokemu</translation>
    </message>
    <message>
        <source>Square pixels (whole factor, centred)</source>
        <translation>Квадратні пікселі (ціле збільшення, по центру)</translation>
    </message>
    <message>
        <source>Keep aspect (as large as fits)</source>
        <translation>Зберігати пропорції (якомога більше)</translation>
    </message>
    <message>
        <source>Stretch to the window</source>
        <translation>Розтягнути на вікно</translation>
    </message>
    <message>
        <source>CRT look (scanlines and glow)</source>
        <translation>Вигляд ЕПТ (рядки розгортки й світіння)</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Зображення</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Джерельний текст</translation>
    </message>
    <message>
        <source>Step source line	Ctrl+F7</source>
        <translation>Крок рядком джерела	Ctrl+F7</translation>
    </message>
    <message>
        <source>Step over source line	Ctrl+F8</source>
        <translation>Крок рядком джерела з обходом	Ctrl+F8</translation>
    </message>
    <message>
        <source>Rebuild and run when the source is saved</source>
        <translation>Перебудовувати й запускати, щойно джерело збережено</translation>
    </message>
    <message>
        <source>Step line (F7)</source>
        <translation>Крок рядком (F7)</translation>
    </message>
    <message>
        <source>Step over line (F8)</source>
        <translation>Рядок з обходом (F8)</translation>
    </message>
    <message>
        <source>Continue (F5)</source>
        <translation>Продовжити (F5)</translation>
    </message>
    <message>
        <source>No source lines: assemble a program with Tools / Assemble and run, or open a tape image with its .debug.json beside it.</source>
        <translation>Рядків джерела немає: зберіть програму через Інструменти / Асемблювати й запустити або відкрийте образ стрічки з файлом .debug.json поруч.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 не вдається прочитати: %2</translation>
    </message>
    <message>
        <source>Line %1 holds no code</source>
        <translation>Рядок %1 не містить коду</translation>
    </message>
    <message>
        <source>Stepping a line: the program is still on it (Continue or Pause ends the step)</source>
        <translation>Крок рядком: програма ще на ньому (Продовжити або Пауза завершує крок)</translation>
    </message>
    <message>
        <source>Breakpoint at %1</source>
        <translation>Точка зупину на %1</translation>
    </message>
    <message>
        <source>The routine returned to code without source lines</source>
        <translation>Підпрограма повернулася в код без рядків джерела</translation>
    </message>
    <message>
        <source>No source line here: one instruction stepped</source>
        <translation>Тут немає рядка джерела: виконано одну команду</translation>
    </message>
    <message>
        <source>Assemble and run</source>
        <translation>Асемблювати й запустити</translation>
    </message>
    <message>
        <source>Load labels...</source>
        <translation>Завантажити мітки...</translation>
    </message>
    <message>
        <source>Toggle breakpoint	F2</source>
        <translation>Точка зупину	F2</translation>
    </message>
    <message>
        <source>Run to here	F4</source>
        <translation>Виконати досюди	F4</translation>
    </message>
    <message>
        <source>Set PC here</source>
        <translation>Поставити PC сюди</translation>
    </message>
    <message>
        <source>Go to address...	Ctrl+G</source>
        <translation>Перейти до адреси...	Ctrl+G</translation>
    </message>
    <message>
        <source>set at %1, found there after a rebuild</source>
        <translation>поставлено на %1, знайдено там після перебудови</translation>
    </message>
    <message>
        <source>port %1</source>
        <translation>порт %1</translation>
    </message>
    <message>
        <source>write: port PORT[-LAST] [r|w|rw] (r: IN, w: OUT), in hexadecimal, e.g. port C2 w</source>
        <translation>пишіть: port ПОРТ[-ОСТАННІЙ] [r|w|rw] (r: IN, w: OUT), у шістнадцятковому вигляді, наприклад port C2 w</translation>
    </message>
    <message>
        <source>write: START [LENGTH [r|w|rw]], the length in hexadecimal, e.g. 9000 10 w or Sprite 8 rw</source>
        <translation>пишіть: ПОЧАТОК [ДОВЖИНА [r|w|rw]], довжину в шістнадцятковому вигляді, наприклад 9000 10 w або Sprite 8 rw</translation>
    </message>
    <message>
        <source>Add breakpoint</source>
        <translation>Додати точку зупину</translation>
    </message>
    <message>
        <source>Address (hexadecimal, a label, label+offset or file.asm:line) and a condition,
e.g. C000, Draw+2, game.asm:40 or 0105 A==3:</source>
        <translation>Адреса (шістнадцяткова, мітка, мітка+зміщення або файл.asm:рядок) і умова,
наприклад C000, Draw+2, game.asm:40 або 0105 A==3:</translation>
    </message>
    <message>
        <source>Add watchpoint</source>
        <translation>Додати точку спостереження</translation>
    </message>
    <message>
        <source>Start (an address or a label), length and r, w or rw, e.g. 9000 10 w or Score 1 w;
or a port: port C2 w (OUT), port D0-D2 r (IN):</source>
        <translation>Початок (адреса або мітка), довжина і r, w або rw, наприклад 9000 10 w або Score 1 w;
або порт: port C2 w (OUT), port D0-D2 r (IN):</translation>
    </message>
    <message>
        <source>Breakpoints cleared: another file was loaded</source>
        <translation>Точки зупину очищено: завантажено інший файл</translation>
    </message>
    <message>
        <source>Stopped at %1</source>
        <translation>Зупинка на %1</translation>
    </message>
    <message>
        <source>Digit keys open no snapshot at a debugger stop (pause with Del to use them)</source>
        <translation>На зупинці налагоджувача цифрові клавіші не відкривають знімків (щоб ними скористатися, поставте паузу клавішею Del)</translation>
    </message>
    <message>
        <source>Load labels</source>
        <translation>Завантажити мітки</translation>
    </message>
    <message>
        <source>Listings, symbol files and debug information (*.asm *.sym *.txt *.lst *.json);;All files (*)</source>
        <translation>Лістинги, файли символів і налагоджувальна інформація (*.asm *.sym *.txt *.lst *.json);;Усі файли (*)</translation>
    </message>
    <message>
        <source>Cassette recordings (*.wav *.WAV *.flac *.ogg)</source>
        <translation>Записи касет (*.wav *.WAV *.flac *.ogg)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Усі файли (*)</translation>
    </message>
    <message>
        <source>Open read-only</source>
        <translation>Відкрити лише для читання</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Вийти</translation>
    </message>
    <message>
        <source>Another vokemu window is using the folder %1.
Open this one read-only (no automatic snapshots, nothing of the folder written), or quit?</source>
        <translation>Інше вікно vokemu вже працює з текою %1.
Відкрити це вікно лише для читання (без автоматичних знімків, у теку нічого не записується) чи вийти?</translation>
    </message>
    <message>
        <source>Graphic mode:</source>
        <translation>Графічний режим:</translation>
    </message>
    <message>
        <source>Type of slider:</source>
        <translation>Тип повзунка:</translation>
    </message>
    <message>
        <source>Choose a game: the computer is reset and the game loaded (also File / Games)</source>
        <translation>Виберіть гру: комп’ютер буде скинуто й гру завантажено (також Файл / Ігри)</translation>
    </message>
    <message>
        <source>No games: put NAME=FILE lines into %1</source>
        <translation>Ігор немає: запишіть рядки НАЗВА=ФАЙЛ у %1</translation>
    </message>
    <message>
        <source>Graphic mode %1 x %2 is larger than the screen: shown at %3 x %4</source>
        <translation>Графічний режим %1 x %2 більший за екран: показано в %3 x %4</translation>
    </message>
    <message>
        <source>Full Reset CPU</source>
        <translation>Повне скидання процесора</translation>
    </message>
    <message>
        <source>Quick Reset CPU</source>
        <translation>Швидке скидання процесора</translation>
    </message>
    <message>
        <source>Edit memory</source>
        <translation>Редагувати пам’ять</translation>
    </message>
    <message>
        <source>Memory (editing)</source>
        <translation>Пам’ять (редагування)</translation>
    </message>
    <message>
        <source>The computer&apos;s picture, 256 x 256 (*.png)</source>
        <translation>Зображення комп’ютера, 256 x 256 (*.png)</translation>
    </message>
    <message>
        <source>The picture as the window shows it (*.png)</source>
        <translation>Зображення, як його показує вікно (*.png)</translation>
    </message>
    <message>
        <source>Save screenshot</source>
        <translation>Зберегти знімок екрана</translation>
    </message>
    <message>
        <source>1: keys paced by time</source>
        <translation>1: клавіші за часом</translation>
    </message>
    <message>
        <source>2: each key waits for the ROM (never loses one)</source>
        <translation>2: кожна клавіша чекає на ПЗП (жодна не губиться)</translation>
    </message>
    <message>
        <source>Natural typing: a key types its character (off: the key at its place)</source>
        <translation>Природне введення: клавіша набирає свій символ (вимкнено: клавішу на її місці)</translation>
    </message>
    <message>
        <source>Pause key</source>
        <translation>Клавіша паузи</translation>
    </message>
    <message>
        <source>Fullscreen key</source>
        <translation>Клавіша повного екрана</translation>
    </message>
    <message>
        <source>Turbo key (held)</source>
        <translation>Клавіша турбо (утримувати)</translation>
    </message>
    <message>
        <source>Quick Save key</source>
        <translation>Клавіша швидкого збереження</translation>
    </message>
    <message>
        <source>Quick Open key</source>
        <translation>Клавіша швидкого відкриття</translation>
    </message>
    <message>
        <source>Typing mode key</source>
        <translation>Клавіша режиму введення</translation>
    </message>
    <message>
        <source>Gamepad %1</source>
        <translation>Геймпад: %1</translation>
    </message>
    <message>
        <source>%1 (hexadecimal)</source>
        <translation>%1 (шістнадцяткове)</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(порожньо)</translation>
    </message>
    <message>
        <source>Slot %1</source>
        <translation>Слот %1</translation>
    </message>
    <message>
        <source>Saved into slot %1</source>
        <translation>Збережено в слот %1</translation>
    </message>
    <message>
        <source>Slot %1 is empty</source>
        <translation>Слот %1 порожній</translation>
    </message>
    <message>
        <source>Loaded slot %1</source>
        <translation>Відновлено слот %1</translation>
    </message>
    <message>
        <source>Save here</source>
        <translation>Зберегти сюди</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>Перейменувати...</translation>
    </message>
    <message>
        <source>Rename slot</source>
        <translation>Перейменувати слот</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Назва:</translation>
    </message>
    <message>
        <source>to Cyrillic</source>
        <translation>на кирилицю</translation>
    </message>
    <message>
        <source>to Latin</source>
        <translation>на латиницю</translation>
    </message>
    <message>
        <source>cursor left</source>
        <translation>курсор ліворуч</translation>
    </message>
    <message>
        <source>cursor up</source>
        <translation>курсор угору</translation>
    </message>
    <message>
        <source>cursor right</source>
        <translation>курсор праворуч</translation>
    </message>
    <message>
        <source>cursor down</source>
        <translation>курсор униз</translation>
    </message>
    <message>
        <source>%1 or %2: the Lvov keyboard&apos;s alphabet (Ctrl switches it).
Pause or Delete: pause and resume. Menu key: fullscreen. Scroll Lock held: turbo.
While paused: S and O quick save and open, the digits reopen the automatic snapshots.
Help / Keyboard shows what every key types.</source>
        <translation>%1 або %2: абетка клавіатури «Львова» (перемикає Ctrl).
Pause або Delete: пауза й продовження. Клавіша Menu: повний екран. Утримуваний Scroll Lock: турбо.
Під час паузи: S і O — швидке збереження й відкриття, цифри знову відкривають автоматичні знімки.
Довідка / Клавіатура показує, що набирає кожна клавіша.</translation>
    </message>
    <message>
        <source>Natural typing (View / Natural typing, Print Screen): a key types the character it gives on
your layout; under each Lvov key, the characters that type it. Keys without a character go
by their place, as the table below says. On each key: the Latin character (bottom left),
with Shift (top left) and the Cyrillic letter (right).</source>
        <translation>Природне введення (Вигляд / Природне введення, Print Screen): клавіша набирає символ, який дає
у вашій розкладці; під кожною клавішею «Львова» — символи, що її набирають. Клавіші без символу
діють за місцем, як показує таблиця нижче. На кожній клавіші: латинський символ (ліворуч унизу),
з Shift (ліворуч угорі) і кирилична літера (праворуч).</translation>
    </message>
    <message>
        <source>Positional typing (View / Natural typing, Print Screen switches): each host key presses the
Lvov key at its place; under each Lvov key, the host keys on it (%1, %2: in that
alphabet only). On each key: the Latin character (bottom left), with Shift (top left) and
the Cyrillic letter (right).</source>
        <translation>Введення за місцем (Вигляд / Природне введення, перемикає Print Screen): кожна клавіша комп’ютера
натискає клавішу «Львова» на тому ж місці; під кожною клавішею «Львова» — клавіші комп’ютера на ній
(%1, %2: лише в цій абетці). На кожній клавіші: латинський символ (ліворуч унизу), з Shift
(ліворуч угорі) і кирилична літера (праворуч).</translation>
    </message>
    <message>
        <source>The window&apos;s own keys: Pause or Delete pauses, Menu switches fullscreen, Scroll Lock held
runs turbo, Print Screen switches natural typing.</source>
        <translation>Власні клавіші вікна: Pause або Delete ставить паузу, Menu перемикає повний екран, утримуваний
Scroll Lock вмикає турбо, Print Screen перемикає природне введення.</translation>
    </message>
    <message>
        <source>Host key</source>
        <translation>Клавіша комп’ютера</translation>
    </message>
    <message>
        <source>Lvov, Latin</source>
        <translation>«Львів», латиниця</translation>
    </message>
    <message>
        <source>Lvov, Cyrillic</source>
        <translation>«Львів», кирилиця</translation>
    </message>
    <message>
        <source>The Lvov matrix key each host key presses, as MatrixCode (hex): high byte line and bit of the
main matrix, low byte extra line and bit, FF for none (FFFF: no key). OK writes VOKEmulator.key.</source>
        <translation>Клавіша матриці «Львова», яку натискає кожна клавіша комп’ютера, як MatrixCode (hex): старший байт —
рядок і біт основної матриці, молодший — додатковий рядок і біт, FF — немає (FFFF: жодної клавіші).
OK записує VOKEmulator.key.</translation>
    </message>
    <message>
        <source>Latin</source>
        <translation>Латиниця</translation>
    </message>
    <message>
        <source>Cyrillic</source>
        <translation>Кирилиця</translation>
    </message>
    <message>
        <source>Insert tape</source>
        <translation>Вставити касету</translation>
    </message>
    <message>
        <source>Tapes (*.lvt *.LVT *.wav *.WAV *.flac *.ogg);;All files (*)</source>
        <translation>Касети (*.lvt *.LVT *.wav *.WAV *.flac *.ogg);;Усі файли (*)</translation>
    </message>
    <message>
        <source>Save recording</source>
        <translation>Зберегти запис</translation>
    </message>
    <message>
        <source>WAV sound (*.wav *.WAV)</source>
        <translation>Звук WAV (*.wav *.WAV)</translation>
    </message>
    <message>
        <source>The tape holds a recording that has not been saved.
Save it first?</source>
        <translation>На касеті є незбережений запис.
Спершу зберегти його?</translation>
    </message>
    <message>
        <source>Tape %1 %2/%3 </source>
        <translation>Касета %1 %2/%3 </translation>
    </message>
    <message>
        <source>Tape image %1</source>
        <translation>Образ стрічки %1</translation>
    </message>
    <message>
        <source>Go to address</source>
        <translation>Перейти до адреси</translation>
    </message>
    <message>
        <source>Address (hexadecimal), a label, label+offset or file.asm:line:</source>
        <translation>Адреса (шістнадцяткова), мітка, мітка+зміщення або файл.asm:рядок:</translation>
    </message>
    <message>
        <source>Save the trace</source>
        <translation>Зберегти трасування</translation>
    </message>
    <message>
        <source>Text (*.txt);;All files (*)</source>
        <translation>Текст (*.txt);;Усі файли (*)</translation>
    </message>
    <message>
        <source>%1 is larger than 16 MB: not shown</source>
        <translation>%1 більший за 16 МБ: не показано</translation>
    </message>
</context>
</TS>
