// The toolbar and menu pictures, drawn here rather than shipped as files.
// Numbered as the image list of the window: 4 Open, 6 Exit, 7 Pause,
// 8 and 14 the two blinking pictures of the paused state, 16 Full Reset,
// 17 Quick Reset.
#pragma once

#include <QIcon>

QIcon ToolIcon(int imageIndex);
