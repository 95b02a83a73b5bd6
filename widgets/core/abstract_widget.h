// TAbstractWidget, the base of every widget: properties by name (with paths, aliases and extra
// params), the widget's clock, the animation function bound to its properties, its sounds,
// loading and saving. TVisualWidget and TSingleWidget (visual_widget.h) add the geometry and
// the end-of-frame report.
//
// How a derived class is written:
// - Properties: declare a table (property_table.h) in a static ClassProperties() whose parent
//   is the parent class's ClassProperties(), and override GetPropertyTable() to answer it.
//   GetProperty, SetProperty, loading and saving then find the rows; a class that needs another
//   lookup order overrides GetProperty, SetProperty and ResolveProperty together.
// - Loading and saving: rows with an XML key load and save themselves. Override LoadFromStorage
//   (calling the inherited one first) only for work after loading.
// - Time: override Update(dt), calling the inherited Update first (clock, time to live, the
//   bound function), then do the widget's own per-frame work. Never override Advance. A widget
//   that drives parts it holds through an interface extending IWidget calls their Update.
// - Drawing: override Draw (visual_widget.h). TVisualWidget's bounds are the rounded anchor
//   plus GetWidth and GetHeight; a widget that draws elsewhere overrides GetBounds, so that the
//   bounds cover every pixel it draws (containers skip children whose bounds miss the dirty
//   region). GetImage, the snapshot, then works through Draw.
// - Reporting: a change of the picture calls SetNeedRedraw(true) (or Invalidate); a change of
//   anchor or size sets geometry-changed (TVisualWidget::SetGeometryChanged). EndFrame then
//   posts the rectangles; a class that draws parts of its own that report override EndFrame,
//   reporting them first (see TBehaviourWidget, TGroupWidget).
// - Registration: a class that data names declares static constexpr kTypeKey and is listed in
//   RegisterWidgetClasses (widgets_module.h) or its own module's registration function.
// - Tests: a family adds its widgets as kinds of the dirty-region checker
//   (tests/widgets/support/dirty_checker.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/persist.h"
#include "widgets/core/property_table.h"
#include "widgets/core/widget.h"

namespace glint {

class IFunction;
class IParamCollection;
class TAbstractWidget;

using TWidgetProperties = TPropertyTableOf<TAbstractWidget>;
template <class W>
using TWidgetPropertyTable = TPropertyTable<W, TAbstractWidget>;

// A property name resolved once, for the bound function's per-frame reads and writes: the rows
// that answer it, or the name alone where the lookup has to run at each call (paths, aliases,
// extra params and names nobody answers yet).
struct TPropertyLink {
    std::string name;
    const TWidgetProperties* getTable = nullptr;
    int getRow = -1;
    const TWidgetProperties* setTable = nullptr;
    int setRow = -1;
};

class TAbstractWidget : public TPropertyObject, public virtual IWidget {
public:
    TAbstractWidget();
    ~TAbstractWidget() override;
    void Init() override;
    // Widgets take nothing from an init string.
    void SetInitParam(const std::string&, const std::string&) override {}

    // --- Properties. The lookup: a name with a path asks the widget it names; then this
    // class's table; then the aliases; then the extra params; then the derived classes'
    // tables, the most derived first.
    TVariant GetProperty(std::string_view name) override;
    void SetProperty(std::string_view name, const TVariant& value) override;
    static const TWidgetProperties& ClassProperties();
    virtual const TWidgetProperties& GetPropertyTable() const { return ClassProperties(); }
    // Where the lookup finds the name now, for reading and for writing.
    virtual TPropertyLink ResolveProperty(std::string_view name);
    TVariant GetLinked(const TPropertyLink& link);
    void SetLinked(const TPropertyLink& link, const TVariant& value);

    // --- Persistence
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    // Drops extraparams, sounds and the function.
    void ReleaseReferences() override;

    // --- IWidget
    void SetOwner(IWidgetOwner* owner) override;
    void Detach() override;
    void Invalidate() override { SetNeedRedraw(true); }
    IWidgetOwner* GetOwner() const override { return m_owner; }
    bool GetDead() const override { return m_dead; }
    void SetDead(bool dead) override { m_dead = dead; }
    bool GetPaused() const override { return m_paused; }
    void SetPaused(bool paused) override { m_paused = paused; }
    bool GetUpdated() const override { return m_updated; }
    void SetUpdated(bool updated) override { m_updated = updated; }
    void Advance(int32_t dt) final;
    void Update(int32_t dt) override;
    void Restart() override;
    void Resume() override { SetPaused(false); }
    void Pause() override { SetPaused(true); }
    IWidgetCollection* GetWidgets() override { return nullptr; }
    Ref<IWidget> FindWidget(std::string_view path) override;
    bool GetVisible() const override { return false; }
    void SetVisible(bool) override {}
    int32_t GetZ() const override { return -1; }
    void SetZ(int32_t) override {}
    double GetAnchorLeft() const override { return 0; }
    void SetAnchorLeft(double) override {}
    double GetAnchorTop() const override { return 0; }
    void SetAnchorTop(double) override {}
    TPoint ScreenToLocal(TPoint point) override;
    double GetLeft() override { return 0; }
    double GetTop() override { return 0; }
    int32_t GetWidth() override { return 0; }
    int32_t GetHeight() override { return 0; }
    TRect GetBounds() override;
    uint8_t GetTransparentLevel() const override { return m_transparentLevel; }
    void SetTransparentLevel(uint8_t level) override;
    void Draw(ISurface*, int32_t, int32_t) override {}
    Ref<ISurface> GetImage() override { return nullptr; }
    bool GetEnabled() const override { return false; }
    void SetEnabled(bool) override {}
    bool GetTabStop() const override { return false; }
    void SetTabStop(bool) override {}
    bool GetMouseStop() const override { return false; }
    void SetMouseStop(bool) override {}
    Ref<IWidget> WidgetAt(TPoint point) override;
    bool PointInside(TPoint point, bool ignoreVisibility) override;
    void CaptureLost() override {}
    void FocusLost() override {}
    void FocusGot() override {}
    bool MouseEvent(uint32_t, TPoint, uintptr_t) override { return false; }
    bool KeyEvent(uint32_t, uintptr_t, intptr_t) override { return false; }
    AudioHandle PlaySound(std::string_view name, bool override, int32_t pan, int32_t volume) override;
    void StopSound(std::string_view name) override;
    ISoundCollection* GetSounds() override { return m_sounds.Get(); }
    void Notify(int32_t) override {}
    void EndFrame(bool forceOld, bool forceNew) override;
    bool WasVisible() const override { return false; }
    bool GetNeedRedraw() const override { return m_needRedraw; }
    void SetNeedRedraw(bool needRedraw) override { m_needRedraw = needRedraw; }
    bool GetInvalidated() const override { return m_invalidated; }
    void Show(bool visible) override;
    void SetExtraParam(std::string_view name, const TVariant& value) override;

    // A child by name (text) or index (integer); containers answer theirs.
    virtual Ref<IWidget> GetChild(const TVariant& key);

    // The clock ("currenttime"): negative while the widget has not started.
    int32_t GetCurrentTime() const { return m_currentTime; }
    void SetCurrentTime(int32_t time);
    int32_t GetTimeToLive() const { return m_timeToLive; }
    void SetTimeToLive(int32_t time) { m_timeToLive = time; }
    double GetTimeRate() const { return m_timeRate; }
    void SetTimeRate(double rate) { m_timeRate = rate; }
    IFunction* GetFunction() const { return m_function.Get(); }
    IParamCollection* GetExtraParams() const { return m_extraParams.Get(); }

protected:
    // The bound function: read its inputs, calculate (or prepare), write its results. Nothing
    // until the widget has been given an owner.
    void RunFunction();
    void PrepareFunction();

    // The report flags that TVisualWidget's end of frame drives.
    bool m_firstReport = true;
    bool m_invalidated = false;

private:
    class AliasHop;
    struct TBoundCell {
        int row;
        TPropertyLink link;
    };

    // nothing: no alias of that name; else the target (empty when the pair has none).
    std::optional<std::string> AliasTarget(std::string_view name) const;
    void ApplyRedefinedParams();
    void BindFunction();
    void UnbindFunction();
    void ReadFunctionInputs(IFunction& function);
    void WriteFunctionResults(IFunction& function);

    static void LoadExtraParams(TAbstractWidget& widget, IHierStorage* element, std::string_view key);
    static void SaveExtraParams(TAbstractWidget& widget, IHierStorage* element, std::string_view key);
    static void LoadSounds(TAbstractWidget& widget, IHierStorage* element, std::string_view key);
    static void SaveSounds(TAbstractWidget& widget, IHierStorage* element, std::string_view key);
    static void LoadFunction(TAbstractWidget& widget, IHierStorage* element, std::string_view key);
    static void SaveFunction(TAbstractWidget& widget, IHierStorage* element, std::string_view key);

    bool m_needRedraw = false;
    IWidgetOwner* m_owner = nullptr; // not owned; dropped by Detach
    bool m_dead = false;
    bool m_paused = false;
    bool m_updated = false;
    uint8_t m_transparentLevel = 0; // loading makes it 255
    int32_t m_startTime = 0;         // "currenttime" as loaded, and as saved
    int32_t m_currentTime = 0;
    int32_t m_timeToLive = 0;        // 0: unlimited
    double m_timeRate = 1.0;
    Ref<ISoundCollection> m_sounds;
    Ref<IFunction> m_function;
    std::string m_aliases;           // \alias=target pairs
    Ref<IParamCollection> m_extraParams;
    std::string m_redefinedParams;   // \target=source pairs, applied by SetOwner

    bool m_functionReady = false;    // the function has been set up by SetOwner
    std::vector<TBoundCell> m_resultCells;
    std::vector<TBoundCell> m_inputCells;
    int m_aliasHops = 0;
    bool m_aliasLoopLogged = false;
};

} // namespace glint
