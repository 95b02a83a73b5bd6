/*
 * Slides and fades a surface by the widget's own clock. Loading puts the widget at its start point
 * and start level; each Update then runs the base step, checks the clock against the time to live
 * and calls ApplyPosition before it sets the opacity. ApplyPosition is virtual, so the circular
 * motion replaces the path alone and shares the delay, the end of life and the fade.
 */
#include "widgets/visual/move_widget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "widgets/visual/visual_store.h"

namespace glint {

TMoveWidget::TMoveWidget() { SetTransparentLevel(255); }

const TWidgetProperties& TMoveWidget::ClassProperties()
{
    using W = TMoveWidget;
    using P = TPropertyAccess<W>;
    // The two levels have no property name and no accessors, so this table reaches them through
    // storage alone; the positions can be set as properties but not read.
    static const TWidgetPropertyTable<W> table(
        &TSurfaceWidget::ClassProperties(),
        {
            {"startposx", nullptr, P::Set<&W::SetStartPosX>, "startposx", TKeepIntStore<W, &W::m_startPosX>::Functions()},
            {"startposy", nullptr, P::Set<&W::SetStartPosY>, "startposy", TKeepIntStore<W, &W::m_startPosY>::Functions()},
            {"endposx", nullptr, P::Set<&W::SetEndPosX>, "endposx", TKeepIntStore<W, &W::m_endPosX>::Functions()},
            {"endposy", nullptr, P::Set<&W::SetEndPosY>, "endposy", TKeepIntStore<W, &W::m_endPosY>::Functions()},
            {{}, nullptr, nullptr, "start_trans_level", TKeepIntStore<W, &W::m_startTransLevel>::Functions()},
            {{}, nullptr, nullptr, "end_trans_level", TKeepIntStore<W, &W::m_endTransLevel>::Functions()},
        });
    return table;
}

void TMoveWidget::LoadFromStorage(IHierStorage* element)
{
    // The base load comes first: the calls below read the members it fills and override the anchor
    // and opacity it may have set.
    TSurfaceWidget::LoadFromStorage(element);
    SetAnchorLeft(m_startPosX);
    SetAnchorTop(m_startPosY);
    SetTransparentLevel(m_startTransLevel);
}

void TMoveWidget::Update(int32_t dt)
{
    TSurfaceWidget::Update(dt);
    const int64_t now = GetCurrentTime();
    const int64_t life = GetTimeToLive();
    if (now < 0) return;
    // A clock equal to the time to live still gets placed, exactly at the end point; one
    // millisecond more and the widget dies without being moved again.
    if (now > life) {
        SetDead(true);
        return;
    }
    ApplyPosition();
    // With equal levels the opacity is left alone, so a level set from outside survives the
    // motion.
    if (m_startTransLevel == m_endTransLevel) return;
    // 64 bits: the clock times the level span overflows 32 once the clock passes 2^23 ms.
    int64_t level = m_startTransLevel;
    // The product comes before the division, which truncates towards zero: from 255 to 0 over 1000
    // ms, at 250 ms, -63750 / 1000 gives -63 and a level of 192.
    if (life != 0) level += now * (int64_t{m_endTransLevel} - m_startTransLevel) / life;
    SetTransparentLevel(static_cast<uint8_t>(std::clamp<int64_t>(level, 0, 255)));
}

void TMoveWidget::ApplyPosition()
{
    const int64_t life = GetTimeToLive();
    if (life == 0) {
        SetAnchorLeft(m_startPosX);
        SetAnchorTop(m_startPosY);
        return;
    }
    const int64_t now = GetCurrentTime();
    // The offset is rounded, not the sum, and a half goes to the even number: from 10 to 110 over
    // 1000 ms, at 245 ms, 24.5 becomes 24 and the anchor 34.
    const auto along = [&](int64_t start, int64_t end) {
        const double part = static_cast<double>((end - start) * now) / static_cast<double>(life);
        return static_cast<double>(RoundHalfEven64(part) + start);
    };
    SetAnchorLeft(along(m_startPosX, m_endPosX));
    SetAnchorTop(along(m_startPosY, m_endPosY));
}

// --- TCircularMotionWidget --------------------------------------------------------------------

const TWidgetProperties& TCircularMotionWidget::ClassProperties()
{
    using W = TCircularMotionWidget;
    static const TWidgetPropertyTable<W> table(
        &TMoveWidget::ClassProperties(),
        {
            {{}, nullptr, nullptr, "centerx", TKeepIntStore<W, &W::m_centerX>::Functions()},
            {{}, nullptr, nullptr, "centery", TKeepIntStore<W, &W::m_centerY>::Functions()},
        });
    return table;
}

void TCircularMotionWidget::ApplyPosition()
{
    const int64_t life = GetTimeToLive();
    if (life == 0) {
        SetAnchorLeft(m_startPosX);
        SetAnchorTop(m_startPosY);
        return;
    }
    // Converted to double before subtracting, so that distant 32-bit points cannot overflow.
    const double sx = double(m_startPosX) - m_centerX;
    const double sy = double(m_startPosY) - m_centerY;
    const double ex = double(m_endPosX) - m_centerX;
    const double ey = double(m_endPosY) - m_centerY;
    const double r0 = std::sqrt(sx * sx + sy * sy);
    const double r1 = std::sqrt(ex * ex + ey * ey);
    double a0 = std::atan2(sy, sx);
    double a1 = std::atan2(ey, ex);
    constexpr double pi = std::numbers::pi;
    // Angles on either side of the axis may need a full turn added to one of them. From 3pi/4 to
    // -3pi/4 the end becomes 5pi/4, a sweep of pi/2 through the left side instead of 3pi/2 back
    // through 0.
    if ((a0 > 0 && a1 < 0) || (a0 < 0 && a1 > 0)) {
        if (a0 > pi / 2) a1 += 2 * pi;
        else if (a0 < -pi / 2) a0 += 2 * pi;
    }
    const double t = static_cast<double>(GetCurrentTime()) / static_cast<double>(life);
    const double angle = a0 + (a1 - a0) * t;
    const double radius = r0 + (r1 - r0) * t;
    SetAnchorLeft(radius * std::cos(angle) + m_centerX);
    SetAnchorTop(radius * std::sin(angle) + m_centerY);
}

} // namespace glint
