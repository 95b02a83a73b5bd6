/*
 * Keeps a sprite's look in one surface, built from its colour and its current size. Changes of
 * colour or size end in Fill, a picture given from outside replaces the surface until the next
 * Fill, and Draw copies whatever surface is there. Since Fill reads the size, both sides have to
 * be set before it runs.
 */
#include "scene_sprite.h"

#include <algorithm>

#include "engine/foundation/registry.h"

namespace glint::test {

const TWidgetProperties& TSceneSprite::ClassProperties()
{
    using W = TSceneSprite;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TSingleWidget::ClassProperties(),
        {
            {"color", [](W& w) { return TVariant(static_cast<int32_t>(w.m_colour)); },
             [](W& w, const TVariant& v) {
                 // A value that does not convert to an integer leaves the present colour and
                 // picture alone.
                 if (const auto colour = v.ToInt()) w.Fill(static_cast<uint32_t>(*colour));
             },
             "color", &W::m_colour, When::kAlways, 0},
            {"blend", [](W& w) { return TVariant(w.m_blend); },
             [](W& w, const TVariant& v) {
                 if (const auto mode = v.ToInt()) w.SetBlendMode(*mode);
             },
             "blend", &W::m_blend, When::kNotDefault, 0},
        });
    return table;
}

void TSceneSprite::LoadFromStorage(IHierStorage* element)
{
    // The base reads the stored properties first, so the box is built from the colour and size
    // that stand once loading has ended.
    TSingleWidget::LoadFromStorage(element);
    Fill(m_colour);
}

void TSceneSprite::Fill(uint32_t colour)
{
    m_colour = colour;
    Ref<TSurface> picture = Create<TSurface>();
    // Only the picture is clamped: a widget 1000 wide keeps that width but gets, and draws, a box
    // 256 wide, and a negative side gives an empty one.
    picture->SetSize(std::clamp(GetWidth(), 0, kMaxSide), std::clamp(GetHeight(), 0, kMaxSide));
    picture->SetHasAlpha(colour >> 24 != 0xFF);
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x) picture->ScanLine(y)[x] = colour;
    m_picture = picture;
    SetNeedRedraw(true);
}

void TSceneSprite::SetPicture(Ref<TSurface> picture)
{
    m_picture = std::move(picture);
    // The base setters are called by name because this class's own would run Fill and replace the
    // picture just set.
    TSingleWidget::SetWidth(m_picture ? m_picture->GetWidth() : 0);
    TSingleWidget::SetHeight(m_picture ? m_picture->GetHeight() : 0);
    SetNeedRedraw(true);
}

void TSceneSprite::SetBlendMode(int32_t mode)
{
    if (mode != m_blend) SetNeedRedraw(true);
    m_blend = mode;
}

void TSceneSprite::SetWidth(int32_t width)
{
    TSingleWidget::SetWidth(width);
    Fill(m_colour);
}

void TSceneSprite::SetHeight(int32_t height)
{
    TSingleWidget::SetHeight(height);
    Fill(m_colour);
}

void TSceneSprite::Draw(ISurface* surface, int32_t x, int32_t y)
{
    // Counted before the early return, so a call without a surface or picture counts too.
    ++drawCount;
    if (!surface || !m_picture) return;
    const int32_t w = m_picture->GetWidth();
    const int32_t h = m_picture->GetHeight();
    surface->DrawSurface(m_picture.Get(), {0, 0, w, h}, {x, y, x + w, y + h}, GetTransparentLevel(), m_blend);
}

void RegisterSceneWidgets()
{
    if (!IsTypeKeyRegistered(TSceneSprite::kTypeKey)) RegisterTypeKey<TSceneSprite>();
}

Ref<TSceneSprite> MakeSprite(std::string_view name, double left, double top, int32_t width, int32_t height,
                             uint32_t colour)
{
    Ref<TSceneSprite> sprite = Create<TSceneSprite>();
    sprite->SetName(std::string(name));
    sprite->SetAnchorLeft(left);
    sprite->SetAnchorTop(top);
    // The base setters skip the refill, so the box is built once, by the Fill below, when both
    // sides are known.
    sprite->TSingleWidget::SetWidth(width);
    sprite->TSingleWidget::SetHeight(height);
    sprite->Fill(colour);
    sprite->SetVisible(true);
    sprite->SetTransparentLevel(255);
    return sprite;
}

} // namespace glint::test
