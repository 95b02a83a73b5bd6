// What the control tests share: the type keys registered once, controls loaded from XML text,
// an engine that is never started (the pointer where the test puts it; the cues and documents
// asked for recorded), a test screen that is also the controls' event handler and routes mouse
// and key messages as a game screen does, and a game that records the screens asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/messages.h"
#include "engine/services/persist.h"
#include "game/core/screens.h"
#include "support/log_capture.h"
#include "widgets/core/abstract_widget.h"
#include "widgets/core/group_widget.h"
#include "widgets/core/window.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_screen.h"

namespace glint::test {

void EnsureControlClasses();

// The widget an XML element describes, created by its "type" and loaded.
Ref<IWidget> LoadControlXml(std::string_view xml);
template <class W>
Ref<W> LoadControl(std::string_view xml)
{
    return Query<W>(LoadControlXml(xml));
}

// The widget saved into a new "widget" element.
Ref<IHierStorage> SaveWidget(TAbstractWidget& widget);
// The attribute as text; nothing when it was not written.
std::optional<std::string> Attribute(IHierStorage* element, std::string_view name);

// A stand-in for a text widget stamped by the list box and the score grid: a box that takes
// "fillcolor" as its colour, keeps "text" and "text_utf8", and writes every draw down.
class TStampWidget : public TSceneSprite {
public:
    static constexpr std::string_view kTypeKey = "test_stamp";

    struct TDraw {
        std::string text;
        uint32_t colour = 0;
        int32_t x = 0, y = 0;
        friend bool operator==(const TDraw&, const TDraw&) = default;
    };

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    void Draw(ISurface* surface, int32_t x, int32_t y) override;

    std::string text;
    std::vector<TDraw> draws;
};
std::ostream& operator<<(std::ostream& out, const TStampWidget::TDraw& draw);

class TControlEngine : public TEngine {
public:
    TPoint GetCursorPos() override { return cursor; }
    // The cue's resource name; channel 1.
    AudioHandle PlaySound(ISound* sound) override;
    void OpenAndMinimize(std::string_view target) override { addresses.emplace_back(target); }
    void OpenFileAndMinimize(std::string_view path) override { documents.emplace_back(path); }

    TPoint cursor{-1000, -1000}; // far from every control
    std::vector<std::string> sounds;
    std::vector<std::string> addresses;
    std::vector<std::string> documents;
};

struct TSentEvent {
    std::string sender;
    int32_t code = 0;
    friend bool operator==(const TSentEvent&, const TSentEvent&) = default;
};
std::ostream& operator<<(std::ostream& out, const TSentEvent& event);

// The game as a button's screen actions reach it.
class TRecordingGame : public virtual IGameScreenOwner {
public:
    void SetParam(std::string_view, std::string_view) override {}
    void SetParamValue(std::string_view, const TVariant&) override {}
    TVariant GetParam(std::string_view) override { return TVariant::Null(); }
    IEngine* GetEngine() override { return nullptr; }
    IGameScreenOwner* GetGameScreenOwner() override { return this; }
    // "show NAME" with " PARAM=VALUE" per param.
    bool ShowGameScreen(std::string_view name, IParamCollection* params) override;
    // "close NAME".
    bool CloseGameScreen(IGameScreenSlave* screen, IParamCollection* resultParams) override;
    IGSCollection* GetGameScreens() override { return nullptr; }
    IHighScores* GetHighScores() override { return nullptr; }
    IUserProfileCollection* GetUserProfiles() override { return nullptr; }
    ILevelRecords* GetLevelRecords() override { return nullptr; }
    ICursorCollection* GetCursors() override { return nullptr; }
    void ShowMainScreen() override {}

    std::vector<std::string> calls;
};

class TControlScreen : public TTestScreen, public virtual IEventHandler {
public:
    IEventHandler* GetEventHandler() override { return this; }
    IEngine* GetEngine() override { return TTestScreen::GetEngine(); }
    void OnWidgetEvent(IWidget* sender, int32_t code, int32_t param) override;
    IGameScreenOwner* GetGameScreenOwner() override { return game; }

    std::vector<TSentEvent> events;
    IGameScreenOwner* game = nullptr;
};

// A game screen that is one, so that "closegamescreen" finds a screen to close.
class TControlGameScreen : public TControlScreen, public virtual IGameScreenSlave {
public:
    void SetOwner(IGameScreenOwner*) override {}
    void Detach() override {}
    void Show(IParamCollection*) override {}
    void Hide() override {}
    void Activate() override {}
    void Deactivate() override {}
    void Update(int32_t dt) override { Frame(dt); }
    void Draw(ISurface*) override {}
    TRect GetBounds() override { return {}; }
    void AppActivate(bool) override {}
    bool MouseEvent(uint32_t, TPoint, uintptr_t) override { return false; }
    bool KeyEvent(uint32_t, uintptr_t, intptr_t) override { return false; }
    void OnChildClosed(std::string_view, IParamCollection*) override {}
    IWindow* GetWindow() override { return this; }
    Ref<IWidget> GetRootWidget() override { return Ref<IWidget>(GetRoot()); }
    bool EndFrame() override { return true; }
    bool IsVisible() override { return true; }
};

// A root group on a control screen over a control engine, and the messages a screen routes.
class TControlFixture {
public:
    explicit TControlFixture(Ref<TControlScreen> screen = Create<TControlScreen>());
    ~TControlFixture();
    TControlFixture(const TControlFixture&) = delete;
    TControlFixture& operator=(const TControlFixture&) = delete;

    // Loaded from the XML and added to the root, which gives it its owner.
    template <class W>
    Ref<W> Place(std::string_view xml)
    {
        Ref<W> control = LoadControl<W>(xml);
        EXPECT_TRUE(control) << xml;
        if (control) {
            EXPECT_TRUE(root->GetWidgets()->AddWidget(Ref<IWidget>(control)));
        }
        return control;
    }

    // As a game screen routes a mouse message: to the capture, else to the topmost widget under
    // the point that stops the mouse. The point travels as the engine hands it on (unsigned
    // 16-bit words). The answer; false when nobody got it.
    bool Mouse(uint32_t message, int32_t x, int32_t y);
    bool Click(int32_t x, int32_t y, int button = 0);
    // To the focus; false without one.
    bool Key(uint32_t message, uintptr_t key);
    // Key down and up, as a key press sends them.
    void Press(uintptr_t key);
    // One frame: the tree advances and reports.
    void Frame(int32_t dt = 10) { screen->Frame(dt); }
    void PointerAt(int32_t x, int32_t y) { engine->cursor = {x, y}; }
    // The names of the control's visible children, in order.
    static std::vector<std::string> VisibleChildren(IWidget& control);
    std::vector<TSentEvent> TakeEvents();

    Ref<TControlEngine> engine;
    Ref<TControlScreen> screen;
    Ref<TVisualGroupWidget> root;
};

class ControlTest : public ::testing::Test, public TControlFixture {
protected:
    explicit ControlTest(Ref<TControlScreen> testScreen = Create<TControlScreen>())
        : TControlFixture(std::move(testScreen))
    {
    }

    TLogCapture log;
};

using Names = std::vector<std::string>;

} // namespace glint::test
