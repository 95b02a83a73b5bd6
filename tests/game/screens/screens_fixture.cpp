/*
 * Builds game descriptions as XML text, starts the real engine on them and drives it through the
 * test window's message queue. The XML helpers nest into one another: sprites go into controls,
 * controls into ScreenXml, and screens into the children given to StartGame. StartGame writes the
 * enciphered description before the engine starts, then by default runs frames until the loading
 * ends. Input helpers queue messages and then run frames so that the engine handles them, after
 * which the query helpers read the screen stack, the profiles or the stored options. Game() and
 * all that builds on it need a started engine.
 */
#include "game/screens/screens_fixture.h"

#include <stdexcept>

#include "engine/foundation/param_iface.h"
#include "engine/services/product.h"
#include "engine/services/user_store.h"
#include "engine/storage/hier_storage.h"
#include "game/records/user_profiles.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_resources.h"

namespace glint::test {
namespace {

// The text begins with a space, so it can follow the closing quote of the attribute before it
// directly.
std::string Place(int left, int top)
{
    return " anchor_left=\"" + std::to_string(left) + "\" anchor_top=\"" + std::to_string(top) + "\"";
}

std::string Sprite(std::string_view name, int width, int height)
{
    return "<widget type=\"scene_sprite\" name=\"" + std::string(name) + "\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\"/>";
}

} // namespace

void TBaseScreen::OnChildClosed(std::string_view screenName, IParamCollection* resultParams)
{
    // withResult tells a null collection from an empty one; the result map is empty in both cases.
    TClosed entry{std::string(screenName), resultParams != nullptr, {}};
    // The null test is part of the loop condition, so a close without results skips the loop and
    // is still recorded.
    for (int i = 0; resultParams && i < resultParams->GetCount(); ++i)
        if (Ref<IParam> param = resultParams->GetParam(TVariant(i)))
            entry.result[param->GetName()] = param->GetValue().ToText();
    closed.push_back(std::move(entry));
}

std::string ButtonXml(std::string_view name, int left, int top, std::string_view attributes)
{
    // The extra attributes are added to the element's own, so they must not repeat one written
    // here: XML forbids the same attribute twice in an element.
    return "<widget type=\"ButtonControl\" name=\"" + std::string(name) +
           "\" visible=\"yes\" mousestop=\"yes\" enabled=\"yes\" width=\"100\" height=\"40\"" + Place(left, top) + " " +
           std::string(attributes) + "><widgets>" + Sprite("image_normal", 100, 40) + Sprite("image_selected", 100, 40) +
           Sprite("image_disabled", 100, 40) + "</widgets></widget>";
}

std::string CheckBoxXml(std::string_view name, int left, int top)
{
    std::string xml = "<widget type=\"CheckBoxControl\" name=\"" + std::string(name) +
                      "\" visible=\"yes\" mousestop=\"yes\" enabled=\"yes\" width=\"100\" height=\"30\"" +
                      Place(left, top) + "><widgets>";
    // Three looks for each of the two states, checked and unchecked, which makes six sprites.
    for (const char* image : {"image_check_normal", "image_check_selected", "image_check_disabled", "image_uncheck_normal",
                              "image_uncheck_selected", "image_uncheck_disabled"})
        xml += Sprite(image, 30, 30);
    return xml + "</widgets></widget>";
}

std::string TrackBarXml(std::string_view name, int left, int top, std::string_view extra)
{
    // The slider is a group with its sprite inside, not a bare sprite. The extra text lands after
    // the closing widgets tag, so it can add sibling elements but no further child widgets of that
    // list.
    return "<widget type=\"TrackBarControl\" name=\"" + std::string(name) +
           "\" visible=\"yes\" mousestop=\"yes\" enabled=\"yes\" tabstop=\"yes\" width=\"300\" height=\"30\" max=\"100\"" +
           Place(left, top) +
           "><widgets><widget type=\"group_widget\" name=\"image_slider\" visible=\"yes\"><widgets>" +
           Sprite("image_slidernormal", 28, 30) + "</widgets></widget></widgets>" + std::string(extra) + "</widget>";
}

std::string EditXml(std::string_view name, int left, int top)
{
    // The text widget refers to "font" by name, the resource that StartGame adds to the engine.
    return "<widget type=\"EditControl\" name=\"" + std::string(name) +
           "\" visible=\"yes\" mousestop=\"yes\" enabled=\"yes\" tabstop=\"yes\" width=\"200\" height=\"30\" max=\"20\"" +
           Place(left, top) +
           "><widgets><widget type=\"text_widget\" name=\"text\" visible=\"yes\" anchor_left=\"5\" anchor_top=\"5\" "
           "width=\"190\" height=\"16\" resourcename=\"font\"/>" +
           Sprite("cursor", 2, 20) + "</widgets></widget>";
}

std::string ListBoxXml(std::string_view name, int left, int top)
{
    // At 20 a row the height of 160 holds eight rows; row n has its middle at top + 10 + 20 * n,
    // which is where a test clicks.
    return "<widget type=\"ListBoxControl\" name=\"" + std::string(name) +
           "\" visible=\"yes\" mousestop=\"yes\" enabled=\"yes\" width=\"200\" height=\"160\" rowheight=\"20\"" +
           Place(left, top) + "><widgets>" + Sprite("image_contentbox", 200, 160) +
           Sprite("image_selectedbackground", 200, 20) + Sprite("text", 200, 20) + "</widgets></widget>";
}

std::string TextXml(std::string_view name, int left, int top)
{
    return "<widget type=\"text_widget\" name=\"" + std::string(name) +
           "\" visible=\"yes\" width=\"200\" height=\"20\" resourcename=\"font\"" + Place(left, top) + "/>";
}

std::string ScreenXml(std::string_view type, std::string_view name, std::string_view widgets,
                      std::string_view attributes, int left, int top)
{
    // Nothing is escaped here or in the other builders, so names and attributes have to be valid
    // XML as given.
    return "<gamescreen type=\"" + std::string(type) + "\" name=\"" + std::string(name) + "\" " +
           std::string(attributes) + "><window left=\"" + std::to_string(left) + "\" top=\"" + std::to_string(top) +
           "\"><widgets>" + std::string(widgets) + "</widgets></window></gamescreen>";
}

ScreensTest::ScreensTest()
{
    // Both registrations come before StartGame can load a description that uses the sprite widgets
    // and test resources.
    RegisterSceneWidgets();
    RegisterTestResources();
}

void ScreensTest::StartGame(std::string_view attributes, std::string_view children, bool untilLoaded)
{
    WriteEnciphered("data/ini/glintmarsh.ini", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<game type=\"Game\" name=\"test\" " +
                                                   std::string(attributes) + ">" + std::string(children) + "</game>\n");
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(Start());
    Engine().ApplySettings();
    // The cells cover the Latin letters, the space, two accented letters and the question mark;
    // digits are not among them.
    AddCellFont(Engine(), "font", u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz \u00c5\u00e5?", 9, 16);
    if (untilLoaded) UntilLoaded();
}

void ScreensTest::UntilLoaded()
{
    // The guard ends the wait after 1000 frames without reporting a failure, so a loading that
    // hangs shows up in the test's next check.
    for (int guard = 0; Game().IsLoading() && guard < 1000; ++guard) Frames(1);
    Frames(1);
}

void ScreensTest::Frames(int count)
{
    // The target is counted from the frames already presented. One idle step need not present a
    // frame, so steps are repeated until the count is reached or the guard runs out.
    const std::uint64_t target = Window().FrameCount() + static_cast<std::uint64_t>(count);
    for (int guard = 0; Window().FrameCount() < target && guard < 100000; ++guard) Engine().IdleStep();
}

void ScreensTest::Click(int32_t x, int32_t y)
{
    // The pointer is moved first, so the control under it has seen the mouse before the button
    // goes down.
    Window().PushMouseMove(x, y);
    Window().PushClick(x, y);
    Frames(2);
}

void ScreensTest::Key(uint32_t virtualKey, char16_t character)
{
    Window().PushKeyPress(virtualKey, character);
    Frames(1);
}

void ScreensTest::Type(std::string_view utf8)
{
    Window().PushText(utf8);
    Frames(1);
}

TGame& ScreensTest::Game()
{
    auto* game = dynamic_cast<TGame*>(Engine().GetGame());
    if (!game) throw std::logic_error("the engine has no game object");
    return *game;
}

std::vector<std::string> ScreensTest::Stack()
{
    std::vector<std::string> names;
    IGSCollection* stack = Game().GetScreenStack();
    // Index 0 is the bottom of the stack, so back() of the answer is the screen on top.
    for (int i = 0; i < stack->GetCount(); ++i) names.push_back(stack->GetScreen(TVariant(i))->GetName());
    return names;
}

std::vector<std::string> ScreensTest::ProfileNames()
{
    std::vector<std::string> names;
    IUserProfileCollection* profiles = Game().GetUserProfiles();
    for (int i = 0; i < profiles->GetCount(); ++i) names.push_back(profiles->GetProfile(TVariant(i))->GetName());
    return names;
}

std::string ScreensTest::CurrentProfile()
{
    Ref<IUserProfile> current = Game().GetUserProfiles()->GetCurrentProfile();
    return current ? current->GetName() : std::string();
}

std::string ScreensTest::StoredOption(std::string_view name)
{
    TStoreLoad load = LoadUserStore(kOptionsFile, kOptionsKey);
    // Two markers keep the cases apart: the file could not be loaded, or it loaded but has no such
    // option.
    if (!load.root) return "<no file>";
    Ref<IHierStorage> child = load.root->FindChild(name);
    return child ? child->GetText().ToText() : "<none>";
}

} // namespace glint::test
