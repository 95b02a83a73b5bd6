// A decorate widget wraps exactly one child (from its "widgets" element, or the "widget"
// property) and changes how it is timed, drawn or placed; a plain one draws nothing and has no
// size. A behaviour widget takes the geometry of its child and draws it: the base of the
// appearance effects.
#pragma once

#include "widgets/core/container_widget.h"

namespace glint {

class TDecorateWidget : public TContainerWidget {
public:
    TDecorateWidget() = default;
    // The child is detached first: if it outlives this widget it keeps no link to it.
    ~TDecorateWidget() override;
    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    IWidget* GetChildWidget() const { return m_child.Get(); }
    // The old child is detached; the new one gets this widget as owner. A widget that is this
    // one or one of its owners is refused with a log line: it would contain itself.
    void SetChildWidget(Ref<IWidget> child);

    void SetOwner(IWidgetOwner* owner) override;
    void Detach() override;
    // Its own clock, then the child's Advance unless the child is paused (a dead child stays).
    void Update(int32_t dt) override;
    void Invalidate() override;
    void Restart() override;
    void Resume() override;
    void Pause() override;
    // Any key answers the child.
    Ref<IWidget> GetChild(const TVariant& key) override;
    Ref<IWidget> WidgetAt(TPoint point) override;
    void ReleaseReferences() override;

private:
    static void LoadChild(TDecorateWidget& widget, IHierStorage* element, std::string_view key);
    static void SaveChild(TDecorateWidget& widget, IHierStorage* element, std::string_view key);

    Ref<IWidget> m_child;
};

class TBehaviourWidget : public TDecorateWidget {
public:
    // anchor + the child's left and top; the child's size (0 without child).
    double GetLeft() override;
    double GetTop() override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    // The child's bounds shifted by the rounded anchor: where the child is drawn. (Rounding the
    // sum of the two anchors could miss the drawn picture by a pixel.)
    TRect GetBounds() override;
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    // The child reports first; when it did, this widget reports its own rectangles too.
    void EndFrame(bool forceOld, bool forceNew) override;
};

} // namespace glint
