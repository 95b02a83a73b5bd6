/*
 * Builds a random widget tree from a seed, changes it frame by frame and keeps two pictures of it:
 * m_back, repaired only through the dirty region the tree reports, and m_full, repainted whole.
 * Each frame runs in a fixed order: random changes, advance, cache invalidation, EndFrame, dirty
 * redraw, full redraw, comparison. The first differing pixel ends the run with a message that
 * lists that frame's changes. TScene holds all the state of one run and draws its own choices from
 * one seeded generator; the functions at the end run one seed or a series of them.
 */
#include "dirty_checker.h"

#include <map>
#include <sstream>

#include "engine/foundation/convert.h"
#include "engine/foundation/random.h"
#include "engine/surface/surface.h"
#include "scene_sprite.h"
#include "test_screen.h"
#include "widgets/core/decorate_widget.h"
#include "widgets/core/group_widget.h"

namespace glint::test {

// The distribution is built anew for each call, so nothing carries over between draws except the
// generator's own state. low must not exceed high.
int SceneUniform(TSceneRandom& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// The draw is 0 to 99, so 25 percent is true for 0 to 24, 0 is never true and 100 always is.
bool SceneChance(TSceneRandom& random, int percent) { return SceneUniform(random, 0, 99) < percent; }

// Draws a whole number of quarters and divides: low -3 and high 3 draw -12 to 12, and -7 becomes
// -1.75. Quarters are exact in a double, so adding them to anchors gathers no rounding error.
double SceneQuarters(TSceneRandom& random, int low, int high) { return SceneUniform(random, low * 4, high * 4) / 4.0; }

uint32_t SceneColour(TSceneRandom& random)
{
    // Alpha is drawn in a statement of its own, which fixes the order of the draws. It fills the
    // top byte: alpha 0x80 and colour 0x123456 give 0x80123456.
    const uint32_t alpha = SceneChance(random, 50) ? 0xFFu : static_cast<uint32_t>(SceneUniform(random, 0, 255));
    return alpha << 24 | static_cast<uint32_t>(SceneUniform(random, 0, 0xFFFFFF));
}

namespace {

int RandomBlend(TSceneRandom& random) { return SceneChance(random, 60) ? kBlendNormal : SceneUniform(random, 1, 5); }

Ref<TSurface> RandomPicture(TSceneRandom& random)
{
    Ref<TSurface> picture = Create<TSurface>();
    picture->SetSize(SceneUniform(random, 2, 14), SceneUniform(random, 2, 14));
    // Each pixel below gets an alpha of its own, so the surface is marked as having alpha.
    picture->SetHasAlpha(true);
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x) picture->ScanLine(y)[x] = SceneColour(random);
    return picture;
}

// Name and anchors are left to the caller's side: AddRandom sets them on a leaf, and MakeWrapped
// places its inner box itself.
Ref<IWidget> MakeBox(TSceneRandom& random)
{
    Ref<TSceneSprite> box = MakeSprite("", 0, 0, SceneUniform(random, 1, 20), SceneUniform(random, 1, 20), SceneColour(random));
    box->SetBlendMode(RandomBlend(random));
    return box;
}

// Half of the changes are a new colour, a quarter a new width and a quarter a new height. A size
// of 0 is possible, so a box can vanish and come back later. The reference cast throws if the
// widget is not a TSceneSprite.
void ChangeBox(IWidget& widget, TSceneRandom& random)
{
    auto& box = dynamic_cast<TSceneSprite&>(widget);
    if (SceneChance(random, 50)) box.Fill(SceneColour(random));
    else if (SceneChance(random, 50)) box.SetWidth(SceneUniform(random, 0, 24));
    else box.SetHeight(SceneUniform(random, 0, 24));
}

Ref<IWidget> MakePicture(TSceneRandom& random)
{
    Ref<TSceneSprite> sprite = MakeSprite("", 0, 0, 1, 1, 0);
    sprite->SetPicture(RandomPicture(random));
    sprite->SetBlendMode(RandomBlend(random));
    return sprite;
}

void ChangePicture(IWidget& widget, TSceneRandom& random)
{
    auto& sprite = dynamic_cast<TSceneSprite&>(widget);
    // A new picture draws its size afresh, so this branch can change the widget's geometry as well
    // as its pixels.
    if (SceneChance(random, 70)) sprite.SetPicture(RandomPicture(random));
    else sprite.SetBlendMode(RandomBlend(random));
}

// A behaviour widget around a box: its geometry is the box's, moved by its own anchor.
Ref<IWidget> MakeWrapped(TSceneRandom& random)
{
    Ref<TBehaviourWidget> wrapper = Create<TBehaviourWidget>();
    wrapper->SetVisible(true);
    wrapper->SetTransparentLevel(255);
    Ref<IWidget> box = MakeBox(random);
    // AddRandom gives the wrapper a quarter-step anchor too, so two fractional offsets add up on
    // the way to the box.
    box->SetAnchorLeft(SceneQuarters(random, -4, 4));
    box->SetAnchorTop(SceneQuarters(random, -4, 4));
    wrapper->SetChildWidget(box);
    return wrapper;
}

// Changes go to the inner box and not to the wrapper, so this tests that damage reported by the
// child reaches the dirty region. Moves are relative and can drift beyond the -4 to 4 of the
// start.
void ChangeWrapped(IWidget& widget, TSceneRandom& random)
{
    IWidget* box = dynamic_cast<TBehaviourWidget&>(widget).GetChildWidget();
    if (!box) return;
    if (SceneChance(random, 50)) {
        box->SetAnchorLeft(box->GetAnchorLeft() + SceneQuarters(random, -3, 3));
        box->SetAnchorTop(box->GetAnchorTop() + SceneQuarters(random, -3, 3));
    } else {
        ChangeBox(*box, random);
    }
}

// One run of one seed. m_widgets holds a Ref to each widget that was added, even after it has left
// the tree, so the raw pointers used as keys in m_kindOf stay valid; whether a widget still takes
// part is read from its owner.
class TScene {
public:
    TScene(const std::vector<TSceneKind>& kinds, uint32_t seed, const TDirtyCheckOptions& options)
        : m_kinds(kinds), m_random(seed), m_options(options), m_screen(Create<TTestScreen>())
    {
        m_back = MakeBuffer();
        m_full = MakeBuffer();
        m_background = MakeBuffer();
        // An opaque pattern that varies along both axes, so that a misplaced or stale piece of
        // background shows. At (10, 5) red is 20, green 15 and blue 10 ^ 5 = 15, giving
        // 0xFF140F0F. Red and green fit their bytes up to a size of 128 x 86; the default is 96 x
        // 72.
        for (int y = 0; y < options.height; ++y)
            for (int x = 0; x < options.width; ++x)
                m_background->ScanLine(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 2) << 16 |
                                               static_cast<uint32_t>(y * 3) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
        m_screen->SetBackBuffer(m_back);
        if (options.engine) m_screen->SetEngine(options.engine);
        m_root = Create<TVisualGroupWidget>();
        m_root->SetName("root");
        m_root->SetVisible(true);
        m_root->SetTransparentLevel(255);
        // The root sits off the pixel grid as well, so its fraction enters the position of
        // whatever is below it.
        m_root->SetAnchorLeft(SceneQuarters(m_random, -3, 3));
        m_root->SetAnchorTop(SceneQuarters(m_random, -3, 3));
        m_screen->SetRoot(m_root);
        // The root is listed as a group but not in m_widgets: things can be added to it, yet
        // ChangeRandom can't move, hide or delete it.
        m_groups.push_back(m_root);
    }

    TDirtyCheckResult Run()
    {
        TDirtyCheckResult result;
        for (int i = 0; i < m_options.startWidgets; ++i) AddRandom();
        // Settles the new tree and drops what it reported, then paints m_back once in full. Later
        // frames only repair this picture, so it has to be right before the first one.
        InvalidateCaches();
        m_root->EndFrame(false, false);
        m_back->ClearDirtyRects();
        DrawFull(*m_back);
        for (int frame = 1; frame <= m_options.frames; ++frame) {
            // Emptied each frame, so a failure lists only the changes of the frame that broke.
            m_log.str({});
            for (int i = 0; i < m_options.changesPerFrame; ++i) ChangeRandom();
            // Before the frame (a widget that ends in it leaves its container then) and after it
            // (a widget that changed in it).
            TouchAnimated();
            m_root->Advance(SceneUniform(m_random, 0, 40));
            // Must come after the advance, which may change cached content, and before EndFrame,
            // whose dirty region is read next.
            InvalidateCaches();
            m_root->EndFrame(false, false);
            // A reference into m_back: the counts have to be taken before DrawDirty clears the
            // region. A rectangle of 10 x 4 adds 40 pixels.
            const TRegion& region = m_back->GetDirtyRegion();
            if (region.GetCount() > 0) ++result.dirtyFrames;
            for (int i = 0; i < region.GetCount(); ++i) {
                TRect rect;
                if (region.GetRect(i, rect)) result.dirtyPixels += rect.Width() * rect.Height();
            }
            DrawDirty();
            DrawFull(*m_full);
            // Set before the comparison, so a failing frame is counted too.
            result.frames = frame;
            if (std::string difference = Compare(); !difference.empty()) {
                result.failure = "frame " + std::to_string(frame) + ": " + difference + "; changes:" + m_log.str();
                break;
            }
        }
        // Reached after a failure as well, since the loop breaks instead of returning.
        m_screen->SetRoot(nullptr);
        return result;
    }

private:
    Ref<TSurface> MakeBuffer() const
    {
        Ref<TSurface> buffer = Create<TSurface>();
        buffer->SetSize(m_options.width, m_options.height);
        return buffer;
    }

    // Opaque pixels at full level replace what was there. Without this, widgets with partial alpha
    // would blend onto their own previous picture.
    void DrawBackground(TSurface& buffer) const
    {
        const TRect all{0, 0, m_options.width, m_options.height};
        buffer.DrawSurface(m_background.Get(), all, all, 255, kBlendNormal);
    }

    void DrawRoot(TSurface& buffer) const
    {
        // Halves round to the even neighbour: 0.5 goes to 0, 1.5 to 2 and -2.5 to -2.
        m_root->Draw(&buffer, RoundHalfEven(m_root->GetAnchorLeft()), RoundHalfEven(m_root->GetAnchorTop()));
    }

    // As the engine draws a frame: every draw repeats over the dirty region, which then goes.
    void DrawDirty()
    {
        // With nothing reported, nothing is drawn, so a change the tree failed to report stays
        // behind as a stale pixel for Compare to find.
        if (m_back->GetDirtyRegion().GetCount() > 0) {
            DrawBackground(*m_back);
            DrawRoot(*m_back);
        }
        m_back->ClearDirtyRects();
    }

    void DrawFull(TSurface& buffer) const
    {
        DrawBackground(buffer);
        DrawRoot(buffer);
    }

    // Goes row by row and describes the first pixel that differs in any of its four bytes; an
    // empty string means the buffers are equal.
    std::string Compare() const
    {
        for (int y = 0; y < m_options.height; ++y) {
            for (int x = 0; x < m_options.width; ++x) {
                const uint32_t expected = m_full->GetPixel(x, y);
                const uint32_t actual = m_back->GetPixel(x, y);
                if (expected == actual) continue;
                std::ostringstream text;
                // The coordinates are written before std::hex, which then holds for both colours.
                text << "pixel (" << x << ", " << y << ") is " << std::hex << actual << " after the dirty redraw, "
                     << expected << " after a full one";
                return text.str();
            }
        }
        return {};
    }

    // The counter only grows, so names are unique. ChangeRandom relies on that when it deletes a
    // widget by name.
    std::string NextName() { return "w" + std::to_string(++m_names); }

    // A live widget of the tree (not the root), or nothing.
    IWidget* PickWidget()
    {
        // Removed widgets stay in m_widgets without an owner, so a draw can miss. With half of
        // them gone, eight misses in a row happen once in 256 times; the caller then adds a widget
        // instead.
        for (int tries = 0; tries < 8 && !m_widgets.empty(); ++tries) {
            IWidget* widget = m_widgets[static_cast<std::size_t>(SceneUniform(m_random, 0, int(m_widgets.size()) - 1))].Get();
            if (widget->GetOwner()) return widget;
        }
        return nullptr;
    }

    // Never returns null: the root counts as present without a check of its owner, and is the
    // fallback after eight misses.
    TVisualGroupWidget* PickGroup()
    {
        for (int tries = 0; tries < 8; ++tries) {
            TVisualGroupWidget* group =
                m_groups[static_cast<std::size_t>(SceneUniform(m_random, 0, int(m_groups.size()) - 1))].Get();
            if (group == m_root.Get() || group->GetOwner()) return group;
        }
        return m_root.Get();
    }

    // Counts the widget itself: 1 when its owner is not a widget, 2 for a child of such a widget.
    static int DepthOf(IWidget* widget)
    {
        int depth = 0;
        for (IWidget* up = widget; up; up = dynamic_cast<IWidget*>(up->GetOwner())) ++depth;
        return depth;
    }

    // A change inside a caching group shows once the group is invalidated: remember the
    // outermost one around the widget.
    void TouchInside(IWidget* widget)
    {
        // The walk goes outwards and each caching group overwrites the last, so the outermost
        // remains. For a box in caching B inside caching A, B is stored first and then A, and only
        // A is queued. The starting widget counts too if it is a caching group.
        for (IWidget* up = widget; up; up = dynamic_cast<IWidget*>(up->GetOwner())) {
            auto* group = dynamic_cast<TVisualGroupWidget*>(up);
            if (group && group->GetCaching()) m_outermostCache = group;
        }
        // Queued as a Ref, so the group outlives a deletion before InvalidateCaches runs. The same
        // group may be queued more than once.
        if (m_outermostCache) m_toInvalidate.emplace_back(m_outermostCache);
        // Cleared so that the next call, perhaps for a widget outside any cache, doesn't inherit
        // this group.
        m_outermostCache = nullptr;
    }

    // Widgets that change by themselves as their clocks run are inside caching groups that
    // their code (or data) invalidates, as every change inside a cache must be.
    void TouchAnimated()
    {
        for (const Ref<IWidget>& widget : m_widgets) {
            // Groups have no entry here. Indexing the map with [] would insert one and make a
            // group look like kind 0.
            const auto kind = m_kindOf.find(widget.Get());
            if (kind != m_kindOf.end() && m_kinds[kind->second].animates && widget->GetOwner())
                TouchInside(widget.Get());
        }
    }

    void InvalidateCaches()
    {
        // A group that was removed since it was queued has no owner and is skipped.
        for (const Ref<TVisualGroupWidget>& group : m_toInvalidate)
            if (group->GetOwner()) group->Invalidate();
        m_toInvalidate.clear();
    }

    void AddRandom()
    {
        // m_widgets never shrinks, so this limits the widgets added over the whole run, not those
        // present now.
        if (m_widgets.size() >= 64) return;
        TVisualGroupWidget* into = PickGroup();
        Ref<IWidget> widget;
        // A group at depth 3 can still receive a group, which then lies at depth 4 and takes only
        // leaves.
        const bool group = DepthOf(into) < 4 && SceneChance(m_random, 25);
        if (group) {
            Ref<TVisualGroupWidget> made = Create<TVisualGroupWidget>();
            made->SetVisible(true);
            made->SetTransparentLevel(static_cast<uint8_t>(SceneChance(m_random, 70) ? 255 : SceneUniform(m_random, 0, 255)));
            widget = made;
        } else {
            const std::size_t kind = static_cast<std::size_t>(SceneUniform(m_random, 0, int(m_kinds.size()) - 1));
            widget = m_kinds[kind].make(m_random);
            m_kindOf[widget.Get()] = kind;
        }
        widget->SetName(NextName());
        // Anchors start up to 12 pixels outside the left and top edges, so some widgets are
        // clipped. In a 96 x 72 scene they reach from -12 to 48 across and from -12 to 36 down.
        widget->SetAnchorLeft(SceneQuarters(m_random, -12, m_options.width / 2));
        widget->SetAnchorTop(SceneQuarters(m_random, -12, m_options.height / 2));
        widget->SetZ(SceneUniform(m_random, -2, 2));
        m_log << " add " << widget->GetName() << " to " << into->GetName() << ";";
        // A refused widget is not recorded, so it is never picked for a change.
        if (!into->GetWidgets()->AddWidget(widget)) return;
        m_widgets.push_back(widget);
        if (group) {
            auto* made = dynamic_cast<TVisualGroupWidget*>(widget.Get());
            m_groups.emplace_back(made);
            if (SceneChance(m_random, 25)) made->SetCaching(true);
        }
        // The new widget alters what the group shows, so caches from this group outwards are
        // stale.
        TouchInside(into);
    }

    // Draws one of nine cases: two move the widget, one each toggles visibility, changes z,
    // removes, adds or sets opacity, and the last two toggle a group's caching or run the leaf's
    // own change. Paths that break end in TouchInside; adding and deleting do their own touching
    // and return.
    void ChangeRandom()
    {
        IWidget* widget = PickWidget();
        if (!widget) {
            AddRandom();
            return;
        }
        const std::string name = widget->GetName();
        switch (SceneUniform(m_random, 0, 8)) {
        case 0:
        case 1:
            m_log << " move " << name << ";";
            widget->SetAnchorLeft(widget->GetAnchorLeft() + SceneQuarters(m_random, -6, 6));
            widget->SetAnchorTop(widget->GetAnchorTop() + SceneQuarters(m_random, -6, 6));
            break;
        case 2:
            m_log << " show " << name << " " << !widget->GetVisible() << ";";
            widget->SetVisible(!widget->GetVisible());
            break;
        case 3:
            m_log << " z " << name << ";";
            widget->SetZ(SceneUniform(m_random, -3, 3));
            break;
        case 4:
            if (SceneChance(m_random, 50)) {
                m_log << " dead " << name << ";";
                // Only marks the widget, which is still in the tree when TouchInside runs below.
                widget->SetDead(true);
            } else if (auto* owner = dynamic_cast<IWidget*>(widget->GetOwner())) {
                m_log << " delete " << name << ";";
                // The owner is touched in place of the widget, because a deleted widget no longer
                // leads up to the caches around it.
                TouchInside(owner);
                owner->GetWidgets()->Delete(TVariant(name));
                return;
            }
            break;
        case 5:
            AddRandom();
            return;
        case 6:
            m_log << " opacity " << name << ";";
            widget->SetTransparentLevel(static_cast<uint8_t>(SceneUniform(m_random, 0, 255)));
            break;
        case 7:
            if (auto* group = dynamic_cast<TVisualGroupWidget*>(widget)) {
                m_log << " caching " << name << " " << !group->GetCaching() << ";";
                group->SetCaching(!group->GetCaching());
            } else if (const auto kind = m_kindOf.find(widget); kind != m_kindOf.end() && m_kinds[kind->second].change) {
                m_log << " change " << name << ";";
                m_kinds[kind->second].change(*widget, m_random);
            }
            break;
        default:
            // A group has no kind, so for it this case changes nothing.
            if (const auto kind = m_kindOf.find(widget); kind != m_kindOf.end() && m_kinds[kind->second].change) {
                m_log << " change " << name << ";";
                m_kinds[kind->second].change(*widget, m_random);
            }
            break;
        }
        TouchInside(widget);
    }

    // A reference: the caller's vector must outlive the scene.
    const std::vector<TSceneKind>& m_kinds;
    TSceneRandom m_random;
    TDirtyCheckOptions m_options;
    Ref<TTestScreen> m_screen;
    Ref<TSurface> m_back;
    Ref<TSurface> m_full;
    Ref<TSurface> m_background;
    Ref<TVisualGroupWidget> m_root;
    std::vector<Ref<IWidget>> m_widgets;
    std::vector<Ref<TVisualGroupWidget>> m_groups;
    std::map<IWidget*, std::size_t> m_kindOf;
    std::vector<Ref<TVisualGroupWidget>> m_toInvalidate;
    TVisualGroupWidget* m_outermostCache = nullptr;
    int m_names = 0;
    std::ostringstream m_log;
};

} // namespace

// None of these kinds sets animates, since they change only through their change function.
std::vector<TSceneKind> CoreSceneKinds()
{
    return {
        {"box", MakeBox, ChangeBox},
        {"picture", MakePicture, ChangePicture},
        {"wrapped", MakeWrapped, ChangeWrapped},
    };
}

TDirtyCheckResult CheckDirtyRegions(const std::vector<TSceneKind>& kinds, uint32_t seed,
                                    const TDirtyCheckOptions& options)
{
    // AddRandom picks a kind from 0 to size - 1, which is no valid range for an empty list.
    if (kinds.empty()) return {"no scene kinds"};
    TScene scene(kinds, seed, options);
    return scene.Run();
}

TDirtyCheckResult CheckDirtyRegionsOverSeeds(const std::vector<TSceneKind>& kinds, uint32_t seeds,
                                             const TDirtyCheckOptions& options)
{
    TDirtyCheckResult all;
    for (uint32_t seed = 1; seed <= seeds; ++seed) {
        // Has to come before the scene is made, because kinds may draw from the program's
        // generator while the starting widgets are built.
        Randomize(seed);
        const TDirtyCheckResult result = CheckDirtyRegions(kinds, seed, options);
        // Summed before the failure check, so the failing seed's frames are included.
        all.frames += result.frames;
        all.dirtyFrames += result.dirtyFrames;
        all.dirtyPixels += result.dirtyPixels;
        if (!result.failure.empty()) {
            all.failure = "seed " + std::to_string(seed) + ", " + result.failure;
            break;
        }
    }
    return all;
}

} // namespace glint::test
