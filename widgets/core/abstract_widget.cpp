/*
 * Gives widgets their shared behaviour: properties by name, loading and saving, a clock, tree
 * paths, hit tests and sounds. A property name that is a path goes to another widget; other names
 * are tried in this class's table, the aliases, the extra params and the derived tables. SetOwner
 * links a function's cells to properties, and each Update then moves the clock, copies properties
 * into the function, calculates and writes the results back. Property calls may detach the widget,
 * so these steps keep checking m_functionReady.
 */
#include "widgets/core/abstract_widget.h"

#include "engine/core/engine_iface.h"
#include "engine/core/sound_cues.h"
#include "engine/foundation/convert.h"
#include "engine/foundation/log.h"
#include "engine/foundation/text.h"
#include "engine/services/params.h"
#include "widgets/core/widget_geometry.h"
#include "widgets/core/widget_path.h"
#include "widgets/core/window.h"
#include "widgets/functions/function.h"

namespace glint {

namespace {

constexpr std::string_view kTag = "widgets";
// An alias chain longer than this has come back to one of its names.
constexpr int kMaxAliasHops = 16;

} // namespace

// Counts the alias steps one lookup of this widget is inside; refused once there are too many.
class TAbstractWidget::AliasHop {
public:
    // The count sits in the widget because each alias step re-enters GetProperty or SetProperty;
    // the destructor takes it back even when a getter or setter throws.
    explicit AliasHop(TAbstractWidget& widget) : m_widget(widget) { ++m_widget.m_aliasHops; }
    ~AliasHop() { --m_widget.m_aliasHops; }
    AliasHop(const AliasHop&) = delete;
    AliasHop& operator=(const AliasHop&) = delete;

    // False, with one log line for the widget, when the chain has gone round.
    bool Allowed(std::string_view name)
    {
        // With "\a=b\b=a" a read of a steps to b, back to a and so on; sixteen steps pass, the
        // seventeenth is refused and the whole read gives null.
        if (m_widget.m_aliasHops <= kMaxAliasHops) return true;
        if (!m_widget.m_aliasLoopLogged) {
            m_widget.m_aliasLoopLogged = true;
            LogError(kTag, "widget \"" + m_widget.GetName() + "\": the alias \"" + std::string(name) +
                               "\" leads back to itself; it answers nothing");
        }
        return false;
    }

private:
    TAbstractWidget& m_widget;
};

TAbstractWidget::TAbstractWidget() = default;
TAbstractWidget::~TAbstractWidget() = default;

void TAbstractWidget::Init()
{
    TPropertyObject::Init();
    SetTagName("widget");
}

const TWidgetProperties& TAbstractWidget::ClassProperties()
{
    using W = TAbstractWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    // Built on the first call and shared by all widgets; the null parent ends the chain of tables.
    // A row without a setter, such as left, is read-only here, though a derived table may supply
    // one.
    static const TWidgetPropertyTable<W> table(
        nullptr,
        {
            // name, getter, setter; XML key, stored field, written when, default
            {"name", [](W& w) { return TVariant(w.GetName()); }, [](W& w, const TVariant& v) { w.SetName(v.ToText()); }},
            // The clock by name; the start time in XML, so a saved widget starts over.
            {"currenttime", P::Get<&W::GetCurrentTime>, P::Set<&W::SetCurrentTime>, "currenttime", &W::m_startTime,
             When::kNotDefault, 0},
            {"dead", P::Get<&W::GetDead>, P::Set<&W::SetDead>},
            {"paused", P::Get<&W::GetPaused>, P::Set<&W::SetPaused>, "paused", &W::m_paused, When::kNotDefault, false},
            {"visible", P::Get<&W::GetVisible>, P::Set<&W::SetVisible>},
            {"z", P::Get<&W::GetZ>, P::Set<&W::SetZ>},
            {"anchor_left", P::Get<&W::GetAnchorLeft>, P::Set<&W::SetAnchorLeft>},
            {"anchor_top", P::Get<&W::GetAnchorTop>, P::Set<&W::SetAnchorTop>},
            {"left", P::Get<&W::GetLeft>},
            {"top", P::Get<&W::GetTop>},
            {"width", P::Get<&W::GetWidth>},
            {"height", P::Get<&W::GetHeight>},
            {"enabled", P::Get<&W::GetEnabled>, P::Set<&W::SetEnabled>},
            {"tabstop", P::Get<&W::GetTabStop>, P::Set<&W::SetTabStop>},
            {"mousestop", P::Get<&W::GetMouseStop>, P::Set<&W::SetMouseStop>},
            {"timetolive", P::Get<&W::GetTimeToLive>, P::Set<&W::SetTimeToLive>, "timetolive", &W::m_timeToLive,
             When::kNotDefault, 0},
            {"time_rate", P::Get<&W::GetTimeRate>, P::Set<&W::SetTimeRate>, "time_rate", &W::m_timeRate,
             When::kNotDefault, 1.0},
            {"owner", [](W& w) { return TVariant(Ref<IWidgetOwner>(w.GetOwner())); }},
            {"transparentlevel", P::Get<&W::GetTransparentLevel>, P::Set<&W::SetTransparentLevel>, "transparentlevel",
             &W::m_transparentLevel, When::kNotDefault, 255},
            {"image", [](W& w) { return TVariant(w.GetImage()); }},
            {{}, nullptr, nullptr, "aliases", &W::m_aliases, When::kNotDefault, ""},
            {{}, nullptr, nullptr, "redefinedparams", &W::m_redefinedParams, When::kNotDefault, ""},
            {{}, nullptr, nullptr, "extraparams", TStoreFunctions<W>{&W::LoadExtraParams, &W::SaveExtraParams}},
            {{}, nullptr, nullptr, "sounds", TStoreFunctions<W>{&W::LoadSounds, &W::SaveSounds}},
            {{}, nullptr, nullptr, "function_widget", TStoreFunctions<W>{&W::LoadFunction, &W::SaveFunction}},
        });
    return table;
}

// --- property lookup ------------------------------------------------------------------------

std::optional<std::string> TAbstractWidget::AliasTarget(std::string_view name) const
{
    // The pair must be preceded by a backslash, the first one too: "x=y" alone is no alias.
    if (m_aliases.empty() || m_aliases.find("\\" + std::string(name) + "=") == std::string::npos)
        return std::nullopt;
    // An empty string is still an answer: callers stop on it, so a pair without a value hides an
    // extra param of the same name. The search text for title is "\title=", which a pair named
    // subtitle does not match.
    return FindParam(m_aliases, name).value_or(std::string());
}

// The first place that knows the name wins, so no alias or extra param can take over a name
// readable in this class's own table. An unknown name or a missing widget gives null, unlogged.
TVariant TAbstractWidget::GetProperty(std::string_view name)
{
    const TWidgetPathSplit split = SplitWidgetPath(name);
    if (!split.rest.empty()) {
        Ref<IWidget> target = FindWidget(split.head);
        return target ? target->GetProperty(split.rest) : TVariant::Null();
    }
    const TWidgetProperties& own = ClassProperties();
    if (const int row = own.FindGetter(name); row >= 0) return own.GetAt(*this, row);
    if (const std::optional<std::string> target = AliasTarget(name)) {
        // An alias to itself ends here, unlogged; longer rings are left to AliasHop.
        if (target->empty() || *target == name) return TVariant::Null();
        AliasHop hop(*this);
        return hop.Allowed(name) ? GetProperty(*target) : TVariant::Null();
    }
    if (m_extraParams && m_extraParams->Contains(name)) return m_extraParams->GetValue(name, TVariant::Null());
    // Goes from the most derived table upwards, so a subclass overrides its parents; the own table
    // was searched above and ends the walk.
    for (const TWidgetProperties* table = &GetPropertyTable(); table && table != &own; table = table->GetParent())
        if (const int row = table->FindGetter(name); row >= 0) return table->GetAt(*this, row);
    return TVariant::Null();
}

// Searches in the same order as GetProperty, but by setter. A name found nowhere is dropped
// silently; an extra param is written only if it exists already, while SetExtraParam creates one.
void TAbstractWidget::SetProperty(std::string_view name, const TVariant& value)
{
    const TWidgetPathSplit split = SplitWidgetPath(name);
    if (!split.rest.empty()) {
        if (Ref<IWidget> target = FindWidget(split.head)) target->SetProperty(split.rest, value);
        return;
    }
    const TWidgetProperties& own = ClassProperties();
    if (const int row = own.FindSetter(name); row >= 0) {
        own.SetAt(*this, row, value);
        return;
    }
    if (const std::optional<std::string> target = AliasTarget(name)) {
        if (target->empty() || *target == name) return;
        AliasHop hop(*this);
        if (hop.Allowed(name)) SetProperty(*target, value);
        return;
    }
    if (m_extraParams && m_extraParams->Contains(name)) {
        m_extraParams->SetValue(name, value);
        return;
    }
    for (const TWidgetProperties* table = &GetPropertyTable(); table && table != &own; table = table->GetParent()) {
        if (const int row = table->FindSetter(name); row >= 0) {
            table->SetAt(*this, row, value);
            return;
        }
    }
}

// Finds the table rows for a name once, so that GetLinked and SetLinked can skip the search.
// Paths, aliases and extra params get no row of their own and are looked up by name on each use,
// since what they lead to may change.
TPropertyLink TAbstractWidget::ResolveProperty(std::string_view name)
{
    TPropertyLink link{std::string(name)};
    if (!SplitWidgetPath(name).rest.empty()) return link;
    const TWidgetProperties& own = ClassProperties();
    if ((link.getRow = own.FindGetter(name)) >= 0) link.getTable = &own;
    if ((link.setRow = own.FindSetter(name)) >= 0) link.setTable = &own;
    // With only one half found, the other must still pass the alias check: left has a getter here,
    // but writing it may go to an alias.
    if (link.getTable && link.setTable) return link;
    // Aliases and extra params come before the derived tables, and their targets may change.
    if (AliasTarget(name) || (m_extraParams && m_extraParams->Contains(name))) return link;
    for (const TWidgetProperties* table = &GetPropertyTable(); table && table != &own; table = table->GetParent()) {
        if (!link.getTable && (link.getRow = table->FindGetter(name)) >= 0) link.getTable = table;
        if (!link.setTable && (link.setRow = table->FindSetter(name)) >= 0) link.setTable = table;
    }
    return link;
}

TVariant TAbstractWidget::GetLinked(const TPropertyLink& link)
{
    return link.getTable ? link.getTable->GetAt(*this, link.getRow) : GetProperty(link.name);
}

void TAbstractWidget::SetLinked(const TPropertyLink& link, const TVariant& value)
{
    if (link.setTable) link.setTable->SetAt(*this, link.setRow, value);
    else SetProperty(link.name, value);
}

void TAbstractWidget::SetExtraParam(std::string_view name, const TVariant& value)
{
    if (!m_extraParams) m_extraParams = NewParams();
    m_extraParams->SetValue(name, value);
}

// --- persistence ----------------------------------------------------------------------------

void TAbstractWidget::LoadFromStorage(IHierStorage* element)
{
    TPropertyObject::LoadFromStorage(element);
    GetPropertyTable().LoadChain(*this, element);
    // The table loads the saved time into m_startTime alone, so the clock has to be set from it
    // after the load.
    m_currentTime = m_startTime;
    // The aliases may be new ones, so a loop may be logged again.
    m_aliasLoopLogged = false;
}

void TAbstractWidget::SaveToStorage(IHierStorage* element)
{
    TPropertyObject::SaveToStorage(element);
    GetPropertyTable().SaveChain(*this, element);
}

void TAbstractWidget::ReleaseReferences()
{
    // Comes before the resets, because unbinding still calls Detach on the function.
    UnbindFunction();
    m_extraParams.Reset();
    m_sounds.Reset();
    m_function.Reset();
    TPropertyObject::ReleaseReferences();
}

void TAbstractWidget::LoadExtraParams(TAbstractWidget& widget, IHierStorage* element, std::string_view key)
{
    widget.m_extraParams.Reset();
    const std::string text = ReadTextAttr(element, key, "");
    if (text.empty()) return;
    widget.m_extraParams = NewParams();
    for (const TTextPair& pair : ParsePairs(text)) widget.m_extraParams->SetValue(pair.name, TVariant(pair.value));
}

void TAbstractWidget::SaveExtraParams(TAbstractWidget& widget, IHierStorage* element, std::string_view key)
{
    if (!widget.m_extraParams) return;
    std::string text;
    for (int i = 0; i < widget.m_extraParams->GetCount(); ++i) {
        Ref<IParam> param = widget.m_extraParams->GetParam(TVariant(i));
        if (param) text += "\\" + param->GetName() + "=" + param->GetValue().ToText();
    }
    WriteTextAttr(element, key, text, !text.empty());
}

void TAbstractWidget::LoadSounds(TAbstractWidget& widget, IHierStorage* element, std::string_view key)
{
    widget.m_sounds = LoadOptionalChild<TSoundCollection>(element, key);
}

void TAbstractWidget::SaveSounds(TAbstractWidget& widget, IHierStorage* element, std::string_view key)
{
    if (widget.m_sounds) (void)SaveAsChild(widget.m_sounds.Get(), element, key);
}

// Unbinds the old function while it is still held, then replaces it. The new one is not bound
// here; that waits for SetOwner, since its links may name widgets reached through the owner.
void TAbstractWidget::LoadFunction(TAbstractWidget& widget, IHierStorage* element, std::string_view key)
{
    widget.UnbindFunction();
    widget.m_function.Reset();
    if (!element || element->GetChildCount(key) == 0) return;
    Ref<TAbstractObject> created = CreateTypedFromChild(element, key, 0);
    widget.m_function = Query<IFunction>(created);
    if (!widget.m_function) {
        Ref<IHierStorage> child = element->GetChild(key, 0);
        LogError(kTag, "widget \"" + widget.GetName() + "\": \"" + ReadTextAttr(child.Get(), "type", "") +
                           "\" is not a function kind; the widget runs without a function");
    }
}

void TAbstractWidget::SaveFunction(TAbstractWidget& widget, IHierStorage* element, std::string_view key)
{
    if (widget.m_function) (void)SaveAsChild(widget.m_function.Get(), element, key);
}

// --- owner, time and the bound function -------------------------------------------------------

void TAbstractWidget::SetOwner(IWidgetOwner* owner)
{
    // Comes first: redefined params and links may use ".." or "window:", which FindWidget resolves
    // through m_owner. The params are applied before the function runs, so it reads the new
    // values. Detach, not a null owner, is what unbinds the function.
    m_owner = owner;
    ApplyRedefinedParams();
    if (!m_function) return;
    m_function->SetOwner(nullptr);
    BindFunction();
    PrepareFunction();
    RunFunction();
}

// Keeps the function itself, so a later SetOwner binds it again. Unbinding comes first, while the
// owner is still there for the function's Detach.
void TAbstractWidget::Detach()
{
    UnbindFunction();
    m_owner = nullptr;
}

// In a pair such as "\timetolive=delay" the right side names the property to read and the left one
// the property to set. Pairs run in order, so a later one sees what an earlier one wrote; one that
// throws does not stop the rest.
void TAbstractWidget::ApplyRedefinedParams()
{
    if (m_redefinedParams.empty()) return;
    for (const TTextPair& pair : ParsePairs(m_redefinedParams)) {
        try {
            SetProperty(pair.name, GetProperty(pair.value));
        } catch (const std::exception& error) {
            LogError(kTag, "widget \"" + GetName() + "\": redefined param \"" + pair.name + "\" skipped: " +
                               error.what());
        }
    }
}

// Needs a function to be present. Cells without a link name get no entry, so each entry carries
// its row: links on rows 0 and 2 give two entries, holding 0 and 2. The ready flag goes up last,
// once both lists are complete.
void TAbstractWidget::BindFunction()
{
    m_resultCells.clear();
    m_inputCells.clear();
    // The cells' link names are fixed once the function is set up; look them up once.
    for (int row = 0; row < m_function->GetResultCount(); ++row) {
        std::string name = m_function->GetParamLinkName(0, row);
        if (!name.empty()) m_resultCells.push_back({row, ResolveProperty(name)});
    }
    for (int row = 0; row < m_function->GetInputCount(); ++row) {
        std::string name = m_function->GetParamLinkName(1, row);
        if (!name.empty()) m_inputCells.push_back({row, ResolveProperty(name)});
    }
    m_functionReady = true;
}

// May be called repeatedly: the function's Detach runs only if it was bound. Dropping the flag and
// emptying the lists also stops a read or write loop that is still on the stack.
void TAbstractWidget::UnbindFunction()
{
    if (m_functionReady && m_function) m_function->Detach();
    m_functionReady = false;
    m_resultCells.clear();
    m_inputCells.clear();
}

void TAbstractWidget::ReadFunctionInputs(IFunction& function)
{
    // Result cells are loaded too, before the inputs, so the function starts from the properties'
    // present values. A null, empty or non-numeric property leaves its cell as it was.
    const auto read = [&](const std::vector<TBoundCell>& cells, bool results) {
        // By index: a property read may detach the widget and clear the cells.
        for (std::size_t i = 0; i < cells.size() && m_functionReady; ++i) {
            const TBoundCell cell = cells[i];
            const TVariant value = GetLinked(cell.link);
            if (value.IsEmptyOrNull()) continue;
            const std::optional<double> number = value.ToFloat();
            if (!number) continue;
            if (results) function.SetResult(cell.row, static_cast<float>(*number));
            else function.SetInput(cell.row, static_cast<float>(*number));
        }
    };
    read(m_resultCells, true);
    read(m_inputCells, false);
}

void TAbstractWidget::WriteFunctionResults(IFunction& function)
{
    for (std::size_t i = 0; i < m_resultCells.size() && m_functionReady; ++i) {
        const TBoundCell cell = m_resultCells[i];
        SetLinked(cell.link, TVariant(static_cast<double>(function.GetResult(cell.row))));
    }
}

void TAbstractWidget::RunFunction()
{
    if (!m_functionReady) return;
    const Ref<IFunction> function = m_function; // held: a property write may release it
    ReadFunctionInputs(*function);
    // Reading may have unbound the function; it must not be calculated or written back then.
    if (!m_functionReady) return;
    function->Calculate();
    WriteFunctionResults(*function);
}

void TAbstractWidget::PrepareFunction()
{
    if (!m_functionReady) return;
    const Ref<IFunction> function = m_function;
    ReadFunctionInputs(*function);
    if (!m_functionReady) return;
    function->Prepare();
    WriteFunctionResults(*function);
}

// At a rate of 1.0 dt goes through untouched. Otherwise each step is rounded on its own and the
// remainder is not carried: 16 at 0.7 is 11.2, so the clock moves by 11.
void TAbstractWidget::Advance(int32_t dt)
{
    if (m_timeRate == 1.0) Update(dt);
    else Update(RoundHalfEven(static_cast<double>(dt) * m_timeRate));
}

void TAbstractWidget::Update(int32_t dt)
{
    m_updated = true;
    m_currentTime = SaturatedInt32(int64_t{m_currentTime} + dt);
    // A value of 0 or less means no limit. With a limit of 1000, a clock of 990 and a step of 16
    // give 1006 and the widget is marked dead; its function still runs in this update, and reads
    // the new time.
    if (m_timeToLive > 0 && m_currentTime >= m_timeToLive) SetDead(true);
    RunFunction();
}

// Starts from 0, not from the saved start time. Prepare comes before the zero-length Update, which
// runs the function once so that its results already fit time 0.
void TAbstractWidget::Restart()
{
    m_currentTime = 0;
    SetPaused(false);
    PrepareFunction();
    Update(0);
}

// Update writes m_currentTime directly, so the plain passing of time asks for no redraw here; a
// jump through this setter does.
void TAbstractWidget::SetCurrentTime(int32_t time)
{
    if (time != m_currentTime) SetNeedRedraw(true);
    m_currentTime = time;
}

// Hiding also pauses. The visible property calls SetVisible alone, without the SetPaused call made
// here.
void TAbstractWidget::Show(bool visible)
{
    SetVisible(visible);
    SetPaused(!visible);
}

// --- paths and geometry -----------------------------------------------------------------------

Ref<IWidget> TAbstractWidget::GetChild(const TVariant&) { return nullptr; }

// Works off one step of the path and hands the rest on; an empty path is this widget. Steps
// through ".." and "window:" give null without an owner. GetChild finds nothing in this class, so
// child names need a derived class that overrides it.
Ref<IWidget> TAbstractWidget::FindWidget(std::string_view path)
{
    if (path.empty()) return Ref<IWidget>(static_cast<IWidget*>(this));
    const TWidgetPathSplit split = SplitWidgetPath(path);
    if (split.head == ".") return FindWidget(split.rest);
    if (split.head == "..") return m_owner ? m_owner->FindWidget(split.rest) : nullptr;
    if (split.head == "window:") {
        IWindow* window = m_owner ? m_owner->GetWindow() : nullptr;
        return window ? window->FindWidget(split.rest) : nullptr;
    }
    Ref<IWidget> child = GetChild(ChildKeyOf(split.head));
    if (!child || split.rest.empty()) return child;
    return child->FindWidget(split.rest);
}

TPoint TAbstractWidget::ScreenToLocal(TPoint point) { return m_owner ? m_owner->ScreenToClient(point) : point; }

TRect TAbstractWidget::GetBounds() { return BoundsAt(GetLeft(), GetTop(), GetWidth(), GetHeight()); }

void TAbstractWidget::SetTransparentLevel(uint8_t level)
{
    if (level != m_transparentLevel) SetNeedRedraw(true);
    m_transparentLevel = level;
}

Ref<IWidget> TAbstractWidget::WidgetAt(TPoint point)
{
    if (GetVisible() && GetMouseStop() && PointInside(point, false)) return Ref<IWidget>(static_cast<IWidget*>(this));
    return nullptr;
}

bool TAbstractWidget::PointInside(TPoint point, bool ignoreVisibility)
{
    return (GetVisible() || ignoreVisibility) && PointInBounds(point, GetBounds());
}

void TAbstractWidget::EndFrame(bool, bool)
{
    m_updated = false;
    m_invalidated = false;
}

// --- sounds -----------------------------------------------------------------------------------

AudioHandle TAbstractWidget::PlaySound(std::string_view name, bool override, int32_t pan, int32_t volume)
{
    Ref<ISound> cue = m_sounds ? m_sounds->GetSound(TVariant(name)) : nullptr;
    // Null covers each reason for silence: no sounds, an unknown name, no owner or no engine.
    IEngine* engine = cue && m_owner ? m_owner->GetEngine() : nullptr;
    if (!engine) return kNoAudioHandle;
    if (!override) return engine->PlaySound(cue.Get());
    // The cue belongs to the collection and serves later plays too, so the override is put on it
    // for this call only and then taken back. The engine must pick up pan and volume before
    // PlaySound returns.
    const int32_t savedPan = cue->GetPan();
    const int32_t savedVolume = cue->GetVolume();
    cue->SetPan(pan);
    cue->SetVolume(volume);
    const AudioHandle channel = engine->PlaySound(cue.Get());
    cue->SetPan(savedPan);
    cue->SetVolume(savedVolume);
    return channel;
}

void TAbstractWidget::StopSound(std::string_view name)
{
    Ref<ISound> cue = m_sounds ? m_sounds->GetSound(TVariant(name)) : nullptr;
    IEngine* engine = cue && m_owner ? m_owner->GetEngine() : nullptr;
    if (engine) engine->StopSound(cue.Get());
}

} // namespace glint
