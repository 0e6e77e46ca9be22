// The "Sound" switch and the "Real speed" preset of the Tools menu, and the
// emulated clock shown in the menu bar's corner.
#pragma once

class QMenu;
class TMainFormEmu;

void BuildSoundMenu(TMainFormEmu* form, QMenu* tools);
// The ticks and the clock text as the settings now are (the settings pass).
void UpdateSoundMenu(TMainFormEmu* form);
