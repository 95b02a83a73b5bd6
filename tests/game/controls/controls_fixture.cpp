/*
 * Registers the widget classes that control tests need, turns XML into controls and back, and
 * gives the controls surroundings that write down what they do. Draws, sounds, screen requests and
 * events each end up as plain values in a vector, which a test can compare whole. The fixture
 * joins a recording engine, a screen and a root group, and sends mouse messages to the capture or
 * the widget under the point and key messages to the focus. Type keys must be registered before
 * XML is loaded, so loading and the fixture both see to that first.
 */
#include "controls_fixture.h"

#include <ostream>

#include "engine/core/engine_module.h"
#include "engine/core/sound_cues.h"
#include "engine/foundation/registry.h"
#include "engine/services/params.h"
#include "engine/storage/hier_storage.h"
#include "game/controls/control_widget.h"
#include "game/controls/controls_module.h"
#include "widgets/core/widgets_module.h"
#include "widgets/functions/function_registry.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_resources.h"

namespace glint::test {

void EnsureControlClasses()
{
    // One key stands for the whole set: if the control widget is registered, the rest is taken to
    // be as well. Registering that key elsewhere on its own would make this return early and leave
    // the others out.
    if (IsTypeKeyRegistered(TControlWidget::kTypeKey)) return;
    RegisterEngineClasses();
    RegisterFunctionClasses();
    RegisterWidgetClasses();
    RegisterControlClasses();
    RegisterSceneWidgets();
    RegisterTypeKey<TStampWidget>();
    RegisterTestResources();
}

const TWidgetProperties& TStampWidget::ClassProperties()
{
    using W = TStampWidget;
    // Both text properties write the same string, and each write asks for a redraw even if the
    // text is unchanged. It is static so that the setters below can use it without a capture.
    static const auto setText = [](W& w, const TVariant& v) {
        w.text = v.ToText();
        w.SetNeedRedraw(true);
    };
    // Built on the first call and then shared by all stamps. The link to the sprite's table keeps
    // the inherited properties working from XML.
    static const TWidgetPropertyTable<W> table(
        &TSceneSprite::ClassProperties(),
        {
            {"fillcolor", [](W& w) { return TVariant(static_cast<int32_t>(w.GetColour())); },
             [](W& w, const TVariant& v) {
                 // A value that does not convert to an integer leaves the colour as it was.
                 if (const auto colour = v.ToInt()) w.Fill(static_cast<uint32_t>(*colour));
             }},
            {"text", [](W& w) { return TVariant(w.text); }, [](W& w, const TVariant& v) { setText(w, v); }},
            {"text_utf8", [](W& w) { return TVariant(w.text); }, [](W& w, const TVariant& v) { setText(w, v); }},
        });
    return table;
}

void TStampWidget::Draw(ISurface* surface, int32_t x, int32_t y)
{
    // Written down before the base class draws, so the call is recorded with the colour and
    // position it was given, whatever the sprite then does.
    draws.push_back({text, GetColour(), x, y});
    TSceneSprite::Draw(surface, x, y);
}

std::ostream& operator<<(std::ostream& out, const TStampWidget::TDraw& draw)
{
    // The stream stays in hexadecimal until told otherwise, so without the return to decimal an x
    // of 16 would print as 10.
    return out << "{" << draw.text << ", " << std::hex << draw.colour << std::dec << ", " << draw.x << ", " << draw.y << "}";
}

Ref<IWidget> LoadControlXml(std::string_view xml)
{
    EnsureControlClasses();
    Ref<IHierStorage> element = ParseStorage(xml);
    // The result is null when the created object is not a widget, so callers have to check it, as
    // Place does.
    return Query<IWidget>(CreateTypedFromElement(element.Get()));
}

Ref<IHierStorage> SaveWidget(TAbstractWidget& widget)
{
    Ref<IHierStorage> element = Query<IHierStorage>(NewStorage("widget"));
    widget.SaveToStorage(element.Get());
    return element;
}

std::optional<std::string> Attribute(IHierStorage* element, std::string_view name)
{
    // An empty variant is passed as the default, so it comes back when the attribute is missing
    // and is told apart from text.
    const TVariant value = element->GetAttribute(name, TVariant());
    if (value.IsEmpty()) return std::nullopt;
    return value.ToText();
}

AudioHandle TControlEngine::PlaySound(ISound* sound)
{
    // A null sound is still recorded, as an empty name, so the number of entries equals the number
    // of calls.
    sounds.push_back(sound ? sound->GetResourceName() : std::string());
    return 1;
}

std::ostream& operator<<(std::ostream& out, const TSentEvent& event)
{
    return out << "{" << event.sender << ", " << event.code << "}";
}

bool TRecordingGame::ShowGameScreen(std::string_view name, IParamCollection* params)
{
    std::string call = "show " + std::string(name);
    // Null params add nothing, and a null entry is skipped. A screen Map with the params level=3
    // and mode=easy is recorded as "show Map level=3 mode=easy".
    for (int i = 0; params && i < params->GetCount(); ++i)
        if (Ref<IParam> param = params->GetParam(TVariant(i)))
            call += " " + param->GetName() + "=" + param->GetValue().ToText();
    calls.push_back(call);
    return true;
}

bool TRecordingGame::CloseGameScreen(IGameScreenSlave* screen, IParamCollection*)
{
    calls.push_back("close " + (screen ? screen->GetName() : std::string()));
    return true;
}

void TControlScreen::OnWidgetEvent(IWidget* sender, int32_t code, int32_t)
{
    // Only the sender's name is kept, so a record stays valid after the widget is gone. The
    // event's last parameter is not recorded.
    events.push_back({sender ? sender->GetName() : std::string(), code});
}

TControlFixture::TControlFixture(Ref<TControlScreen> testScreen)
    : engine(Create<TControlEngine>()), screen(std::move(testScreen)), root(Create<TVisualGroupWidget>())
{
    EnsureControlClasses();
    screen->SetEngine(engine.Get());
    root->SetName("root");
    root->SetVisible(true);
    root->SetTransparentLevel(255);
    root->SetMouseStop(true); // as a screen makes its root
    screen->SetRoot(root);
}

// The screen lets go of the root while all three objects still exist; members are destroyed only
// after this body, the root first.
TControlFixture::~TControlFixture() { screen->SetRoot(nullptr); }

bool TControlFixture::Mouse(uint32_t message, int32_t x, int32_t y)
{
    // Packing and unpacking gives the coordinates the range of unsigned words, so an x of -1
    // arrives as 65535.
    const TPoint point{LoWord(MakeMouseLParam(x, y)), HiWord(MakeMouseLParam(x, y))};
    // The capture gets the message wherever the point lies, which is how a drag goes on outside
    // its control.
    if (const Ref<IWidget> capture = screen->GetCapture()) return capture->MouseEvent(message, point, 0);
    const Ref<IWidget> target = screen->WidgetAt(point);
    return target && target->GetMouseStop() && target->MouseEvent(message, point, 0);
}

bool TControlFixture::Click(int32_t x, int32_t y, int button)
{
    static constexpr uint32_t kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr uint32_t kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    // Both answers are stored before they are combined, because a direct || would skip the release
    // after a handled press. The release is routed afresh, so it reaches a capture taken by the
    // press. Button must be 0, 1 or 2 for left, right or middle, as it indexes both arrays.
    const bool down = Mouse(kDown[button], x, y);
    const bool up = Mouse(kUp[button], x, y);
    return down || up;
}

bool TControlFixture::Key(uint32_t message, uintptr_t key)
{
    const Ref<IWidget> focus = screen->GetFocus();
    // Only WM_KEYUP gets the key data of a release; other messages, WM_CHAR among them, carry a
    // repeat count of one.
    return focus && focus->KeyEvent(message, key, message == WM_KEYUP ? kKeyDataUp : kKeyDataRepeatOne);
}

// The focus is looked up for each message, so if the key down moves the focus, the key up goes to
// the new widget.
void TControlFixture::Press(uintptr_t key)
{
    (void)Key(WM_KEYDOWN, key);
    (void)Key(WM_KEYUP, key);
}

std::vector<std::string> TControlFixture::VisibleChildren(IWidget& control)
{
    std::vector<std::string> names;
    IWidgetCollection* children = control.GetWidgets();
    // Looks at direct children only and at each one's own flag; a control without a collection
    // gives an empty list.
    for (int i = 0; children && i < children->GetCount(); ++i) {
        const Ref<IWidget> child = children->GetWidgetByIndex(i);
        if (child && child->GetVisible()) names.push_back(child->GetName());
    }
    return names;
}

std::vector<TSentEvent> TControlFixture::TakeEvents()
{
    std::vector<TSentEvent> taken;
    // The swap empties the screen's list, so the next call returns only events sent after this
    // one.
    taken.swap(screen->events);
    return taken;
}

} // namespace glint::test
