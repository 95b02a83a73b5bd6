#include "widgets/transform/masks/masked_widget.h"

#include "engine/core/engine_iface.h"
#include "engine/core/resource.h"
#include "engine/foundation/log.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

const TWidgetProperties& TMaskedSurfaceWidget::ClassProperties()
{
    using W = TMaskedSurfaceWidget;
    static const TWidgetPropertyTable<W> table(
        &TTransformWidget::ClassProperties(),
        {
            {{}, nullptr, nullptr, "resourcename", &W::m_resourceName, TSaveWhen::kAlways, ""},
        });
    return table;
}

void TMaskedSurfaceWidget::SetResourceName(std::string name)
{
    if (name == m_resourceName) return;
    m_resourceName = std::move(name);
    m_missingLogged = false;
    RequestRepaint();
}

int32_t TMaskedSurfaceWidget::GetWidth()
{
    IWidget* child = GetChildWidget();
    return child ? child->GetWidth() : 0;
}

int32_t TMaskedSurfaceWidget::GetHeight()
{
    IWidget* child = GetChildWidget();
    return child ? child->GetHeight() : 0;
}

void TMaskedSurfaceWidget::Render(ISurface& cache)
{
    IEngine* engine = GetEngine();
    if (!engine) return;
    const Ref<IImageResource> image = Query<IImageResource>(engine->GetResource(m_resourceName));
    const Ref<ISurface> mask = image ? image->GetSurface() : nullptr;
    if (!mask) {
        // Said once per name: the cache is rendered again whenever the child changes.
        if (!m_missingLogged) {
            m_missingLogged = true;
            LogError("widgets", "widget \"" + GetName() + "\": the mask \"" + m_resourceName +
                                    "\" is no image resource with a picture; nothing is drawn");
        }
        return;
    }
    IWidget* child = GetChildWidget();
    const Ref<ISurface> snapshot = child->GetImage();
    if (!snapshot) return;
    // NOTE: the source rectangle is the child's bounds as they stand, so a child whose bounds do
    // not start at (0, 0) is read from that offset of its snapshot.
    const TRect bounds = child->GetBounds();
    cache.DrawMasked(snapshot.Get(), bounds, mask.Get(), {0, 0, mask->GetWidth(), mask->GetHeight()},
                     {0, 0, SaturatedInt32(bounds.Width()), SaturatedInt32(bounds.Height())});
}

} // namespace glint
