// The phase clock of the timed resource widgets (animations, blinks, sounds): a state machine
// on the widget's own clock. When a phase of length L ends, the clock is taken modulo L (a
// length of 0 or less keeps it) and the next phase runs at once in the same step, so that what
// is left of the step is spent there and the widget shows the phase it is in.
#pragma once

#include <cstdint>
#include <optional>

#include "widgets/core/abstract_widget.h"

namespace glint {

struct TPhaseChange {
    int64_t length; // of the phase that ended
    int state;      // the state it ended (0..31)
};

// Runs step until it rests in a phase (answers nothing). A phase with a length ends only at a
// clock of at least that length, so taking the modulo shortens the clock every time; a phase of
// no length spends nothing, and one that would end a second time within one call ends the call
// instead: the clock would otherwise go round and round without moving.
template <class Step>
void RunPhases(TAbstractWidget& widget, Step step)
{
    uint32_t endedWithoutLength = 0;
    while (const std::optional<TPhaseChange> change = step()) {
        if (change->length > 0) {
            widget.SetCurrentTime(static_cast<int32_t>(widget.GetCurrentTime() % change->length));
            continue;
        }
        const uint32_t bit = 1u << (change->state & 31);
        if (endedWithoutLength & bit) return;
        endedWithoutLength |= bit;
    }
}

} // namespace glint
