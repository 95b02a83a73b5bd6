// The module instruments, synthesised: drums as one-shot samples, bass, pad and lead as
// single looped cycles shaped by volume envelopes, bell and marimba as one-shot notes. Every
// sample is tuned so that C-4 sounds middle C.
#pragma once

#include "tools/musicgen/xm_writer.h"

namespace glint::music {

enum class InstrumentKind { Kick, Snare, Hat, Bass, Pad, Bell, Marimba, Lead };

// TEnvelope times are given in song ticks, so the tempo of the song they serve matters.
TXmInstrument MakeInstrument(InstrumentKind kind, int bpm);

// Sets the relative note and finetune of a sample that holds a tone of `pitchHz` recorded
// at `rate` samples per second, so that the note C-4 plays it as middle C.
void TuneSample(TXmSample& sample, double rate, double pitchHz);

} // namespace glint::music
