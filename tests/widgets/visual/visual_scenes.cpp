/*
 * Builds the random widgets and their random changes for the dirty-region check, and the pictures
 * and fonts they draw from. For nearly every kind a Make function creates one widget with drawn
 * properties and a Change function alters it later; the tables at the end pair the two under a
 * name. Choices come from the generator passed in, so an added, removed or reordered draw changes
 * the scenes that a seed gives. Widgets find pictures and fonts by name, so the engine must hold
 * those of MakeSceneResources before the scenes run.
 */
#include "visual_scenes.h"

#include "engine/services/persist.h"
#include "engine/storage/hier_storage.h"

#include "widgets/core/decorate_widget.h"
#include "widgets/support/test_resources.h"
#include "widgets/visual/animation_widget.h"
#include "widgets/visual/blink_widget.h"
#include "widgets/visual/image_widget.h"
#include "widgets/visual/move_widget.h"
#include "widgets/visual/rect_widget.h"
#include "widgets/visual/replicator_widget.h"
#include "widgets/visual/sequence_animation_widget.h"
#include "widgets/visual/sound_widget.h"
#include "widgets/visual/surface_widget.h"
#include "widgets/visual/text_widget.h"

namespace glint::test {

namespace {

// Both sides are drawn from 1 up, so the picture is never empty; about one in five has no alpha.
Ref<ISurface> RandomPicture(TSceneRandom& random, int maxSide = 16)
{
    Ref<TSurface> picture = Create<TSurface>();
    picture->SetSize(SceneUniform(random, 1, maxSide), SceneUniform(random, 1, maxSide));
    const bool alpha = SceneChance(random, 80);
    picture->SetHasAlpha(alpha);
    // An opaque picture holds opaque pixels, as the image loaders make them.
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            picture->ScanLine(y)[x] = SceneColour(random) | (alpha ? 0u : 0xFF000000u);
    return picture;
}

// Sets visibility and full opacity explicitly, so that a widget of these kinds starts out able to
// draw.
template <class W>
Ref<W> Visible()
{
    Ref<W> widget = Create<W>();
    widget->SetVisible(true);
    widget->SetTransparentLevel(255);
    return widget;
}

// Shared by plain surfaces and the moving ones. The fill colour is set whatever the draw mode, so
// a later switch of mode by ChangeSurface finds a random colour in place.
void RandomiseSurface(TSurfaceWidget& widget, TSceneRandom& random)
{
    widget.SetSurface(RandomPicture(random));
    if (SceneChance(random, 30)) widget.SetDrawMode(TSurfaceWidget::kFillColor);
    widget.SetFillColor(SceneColour(random));
}

// Changes one property per call. It also serves the move and circular kinds, so the cast has to
// accept derived widgets; a widget that is no TSurfaceWidget makes it throw std::bad_cast.
void ChangeSurface(IWidget& widget, TSceneRandom& random)
{
    auto& surface = dynamic_cast<TSurfaceWidget&>(widget);
    switch (SceneUniform(random, 0, 5)) {
    case 0: surface.SetSurface(RandomPicture(random)); break;
    // Pictures have sides of 1 to 16, so a shift of up to 6 can exceed the whole width of a small
    // one, and a negative shift goes the other way.
    case 1: surface.SetShiftLeft(SceneUniform(random, -3, 6)); break;
    case 2: surface.SetShiftTop(SceneUniform(random, -3, 6)); break;
    case 3: surface.SetWidth(SceneUniform(random, 0, 20)); break;
    case 4: surface.SetFillColor(SceneColour(random)); break;
    default: surface.SetDrawMode(SceneUniform(random, 0, 2)); break;
    }
}

Ref<IWidget> MakeSurface(TSceneRandom& random)
{
    Ref<TSurfaceWidget> widget = Visible<TSurfaceWidget>();
    RandomiseSurface(*widget, random);
    return widget;
}

// Either side may be 0, so some rects cover no pixels until ChangeRect gives them a size.
Ref<IWidget> MakeRect(TSceneRandom& random)
{
    Ref<TRectWidget> rect = Visible<TRectWidget>();
    rect->SetWidth(SceneUniform(random, 0, 24));
    rect->SetHeight(SceneUniform(random, 0, 24));
    rect->SetColor(SceneColour(random));
    return rect;
}

void ChangeRect(IWidget& widget, TSceneRandom& random)
{
    auto& rect = dynamic_cast<TRectWidget&>(widget);
    switch (SceneUniform(random, 0, 2)) {
    case 0: rect.SetColor(SceneColour(random)); break;
    case 1: rect.SetWidth(SceneUniform(random, 0, 24)); break;
    default: rect.SetHeight(SceneUniform(random, 0, 24)); break;
    }
}

// A replicator around one of the core kinds (boxes, pictures, wrapped boxes) or a rect.
Ref<IWidget> MakeReplicator(TSceneRandom& random)
{
    static const std::vector<TSceneKind> core = CoreSceneKinds();
    Ref<TReplicatorWidget> replicator = Visible<TReplicatorWidget>();
    // The upper bound is core.size() itself, one past the last index, because the draw includes
    // both ends. That extra value fails the test on the next line and picks a rect: with three
    // core kinds, 0 to 2 pick a core kind and 3 picks MakeRect.
    const std::size_t kind = static_cast<std::size_t>(SceneUniform(random, 0, int(core.size())));
    Ref<IWidget> child = kind < core.size() ? core[kind].make(random) : MakeRect(random);
    // One child in five starts hidden; ChangeReplicator can show it later.
    child->SetVisible(SceneChance(random, 80));
    child->SetAnchorLeft(SceneUniform(random, -4, 4));
    replicator->SetChildWidget(child);
    replicator->SetCols(SceneUniform(random, 0, 4));
    replicator->SetRows(SceneUniform(random, 0, 3));
    return replicator;
}

// Half the draws alter the replicator's grid and the other half its child, so changes made inside
// the child have to reach the reported region too.
void ChangeReplicator(IWidget& widget, TSceneRandom& random)
{
    static const std::vector<TSceneKind> core = CoreSceneKinds();
    auto& replicator = dynamic_cast<TReplicatorWidget&>(widget);
    IWidget* child = replicator.GetChildWidget();
    switch (SceneUniform(random, 0, 3)) {
    case 0: replicator.SetCols(SceneUniform(random, 0, 4)); break;
    case 1: replicator.SetRows(SceneUniform(random, 0, 3)); break;
    case 2: if (child) child->SetVisible(!child->GetVisible()); break;
    default:
        // The change functions cast to their own widget type, so the child's type must select the
        // matching one. This relies on the order of CoreSceneKinds: entry 2 has to accept a
        // TBehaviourWidget and entry 0 any remaining child. Reordering that list breaks these
        // calls. A remaining child of zero width is left as it is.
        if (auto* rect = dynamic_cast<TRectWidget*>(child)) ChangeRect(*rect, random);
        else if (auto* wrapped = dynamic_cast<TBehaviourWidget*>(child)) core[2].change(*wrapped, random);
        else if (child && child->GetWidth() > 0) core[0].change(*child, random);
        break;
    }
}

// W must be a TSurfaceWidget with the motion setters. Positions run from -10, so paths can begin
// or end left of or above the origin, and start and end are drawn separately, so movement goes in
// any direction.
template <class W>
Ref<W> RandomMotion(TSceneRandom& random)
{
    Ref<W> widget = Visible<W>();
    RandomiseSurface(*widget, random);
    // The duration is at least 20, never zero.
    widget->SetTimeToLive(SceneUniform(random, 20, 400));
    widget->SetCurrentTime(SceneChance(random, 30) ? -SceneUniform(random, 1, 60) : 0);
    widget->SetStartPosX(SceneUniform(random, -10, 90));
    widget->SetStartPosY(SceneUniform(random, -10, 70));
    widget->SetEndPosX(SceneUniform(random, -10, 90));
    widget->SetEndPosY(SceneUniform(random, -10, 70));
    // The draw stays within 0 to 255, so the cast to a byte loses nothing.
    widget->SetStartTransLevel(static_cast<uint8_t>(SceneUniform(random, 0, 255)));
    widget->SetEndTransLevel(static_cast<uint8_t>(SceneUniform(random, 0, 255)));
    return widget;
}

Ref<IWidget> MakeMove(TSceneRandom& random) { return RandomMotion<TMoveWidget>(random); }

// The centre is drawn apart from the start and end positions, so it need not lie between them.
Ref<IWidget> MakeCircular(TSceneRandom& random)
{
    Ref<TCircularMotionWidget> widget = RandomMotion<TCircularMotionWidget>(random);
    widget->SetCenter(SceneUniform(random, 0, 90), SceneUniform(random, 0, 70));
    return widget;
}

// Mirrors one of the root's first children (which may be itself, a group holding it, or gone).
Ref<IWidget> MakeLinked(TSceneRandom& random)
{
    Ref<TLinkedSurfaceWidget> widget = Visible<TLinkedSurfaceWidget>();
    widget->SetLinkedWidgetName("window:w" + std::to_string(SceneUniform(random, 1, 6)));
    if (SceneChance(random, 30)) widget->SetDrawMode(TSurfaceWidget::kFillColor);
    widget->SetFillColor(SceneColour(random));
    return widget;
}

void ChangeLinked(IWidget& widget, TSceneRandom& random)
{
    auto& linked = dynamic_cast<TLinkedSurfaceWidget&>(widget);
    // The new name is drawn from the same six, so it may equal the current one and change nothing.
    if (SceneChance(random, 50)) linked.SetLinkedWidgetName("window:w" + std::to_string(SceneUniform(random, 1, 6)));
    else linked.SetDrawMode(SceneUniform(random, 0, 1));
}

// Nine draws in ten pick one of the two pictures that MakeSceneResources adds. The rest give
// "scene_missing", which it does not add. As ChangeImage draws from here too, a widget can lose
// its picture and get one back.
const char* RandomResource(TSceneRandom& random)
{
    static const char* const names[] = {"scene_picture", "scene_sheet", "scene_missing"};
    return names[SceneChance(random, 90) ? SceneUniform(random, 0, 1) : 2];
}

// Also used for blink widgets. The source rectangle may stick out of the picture on any side: a
// left of 12 with a width of 20 ends at 32, while scene_picture is 24 wide, and a left of -4
// starts before it.
void RandomiseImage(TImageWidget& image, TSceneRandom& random)
{
    image.SetResourceName(RandomResource(random));
    image.SetWidth(SceneUniform(random, 0, 20));
    image.SetHeight(SceneUniform(random, 0, 20));
    image.SetResourceLeft(SceneUniform(random, -4, 12));
    image.SetResourceTop(SceneUniform(random, -4, 12));
    image.SetDrawMode(SceneChance(random, 70) ? TImageWidget::kCopyRect : SceneUniform(random, 1, 2));
    image.SetBlendMode(SceneChance(random, 60) ? kBlendNormal : SceneUniform(random, 1, 5));
    image.SetFillColor(SceneColour(random));
}

Ref<IWidget> MakeImage(TSceneRandom& random)
{
    Ref<TImageWidget> image = Visible<TImageWidget>();
    RandomiseImage(*image, random);
    return image;
}

// Also the fallback for animation and blink widgets, so it has to work on widgets derived from
// TImageWidget.
void ChangeImage(IWidget& widget, TSceneRandom& random)
{
    auto& image = dynamic_cast<TImageWidget&>(widget);
    switch (SceneUniform(random, 0, 6)) {
    case 0: image.SetResourceName(RandomResource(random)); break;
    case 1: image.SetWidth(SceneUniform(random, 0, 20)); break;
    case 2: image.SetHeight(SceneUniform(random, 0, 20)); break;
    case 3: image.SetResourceLeft(SceneUniform(random, -4, 12)); break;
    case 4: image.SetDrawMode(SceneUniform(random, 0, 1)); break;
    case 5: image.SetBlendMode(SceneUniform(random, 0, 5)); break;
    default: image.SetFillColor(SceneColour(random)); break;
    }
}

// An animation over the sheet, with data that may name frames the sheet lacks.
Ref<IWidget> MakeAnimation(TSceneRandom& random)
{
    Ref<IHierStorage> element = ParseStorage("<widget/>");
    element->SetAttribute("type", "animation_widget");
    element->SetAttribute("visible", "yes");
    element->SetAttribute("resourcename", SceneChance(random, 90) ? "scene_sheet" : "scene_picture");
    // The usual side of 6 is the cell size of scene_sheet; the other draws, 0 included, do not
    // line up with its cells.
    const int side = SceneChance(random, 90) ? 6 : SceneUniform(random, 0, 30);
    element->SetAttribute("width", TVariant(side));
    element->SetAttribute("height", TVariant(side));
    element->SetAttribute("resourcewidth", TVariant(SceneChance(random, 80) ? 48 : SceneUniform(random, 0, 60)));
    element->SetAttribute("resourceheight", TVariant(SceneChance(random, 50) ? 24 : 0));
    // The sheet has 8 by 4 cells, 32 in all, so counts from 33 to 40 name frames beyond it.
    element->SetAttribute("framescount", TVariant(SceneUniform(random, 1, 40)));
    element->SetAttribute("animationtime", TVariant(SceneUniform(random, 0, 300)));
    element->SetAttribute("startdelaytime", TVariant(SceneUniform(random, 0, 50)));
    element->SetAttribute("cycledelaytime", TVariant(SceneUniform(random, 0, 50)));
    element->SetAttribute("loop", SceneChance(random, 60) ? "yes" : "no");
    element->SetAttribute("reverse", SceneChance(random, 30) ? "yes" : "no");
    element->SetAttribute("stoponfirst", SceneChance(random, 30) ? "yes" : "no");
    // Created by its type key from an element, so loading from attributes is exercised as well as
    // the setters. The widget classes must be registered before this runs.
    return Query<IWidget>(CreateTypedFromElement(element.Get()));
}

void ChangeAnimation(IWidget& widget, TSceneRandom& random)
{
    auto& animation = dynamic_cast<TAnimationWidget&>(widget);
    switch (SceneUniform(random, 0, 3)) {
    case 0: animation.SetLoop(!animation.GetLoop()); break;
    // The range deliberately spans indexes below 0 and beyond the sheet's 32 cells.
    case 1: animation.SetFrameIndex(SceneUniform(random, -2, 40)); break;
    case 2: animation.Restart(); break;
    default: ChangeImage(widget, random); break;
    }
}

// Periods and delays may be 0, and the three levels are independent, so the peak can be lower than
// the start or the end.
Ref<IWidget> MakeBlink(TSceneRandom& random)
{
    Ref<TBlinkWidget> blink = Visible<TBlinkWidget>();
    RandomiseImage(*blink, random);
    blink->SetFirstPeriod(SceneUniform(random, 0, 120));
    blink->SetSecondPeriod(SceneUniform(random, 0, 120));
    blink->SetStartLevel(static_cast<uint8_t>(SceneUniform(random, 0, 255)));
    blink->SetPeakLevel(static_cast<uint8_t>(SceneUniform(random, 0, 255)));
    blink->SetEndLevel(static_cast<uint8_t>(SceneUniform(random, 0, 255)));
    blink->SetStartDelayTime(SceneUniform(random, 0, 60));
    blink->SetCycleDelayTime(SceneUniform(random, 0, 60));
    blink->SetLoop(SceneChance(random, 70));
    return blink;
}

void ChangeBlink(IWidget& widget, TSceneRandom& random)
{
    auto& blink = dynamic_cast<TBlinkWidget&>(widget);
    if (SceneChance(random, 40)) blink.SetLoop(!blink.GetLoop());
    else ChangeImage(widget, random);
}

// A frame list over the sheet, some entries naming frames the sheet lacks.
Ref<IWidget> MakeSequence(TSceneRandom& random)
{
    Ref<IHierStorage> element = ParseStorage("<widget/>");
    element->SetAttribute("type", "sequence_animation_widget");
    element->SetAttribute("visible", "yes");
    element->SetAttribute("resourcename", "scene_sheet");
    element->SetAttribute("width", TVariant(6));
    element->SetAttribute("height", TVariant(6));
    element->SetAttribute("resourcewidth", TVariant(48));
    element->SetAttribute("framescount", TVariant(32));
    element->SetAttribute("default_duration", TVariant(SceneUniform(random, 0, 40)));
    element->SetAttribute("loop", SceneChance(random, 60) ? "yes" : "no");
    element->SetAttribute("reverse", SceneChance(random, 30) ? "yes" : "no");
    element->SetAttribute("startdelaytime", TVariant(SceneUniform(random, 0, 40)));
    element->SetAttribute("cycledelaytime", TVariant(SceneUniform(random, 0, 40)));
    // The count is drawn once and runs down to 0, so a list may have no frames at all.
    for (int i = SceneUniform(random, 0, 8); i > 0; --i) {
        Ref<IHierStorage> frame = element->AddChild("frame");
        // The sheet's cells are 0 to 31, so -1 and 32 to 34 lie outside it.
        frame->SetAttribute("subimage_index", TVariant(SceneUniform(random, -1, 34)));
        // Half the frames carry no duration of their own, leaving just the default_duration set
        // above.
        if (SceneChance(random, 50)) frame->SetAttribute("duration", TVariant(SceneUniform(random, 0, 60)));
    }
    return Query<IWidget>(CreateTypedFromElement(element.Get()));
}

void ChangeSequence(IWidget& widget, TSceneRandom& random)
{
    auto& sequence = dynamic_cast<TSequenceAnimationWidget&>(widget);
    switch (SceneUniform(random, 0, 2)) {
    // -1 names no entry, and on a short or empty list neither do the larger numbers.
    case 0: sequence.SetSequenceFrame(SceneUniform(random, -1, 8)); break;
    case 1: sequence.Restart(); break;
    default: sequence.SetLoop(!sequence.GetLoop()); break;
    }
}

// Invisible and without cues of its own: it must report nothing whatever happens to it.
Ref<IWidget> MakeSound(TSceneRandom& random)
{
    Ref<TSoundWidget> sound = Create<TSoundWidget>();
    sound->SetCurrentTime(-SceneUniform(random, 0, 100));
    return sound;
}

std::u16string RandomText(TSceneRandom& random)
{
    // Capitals and small letters, spaces, line feeds and a letter neither font has.
    static const char16_t letters[] = u"ABCDE abc  \n\u0416";
    std::u16string text;
    const int length = SceneUniform(random, 0, 24);
    // std::size counts the terminating zero: 14 units here, so the last index drawn is 12, the
    // Cyrillic letter. With -1 the terminator could get into the text.
    for (int i = 0; i < length; ++i) text += letters[SceneUniform(random, 0, int(std::size(letters)) - 2)];
    return text;
}

// One draw in four gives "other", a name outside the three that the caller passes.
std::string RandomAlign(TSceneRandom& random, const char* a, const char* b, const char* c)
{
    const char* names[] = {a, b, c, "other"};
    return names[SceneUniform(random, 0, 3)];
}

Ref<IWidget> MakeText(TSceneRandom& random)
{
    Ref<TTextWidget> text = Visible<TTextWidget>();
    // Works out at 54% scene_font, 36% scene_spaced and 10% a font that is not there.
    text->SetResourceName(SceneChance(random, 90) ? (SceneChance(random, 60) ? "scene_font" : "scene_spaced") : "scene_missing");
    text->SetWidth(SceneUniform(random, 0, 40));
    text->SetHeight(SceneUniform(random, 0, 30));
    text->SetMultiline(SceneChance(random, 60));
    text->SetTextAlign(RandomAlign(random, "left", "center", "right"));
    text->SetTextVertAlign(RandomAlign(random, "top", "middle", "bottom"));
    text->SetTextLineHeight(SceneChance(random, 70) ? 0 : SceneUniform(random, 1, 12));
    if (SceneChance(random, 20)) {
        // Starts at 1 because a fixed width of 0 switches fixed cells off.
        text->SetFixedWidth(SceneUniform(random, 1, 9));
        text->SetUseFixedWidth(true);
    }
    if (SceneChance(random, 30)) text->SetDrawMode(TImageWidget::kFillColor);
    text->SetFillColor(SceneColour(random));
    text->SetText(RandomText(random));
    return text;
}

void ChangeText(IWidget& widget, TSceneRandom& random)
{
    auto& text = dynamic_cast<TTextWidget&>(widget);
    switch (SceneUniform(random, 0, 8)) {
    // Two of the nine draws replace the text, which makes this the likeliest change; the new text
    // may be empty.
    case 0:
    case 1: text.SetText(RandomText(random)); break;
    case 2: text.SetTextAlign(RandomAlign(random, "left", "center", "right")); break;
    case 3: text.SetTextVertAlign(RandomAlign(random, "top", "middle", "bottom")); break;
    case 4: text.SetWidth(SceneUniform(random, 0, 40)); break;
    case 5: text.SetMultiline(!text.GetMultiline()); break;
    case 6: text.SetResourceName(SceneChance(random, 50) ? "scene_font" : "scene_spaced"); break;
    case 7: text.SetFillColor(SceneColour(random)); break;
    // Lays the text out again with no property changed.
    default: text.Invalidate(); break;
    }
}

} // namespace

// Uses a generator of its own with a constant seed, so the pictures are the same whichever scene
// seed runs. The picture and the spaced font's glyphs share it in turn, so another draw for the
// first alters the second.
void MakeSceneResources(IEngine& engine)
{
    TSceneRandom random(7);
    Ref<TTestPicture> picture = AddTestResource<TTestPicture>(engine, "scene_picture");
    Ref<TSurface> pixels = Create<TSurface>();
    pixels->SetSize(24, 20);
    pixels->SetHasAlpha(true);
    // Every seventh diagonal is fully transparent; the other pixels get random colours.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) pixels->ScanLine(y)[x] = (x + y) % 7 == 0 ? 0u : SceneColour(random);
    picture->SetPicture(pixels);
    Ref<TTestPicture> sheet = AddTestResource<TTestPicture>(engine, "scene_sheet");
    Ref<TSurface> cells = Create<TSurface>();
    cells->SetSize(48, 24);
    cells->SetHasAlpha(true);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) {
            // Numbers the 6 by 6 cells along rows of eight: pixel 13,7 is in column 2 of row 1, so
            // cell 10.
            const uint32_t cell = static_cast<uint32_t>(x / 6 + 8 * (y / 6));
            // Multiplying by the cell number gives each cell its own colour, so a wrong frame
            // shows up in the pixels. The first column of a cell is about half transparent. From
            // cell 26 on the product reaches bit 24, which makes that column's alpha 0x81 instead
            // of 0x80.
            cells->ScanLine(y)[x] = (x % 6 == 0 ? 0x80000000u : 0xFF000000u) | cell * 0x0A1B2Cu;
        }
    sheet->SetPicture(cells);

    // Has every character that RandomText draws except the line feed and the Cyrillic letter.
    AddCellFont(engine, "scene_font", u"ABCDEabc ", 5, 7);
    Ref<TTestFont> spaced = AddTestResource<TTestFont>(engine, "scene_spaced");
    Ref<TSurface> glyphs = Create<TSurface>();
    glyphs->SetSize(40, 12);
    glyphs->SetHasAlpha(true);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x) glyphs->ScanLine(y)[x] = (x * 3 + y) % 5 == 0 ? 0u : SceneColour(random);
    spaced->SetPicture(glyphs);
    const char16_t characters[] = u"ABCDEabc ";
    // Gives uneven glyphs: widths of 3 to 6 at a step of 4, so some overlap the next one's pixels,
    // and heights that grow with the index. Spacing before runs from -1 to 1, and after is 0 or 2.
    // For i = 5 the rectangle is 20,2 to 24,11, with 1 before and 2 after. The count of 9 must
    // match the characters above.
    for (int i = 0; i < 9; ++i)
        spaced->AddGlyph(characters[i], {i * 4, i % 3, i * 4 + 3 + i % 4, 6 + i}, i % 3 - 1, i % 2 * 2);
}

// Sound has no change function, so code that applies changes must check for null first.
std::vector<TSceneKind> ImageSceneKinds()
{
    return {
        {"image", MakeImage, ChangeImage},
        {"animation", MakeAnimation, ChangeAnimation},
        {"blink", MakeBlink, ChangeBlink},
        {"sequence", MakeSequence, ChangeSequence},
        {"sound", MakeSound, nullptr},
    };
}

std::vector<TSceneKind> TextSceneKinds() { return {{"text", MakeText, ChangeText}}; }

// Move and circular widgets take surface changes; their path and timing stay as they were made.
std::vector<TSceneKind> SurfaceSceneKinds()
{
    return {
        {"surface", MakeSurface, ChangeSurface},
        {"rect", MakeRect, ChangeRect},
        {"replicator", MakeReplicator, ChangeReplicator},
        {"move", MakeMove, ChangeSurface},
        {"circular", MakeCircular, ChangeSurface},
        {"linked", MakeLinked, ChangeLinked},
    };
}

} // namespace glint::test
