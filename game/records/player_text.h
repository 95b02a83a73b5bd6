// The player's own texts (names typed in, and the values records keep) as the player's files
// must hold them: only characters an XML file holds and gives back unchanged, and with every
// "%" protected from the translation that loading the high scores applies.
#pragma once

#include <string>
#include <string_view>

namespace glint {

// False for malformed UTF-8 and for characters a saved file would not give back as typed:
// control characters (CR, LF and Tab among them, and DEL and the C1 controls) and the
// non-characters U+FFFE and U+FFFF, which XML cannot hold.
bool IsStorablePlayerText(std::string_view text);

// Each "%" doubled, so that translating the text gives it back unchanged ("%level1%" stays
// "%level1%" instead of becoming a level's title).
std::string ProtectFromTranslation(std::string_view text);

} // namespace glint
