// The engine module's start-up step: every class of the engine core that data names by type
// key is registered here, in one place.
#pragma once

namespace glint {

// The sound and music cues ("Sound", "Music") and every resource kind ("ImageResource",
// "FontResource", "FontSubstituteResource", "SoundResource", "SoundGroupResource",
// "MusicResource", "MusicGroupResource"). A key that is already present raises TEngineError.
void RegisterEngineClasses();

} // namespace glint
