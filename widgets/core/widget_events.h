// The codes widgets send to their screen's event handler (IEventHandler OnWidgetEvent).
#pragma once

#include <cstdint>

namespace glint {

inline constexpr int32_t kEventClick = 1;              // a button without a built-in action
inline constexpr int32_t kEventCheckToggled = 2;       // a check box, by the user
inline constexpr int32_t kEventTrackPosition = 3;      // a track bar moved (drag, keys or "position")
inline constexpr int32_t kEventEditCharacter = 4;      // a character reached a focused edit
inline constexpr int32_t kEventListSelect = 5;         // a list row was chosen
inline constexpr int32_t kEventListDoubleClick = 6;    // a list row was double-clicked
inline constexpr int32_t kEventTextFinished = 7;       // the text visualisation finished
inline constexpr int32_t kEventTextClicked = 8;        // ... and was clicked after that
// 9 is not sent.
inline constexpr int32_t kEventSequenceFinished = 10;  // a sequence ran out of steps
// Codes from here up belong to the puzzle game.
inline constexpr int32_t kEventGameFirst = 0x8000;

} // namespace glint
