// The type keys of every resource kind, registered once at start-up by the engine module, so
// that resource lists can create images, fonts, sounds, music and groups by name.
#pragma once

namespace glint {

// "ImageResource", "FontResource", "FontSubstituteResource", "SoundResource",
// "SoundGroupResource", "MusicResource" and "MusicGroupResource". Registering twice raises
// EngineError, as every duplicate type key does.
void RegisterResourceClasses();

} // namespace glint
