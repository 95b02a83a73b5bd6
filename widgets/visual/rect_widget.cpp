/*
 * Fills the widget's box with a colour by drawing it through an opaque mask surface taken from the
 * owner's engine. The mask is made at the first draw that needs it, resized when the box calls for
 * it, and dropped by ReleaseReferences, after which a later draw makes a new one.
 */
#include "widgets/visual/rect_widget.h"

#include <algorithm>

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
                 // A value that yields no colour leaves the present one in place.
                 if (const std::optional<uint32_t> colour = ColourArgument(v)) w.SetColor(*colour);
             },
             "color", &W::m_color, When::kAlways, 0},
        });
    return table;
}

void TRectWidget::SetColor(uint32_t colour)
{
    // The comparison has to precede the assignment, or a change would never be noticed.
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
    // A mask without alpha is never read: only its size counts. So one band of rows serves
    // every draw, drawn down the box, in place of a full-size mask that only holds memory (a
    // screen-sized fade would pin megabytes).
    constexpr int32_t kBandRows = 32;
    const int32_t bandRows = std::min(height, kBandRows);
    // Heights of 32 rows and more share one band size, so a box growing from 100 to 200 rows keeps
    // its mask, while a new width resizes it.
    if (m_mask->GetWidth() != width || m_mask->GetHeight() != bandRows) {
        m_mask->SetHasAlpha(false);
        m_mask->SetSize(width, bandRows);
    }
    const TRect box = BoundsAt(x, y, width, height);
    // The last band is cut to what remains: 70 rows are drawn as 32, 32 and 6. The counter has 64
    // bits because stepping past a bottom edge near the 32-bit limit would overflow.
    for (int64_t top = box.top; top < box.bottom; top += bandRows) {
        const int32_t rows = static_cast<int32_t>(std::min<int64_t>(bandRows, box.bottom - top));
        const TRect band{box.left, static_cast<int32_t>(top), box.right, static_cast<int32_t>(top + rows)};
        surface->DrawColor(m_color, m_mask.Get(), {0, 0, width, rows}, band, GetTransparentLevel(), kBlendNormal);
    }
}

void TRectWidget::ReleaseReferences()
{
    m_mask.Reset();
    TSingleWidget::ReleaseReferences();
}

} // namespace glint
