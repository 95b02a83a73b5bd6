/*
 * Runs a game inside one platform window, from start-up through the frame loop to the shut-down.
 * Initialize opens the window, sets default parameters and loads the game object from a data
 * document; Run then applies the screen settings and repeats IdleStep until m_quit is set. A pass
 * handles one waiting message or paces one frame, in which the game updates, draws into the back
 * buffer if something was invalidated, and the result is converted into the display buffer and
 * shown. m_running, m_focused and m_surfacesReady decide whether frames run and where input goes.
 * Finalize takes everything down in dependency order and is also the way out of a failed start.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

#include "engine/core/engine_audio.h"
#include "engine/core/platform.h"
#include "engine/core/resource.h"
#include "engine/foundation/log.h"
#include "engine/foundation/random.h"
#include "engine/foundation/registry.h"
#include "engine/services/attributes.h"
#include "engine/services/params.h"
#include "engine/services/product.h"
#include "engine/services/stat_log.h"
#include "engine/services/user_files.h"
#include "engine/services/user_store.h"
#include "engine/storage/app_path.h"
#include "engine/storage/cipher.h"
#include "engine/storage/data_path.h"
#include "engine/storage/file_system.h"
#include "engine/storage/hier_storage.h"
#include "engine/storage/stream.h"
#include "engine/surface/surface.h"

namespace glint {
namespace {

constexpr char kTag[] = "engine";
constexpr char kWindowClass[] = "TolvaGameEngineWindow";

// Rethrows the exception being handled to learn its text, so it may be called only from inside a
// catch block: a bare throw with no current exception ends the program.
std::string ExceptionText()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an unknown exception";
    }
}

} // namespace

// Members are built in the order the class declares them, not the order written here. m_resources
// must stay declared before m_audio, which receives its pointer; destruction runs in reverse, so
// the audio goes before the collection it points to.
TEngine::TEngine()
    : m_backBuffer(Create<TSurface>()),
      m_resources(Create<TResourceCollection>()),
      m_params(NewParams()),
      m_audio(std::make_unique<TEngineAudio>(m_resources.Get()))
{
    // Set here already, so that GetPixelFormat has an answer before any display is opened.
    m_pixelFormat = PresentPixelFormat();
}

TEngine::~TEngine()
{
    // Finalize has already unloaded the resources, so the release below is for an engine that goes
    // without it. Nothing may be thrown out of a destructor, hence the catch-all.
    if (m_finalized) return;
    // A resource that outlives the engine must not keep it as its owner.
    try {
        m_resources->RemoveByTag("");
    } catch (...) {
        LogError(kTag, "releasing the resources: " + ExceptionText());
    }
}

// Milliseconds in 32 bits, wrapping after about 49.7 days. Use only differences of two readings:
// unsigned subtraction stays right across one wrap. The window's clock and the fallback have
// different zero points, so readings from before and after the window's creation must not be
// mixed.
uint32_t TEngine::Now() const
{
    if (m_window) return m_window->GetTicks();
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// --- start and end --------------------------------------------------------------------------

bool TEngine::Initialize(std::string_view gameFile)
{
    // Cleared first, so that Finalize does its work again for this start, including when the start
    // fails below.
    m_finalized = false;
    // The window object first: its clock is the engine's clock.
    m_window = CreatePlatformWindow();
    m_startTicks = Now();
    m_intervalSum = 0;
    m_frameCount = 0;

    std::error_code error;
    std::filesystem::current_path(ToNativePath(glint::GetAppPath()), error);
    if (error) LogError(kTag, "cannot enter the program folder: " + error.message());

    using namespace std::chrono;
    Randomize(static_cast<uint32_t>(system_clock::now().time_since_epoch().count()));

    // Must come before the steps below that read parameters: the caption and both volumes. Loading
    // the game may then overwrite the defaults, and the screen values take effect when
    // ApplySettings runs.
    SetDefaults();
    m_framePeriod = kFramePeriodMs;
    // No game is loaded yet, so this sets the focus and running state without any AppActivate
    // call.
    SetFocused(true);

    // Each step needs the one before it. A missing window or a game that cannot be loaded fails
    // the start, whereas InitSound reports nothing back: without audio the game still starts.
    bool started = CreateGameWindow() && InitDirectDraw();
    if (started) {
        ApplyCaption();
        InitSound();
        started = LoadGame(gameFile);
    }
    // NOTE: no timer resolution to raise: sleeps and the millisecond clock are already exact
    // to the millisecond here.
    m_quit = false;
    if (!started) {
        // Undoes whatever was reached, so the caller has nothing to clean up. A later Finalize
        // call returns at once because m_finalized is set.
        Finalize();
        return false;
    }
    return true;
}

void TEngine::SetDefaults()
{
    // The values are stored as text and converted where they are read. A depth of "0" stands for
    // the desktop's own depth.
    m_params->SetValue("ScreenWidth", TVariant("640"));
    m_params->SetValue("ScreenHeight", TVariant("480"));
    m_params->SetValue("ScreenBPP", TVariant("0"));
    m_params->SetValue("FullScreenMode", TVariant("no"));
    m_params->SetValue("ApplicationCaption", TVariant(kProductFolderName));
    m_params->SetValue("SoundVolume", TVariant("70"));
    m_params->SetValue("MusicVolume", TVariant("30"));
}

bool TEngine::CreateGameWindow()
{
    if (!m_window) {
        LogError(kTag, "no platform window to open");
        return false;
    }
    if (!m_window->Create(kWindowClass)) {
        LogError(kTag, "the game window cannot be created");
        return false;
    }
    // Remembered as the current title, so that the first ApplyCaption has something to compare
    // with and sets the caption only if it differs.
    m_title = kWindowClass;
    return true;
}

// Only checks the window and notes the pixel format. The display mode and the display buffer wait
// for ApplySettings, so SurfacesOk stays false and frames draw nothing until then.
bool TEngine::InitDirectDraw()
{
    ReadPixelFormat();
    return m_window && m_window->Exists();
}

void TEngine::ReadPixelFormat()
{
    // Every platform presents 32-bit 0x00RRGGBB frames, so that is the display's format.
    m_pixelFormat = PresentPixelFormat();
    m_displayDepth = kPresentDepth;
    m_desktopDepth = kPresentDepth;
}

void TEngine::InitSound()
{
    if (!m_audio->Init()) return;
    m_audio->SetMusicVolume(GetEngineParam("MusicVolume"));
    m_audio->SetSoundVolume(GetEngineParam("SoundVolume"));
}

// Builds the game from the document's root element: its type picks the class, its name and content
// fill the object, and InitGame starts it. Every failure is logged and answered with false, and an
// exception also drops a game that was already stored.
bool TEngine::LoadGame(std::string_view gameFile)
{
    const std::string file(gameFile);
    try {
        const TDataDocument document = ReadDataDocument(gameFile, kEngineDataKey);
        if (!document.root) {
            LogError(kTag, "the game description " + file + " " + document.fault);
            return false;
        }
        const Ref<IHierStorage>& root = document.root;
        const std::string type = ReadTextAttr(root.Get(), "type", "");
        const std::string name = ReadTextAttr(root.Get(), "name", "");
        Ref<TAbstractObject> object = CreateByTypeString(type);
        Ref<IGame> game = Query<IGame>(object);
        if (!game) {
            LogError(kTag, file + ": the root type \"" + type + "\" is not a game");
            return false;
        }
        // An empty or absent name leaves the object the name it has.
        if (Ref<INamedObject> named = Query<INamedObject>(object); named && !name.empty()) named->SetName(name);
        if (Ref<IHierPersist> persist = Query<IHierPersist>(object)) persist->Load(root.Get());
        // Stored before InitGame, so that GetGame and any frame run by a pumped resource load
        // during InitGame already find the game. If InitGame throws, the reset at the end takes it
        // out again.
        m_game = game;
        game->InitGame(this);
        return true;
    } catch (...) {
        LogError(kTag, "loading the game from " + file + ": " + ExceptionText());
    }
    m_game.Reset();
    return false;
}

void TEngine::Run()
{
    try {
        // Restarts the frame clock too, so the time spent loading does not reach the game as one
        // huge first step.
        SetActive(true);
        ApplySettings();
        while (!m_quit) IdleStep();
    } catch (...) {
        // An exception from a message handler or a frame ends the loop but not the program: Run
        // returns normally and Finalize can still follow.
        LogError(kTag, "the frame loop ended on " + ExceptionText());
    }
}

void TEngine::Finalize()
{
    if (m_finalized) return;
    // Set before the work starts, so that a call made from within the game's Done returns at once
    // instead of shutting down twice.
    m_finalized = true;
    ShowCursor();
    // NOTE: no timer resolution to restore (see Initialize).
    if (Ref<IGame> game = m_game) {
        // The game ends first, while its resources, the audio and the window still exist. m_game
        // is reset only after Done, so the game can still be reached through GetGame during its
        // own shut-down, and a failure there does not stop the remaining steps.
        try {
            game->Done();
        } catch (...) {
            LogError(kTag, "the game's shut-down failed: " + ExceptionText());
        }
        m_game.Reset();
    }
    UnloadResources("");
    m_audio->Free();
    ReleaseDirectDraw();
    // Read before the window is destroyed, so closing it does not count in the session. Whole
    // seconds are logged: 90500 ms gives 90.
    const uint32_t endTicks = Now();
    DestroyGameWindow();
    LogEvent("session", "duration=" + std::to_string((endTicks - m_startTicks) / 1000) +
                            ";updateduration=" + std::to_string(m_intervalSum / 1000) +
                            ";frames=" + std::to_string(m_frameCount));
}

void TEngine::ReleaseDirectDraw()
{
    m_surfacesReady = false;
    // clear alone keeps the capacity; shrink_to_fit asks for the memory back as well.
    m_displayBuffer.clear();
    m_displayBuffer.shrink_to_fit();
}

void TEngine::DestroyGameWindow()
{
    // The window object stays until the engine goes; only its window is destroyed.
    if (m_window) m_window->Destroy();
}

// --- the display ----------------------------------------------------------------------------

void TEngine::ApplySettings()
{
    if (!m_window) return;
    // The caption is applied when the mode switch succeeded or none was needed; after a refused
    // switch the title stays as it was.
    if (ApplyScreenSettings()) ApplyCaption();
}

int32_t TEngine::ReadScreenSide(std::string_view name, int32_t defaultValue)
{
    // A missing or non-numeric value becomes 0 and so takes the same path as a size out of range:
    // it is logged and the default is used.
    const TVariant value = GetEngineParam(name);
    const int32_t side = value.ToInt().value_or(0);
    if (side >= 1 && side <= kMaxDisplaySide) return side;
    // A size from data that no display can show is never passed on.
    LogError(kTag, std::string(name) + " \"" + value.ToText() + "\" is no usable screen size; " +
                       std::to_string(defaultValue) + " is used");
    return defaultValue;
}

int32_t TEngine::FullScreenDepth() const
{
    // 0 keeps the desktop's depth. Otherwise 8 gives 16, 17 gives 24 and 48 gives 32.
    if (m_requestedDepth == 0) return m_desktopDepth;
    // Displays have 16, 24 or 32 bits: any other request takes the next of them up (32 at most).
    if (m_requestedDepth <= 16) return 16;
    if (m_requestedDepth <= 24) return 24;
    return 32;
}

// Compares the parameters with the settings last applied and does only what the difference calls
// for. Returns false only when a needed mode switch was refused; with nothing to change it returns
// true.
bool TEngine::ApplyScreenSettings()
{
    const int32_t width = ReadScreenSide("ScreenWidth", kDefaultScreenWidth);
    const int32_t height = ReadScreenSide("ScreenHeight", kDefaultScreenHeight);
    const bool fullScreen = GetEngineParam("FullScreenMode").ToText() == "yes";
    const int32_t depth = GetEngineParam("ScreenBPP").ToInt().value_or(0);

    const bool sizeChange = width != m_width || height != m_height;
    // The depth matters only in full screen: changing ScreenBPP from 0 to 16 in a window switches
    // nothing. The value is still stored below, and entering full screen later is a mode change by
    // itself.
    const bool modeChange = sizeChange || fullScreen != m_fullScreen || (fullScreen && depth != m_requestedDepth);
    m_width = width;
    m_height = height;
    m_fullScreen = fullScreen;
    m_requestedDepth = depth;

    bool switched = true;
    if (modeChange) {
        // EnterDisplayMode must come first, since it sets m_surfacesReady, on which
        // RecreateSurfaces depends. After a refusal RecreateSurfaces still runs and leaves the
        // display buffer empty, so SurfacesOk keeps frames from drawing.
        switched = EnterDisplayMode(fullScreen);
        RecreateSurfaces();
    }
    if (sizeChange) {
        m_backBuffer->SetSize(width, height);
        // The resized buffer is cleared: all of it must be drawn again, not only what the
        // game happens to post next.
        InvalidateRect({0, 0, width, height});
    }
    return switched;
}

bool TEngine::EnterDisplayMode(bool fullScreen)
{
    // A window always has the desktop's depth.
    const TDisplayMode mode{m_width, m_height, fullScreen, fullScreen ? FullScreenDepth() : 0};
    if (!m_window->SetDisplayMode(mode)) {
        LogError(kTag, "the display refused " + std::to_string(m_width) + " x " + std::to_string(m_height) +
                           (fullScreen ? " full screen" : " in a window"));
        m_surfacesReady = false;
        return false;
    }
    m_window->Show();
    m_surfacesReady = true;
    return true;
}

void TEngine::RecreateSurfaces()
{
    m_displayBuffer.clear();
    if (m_surfacesReady) {
        ReadPixelFormat();
        try {
            // Both sides are widened before multiplying, so the product is not computed in 32-bit
            // signed arithmetic. 640 x 480 gives 307200 pixels, one uint32_t each.
            m_displayBuffer.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
        } catch (const std::bad_alloc&) {
            LogError(kTag, "out of memory for a display of " + std::to_string(m_width) + " x " +
                               std::to_string(m_height));
            // Without a buffer the engine goes on, but SurfacesOk makes each frame return before
            // it updates or draws.
            m_surfacesReady = false;
        }
    }
    // The time a mode switch takes must not count as elapsed game time in the next frame.
    m_lastFrameStart = Now();
}

void TEngine::ApplyCaption()
{
    // Window titles take UTF-8 here, so the text goes as it is.
    const std::string caption = GetEngineParam("ApplicationCaption").ToText();
    if (caption == m_title) return;
    m_window->SetCaption(caption);
    m_title = caption;
}

// Frame's gate before it updates and draws. Present converts a whole back buffer into
// m_displayBuffer, so both must have exactly the current size, or the conversion would run past an
// end.
bool TEngine::SurfacesOk() const
{
    return m_surfacesReady && m_window && m_window->Exists() &&
           m_displayBuffer.size() == static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) &&
           m_backBuffer->GetWidth() == m_width && m_backBuffer->GetHeight() == m_height;
}

void TEngine::Present()
{
    const int width = m_backBuffer->GetWidth();
    const int height = m_backBuffer->GetHeight();
    const uint32_t* first = m_backBuffer->ScanLine(0);
    // The stride is measured between two rows, so the surface may lay out its rows as it likes.
    // ScanLine returns pixel pointers, hence the factor 4 for bytes. A picture of one row has no
    // second line to measure, so its width serves.
    const std::ptrdiff_t stride = height > 1 ? (m_backBuffer->ScanLine(1) - first) * 4 : std::ptrdiff_t{width} * 4;
    ConvertToDisplay(first, stride, width, height, m_displayBuffer.data(), std::ptrdiff_t{m_width} * 4, m_displayDepth,
                     m_pixelFormat);
}

void TEngine::FlipOrBlt()
{
    if (m_surfacesReady) m_window->Present(m_displayBuffer.data(), m_width, m_height, m_width * 4);
}

// --- the loop -------------------------------------------------------------------------------

void TEngine::IdleStep()
{
    if (!m_window) {
        m_quit = true;
        return;
    }
    TMessage message;
    // One message per pass, and no frame in that pass: a frame starts only once the queue is
    // empty, so waiting input reaches the game before its next update.
    if (m_window->PeekMessage(message)) {
        if (message.message == WM_QUIT) m_quit = true;
        else EngineWndProc(message);
        return;
    }
    if (!m_running) {
        // While not running, the loop blocks here instead of spinning; the message that wakes it
        // is handled in the next pass.
        m_window->WaitMessage();
        return;
    }
    if (m_focused) {
        // Unsigned: a frame later than the period wraps to a huge value and sleeps not at all.
        const uint32_t remaining = m_framePeriod - (Now() - m_lastFrameStart);
        if (remaining > 0 && remaining <= m_framePeriod) m_window->Sleep(remaining);
    } else {
        // Without the focus there is no catching up, just a full period of sleep. A window keeps
        // running frames in the background; full screen skips them.
        m_window->Sleep(m_framePeriod);
        if (m_fullScreen) return;
    }
    Frame();
}

void TEngine::Frame()
{
    const uint32_t now = Now();
    const uint32_t elapsed = now - m_lastFrameStart;
    m_lastFrameStart = now;
    // Ahead of the checks below, so the audio is looked after even when there is no game or no
    // usable display.
    m_audio->SoundHousekeeping();
    // Held here: the game's own calls may not pull it from under the frame.
    const Ref<IGame> game = m_game;
    if (!game || !SurfacesOk()) return;
    UpdateGame(elapsed);
    // Draw runs only if something was invalidated, including by the update just made. Converting
    // and showing happen every frame regardless. The invalidation is cleared last, because Draw
    // receives the back buffer that holds the dirty rectangles.
    if (m_dirty) game->Draw(m_backBuffer.Get());
    Present();
    m_intervalSum += elapsed;
    ++m_frameCount;
    FlipOrBlt();
    ClearInvalidation();
}

// Routes one message. A case that returns has settled the message and its result; a case that
// breaks passes it on to the hook and then to the platform's default handling.
void TEngine::EngineWndProc(TMessage& message)
{
    // Input and the closing question go to the game only while the engine is running, so a
    // minimised or quitting game gets neither.
    const bool toGame = m_running && m_game;
    switch (message.message) {
    case WM_DESTROY:
        // The last link of the way out: IdleStep takes this WM_QUIT from the queue and sets
        // m_quit, which ends Run.
        m_window->PostMessage(TMessage{WM_QUIT});
        message.result = 0;
        return;
    case WM_SETFOCUS:
        SetFocused(true);
        break;
    case WM_KILLFOCUS:
        SetFocused(false);
        break;
    case WM_CLOSE:
        // Minimised or after Quit the window closes without asking.
        if (toGame) {
            // The temporary Ref keeps the game alive for the length of the call, even if the call
            // leads to m_game being reset. The same holds for the input calls below.
            if (!Ref<IGame>(m_game)->CloseQuery()) {
                message.result = 0;
                return;
            }
            // Clears m_running, so the WM_CLOSE that Quit posts comes back with toGame false and
            // the player is not asked twice.
            Quit();
        }
        break;
    case WM_ENDSESSION:
        // The desktop session or a signal ends the program: no question can stop that, so the
        // game ends as after its own Quit and keeps the player's files.
        if (message.wParam != 0) {
            Quit();
            message.result = 0;
            return;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (toGame) {
            // The result is 0 when the game used the key and 1 when it did not. Either way the
            // message ends here and neither the hook nor the default handling sees it.
            message.result = Ref<IGame>(m_game)->KeyEvent(message.message, message.wParam, message.lParam) ? 0 : 1;
            return;
        }
        break;
    case WM_SYSCOMMAND:
        switch (SysCommandOf(message)) {
        case SC_KEYMENU:
            // Alt + key: the key's character with the Alt flag.
            if (toGame && Ref<IGame>(m_game)->KeyEvent(WM_CHAR, LoWord(message.lParam), kKeyDataAlt)) {
                message.result = 0;
                return;
            }
            break;
        case SC_MINIMIZE:
            SetActive(false);
            break;
        default:
            // Any other system command sets the engine running again, except for a full-screen
            // game without the focus, which stays stopped.
            SetActive(m_focused || !m_fullScreen);
            break;
        }
        break;
    default:
        if (IsMouseMessage(message.message) && toGame) {
            // The position is packed into lParam, x in the low word and y in the high one:
            // 0x00640032 is x 50, y 100.
            const TPoint point{LoWord(message.lParam), HiWord(message.lParam)};
            message.result = Ref<IGame>(m_game)->MouseEvent(message.message, point, message.wParam) ? 0 : 1;
            return;
        }
        break;
    }
    if (m_hook) {
        // A copy: the hook may clear or replace itself.
        const MessageHook hook = m_hook;
        hook(message);
    }
    // Runs after the hook in every case and sets the result, so a hook can watch or act on a
    // message but not hold it back.
    message.result = m_window->DefaultHandling(message);
}

// Losing the focus pauses the audio but leaves m_running alone; IdleStep decides what an unfocused
// engine does. The game is told last, when the engine's own state is already up to date.
void TEngine::SetFocused(bool focused)
{
    m_focused = focused;
    if (focused) SetActive(true);
    if (focused) m_audio->Start();
    else m_audio->Pause();
    if (Ref<IGame> game = m_game) game->AppActivate(focused);
}

void TEngine::SetActive(bool running)
{
    m_running = running;
    // The first frame after a pause must not count the paused time.
    m_lastFrameStart = Now();
}

// --- IEngine --------------------------------------------------------------------------------

std::string TEngine::GetAppPath() { return glint::GetAppPath(); }

std::string TEngine::GetUserDataPath() { return glint::GetUserDataPath(); }

void TEngine::SaveTextToUserFile(std::string_view text, std::string_view fileName)
{
    try {
        (void)WriteUserFile(text, fileName); // a failure is logged where it is found
    } catch (...) {
        LogError(kTag, "writing the user file " + std::string(fileName) + ": " + ExceptionText());
    }
}

void TEngine::SaveTextToAppFile(std::string_view text, std::string_view fileName)
{
    try {
        (void)WriteAppFile(text, fileName); // a failure is logged where it is found
    } catch (...) {
        LogError(kTag, "writing the program file " + std::string(fileName) + ": " + ExceptionText());
    }
}

void TEngine::SetEngineParam(std::string_view name, const TVariant& value)
{
    // Stored under any name. Screen size, mode, depth and caption wait for the next ApplySettings;
    // only the two volumes are passed on from here.
    m_params->SetValue(name, value);
    // Exactly these spellings take effect at once.
    if (name == "MusicVolume") m_audio->SetMusicVolume(value);
    else if (name == "SoundVolume") m_audio->SetSoundVolume(value);
}

TVariant TEngine::GetEngineParam(std::string_view name) { return m_params->GetValue(name, TVariant::Null()); }

// A file that cannot be opened reads as empty text, just like an empty file. With a key, the text
// is taken as hex-encoded cipher text and deciphered.
std::string TEngine::ReadTextFile(std::string_view fileName, std::string_view key)
{
    std::string text;
    if (std::unique_ptr<TStream> stream = OpenDataStream(fileName, true)) {
        if (std::optional<std::string> bytes = ReadToEnd(*stream)) text = ToCrLfLines(*bytes);
    }
    if (key.empty()) return text;
    return TCipher_Xtea(key).Code(text, TCipher::kDecipher, TCipher::kHexFormat);
}

// Loads the entries of the element's content that are not loaded yet, so repeating a list adds
// only what is missing. All new resources get the same tag, by which UnloadResources later removes
// them.
void TEngine::LoadResources(IHierStorage* element, std::string_view tag, bool pump)
{
    if (!element) return;
    Ref<IHierStorage> content = element->GetChild("content", 0);
    if (!content) return;
    const int count = content->GetChildCount("resource");
    for (int i = 0; i < count; ++i) {
        Ref<IHierStorage> item = content->GetChild("resource", i);
        if (!item) continue;
        // NOTE: re-entrant: this pass may run a whole frame of the game (a loading screen).
        if (pump) IdleStep();
        const std::string name = ReadTextAttr(item.Get(), "name", "");
        // Looked up after the pumped pass, because the game may have loaded or removed this very
        // name in it.
        if (Ref<IResource> loaded = m_resources->GetResource(TVariant(name))) {
            // The collection would refuse a name that differs only in case, so such a one is
            // not even loaded.
            if (loaded->GetName() != name)
                LogError(kTag, "resource \"" + name + "\" is skipped: \"" + loaded->GetName() + "\" is loaded");
            continue;
        }
        const std::string type = ReadTextAttr(item.Get(), "type", "");
        // One try per entry, so a broken resource is logged and the rest still load. The pumped
        // pass lies outside it: an exception from there leaves the whole method.
        try {
            Ref<IResource> resource = CreateResource(type, name);
            if (!resource) {
                LogError(kTag, "resource \"" + name + "\" has the unknown type \"" + type + "\"");
                continue;
            }
            // The description is read before the owner is set, and the collection comes last, so a
            // resource that fails on the way is never entered.
            if (Ref<IHierPersist> persist = Query<IHierPersist>(resource)) persist->Load(item.Get());
            resource->SetTag(tag);
            resource->SetOwner(static_cast<IResourceOwner*>(this));
            // One that is not kept must not keep what it loaded.
            if (!m_resources->AddResource(resource)) resource->Detach();
        } catch (...) {
            LogError(kTag, "resource \"" + name + "\" is skipped: " + ExceptionText());
        }
    }
}

void TEngine::LoadResourcesFromFile(std::string_view fileName, std::string_view tag, bool pump)
{
    const std::string file(fileName);
    try {
        const TDataDocument document = ReadDataDocument(fileName, kEngineDataKey);
        if (!document.root) {
            LogError(kTag, "the resource list " + file + " " + document.fault);
            return;
        }
        LoadResources(document.root.Get(), tag, pump);
    } catch (...) {
        // Also catches what a pumped pass throws, so the text logged here can stem from the game's
        // frame rather than from the list.
        LogError(kTag, "the resource list " + file + ": " + ExceptionText());
    }
}

void TEngine::UnloadResources(std::string_view tag) { m_resources->RemoveByTag(tag); }

Ref<IResource> TEngine::GetResource(std::string_view name) { return m_resources->GetResource(TVariant(name)); }

void TEngine::RemoveResource(std::string_view name)
{
    // An unknown name is passed over quietly.
    if (m_resources->Contains(name)) m_resources->Delete(TVariant(name));
}

TPoint TEngine::GetCursorPos()
{
    TPoint point;
    if (m_window) m_window->GetCursorPos(point.x, point.y);
    return point;
}

void TEngine::SetCursorPos(TPoint point)
{
    if (m_window) m_window->SetCursorPos(point.x, point.y);
}

void TEngine::HideCursor() { SetCursorShown(false); }

void TEngine::ShowCursor() { SetCursorShown(true); }

void TEngine::SetCursorShown(bool shown)
{
    // The platform is called only on a change, so repeated hides or shows do not add up and one
    // ShowCursor undoes them all.
    if (shown == m_cursorShown) return;
    m_cursorShown = shown;
    if (m_window) m_window->SetCursorVisible(shown);
}

// The audio object is built in the constructor and kept for the engine's whole life, so these
// forwards need no null check, whether or not the sound was started.
AudioHandle TEngine::PlayMusic(IMusic* music) { return m_audio->PlayMusic(music); }
void TEngine::StopMusic(IMusic* music) { m_audio->StopMusic(music); }
AudioHandle TEngine::PlaySound(ISound* sound) { return m_audio->PlaySound(sound); }
void TEngine::StopSound(ISound* sound) { m_audio->StopSound(sound); }
void TEngine::StopAllSounds() { m_audio->StopAllSounds(); }
bool TEngine::IsChannelPlaying(AudioHandle channel) { return m_audio->IsChannelPlaying(channel); }
void TEngine::StopChannel(AudioHandle channel) { m_audio->StopChannel(channel); }
void TEngine::SetMusicVolume(const TVariant& value) { m_audio->SetMusicVolume(value); }

// Only asks for the end: the posted WM_CLOSE is handled in a later pass. With m_running cleared,
// no further frames or input reach the game, and the close goes through without CloseQuery.
void TEngine::Quit()
{
    if (m_window) m_window->PostMessage(TMessage{WM_CLOSE});
    m_running = false;
}

// Posted rather than done at once, so the engine stops running in a later pass and not in the
// middle of the game's call. Callers must have checked m_window.
void TEngine::PostMinimize() { m_window->PostMessage(TMessage{WM_SYSCOMMAND, SC_MINIMIZE}); }

void TEngine::OpenFileAndMinimize(std::string_view path)
{
    if (!m_window || path.empty()) return;
    const std::string dataPath = NormalizeDataPath(path);
    if (!FileExists(dataPath)) return;
    // Absolute, so that no file name can reach the opener as one of its options.
    std::error_code error;
    const std::filesystem::path native = std::filesystem::absolute(ResolveNativePath(dataPath), error);
    if (error) return;
    if (m_window->OpenDocument(native.string())) PostMinimize();
}

void TEngine::OpenAndMinimize(std::string_view target)
{
    // Minimised only when something was opened: otherwise the game would just vanish.
    if (m_window && m_window->OpenDocument(target)) PostMinimize();
}

Ref<ISurface> TEngine::CreateSurface() { return Create<TSurface>(); }

IGame* TEngine::GetGame() { return m_game.Get(); }

// Clips the rectangle to the screen and marks the next frame for drawing. At 640 x 480, {-10, -10,
// 20, 20} becomes {0, 0, 20, 20}. {640, 0, 700, 50} passes the first test but clips to a width of
// 0 and is dropped.
void TEngine::InvalidateRect(const TRect& rect)
{
    if (rect.left > m_width || rect.top > m_height || rect.right <= 0 || rect.bottom <= 0) return;
    const TRect clamped{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, m_width),
                        std::min(rect.bottom, m_height)};
    if (clamped.IsEmpty()) return;
    m_backBuffer->AddDirtyRect(clamped);
    m_dirty = true;
}

void TEngine::ClearInvalidation()
{
    // The list and the flag change together: Frame looks only at m_dirty to decide whether to
    // draw.
    m_backBuffer->ClearDirtyRects();
    m_dirty = false;
}

// A borrowed pointer: the engine keeps ownership, and it is null before Initialize has created the
// window.
IPlatformWindow* TEngine::GetWindowHandle() { return m_window.get(); }

void TEngine::SetMessageHook(MessageHook hook) { m_hook = std::move(hook); }

void TEngine::ClearMessageHook() { m_hook = nullptr; }

bool TEngine::UpdateGame(uint32_t elapsedMs)
{
    // The local reference keeps the game alive from Update to EndFrame, even if Update leads to
    // m_game being reset.
    const Ref<IGame> game = m_game;
    if (!game) return false;
    game->Update(elapsedMs);
    return game->EndFrame();
}

// --- IResourceOwner -------------------------------------------------------------------------

std::unique_ptr<TStream> TEngine::OpenStream(std::string_view fileName) { return OpenDataStream(fileName, true); }

TPixelFormat TEngine::GetPixelFormat() { return m_pixelFormat; }

// Answers 0 for every colour while no display surface is ready, so a converted colour is
// meaningful only after a successful mode switch.
uint32_t TEngine::ColorToDisplay(uint32_t rgb) { return m_surfacesReady ? ColorToFormat(rgb, m_pixelFormat) : 0; }

AudioHandle TEngine::LoadMusic(std::string_view fileName) { return m_audio->LoadMusic(fileName); }
void TEngine::FreeMusic(AudioHandle music) { m_audio->FreeMusic(music); }
AudioHandle TEngine::LoadSample(std::string_view fileName, int maxPlaybacks, bool loop)
{
    return m_audio->LoadSample(fileName, maxPlaybacks, loop);
}
AudioHandle TEngine::LoadSampleChannel(std::string_view fileName, AudioHandle& sample)
{
    return m_audio->LoadSampleChannel(fileName, sample);
}
void TEngine::FreeSample(AudioHandle sample) { m_audio->FreeSample(sample); }

} // namespace glint
