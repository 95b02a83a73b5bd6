#include "tools/play/player.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/startup.h"
#include "engine/core/engine.h"
#include "engine/foundation/random.h"
#include "engine/services/product.h"
#include "engine/services/user_files.h"
#include "engine/storage/app_path.h"
#include "engine/storage/program_resources.h"
#include "platform/audio/mixer.h"
#include "platform/headless/headless_window.h"
#include "platform/sdl/sdl_audio.h"
#include "tools/fontbake/png_writer.h"

namespace glint::play {
namespace {

constexpr uint32_t kStartTicks = 1000;
constexpr uint32_t kStopWaitMs = 10000;

void Say(const std::string& message) { std::fprintf(stderr, "glintmarsh-play: %s\n", message.c_str()); }

class TPlayer {
public:
    TPlayer(TEngine& engine, THeadlessWindow& window) : m_engine(engine), m_window(window)
    {
        m_window.SetPresentHook([this](THeadlessWindow& presented) { KeepFrameAtWaitEnd(presented); });
    }
    ~TPlayer() { m_window.SetPresentHook(nullptr); }

    // kPlayed, or the status of the failure.
    int Run(const std::vector<TAction>& actions)
    {
        for (const TAction& action : actions) {
            if (Ended()) {
                Say("the program ended before line " + std::to_string(action.line) + "; the rest is skipped");
                return kPlayed;
            }
            if (const int status = Do(action); status != kPlayed) return status;
        }
        return kPlayed;
    }

    // The window is gone: the program has ended (its last messages are drained).
    bool Ended()
    {
        if (m_window.Exists()) return false;
        for (int i = 0; i < 100 && m_window.QueuedMessages() > 0; ++i) m_engine.IdleStep();
        return true;
    }

private:
    int Do(const TAction& action)
    {
        switch (action.kind) {
        case TActionKind::Wait:
            RunFor(static_cast<uint32_t>(action.a));
            break;
        case TActionKind::Move:
            m_window.PushMouseMove(action.a, action.b, m_buttons);
            Handle();
            break;
        case TActionKind::Down:
            m_buttons |= MK_LBUTTON;
            m_window.PushMessage({WM_LBUTTONDOWN, m_buttons, MakeMouseLParam(action.a, action.b)});
            Handle();
            break;
        case TActionKind::Up:
            m_buttons &= ~MK_LBUTTON;
            m_window.PushMessage({WM_LBUTTONUP, m_buttons, MakeMouseLParam(action.a, action.b)});
            Handle();
            break;
        case TActionKind::Click:
            m_window.PushClick(action.a, action.b);
            Handle();
            break;
        case TActionKind::Key:
            m_window.PushKeyPress(action.virtualKey, action.character);
            Handle();
            break;
        case TActionKind::Text:
            m_window.PushText(action.text);
            Handle();
            break;
        case TActionKind::Shot:
            return Shot(action);
        case TActionKind::Stop:
            m_window.PushClose();
            Handle();
            RunFor(kStopWaitMs);
            break;
        }
        return kPlayed;
    }

    // The queued input, each message at once, without frames between.
    void Handle()
    {
        for (int guard = 0; m_window.QueuedMessages() > 0 && m_window.Exists() && guard < 100000; ++guard)
            m_engine.IdleStep();
    }

    // NOTE: the resource loading runs its frames inside one frame of the program, so a wait
    // may end while they run: the frame of that moment is kept for the next shot.
    void KeepFrameAtWaitEnd(const THeadlessWindow& window)
    {
        const THeadlessWindow::TFrame* frame = window.LastFrame();
        if (!m_waiting || m_frameAtWaitEnd || !frame || frame->time - m_waitStart < m_waitMs) return;
        m_frameAtWaitEnd = *frame;
    }

    // Frames until the clock has gone on by ms, or the program has ended.
    void RunFor(uint32_t ms)
    {
        const uint32_t start = m_window.GetTicks();
        m_waiting = true;
        m_waitStart = start;
        m_waitMs = ms;
        m_frameAtWaitEnd.reset();
        RunFrames(start, ms);
        m_waiting = false;
        // Kept only when frames ran on past the wait's end; otherwise the last frame serves.
        const THeadlessWindow::TFrame* last = m_window.LastFrame();
        if (m_frameAtWaitEnd && last && last->time == m_frameAtWaitEnd->time) m_frameAtWaitEnd.reset();
    }

    void RunFrames(uint32_t start, uint32_t ms)
    {
        while (m_window.Exists() && m_window.GetTicks() - start < ms) {
            const uint32_t before = m_window.GetTicks();
            const std::size_t queued = m_window.QueuedMessages();
            m_engine.IdleStep();
            // An engine that only waits for messages (minimised) lets time pass all the same.
            if (m_window.GetTicks() == before && m_window.QueuedMessages() >= queued && queued == 0)
                m_window.AdvanceClock(TEngine::kFramePeriodMs);
        }
    }

    int Shot(const TAction& action)
    {
        const THeadlessWindow::TFrame* frame = m_frameAtWaitEnd ? &*m_frameAtWaitEnd : m_window.LastFrame();
        if (!frame) {
            Say("line " + std::to_string(action.line) + ": no frame has been shown yet; wait first");
            return kCannotWrite;
        }
        std::vector<uint8_t> rgba;
        rgba.reserve(frame->pixels.size() * 4);
        for (const uint32_t pixel : frame->pixels) {
            rgba.push_back(static_cast<uint8_t>(pixel >> 16));
            rgba.push_back(static_cast<uint8_t>(pixel >> 8));
            rgba.push_back(static_cast<uint8_t>(pixel));
            rgba.push_back(255);
        }
        const std::optional<std::vector<uint8_t>> png = assets::EncodePngRgba(frame->width, frame->height, rgba);
        std::ofstream out(action.text, std::ios::binary | std::ios::trunc);
        if (png && out) out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        if (!png || !out || !out.flush()) {
            Say("line " + std::to_string(action.line) + ": cannot write the shot " + action.text);
            return kCannotWrite;
        }
        return kPlayed;
    }

    TEngine& m_engine;
    THeadlessWindow& m_window;
    uintptr_t m_buttons = 0;
    bool m_waiting = false;
    uint32_t m_waitStart = 0;
    uint32_t m_waitMs = 0;
    std::optional<THeadlessWindow::TFrame> m_frameAtWaitEnd;
};

} // namespace

int Play(const TPlayOptions& options, const std::vector<TAction>& actions)
{
    SetAppPath(options.game.string());
    SetUserDataFolder(options.user.string());
    THeadlessWindow* window = nullptr;
    int status = kPlayed;
    {
        TModuleSequence modules = MakeProgramModules(
            {[&window] {
                 auto made = std::make_unique<THeadlessWindow>(kStartTicks);
                 window = made.get();
                 return made;
             },
             // Sounds and music decode as in the program; nothing is heard.
             [] { return std::make_unique<TMixer>(nullptr, &DecodeWavWithSdl); }, EmbeddedProgramResources()});
        modules.Start();
        Ref<TEngine> engine = Create<TEngine>();
        if (!engine->Initialize(kGameDescriptionFile) || !window) {
            Say("the engine did not start (the lines above say why)");
            status = kEngineDidNotStart;
        } else {
            // NOTE: after the engine has seeded the generator from the clock; the game's start-up
            // draws nothing from it before the first frame.
            if (options.seed) Randomize(*options.seed);
            // As Run does before its first pass.
            engine->ApplySettings();
            TPlayer player(*engine, *window);
            status = player.Run(actions);
            engine->Finalize();
        }
        engine.Reset();
    }
    SetUserDataFolder("");
    SetAppPath("");
    return status;
}

} // namespace glint::play
