// Group widgets hold any number of children in a widget collection, in z order, plus their own
// widget factories. TVisualGroupWidget ("group_widget") is the group most containers of the
// program derive from: its bounds are the union of its visible children, it draws them in z
// order, hit-tests them from the top and may keep a cached picture of itself.
#pragma once

#include "widgets/core/container_widget.h"
#include "widgets/core/widget_collection.h"
#include "widgets/core/widget_factory.h"

namespace glint {

class TGroupWidget : public TContainerWidget {
public:
    TGroupWidget();
    // The children are detached first: one that outlives the group keeps no link to it.
    ~TGroupWidget() override;
    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    TWidgetCollection* GetChildren() const { return m_children.Get(); }
    IWidgetFactoryCollection* GetFactories() const { return m_factories.Get(); }

    void SetOwner(IWidgetOwner* owner) override;
    void Detach() override;
    // Its own clock, then UpdateChildren.
    void Update(int32_t dt) override;
    // The children's update pass, then their removal of the dead.
    virtual void UpdateChildren(int32_t dt);
    void Restart() override;
    void Resume() override;
    void Pause() override;
    void Invalidate() override;
    IWidgetCollection* GetWidgets() override { return m_children.Get(); }
    Ref<IWidget> GetChild(const TVariant& key) override;
    // Sorts the children, has them report (forced as the group moved, appeared, disappeared or
    // must be redrawn), then reports itself; invalidated when either posted.
    void EndFrame(bool forceOld, bool forceNew) override;
    // A factory of its own first, then the owner's.
    Ref<IWidget> CreateWidgetFromFactory(std::string_view name, IParamCollection* params) override;
    void ReleaseReferences() override;

private:
    static void LoadChildren(TGroupWidget& group, IHierStorage* element, std::string_view key);
    static void SaveChildren(TGroupWidget& group, IHierStorage* element, std::string_view key);
    static void LoadFactories(TGroupWidget& group, IHierStorage* element, std::string_view key);
    static void SaveFactories(TGroupWidget& group, IHierStorage* element, std::string_view key);

    Ref<TWidgetCollection> m_children;
    Ref<TWidgetFactoryCollection> m_factories;
};

class TVisualGroupWidget : public TGroupWidget {
public:
    static constexpr std::string_view kTypeKey = "group_widget";

    TVisualGroupWidget();
    ~TVisualGroupWidget() override;

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    bool GetCaching() const { return m_caching; }
    // Stores the flag, then Invalidate: the cache is made or dropped.
    void SetCaching(bool caching);
    ISurface* GetCacheSurface() const { return m_cache.Get(); }

    // The union of the visible children's bounds, shifted by the rounded anchor; the empty
    // rectangle at the anchor without a visible child. While a cache is drawn, the cached
    // picture's size at that union's corner: where the picture lands.
    TRect GetBounds() override;
    double GetLeft() override;
    double GetTop() override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    // The visible children in z order, or the cached picture alone (at the group's
    // transparentlevel) while caching.
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    // NOTE: a caching group shows changes of its children only once it is invalidated.
    void Invalidate() override;
    // A caching group whose children move or resize at run time draws its picture elsewhere:
    // it then reports as a moved widget.
    void EndFrame(bool forceOld, bool forceNew) override;
    Ref<IWidget> WidgetAt(TPoint point) override;
    bool PointInside(TPoint point, bool ignoreVisibility) override;

private:
    bool m_caching = false;
    Ref<ISurface> m_cache;
    bool m_returnSelfByPos = false;
    TRect m_reportedBounds; // at the last end of frame
    bool m_reportedCached = false;
};

} // namespace glint
