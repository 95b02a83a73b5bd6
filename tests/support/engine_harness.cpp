/*
 * Builds a private world around a real engine and tears it down again. The constructor redirects
 * the user data folder and the program path, starts the modules and registers the test game's
 * type; a test then writes a game description and calls Start. The module list calls back into
 * MakeWindow and MakeAudioDevice, which keep raw pointers for the test while ownership passes on.
 * TTestGame records each call before running a hook, and RunFrames uses that record to decide when
 * to close.
 */
#include "support/engine_harness.h"

#include <cstdlib>
#include <fstream>

#include "app/startup.h"
#include "engine/services/attributes.h"
#include "engine/services/product.h"
#include "engine/storage/app_path.h"
#include "engine/storage/cipher.h"

namespace glint::test {

// --- the test game --------------------------------------------------------------------------

void TTestGame::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    marker = ReadTextAttr(element, "marker", "");
}

void TTestGame::InitGame(IEngine* engineToUse)
{
    engine = engineToUse;
    ++initCount;
}

void TTestGame::Done()
{
    ++doneCount;
    engine = nullptr;
}

void TTestGame::Update(std::uint32_t elapsedMs)
{
    // Recorded before the hook runs, so that elapsed.size() inside onUpdate already counts the
    // current update; RunFrames relies on this.
    elapsed.push_back(elapsedMs);
    if (onUpdate) onUpdate(*this, elapsedMs);
}

void TTestGame::Draw(ISurface* backBuffer)
{
    // Two updates followed by a draw record 2 here, which shows how updates and draws interleave.
    drawnAt.push_back(elapsed.size());
    if (onDraw && backBuffer) onDraw(*this, *backBuffer);
}

bool TTestGame::MouseEvent(std::uint32_t message, TPoint point, std::uintptr_t keyFlags)
{
    mice.push_back({message, point, keyFlags});
    return handleInput;
}

bool TTestGame::KeyEvent(std::uint32_t message, std::uintptr_t key, std::intptr_t keyData)
{
    keys.push_back({message, key, keyData});
    return handleInput;
}

bool TTestGame::CloseQuery()
{
    ++closeQueries;
    return closeAnswer;
}

bool TTestGame::EndFrame()
{
    ++endFrames;
    return true;
}

// --- the fixture ----------------------------------------------------------------------------

EngineTest::EngineTest() : EngineTest(std::filesystem::path()) {}

// The lambdas only capture this and read m_startTicks, m_withAudio and m_audioStarts when they are
// called, so a test can change those members until the window or device is made.
EngineTest::EngineTest(std::filesystem::path programFolder)
    : m_app(programFolder.empty() ? m_temp.Path() / "app" : std::move(programFolder)),
      m_modules(MakeProgramModules({[this] { return MakeWindow(); }, [this] { return MakeAudioDevice(); }, {}}))
{
    std::filesystem::create_directories(m_app);
    std::error_code error;
    m_oldFolder = std::filesystem::current_path(error);
    const char* xdg = std::getenv("XDG_DATA_HOME");
    m_hadXdg = xdg != nullptr;
    if (xdg) m_oldXdg = xdg;
    // Set before the modules start, so that nothing run from then on finds the real user's data
    // folder through this variable.
    setenv("XDG_DATA_HOME", (m_temp.Path() / "user").c_str(), 1);
    SetAppPath(m_app.string());
    // A fixture folder is a program folder: the start-up loads its default language file.
    if (m_app == m_temp.Path() / "app")
        WriteFile("lang/default.lng", R"(<language id="en" name="English"><strings/></language>)");
    m_modules.Start();
    m_gameKey.emplace(TScopedTypeKey::Of<TTestGame>());
}

// Takes things down in the reverse order of their making: the engine is finalized and released
// while the game's type key and the modules still exist, and the environment and current folder
// are restored last.
EngineTest::~EngineTest()
{
    if (m_engine) m_engine->Finalize();
    m_engine.Reset();
    m_gameKey.reset();
    m_modules.End();
    SetAppPath("");
    if (m_hadXdg) setenv("XDG_DATA_HOME", m_oldXdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    std::error_code error;
    std::filesystem::current_path(m_oldFolder, error);
}

std::unique_ptr<IPlatformWindow> EngineTest::MakeWindow()
{
    auto window = std::make_unique<THeadlessWindow>(m_startTicks);
    m_window = window.get();
    return window;
}

std::unique_ptr<IAudioDevice> EngineTest::MakeAudioDevice()
{
    // With no device made, m_audio stays null, so Audio() and ChannelCalls() must not be used in
    // such a test.
    if (!m_withAudio) return nullptr;
    auto device = std::make_unique<TRecordingAudioDevice>();
    device->SetInitResult(m_audioStarts);
    m_audio = device.get();
    return device;
}

std::string EngineTest::Encipher(const std::string& plain) const
{
    return TCipher_Xtea(kEngineDataKey).Code(plain, TCipher::kEncipher, TCipher::kHexFormat);
}

void EngineTest::WriteFile(const std::string& relative, const std::string& bytes) const
{
    const std::filesystem::path path = m_app / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

void EngineTest::WriteEnciphered(const std::string& relative, const std::string& plain) const
{
    WriteFile(relative, Encipher(plain));
}

// Writes the file that kGameFile names with backslashes. The fixed marker "loaded" lets a test
// tell that the attributes were read, since LoadFromStorage falls back to an empty string.
void EngineTest::WriteGame(std::string_view rootAttributes, bool encipher)
{
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<game " + std::string(rootAttributes) +
                            " marker=\"loaded\">\n  <params/>\n</game>\n";
    if (encipher) WriteEnciphered("data/ini/glintmarsh.ini", xml);
    else WriteFile("data/ini/glintmarsh.ini", xml);
}

bool EngineTest::Start()
{
    m_engine = Create<TEngine>();
    return m_engine->Initialize(kGameFile);
}

void EngineTest::StartShown()
{
    WriteGame();
    // A failed assertion leaves only this function; the calling test goes on unless it checks for
    // the failure.
    ASSERT_TRUE(Start());
    m_engine->ApplySettings();
}

TTestGame& EngineTest::Game()
{
    // Needs a started engine; a game of another type, or none, ends in the exception instead of a
    // null reference.
    auto* game = dynamic_cast<TTestGame*>(m_engine->GetGame());
    if (!game) throw std::logic_error("the engine has no test game");
    return *game;
}

void EngineTest::RunFrames(std::size_t frames)
{
    // The count covers the game's whole life, not this call: after 2 updates made through Steps,
    // RunFrames(5) closes after 3 more. A number already passed never matches, and only the limit
    // below ends the run.
    TTestGame& game = Game();
    // The test's own hook is copied into the wrapper and still runs first on each update.
    auto update = game.onUpdate;
    game.onUpdate = [this, frames, update](TTestGame& self, std::uint32_t elapsedMs) {
        if (update) update(self, elapsedMs);
        if (self.elapsed.size() == frames) {
            // Overrides a test that had the game refuse to close, since otherwise the close
            // message could be turned down and the loop would go on.
            self.closeAnswer = true;
            m_window->PushClose();
        }
        // A test that went wrong must not loop for ever.
        if (self.elapsed.size() > frames + 10000) m_engine->Quit();
    };
    m_engine->Run();
}

void EngineTest::Steps(int count)
{
    for (int i = 0; i < count; ++i) m_engine->IdleStep();
}

std::vector<std::string> EngineTest::SessionLines() const
{
    // Lies under the XDG_DATA_HOME set in the constructor; if the file does not exist, the result
    // is simply empty.
    std::ifstream in(m_temp.Path() / "user" / "TolvaGames" / "glintmarsh" / "statdata.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find("event_type=session") != std::string::npos) lines.push_back(line);
    return lines;
}

std::vector<TAudioCall> EngineTest::ChannelCalls() const
{
    std::vector<TAudioCall> calls;
    // Keeps the calls in the order they were made; SampleStop is let through along with the
    // channel operations.
    for (const TAudioCall& call : m_audio->Calls()) {
        switch (call.op) {
        case TAudioOp::ChannelSetAttributes:
        case TAudioOp::ChannelSlideAttributes:
        case TAudioOp::ChannelPlay:
        case TAudioOp::ChannelPause:
        case TAudioOp::ChannelStop:
        case TAudioOp::SampleStop:
            calls.push_back(call);
            break;
        default:
            break;
        }
    }
    return calls;
}

} // namespace glint::test
