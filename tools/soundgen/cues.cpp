/*
 * Builds each sound effect as one mono buffer of floats by layering synthesised voices. RenderCue
 * drives the work: it calls the recipe stored in the cue's table row, passing the cue's length and
 * a seed hashed from its name. A recipe starts from silence, mixes in voices through the small
 * instrument helpers and, where it wants a room, applies the reverb as its last step. RenderCue
 * then trims, fades and scales the result, so the gains inside a recipe only set the balance
 * between its layers. No state is kept between calls, so a cue comes out the same on every run.
 */
#include "tools/soundgen/cues.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace glint::synth {

namespace {

// Scale degrees the sparkles pick from: a major pentatonic, so random pings never clash.
constexpr std::array<int, 5> kPentatonic{0, 2, 4, 7, 9};

// With sustain at 0 the level falls exponentially from the end of the attack, with decay as the
// time constant: one decay later it is at 37%, three decays later at 5%. The release then takes
// whatever level is left at the end of the gate down to zero.
TEnvelope Perc(double decay, double release = 0.05, double attack = 0.001)
{
    return TEnvelope{.attack = attack, .decay = decay, .sustain = 0.0, .release = release};
}

// For sounds that swell and stay. With the default decay of 0 the envelope stays at full level
// after the attack and sustain has no effect, so a lower sustain needs a decay above 0 as well.
TEnvelope Held(double attack, double release, double sustain = 1.0, double decay = 0.0)
{
    return TEnvelope{.attack = attack, .decay = decay, .sustain = sustain, .release = release};
}

// A struck metal bar: sine FM whose brightness dies away faster than its body.
void Bell(Signal& s, double start, double hz, double gain, double decay, double ratio = 3.5, double index = 2.0)
{
    // The whole ring scales with decay: the gate lasts three decays and the release one and a
    // half, so a bell with decay 0.2 falls silent 0.9 s after its start. The modulation index
    // fades with half that time constant. A whole ratio such as 2.0 gives harmonic overtones; 3.5
    // or 1.4 gives the clang of metal.
    Render(TVoice{.wave = Wave::Sine, .start = start, .gate = decay * 3.0, .freq = hz, .gain = gain,
                 .fmRatio = ratio, .fmIndex = index, .fmDecay = decay * 0.5,
                 .env = Perc(decay, decay * 1.5)},
           s);
}

// A wooden bar: the fundamental and a quickly fading fourth partial.
void Marimba(Signal& s, double start, double hz, double gain, double decay = 0.12)
{
    // The default decay of 0.12 gives a gate of 0.24 s and a release of 0.12 s, so the bar is
    // silent after 0.36 s.
    Render(TVoice{.wave = Wave::Sine, .start = start, .gate = decay * 2.0, .freq = hz, .gain = gain,
                 .env = Perc(decay, decay)},
           s);
    // Four times the frequency is two octaves up. This partial decays five times faster than the
    // fundamental, so it colours the stroke and leaves the tone pure.
    Render(TVoice{.wave = Wave::Sine, .start = start, .gate = decay * 0.5, .freq = hz * 4.0, .gain = gain * 0.35,
                 .env = Perc(decay * 0.2, decay * 0.3)},
           s);
}

// Filtered noise: whooshes, cracks and hisses.
void Noise(Signal& s, double start, double gate, double lowFrom, double lowTo, double highpass, double gain,
           TEnvelope env, uint32_t seed, double resonance = 0.707)
{
    // The low-pass moves from lowFrom to lowTo over the voice; a lowTo of 0 keeps it fixed at
    // lowFrom. Two layers of one cue need different seeds, or they would play the same noise
    // samples.
    Render(TVoice{.wave = Wave::Noise, .start = start, .gate = gate, .gain = gain, .lowpass = lowFrom,
                 .lowpassEnd = lowTo, .highpass = highpass, .resonance = resonance, .env = env, .seed = seed},
           s);
}

// Short high pings at random moments and pitches of a pentatonic scale.
void Sparkles(Signal& s, uint32_t seed, int count, double from, double to, int lowNote, double gain)
{
    // One generator supplies the time, octave, degree and loudness of each ping in that order.
    // Adding, removing or reordering a draw changes the pings of each cue that uses this helper.
    TNoiseSource rnd(seed);
    for (int i = 0; i < count; ++i) {
        const double t = from + (to - from) * rnd.NextUnit();
        const int octave = static_cast<int>(rnd.NextIndex(2));
        const int degree = kPentatonic[rnd.NextIndex(static_cast<uint32_t>(kPentatonic.size()))];
        // The pitch lies between lowNote and lowNote + 21 (one octave up plus degree 9), so a
        // lowNote of 84 gives notes 84 to 105.
        const double hz = NoteHz(lowNote + 12 * octave + degree);
        // Loudness varies between half and full gain, so the pings do not sound mechanical.
        const double g = gain * (0.5 + 0.5 * rnd.NextUnit());
        // A ping lasts 0.11 s with its release, so the last one can ring up to 0.11 s past the end
        // of the time window.
        Render(TVoice{.wave = Wave::Sine, .start = t, .gate = 0.03, .freq = hz, .gain = g, .fmRatio = 2.0,
                     .fmIndex = 0.6, .fmDecay = 0.02, .env = Perc(0.04, 0.08)},
               s);
    }
}

// A brass-like note: detuned saws through a low-pass that opens with the note.
void Brass(Signal& s, double start, double midi, double gate, double gain, double vibrato = 0.0)
{
    // The low-pass runs from 900 to 3200 Hz over the voice's whole length, release included, so a
    // longer note brightens more slowly. Vibrato is in semitones and begins 0.15 s into the note;
    // notes with a shorter gate and release hardly show it.
    Render(TVoice{.wave = Wave::Saw, .start = start, .gate = gate, .freq = NoteHz(midi), .gain = gain,
                 .vibratoRate = 5.5, .vibratoDepth = vibrato, .vibratoDelay = 0.15, .lowpass = 900.0,
                 .lowpassEnd = 3200.0, .detune = 7.0,
                 .env = TEnvelope{.attack = 0.02, .decay = 0.4, .sustain = 0.7, .release = 0.12}},
           s);
}

// The silence also gives the reverb room to ring: ApplyReverb works on the samples present and
// adds none, so a tail needs buffer after the last voice. Mixing can still grow the buffer beyond
// this length.
Signal Empty(double length)
{
    Signal s;
    Resize(s, length);
    return s;
}

Signal ButtonClick(double length, uint32_t seed)
{
    Signal s = Empty(length);
    // The pitch drops within 0.02 s and then stays at 1100 Hz, which the ear takes as a knock more
    // than a note. It is silent after 0.036 s, well inside the 0.08 s cue.
    Render(TVoice{.wave = Wave::Sine, .gate = 0.006, .freq = 1900.0, .freqEnd = 1100.0, .sweep = 0.02, .gain = 0.8,
                 .env = Perc(0.012, 0.03)},
           s);
    // Four milliseconds of noise above 1800 Hz supply the contact sound. The 0.0 leaves the
    // low-pass fixed at 9000 Hz.
    Noise(s, 0.0, 0.004, 9000.0, 0.0, 1800.0, 0.45, Perc(0.004, 0.01), seed);
    return s;
}

Signal HoverTick(double length, uint32_t)
{
    Signal s = Empty(length);
    Render(TVoice{.wave = Wave::Sine, .gate = 0.01, .freq = 2600.0, .gain = 0.8, .env = Perc(0.008, 0.025)}, s);
    // An exact octave above the main tone and shorter, so it sharpens the onset without being
    // heard as a second note.
    Render(TVoice{.wave = Wave::Triangle, .gate = 0.006, .freq = 5200.0, .gain = 0.15, .env = Perc(0.004, 0.015)}, s);
    return s;
}

Signal BallSelect(double length, uint32_t)
{
    Signal s = Empty(length);
    Render(TVoice{.wave = Wave::Sine, .gate = 0.08, .freq = 520.0, .freqEnd = 900.0, .sweep = 0.06, .gain = 0.8,
                 .env = Perc(0.06, 0.08, 0.002)},
           s);
    // Both ends are double those of the voice above and the sweep time is the same, so the two
    // glide in parallel an octave apart.
    Render(TVoice{.wave = Wave::Sine, .gate = 0.05, .freq = 1040.0, .freqEnd = 1800.0, .sweep = 0.06, .gain = 0.2,
                 .env = Perc(0.03, 0.05, 0.002)},
           s);
    return s;
}

// Shared body of the three swap sounds, which differ in pitch and in the noise their seeds give.
// The tone climbs a fifth, for example from 330 to 495 Hz, while the noise opens from 500 to 4000
// Hz.
Signal SwapWith(double length, uint32_t seed, double hz)
{
    Signal s = Empty(length);
    Noise(s, 0.0, 0.12, 500.0, 4000.0, 300.0, 0.6, Held(0.07, 0.15), seed, 1.2);
    Render(TVoice{.wave = Wave::Triangle, .gate = 0.14, .freq = hz, .freqEnd = hz * 1.5, .gain = 0.3,
                 .env = Held(0.03, 0.12, 0.6, 0.05)},
           s);
    return s;
}

Signal Swap1(double length, uint32_t seed) { return SwapWith(length, seed, 330.0); }
Signal Swap2(double length, uint32_t seed) { return SwapWith(length, seed, 392.0); }
Signal Swap3(double length, uint32_t seed) { return SwapWith(length, seed, 440.0); }

Signal SwapBack(double length, uint32_t seed)
{
    Signal s = Empty(length);
    Noise(s, 0.0, 0.1, 600.0, 3000.0, 300.0, 0.45, Held(0.05, 0.1), seed, 1.2);
    // The way back mirrors the filter movement of the first whoosh. seed + 1 keeps it from
    // repeating the same noise, which would be heard as an echo.
    Noise(s, 0.16, 0.1, 3000.0, 600.0, 300.0, 0.45, Held(0.03, 0.1), seed + 1, 1.2);
    Render(TVoice{.wave = Wave::Triangle, .gate = 0.1, .freq = 440.0, .freqEnd = 620.0, .gain = 0.4,
                 .env = Held(0.02, 0.04)},
           s);
    // Takes up the pitch where the first tone stopped, at 620 Hz, and falls below the 440 Hz it
    // began on, so the move sounds undone.
    Render(TVoice{.wave = Wave::Triangle, .start = 0.16, .gate = 0.1, .freq = 620.0, .freqEnd = 330.0, .gain = 0.4,
                 .env = Held(0.01, 0.1)},
           s);
    return s;
}

// A line of balls bursting: a soft thump, a crack of noise, a glassy bell and sparkles; the
// chain steps add a rising chime on top.
Signal Burst(double length, uint32_t seed, double bellNote, int sparkles, double chimeNote)
{
    Signal s = Empty(length);
    // Two octaves down in 0.12 s, from 180 to 45 Hz: the fast drop is what makes a plain sine
    // sound like a thump.
    Render(TVoice{.wave = Wave::Sine, .gate = 0.1, .freq = 180.0, .freqEnd = 45.0, .sweep = 0.12, .gain = 0.9,
                 .env = Perc(0.08, 0.15)},
           s);
    Noise(s, 0.0, 0.05, 7000.0, 700.0, 120.0, 0.7, Perc(0.06, 0.2), seed);
    Bell(s, 0.005, NoteHz(bellNote), 0.25, 0.15);
    // The offset gives the sparkles a random sequence apart from the noise above, which uses the
    // seed itself.
    Sparkles(s, seed + 7, sparkles, 0.02, 0.35, 84, 0.12);
    // A chimeNote of 0 stands for no chime, so note number 0 itself cannot be asked for.
    if (chimeNote > 0.0) {
        Bell(s, 0.04, NoteHz(chimeNote), 0.35, 0.22, 2.0, 1.2);
        // The second chime is a fifth (7 semitones) higher. With decay 0.22 it rings until 0.12 +
        // 0.99 = 1.11 s, so in a 0.9 s cue RenderCue cuts and fades its tail.
        Bell(s, 0.12, NoteHz(chimeNote + 7.0), 0.25, 0.22, 2.0, 1.2);
    }
    // Must come after the voices are mixed: a voice added later would stay dry.
    ApplyReverb(s, TReverbSettings{.room = 0.4, .damping = 0.5, .wet = 0.15});
    return s;
}

// The first two steps pass 0 and get no chime. From the third on the chime climbs 88, 91, 96 while
// the sparkles grow from 7 to 10, so longer chains sound richer.
Signal Explosion1(double length, uint32_t seed) { return Burst(length, seed, 84.0, 5, 0.0); }
Signal Explosion2(double length, uint32_t seed) { return Burst(length, seed, 86.0, 6, 0.0); }
Signal Explosion3(double length, uint32_t seed) { return Burst(length, seed, 84.0, 7, 88.0); }
Signal Explosion4(double length, uint32_t seed) { return Burst(length, seed, 86.0, 8, 91.0); }
Signal Explosion5(double length, uint32_t seed) { return Burst(length, seed, 88.0, 10, 96.0); }

Signal Drop(double length, uint32_t seed)
{
    Signal s = Empty(length);
    Render(TVoice{.wave = Wave::Sine, .gate = 0.03, .freq = 320.0, .freqEnd = 170.0, .sweep = 0.03, .gain = 0.9,
                 .env = Perc(0.035, 0.08)},
           s);
    Render(TVoice{.wave = Wave::Triangle, .gate = 0.01, .freq = 640.0, .gain = 0.25, .env = Perc(0.01, 0.02)}, s);
    // A click of contact. Without it the falling sine alone would sound soft and give no sense of
    // a hard landing.
    Noise(s, 0.0, 0.004, 4000.0, 0.0, 800.0, 0.3, Perc(0.004, 0.01), seed);
    return s;
}

Signal Fill(double length, uint32_t)
{
    Signal s = Empty(length);
    constexpr std::array<int, 5> kNotes{72, 74, 76, 79, 81};
    for (size_t i = 0; i < kNotes.size(); ++i) {
        const double hz = NoteHz(kNotes[i]);
        // Each note slides in from three quarters of its frequency, a fourth below, and arrives
        // after 0.03 s, before its 0.04 s gate ends. Starts are 0.08 s apart, so the last of the
        // five begins at 0.32 s.
        Render(TVoice{.wave = Wave::Sine, .start = 0.08 * static_cast<double>(i), .gate = 0.04, .freq = hz * 0.75,
                     .freqEnd = hz, .sweep = 0.03, .gain = 0.6, .env = Perc(0.05, 0.08, 0.003)},
               s);
    }
    return s;
}

Signal Appearance(double length, uint32_t seed)
{
    Signal s = Empty(length);
    // One octave upwards with a fast, shallow wobble. As fmRatio is above 0 the voice takes the FM
    // path, and the low index adds only a little shimmer.
    Render(TVoice{.wave = Wave::Sine, .gate = 0.18, .freq = 800.0, .freqEnd = 1600.0, .gain = 0.5, .vibratoRate = 9.0,
                 .vibratoDepth = 0.3, .fmRatio = 2.0, .fmIndex = 0.5, .env = Held(0.08, 0.18)},
           s);
    Sparkles(s, seed, 4, 0.1, 0.3, 91, 0.12);
    ApplyReverb(s, TReverbSettings{.room = 0.5, .wet = 0.2});
    return s;
}

// Level start: a bell arpeggio settling on a soft chord.
Signal StartArpeggio(double length, const std::array<int, 4>& notes, double step)
{
    Signal s = Empty(length);
    for (size_t i = 0; i < notes.size(); ++i) {
        Bell(s, step * static_cast<double>(i), NoteHz(notes[i]), 0.35, 0.25, 2.0, 1.5);
    }
    // The chord enters on the beat after the last bell: with four notes and a step of 0.09 that is
    // 0.36 s.
    const double chordAt = step * static_cast<double>(notes.size());
    // Uses the first three notes only, so for {72, 76, 79, 84} the chord is a plain triad and the
    // top note is left to the ringing bell. The notes must be listed with that in mind.
    for (size_t i = 0; i < 3; ++i) {
        Render(TVoice{.wave = Wave::Triangle, .start = chordAt, .gate = 0.35, .freq = NoteHz(notes[i]), .gain = 0.18,
                     .lowpass = 2500.0, .env = TEnvelope{.attack = 0.02, .decay = 0.3, .sustain = 0.4, .release = 0.35}},
               s);
    }
    ApplyReverb(s, TReverbSettings{.room = 0.6, .wet = 0.3});
    return s;
}

Signal StartGame1(double length, uint32_t) { return StartArpeggio(length, {72, 76, 79, 84}, 0.09); }
Signal StartGame2(double length, uint32_t) { return StartArpeggio(length, {67, 72, 76, 79}, 0.11); }

Signal Bomb(double length, uint32_t seed)
{
    Signal s = Empty(length);
    // The body of the blast: a slide to 28 Hz, lower than many speakers reproduce, so the noise
    // layers below carry much of what is heard.
    Render(TVoice{.wave = Wave::Sine, .gate = 0.4, .freq = 110.0, .freqEnd = 28.0, .sweep = 0.5, .gain = 1.0,
                 .env = Perc(0.35, 0.5, 0.002)},
           s);
    Noise(s, 0.0, 0.3, 3000.0, 180.0, 30.0, 0.9, Perc(0.25, 0.5, 0.002), seed);
    // The crack is kept above 1500 Hz and starts 0.02 s late, which leaves the first moment to the
    // low thump.
    Noise(s, 0.02, 0.15, 9000.0, 2000.0, 1500.0, 0.25, Perc(0.08, 0.2), seed + 3);
    ApplyReverb(s, TReverbSettings{.room = 0.7, .damping = 0.6, .wet = 0.25});
    return s;
}

Signal ColorBomb(double length, uint32_t seed)
{
    Signal s = Empty(length);
    // The high modulation index makes a harsh, buzzing zap at the start. It dies away with a time
    // constant of 0.2 s while the pitch falls, leaving a nearly pure tone.
    Render(TVoice{.wave = Wave::Sine, .gate = 0.3, .freq = 2000.0, .freqEnd = 300.0, .gain = 0.4, .fmRatio = 1.5,
                 .fmIndex = 3.0, .fmDecay = 0.2, .env = Perc(0.25, 0.3, 0.005)},
           s);
    Noise(s, 0.0, 0.2, 6000.0, 500.0, 80.0, 0.5, Perc(0.18, 0.3, 0.002), seed);
    Render(TVoice{.wave = Wave::Sine, .gate = 0.1, .freq = 90.0, .freqEnd = 35.0, .gain = 0.7, .env = Perc(0.15, 0.25)}, s);
    // The pings spread up to 0.8 s and ring until 0.91 s at the latest, which leaves about half a
    // second of the 1.4 s cue to the reverb.
    Sparkles(s, seed + 11, 14, 0.05, 0.8, 84, 0.14);
    ApplyReverb(s, TReverbSettings{.room = 0.7, .wet = 0.3});
    return s;
}

Signal Letter(double length, uint32_t)
{
    Signal s = Empty(length);
    Bell(s, 0.0, NoteHz(79), 0.5, 0.2, 2.0, 1.5);
    // A fourth above the first bell. It would ring for 1.35 s but the cue ends at 0.7 s, with the
    // bell still near 14% of its level, so this cue relies on the closing fade in RenderCue to end
    // without a click.
    Bell(s, 0.1, NoteHz(84), 0.6, 0.3, 2.0, 1.5);
    ApplyReverb(s, TReverbSettings{.room = 0.5, .wet = 0.2});
    return s;
}

Signal LetterFly(double length, uint32_t seed)
{
    Signal s = Empty(length);
    // The long attack of 0.15 s and the opening filter together give the impression of something
    // picking up speed. Resonance 1.5 adds a faint whistle at the moving cutoff.
    Noise(s, 0.0, 0.3, 800.0, 6000.0, 400.0, 0.5, Held(0.15, 0.2), seed, 1.5);
    Render(TVoice{.wave = Wave::Sine, .gate = 0.3, .freq = 600.0, .freqEnd = 1800.0, .gain = 0.25,
                 .env = Held(0.1, 0.2)},
           s);
    Sparkles(s, seed + 5, 5, 0.1, 0.4, 91, 0.1);
    return s;
}

Signal ExtraLife(double length, uint32_t)
{
    Signal s = Empty(length);
    constexpr std::array<int, 7> kNotes{72, 76, 79, 84, 88, 91, 96};
    for (size_t i = 0; i < kNotes.size(); ++i) {
        // The narrow pulse of 0.25 sounds thinner than an even square wave, and the low-pass takes
        // off its edge. With a 0.05 s gate and 0.06 s steps the notes stay separate but leave no
        // gap, as the release bridges it.
        Render(TVoice{.wave = Wave::Square, .start = 0.06 * static_cast<double>(i), .gate = 0.05,
                     .freq = NoteHz(kNotes[i]), .gain = 0.35, .pulseWidth = 0.25, .lowpass = 6000.0,
                     .env = Held(0.002, 0.04, 0.8, 0.05)},
               s);
    }
    // An echo of the run, quieter, a little later.
    Signal echo = s;
    // A separate copy is needed: mixing s into itself would read samples that already hold the
    // echo, from a buffer that grows during the call.
    MixInto(s, echo, 0.15, 0.35);
    // The echo made the buffer 0.15 s longer. Cutting it here keeps the reverb from working on
    // samples that RenderCue would drop anyway.
    Resize(s, length);
    ApplyReverb(s, TReverbSettings{.room = 0.4, .wet = 0.15});
    return s;
}

Signal LevelComplete(double length, uint32_t)
{
    Signal s = Empty(length);
    Brass(s, 0.00, 67, 0.08, 0.3);
    Brass(s, 0.12, 67, 0.08, 0.3);
    Brass(s, 0.24, 67, 0.08, 0.3);
    Brass(s, 0.36, 72, 0.3, 0.35);
    Brass(s, 0.72, 76, 0.1, 0.3);
    // The final chord is held for 0.6 s, long enough for the vibrato to reach its full depth 0.3 s
    // in. It is silent at 1.62 s, and the rest of the 2 s belongs to the reverb.
    for (const int note : {72, 76, 79}) Brass(s, 0.9, note, 0.6, 0.25, 0.25);
    Render(TVoice{.wave = Wave::Sine, .start = 0.9, .gate = 0.3, .freq = 98.0, .freqEnd = 90.0, .gain = 0.5,
                 .env = Perc(0.3, 0.4)},
           s);
    ApplyReverb(s, TReverbSettings{.room = 0.6, .wet = 0.25});
    return s;
}

Signal Jingle1(double length, uint32_t seed)
{
    Signal s = Empty(length);
    constexpr std::array<int, 5> kNotes{76, 79, 84, 88, 91};
    for (size_t i = 0; i < kNotes.size(); ++i) Bell(s, 0.07 * static_cast<double>(i), NoteHz(kNotes[i]), 0.3, 0.2, 2.0, 1.2);
    // The window opens at 0.3 s, just after the last bell is struck at 0.28 s, so the sparkles do
    // not blur the run.
    Sparkles(s, seed, 6, 0.3, 0.7, 91, 0.1);
    ApplyReverb(s, TReverbSettings{.room = 0.6, .wet = 0.25});
    return s;
}

Signal Jingle2(double length, uint32_t)
{
    Signal s = Empty(length);
    constexpr std::array<int, 6> kNotes{67, 69, 71, 72, 74, 76};
    for (size_t i = 0; i < kNotes.size(); ++i) Marimba(s, 0.08 * static_cast<double>(i), NoteHz(kNotes[i]), 0.5);
    // The closing note comes 0.1 s after the run's last stroke instead of 0.08 s and has twice the
    // default decay, so it is heard as the goal.
    Marimba(s, 0.5, NoteHz(84), 0.6, 0.25);
    ApplyReverb(s, TReverbSettings{.room = 0.5, .wet = 0.2});
    return s;
}

Signal Jingle3(double length, uint32_t)
{
    Signal s = Empty(length);
    // Three voices at once may add up to more than 1.0. That is harmless in a float buffer, as
    // RenderCue scales the sum to the cue's peak.
    for (const int note : {72, 76, 79}) Brass(s, 0.0, note, 0.08, 0.25);
    for (const int note : {74, 77, 81}) Brass(s, 0.18, note, 0.08, 0.25);
    for (const int note : {76, 79, 84}) Brass(s, 0.36, note, 0.35, 0.25);
    ApplyReverb(s, TReverbSettings{.room = 0.6, .wet = 0.25});
    return s;
}

// The score counter: played every frame while the bonus counts, it repeats back to back as
// soon as it ends, so it is a tick that fades out completely within its length.
Signal ScoreTick(double length, uint32_t)
{
    Signal s = Empty(length);
    // Silent after 0.015 + 0.03 = 0.045 s of the 0.06 s cue. The closing fade covers just the last
    // 0.015 s, so it does not touch the tick. Keep this sum below the cue length when changing it,
    // and add no reverb, whose tail would be cut at each repeat.
    Render(TVoice{.wave = Wave::Square, .gate = 0.015, .freq = 1320.0, .gain = 0.5, .lowpass = 4000.0,
                 .env = Perc(0.012, 0.03)},
           s);
    return s;
}

Signal LevelFailed(double length, uint32_t)
{
    Signal s = Empty(length);
    Brass(s, 0.00, 67, 0.26, 0.35);
    Brass(s, 0.32, 66, 0.26, 0.35);
    Brass(s, 0.64, 65, 0.26, 0.35);
    // Written out because Brass can neither glide nor close its filter. The note sags a quarter
    // tone, from 64 to 63.5, and darkens from 1600 to 600 Hz, completing the stepwise fall 67, 66,
    // 65.
    Render(TVoice{.wave = Wave::Saw, .start = 0.96, .gate = 0.5, .freq = NoteHz(64), .freqEnd = NoteHz(63.5),
                 .gain = 0.35, .vibratoRate = 5.0, .vibratoDepth = 0.4, .vibratoDelay = 0.1, .lowpass = 1600.0,
                 .lowpassEnd = 600.0, .detune = 7.0,
                 .env = TEnvelope{.attack = 0.02, .decay = 0.5, .sustain = 0.6, .release = 0.25}},
           s);
    ApplyReverb(s, TReverbSettings{.room = 0.5, .wet = 0.2});
    return s;
}

// Minute alarms: more and higher strokes the less time is left.
Signal Strokes(double length, int count, double note, double gap)
{
    Signal s = Empty(length);
    // Each stroke rings for 1.125 s, longer than the gaps, so strokes overlap. The ratio of 1.4
    // gives overtones that fit no harmonic series, which makes this an alarm and not a melody.
    for (int i = 0; i < count; ++i) Bell(s, gap * i, NoteHz(note), 0.45, 0.25, 1.4, 2.0);
    ApplyReverb(s, TReverbSettings{.room = 0.5, .wet = 0.2});
    return s;
}

// A single stroke starts at 0, so its gap is unused.
Signal Time3(double length, uint32_t) { return Strokes(length, 1, 88.0, 0.0); }
Signal Time2(double length, uint32_t) { return Strokes(length, 2, 88.0, 0.25); }
Signal Time1(double length, uint32_t) { return Strokes(length, 3, 93.0, 0.18); }

// The chameleon's warning: played again as soon as it ends, so one tick and one tock that
// die away inside the cue make a steady clock.
Signal Attention(double length, uint32_t seed)
{
    Signal s = Empty(length);
    Render(TVoice{.wave = Wave::Sine, .gate = 0.01, .freq = 1800.0, .gain = 0.7, .env = Perc(0.015, 0.04)}, s);
    Noise(s, 0.0, 0.003, 6000.0, 0.0, 1500.0, 0.3, Perc(0.003, 0.01), seed);
    // The tock sits at exactly half of the 0.5 s cue, so a looped cue ticks evenly every 0.25 s.
    // If the cue's length changes in the table, this start and that of the noise below must
    // follow.
    Render(TVoice{.wave = Wave::Sine, .start = 0.25, .gate = 0.01, .freq = 1200.0, .gain = 0.7, .env = Perc(0.018, 0.05)}, s);
    Noise(s, 0.25, 0.003, 5000.0, 0.0, 1200.0, 0.3, Perc(0.003, 0.01), seed + 1);
    return s;
}

Signal Hint(double length, uint32_t seed)
{
    Signal s = Empty(length);
    Render(TVoice{.wave = Wave::Sine, .gate = 0.1, .freq = 1200.0, .freqEnd = 1800.0, .sweep = 0.05, .gain = 0.5,
                 .fmRatio = 2.0, .fmIndex = 0.8, .fmDecay = 0.1, .env = Perc(0.15, 0.25, 0.003)},
           s);
    // Three pings between notes 96 and 117; the highest possible one is NoteHz(117) = 7040 Hz.
    Sparkles(s, seed, 3, 0.05, 0.2, 96, 0.1);
    ApplyReverb(s, TReverbSettings{.room = 0.5, .wet = 0.25});
    return s;
}

Signal Shine(double length, uint32_t seed)
{
    Signal s = Empty(length);
    // The pings are the whole cue here, hence the higher gain than where they only decorate.
    Sparkles(s, seed, 12, 0.0, 0.45, 96, 0.3);
    ApplyReverb(s, TReverbSettings{.room = 0.6, .wet = 0.35});
    return s;
}

// The direction comes from the order of from and to: 400 to 2400 opens, 2400 to 400 closes.
Signal Whoosh(double length, uint32_t seed, double from, double to)
{
    Signal s = Empty(length);
    Noise(s, 0.0, 0.12, from, to, 150.0, 0.6, Held(0.1, 0.15), seed, 1.0);
    // The faint tone follows the filter but not as a mirror image: opening runs from 200 to 600
    // Hz, closing from 1200 to 100 Hz.
    Render(TVoice{.wave = Wave::Sine, .gate = 0.15, .freq = from * 0.5, .freqEnd = to * 0.25, .gain = 0.15,
                 .env = Held(0.08, 0.12)},
           s);
    return s;
}

Signal ShowWindow(double length, uint32_t seed) { return Whoosh(length, seed, 400.0, 2400.0); }
Signal HideWindow(double length, uint32_t seed) { return Whoosh(length, seed, 2400.0, 400.0); }

Signal VolumeCheck(double length, uint32_t)
{
    Signal s = Empty(length);
    // Note 81 is 880 Hz. With decay 0.08 the stroke is over after 0.24 s and just fits the 0.25 s
    // cue.
    Marimba(s, 0.0, NoteHz(81), 0.8, 0.08);
    return s;
}

Signal HighScore(double length, uint32_t seed)
{
    Signal s = Empty(length);
    constexpr std::array<int, 4> kRun{72, 76, 79, 84};
    for (size_t i = 0; i < kRun.size(); ++i) Brass(s, 0.1 * static_cast<double>(i), kRun[i], 0.08, 0.3);
    for (const int note : {84, 88, 91}) Brass(s, 0.45, note, 0.7, 0.22, 0.2);
    // A cymbal-like hiss under the chord. The gate is short, so its length comes almost wholly
    // from the 0.6 s release, which ends at 1.1 s.
    Noise(s, 0.45, 0.05, 12000.0, 0.0, 5000.0, 0.2, Perc(0.4, 0.6), seed);
    Sparkles(s, seed + 2, 12, 0.45, 1.3, 96, 0.12);
    ApplyReverb(s, TReverbSettings{.room = 0.7, .wet = 0.25});
    return s;
}

// Resource names are the cue names the game's screens and board play, so that a resource
// list can name them one to one.
constexpr std::array kCues{
    TCueInfo{"sound_buttonclick", "buttonclick.wav", AudioFormat::Wav, 0.08, -6.0, 2, ButtonClick},
    TCueInfo{"sound_hover", "hover.wav", AudioFormat::Wav, 0.05, -14.0, 1, HoverTick},
    TCueInfo{"sound_choice", "choice.wav", AudioFormat::Wav, 0.18, -6.0, 1, BallSelect},
    TCueInfo{"sound_swap1", "swap1.wav", AudioFormat::Wav, 0.3, -7.0, 1, Swap1},
    TCueInfo{"sound_swap2", "swap2.wav", AudioFormat::Wav, 0.3, -7.0, 1, Swap2},
    TCueInfo{"sound_swap3", "swap3.wav", AudioFormat::Wav, 0.3, -7.0, 1, Swap3},
    TCueInfo{"sound_swapback", "swapback.ogg", AudioFormat::Ogg, 0.4, -7.0, 1, SwapBack},
    TCueInfo{"sound_explosion1", "explosion1.ogg", AudioFormat::Ogg, 0.7, -3.0, 4, Explosion1},
    TCueInfo{"sound_explosion2", "explosion2.ogg", AudioFormat::Ogg, 0.7, -3.0, 4, Explosion2},
    TCueInfo{"sound_explosion3", "explosion3.ogg", AudioFormat::Ogg, 0.9, -3.0, 4, Explosion3},
    TCueInfo{"sound_explosion4", "explosion4.ogg", AudioFormat::Ogg, 0.9, -3.0, 4, Explosion4},
    TCueInfo{"sound_explosion5", "explosion5.ogg", AudioFormat::Ogg, 0.9, -3.0, 4, Explosion5},
    TCueInfo{"sound_drop", "drop.wav", AudioFormat::Wav, 0.2, -6.0, 4, Drop},
    TCueInfo{"sound_fill", "fill.ogg", AudioFormat::Ogg, 0.6, -7.0, 1, Fill},
    TCueInfo{"sound_appearance", "appearance.ogg", AudioFormat::Ogg, 0.5, -9.0, 2, Appearance},
    TCueInfo{"sound_startgame1", "startgame1.ogg", AudioFormat::Ogg, 1.3, -4.0, 1, StartGame1},
    TCueInfo{"sound_startgame2", "startgame2.ogg", AudioFormat::Ogg, 1.3, -4.0, 1, StartGame2},
    TCueInfo{"sound_bomb", "bomb.ogg", AudioFormat::Ogg, 1.4, -3.0, 2, Bomb},
    TCueInfo{"sound_colorbomb", "colorbomb.ogg", AudioFormat::Ogg, 1.4, -3.0, 2, ColorBomb},
    TCueInfo{"sound_letter", "letter.ogg", AudioFormat::Ogg, 0.7, -5.0, 2, Letter},
    TCueInfo{"sound_letter_fly", "letter_fly.ogg", AudioFormat::Ogg, 0.6, -8.0, 2, LetterFly},
    TCueInfo{"sound_add_life", "add_life.ogg", AudioFormat::Ogg, 1.1, -5.0, 1, ExtraLife},
    TCueInfo{"sound_level_complete", "level_complete.ogg", AudioFormat::Ogg, 2.0, -3.0, 1, LevelComplete},
    TCueInfo{"sound_level_complete1", "level_complete1.ogg", AudioFormat::Ogg, 1.2, -4.0, 1, Jingle1},
    TCueInfo{"sound_level_complete2", "level_complete2.ogg", AudioFormat::Ogg, 1.2, -4.0, 1, Jingle2},
    TCueInfo{"sound_level_complete3", "level_complete3.ogg", AudioFormat::Ogg, 1.2, -4.0, 1, Jingle3},
    TCueInfo{"sound_time_bonus", "time_bonus.wav", AudioFormat::Wav, 0.06, -12.0, 1, ScoreTick},
    TCueInfo{"sound_loose_life", "loose_life.ogg", AudioFormat::Ogg, 1.8, -4.0, 1, LevelFailed},
    TCueInfo{"sound_time3", "time3.ogg", AudioFormat::Ogg, 1.0, -5.0, 1, Time3},
    TCueInfo{"sound_time2", "time2.ogg", AudioFormat::Ogg, 1.2, -5.0, 1, Time2},
    TCueInfo{"sound_time1", "time1.ogg", AudioFormat::Ogg, 1.3, -4.0, 1, Time1},
    TCueInfo{"sound_attention", "attention.ogg", AudioFormat::Ogg, 0.5, -6.0, 1, Attention},
    TCueInfo{"sound_hint", "hint.ogg", AudioFormat::Ogg, 0.6, -8.0, 1, Hint},
    TCueInfo{"sound_shine", "shine.ogg", AudioFormat::Ogg, 0.8, -10.0, 1, Shine},
    TCueInfo{"sound_show_window", "show_window.ogg", AudioFormat::Ogg, 0.35, -10.0, 1, ShowWindow},
    TCueInfo{"sound_hide_window", "hide_window.ogg", AudioFormat::Ogg, 0.35, -10.0, 1, HideWindow},
    TCueInfo{"sound_checksoundvolume", "checksoundvolume.wav", AudioFormat::Wav, 0.25, -4.0, 1, VolumeCheck},
    TCueInfo{"sound_highscore", "highscore.ogg", AudioFormat::Ogg, 2.0, -3.0, 1, HighScore},
};

} // namespace

// The span refers to the constant table, which lives as long as the program, so callers may keep
// it or pointers into it. Its order is the table's order.
std::span<const TCueInfo> AllCues()
{
    return kCues;
}

// A linear search for the exact, case-sensitive name. It returns null when there is no match; with
// duplicate names the first row would win, so names must stay unique.
const TCueInfo* FindCue(std::string_view name)
{
    const auto it = std::find_if(kCues.begin(), kCues.end(), [name](const TCueInfo& c) { return c.name == name; });
    return it == kCues.end() ? nullptr : &*it;
}

Signal RenderCue(const TCueInfo& cue)
{
    // The seed depends on the name alone, so renaming a cue also changes its noise and sparkles.
    Signal s = cue.render(cue.length, SeedFromName(cue.name));
    Resize(s, cue.length);
    // Comes after the cut, as the new end may fall in the middle of a ringing voice. The fade-out
    // takes 0.03 s but at most a quarter of the cue: a 0.05 s cue gets 0.0125 s.
    FadeEdges(s, 0.001, std::min(0.03, cue.length / 4.0));
    // Measured after the fades, since these may have lowered the loudest sample.
    const double peak = Peak(s);
    // A silent buffer has peak 0 and is left alone, which avoids a division by zero. Otherwise a
    // cue at -6 dB with a raw peak of 1.6 is scaled by 0.501 / 1.6 = 0.313.
    if (peak > 0.0) Scale(s, DbToGain(cue.peakDb) / peak);
    return s;
}

} // namespace glint::synth
