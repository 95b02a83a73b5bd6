#include "widgets/visual/rect_widget.h"

#include "engine/core/engine_iface.h"
#include "widgets/core/widget_geometry.h"
#include "widgets/visual/visual_store.h"

namespace glint {

const TWidgetProperties& TRectWidget::ClassProperties()
{
    using W = TRectWidget;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TSingleWidget::ClassProperties(),
        {
            {"color", nullptr,
             [](W& w, const TVariant& v) {
                 if (const std::optional<uint32_t> colour = ColourArgument(v)) w.SetColor(*colour);
             },
             "color", &W::m_color, When::kAlways, 0},
        });
    return table;
}

void TRectWidget::SetColor(uint32_t colour)
{
    if (colour != m_color) SetNeedRedraw(true);
    m_color = colour;
}

void TRectWidget::Draw(ISurface* surface, int32_t x, int32_t y)
{
    IWidgetOwner* owner = GetOwner();
    IEngine* engine = owner ? owner->GetEngine() : nullptr;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    if (!engine || !surface || width <= 0 || height <= 0) return;
    if (!SizeFitsPicture(width, height, GetName(), "a box", m_refusedSize)) return;
    if (!m_mask) m_mask = engine->CreateSurface();
    if (!m_mask) return;
    // A mask without alpha is never read: only its size counts, so one serves every draw.
    if (m_mask->GetWidth() != width || m_mask->GetHeight() != height) {
        m_mask->SetHasAlpha(false);
        m_mask->SetSize(width, height);
    }
    surface->DrawColor(m_color, m_mask.Get(), {0, 0, width, height}, BoundsAt(x, y, width, height),
                       GetTransparentLevel(), kBlendNormal);
}

void TRectWidget::ReleaseReferences()
{
    m_mask.Reset();
    TSingleWidget::ReleaseReferences();
}

} // namespace glint
