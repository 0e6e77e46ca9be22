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
</context>
</TS>
