// The end-to-end harness: the program's own module list (MakeProgramModules) started on the
// headless platform, then the real engine: a fixture program folder (or the one the build
// assembles) with an enciphered game description naming a recording game of the tests' own,
// a private user data folder, a headless window with a manual clock and a recording audio
// device. Every end-to-end test links it (glint_test_harness).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/foundation/modules.h"
#include "engine/foundation/registry.h"
#include "engine/services/persist.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_window.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace glint::test {

struct TGameKey {
    std::uint32_t message = 0;
    std::uintptr_t key = 0;
    std::intptr_t keyData = 0;
    friend bool operator==(const TGameKey&, const TGameKey&) = default;
};

struct TGameMouse {
    std::uint32_t message = 0;
    TPoint point;
    std::uintptr_t keyFlags = 0;
    friend bool operator==(const TGameMouse&, const TGameMouse&) = default;
};

// The engine's one client in these tests: records what the engine asked of it and runs the
// test's hooks.
class TTestGame : public TPersistObject, public virtual IGame {
public:
    static constexpr std::string_view kTypeKey = "TestGame";

    void LoadFromStorage(IHierStorage* element) override;

    void InitGame(IEngine* engine) override;
    void Done() override;
    void Update(std::uint32_t elapsedMs) override;
    void Draw(ISurface* backBuffer) override;
    bool MouseEvent(std::uint32_t message, TPoint point, std::uintptr_t keyFlags) override;
    bool KeyEvent(std::uint32_t message, std::uintptr_t key, std::intptr_t keyData) override;
    void AppActivate(bool active) override { activations.push_back(active); }
    bool CloseQuery() override;
    void SetParam(std::string_view, std::string_view) override {}
    bool EndFrame() override;

    IEngine* engine = nullptr; // not owned: the engine owns the game
    std::string marker;        // the description's "marker" attribute
    int initCount = 0;
    int doneCount = 0;
    int endFrames = 0;
    int closeQueries = 0;
    std::vector<std::uint32_t> elapsed; // one per Update
    std::vector<std::size_t> drawnAt;   // the update count at each Draw
    std::vector<TGameKey> keys;
    std::vector<TGameMouse> mice;
    std::vector<bool> activations;

    bool closeAnswer = true;
    bool handleInput = true;
    std::function<void(TTestGame&, std::uint32_t elapsedMs)> onUpdate;
    std::function<void(TTestGame&, ISurface&)> onDraw;
};

class EngineTest : public ::testing::Test {
protected:
    static constexpr char kGameFile[] = "data\\ini\\glintmarsh.ini";

    // A fresh fixture program folder.
    EngineTest();
    // An existing program folder, only read.
    explicit EngineTest(std::filesystem::path programFolder);
    ~EngineTest() override;

    // The game description, enciphered with the engine data key (or as it is).
    void WriteGame(std::string_view rootAttributes = R"(type="TestGame" name="test")", bool encipher = true);
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    void WriteEnciphered(const std::string& relative, const std::string& plain) const;
    std::string Encipher(const std::string& plain) const;

    // Creates the engine and initializes it with the game description.
    bool Start();
    // Start, then the display switch Run makes first.
    void StartShown();
    // Run until the game has seen that many updates; then the game agrees to close and the
    // window is closed.
    void RunFrames(std::size_t frames);
    void Steps(int count);

    TEngine& Engine() { return *m_engine; }
    TTestGame& Game();
    THeadlessWindow& Window() { return *m_window; }
    TRecordingAudioDevice& Audio() { return *m_audio; }
    // The "session" lines of the statistics log.
    std::vector<std::string> SessionLines() const;
    // The device calls that act on channels (no activity tests, no channel requests).
    std::vector<TAudioCall> ChannelCalls() const;

    TTempDir m_temp;
    std::filesystem::path m_app; // the program folder
    TLogCapture m_log;
    TModuleSequence m_modules;
    Ref<TEngine> m_engine;
    THeadlessWindow* m_window = nullptr;       // owned by the engine
    TRecordingAudioDevice* m_audio = nullptr;   // owned by the engine's audio
    std::uint32_t m_startTicks = 1000;
    bool m_withAudio = true;
    bool m_audioStarts = true;

private:
    // The headless platform; tests change what it makes through the members above.
    std::unique_ptr<IPlatformWindow> MakeWindow();
    std::unique_ptr<IAudioDevice> MakeAudioDevice();

    std::filesystem::path m_oldFolder;
    std::string m_oldXdg;
    bool m_hadXdg = false;
    std::optional<TScopedTypeKey> m_gameKey;
};

} // namespace glint::test
