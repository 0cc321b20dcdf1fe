#pragma once
// Key codes as the key hooks receive them.
enum ofKey {
	OF_KEY_BACKSPACE = 8,
	OF_KEY_TAB = 9,
	OF_KEY_RETURN = 13,
	OF_KEY_ESC = 27,
	OF_KEY_DEL = 127,
	OF_KEY_MODIFIER = 0x0100, // keys without a character: OF_KEY_MODIFIER + the window library's code
};
