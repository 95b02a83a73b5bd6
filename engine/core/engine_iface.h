// What the rest of the program sees of the engine (IEngine), what a resource sees of it
// (IResourceOwner), what the engine drives of its one client (IGame), and how the main
// routine drives the engine (IEngineApplication). TEngine answers the first two and the last.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/audio_device.h"
#include "engine/core/messages.h"
#include "engine/foundation/object.h"
#include "engine/foundation/variant.h"
#include "engine/surface/rect.h"

namespace glint {

class IGame;
class IHierStorage;
class IMusic;
class IPlatformWindow;
class IResource;
class ISound;
class ISurface;
class TStream;

// One display channel: its mask, its lowest set bit and its width in bits.
struct TChannelFormat {
    uint32_t mask = 0;
    uint8_t shift = 0;
    uint8_t bits = 0;
    friend bool operator==(const TChannelFormat&, const TChannelFormat&) = default;
};

struct TPixelFormat {
    TChannelFormat red;
    TChannelFormat green;
    TChannelFormat blue;
    friend bool operator==(const TPixelFormat&, const TPixelFormat&) = default;
};

// A method given every window message the engine does not consume, before default handling.
using MessageHook = std::function<void(TMessage& message)>;

class IEngine : public virtual TAbstractObject {
public:
    // Both with a trailing "\".
    virtual std::string GetAppPath() = 0;
    virtual std::string GetUserDataPath() = 0;
    // Lines ending in CR LF to the user data folder (or the program folder) + fileName;
    // failures are swallowed.
    virtual void SaveTextToUserFile(std::string_view text, std::string_view fileName) = 0;
    virtual void SaveTextToAppFile(std::string_view text, std::string_view fileName) = 0;
    // Names match without regard to case; "MusicVolume" and "SoundVolume" in exactly this case
    // take effect at once, display parameters at the next ApplySettings.
    virtual void SetEngineParam(std::string_view name, const TVariant& value) = 0;
    // Null for an unknown name.
    virtual TVariant GetEngineParam(std::string_view name) = 0;
    virtual void ApplySettings() = 0;
    // The file's lines joined with CR LF after each, deciphered when the key is not empty;
    // "" when it cannot be read.
    virtual std::string ReadTextFile(std::string_view fileName, std::string_view key) = 0;
    // A resource list element ("content" of "resource" children); pump runs one engine pass
    // before each resource.
    virtual void LoadResources(IHierStorage* element, std::string_view tag, bool pump) = 0;
    virtual void LoadResourcesFromFile(std::string_view fileName, std::string_view tag, bool pump) = 0;
    // Every resource with that tag (every one for "") is detached and removed, last first.
    virtual void UnloadResources(std::string_view tag) = 0;
    virtual Ref<IResource> GetResource(std::string_view name) = 0;
    virtual void RemoveResource(std::string_view name) = 0;
    // Client coordinates.
    virtual TPoint GetCursorPos() = 0;
    virtual void SetCursorPos(TPoint point) = 0;
    virtual void HideCursor() = 0;
    virtual void ShowCursor() = 0;
    // Audio: 0 (no channel) when nothing plays.
    virtual AudioHandle PlayMusic(IMusic* music) = 0;
    virtual void StopMusic(IMusic* music) = 0;
    virtual AudioHandle PlaySound(ISound* sound) = 0;
    virtual void StopSound(ISound* sound) = 0;
    virtual void StopAllSounds() = 0;
    // A channel that PlaySound answered: whether it is playing now (not paused, ended, stopped
    // or reused for another play); false with audio off.
    [[nodiscard]] virtual bool IsChannelPlaying(AudioHandle channel) = 0;
    // Stops that channel; a stale handle, or audio off, does nothing. (Music stops through
    // StopMusic, which keeps the music stack.)
    virtual void StopChannel(AudioHandle channel) = 0;
    virtual void SetMusicVolume(const TVariant& value) = 0;
    // Closes the window without asking the game.
    virtual void Quit() = 0;
    // Opens an existing file, or a document or web address, in the user's program, then
    // minimises the window.
    virtual void OpenFileAndMinimize(std::string_view path) = 0;
    virtual void OpenAndMinimize(std::string_view target) = 0;
    virtual Ref<ISurface> CreateSurface() = 0;
    virtual IGame* GetGame() = 0;
    virtual void InvalidateRect(const TRect& rect) = 0;
    virtual void ClearInvalidation() = 0;
    virtual IPlatformWindow* GetWindowHandle() = 0;
    virtual void SetMessageHook(MessageHook hook) = 0;
    virtual void ClearMessageHook() = 0;
    // IGame Update, then the result of IGame EndFrame.
    virtual bool UpdateGame(uint32_t elapsedMs) = 0;
};

class IResourceOwner : public virtual TAbstractObject {
public:
    // A read stream by the data-path rules; nothing when it cannot be opened.
    virtual std::unique_ptr<TStream> OpenStream(std::string_view fileName) = 0;
    virtual TPixelFormat GetPixelFormat() = 0;
    // 0x00RRGGBB to a display pixel; 0 while the display is not ready.
    virtual uint32_t ColorToDisplay(uint32_t rgb) = 0;
    // The audio loaders answer 0 and do nothing without audio.
    virtual AudioHandle LoadMusic(std::string_view fileName) = 0;
    virtual void FreeMusic(AudioHandle music) = 0;
    virtual AudioHandle LoadSample(std::string_view fileName, int maxPlaybacks, bool loop) = 0;
    // A looping one-playback sample and a channel of it (for OGG music).
    virtual AudioHandle LoadSampleChannel(std::string_view fileName, AudioHandle& sample) = 0;
    virtual void FreeSample(AudioHandle sample) = 0;
    virtual Ref<IResource> GetResource(std::string_view name) = 0;
};

// The engine's one client, the game object.
class IGame : public virtual TAbstractObject {
public:
    virtual void InitGame(IEngine* engine) = 0;
    virtual void Done() = 0;
    virtual void Update(uint32_t elapsedMs) = 0;
    virtual void Draw(ISurface* backBuffer) = 0;
    // Point in client coordinates; keyFlags are the MK_ flags. True when handled.
    virtual bool MouseEvent(uint32_t message, TPoint point, uintptr_t keyFlags) = 0;
    virtual bool KeyEvent(uint32_t message, uintptr_t key, intptr_t keyData) = 0;
    virtual void AppActivate(bool active) = 0;
    // False keeps the window open.
    virtual bool CloseQuery() = 0;
    virtual void SetParam(std::string_view name, std::string_view value) = 0;
    // Every widget reports the rectangles it left and now covers; the result is passed on by
    // IEngine UpdateGame.
    virtual bool EndFrame() = 0;
};

class IEngineApplication : public virtual TAbstractObject {
public:
    // False when the engine could not start; it has then finalized itself already.
    [[nodiscard]] virtual bool Initialize(std::string_view gameFile) = 0;
    virtual void Run() = 0;
    virtual void Finalize() = 0;
};

} // namespace glint
