/*
 * Plays numbered frames out of one picture. Update advances the clock and hands StepPhase to
 * RunPhases; StepPhase picks a play index from the time, SetFrameIndex turns it into a sheet
 * frame, and SetFrame asks for a redraw if it changed. Draw later maps the stored frame to a
 * rectangle, and a frame number out of range is caught only there, by FrameRect. The state and the
 * active flag are shared: Stop, SetLoop and Restart set both together.
 */
#include "widgets/visual/animation_widget.h"

#include <algorithm>

#include "widgets/core/widget_geometry.h"

namespace glint {

// --- TBaseAnimationWidget ---------------------------------------------------------------------

const TWidgetProperties& TBaseAnimationWidget::ClassProperties()
{
    using W = TBaseAnimationWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    // Rows with an empty name can be stored but not reached as properties; "framescount" has a
    // getter and no setter.
    static const TWidgetPropertyTable<W> table(
        &TImageWidget::ClassProperties(),
        {
            {{}, nullptr, nullptr, "resourcewidth", &W::m_resourceWidth, When::kAlways, 0},
            {{}, nullptr, nullptr, "resourceheight", &W::m_resourceHeight, When::kAlways, 0},
            {"framescount", P::Get<&W::GetFramesCount>, nullptr, "framescount", &W::m_framesCount, When::kAlways, 0},
            {{}, nullptr, nullptr, "startdelaytime", &W::m_startDelayTime, When::kAlways, 0},
            {{}, nullptr, nullptr, "cycledelaytime", &W::m_cycleDelayTime, When::kAlways, 0},
            {"loop", P::Get<&W::GetLoop>, P::Set<&W::SetLoop>, "loop", &W::m_loop, When::kAlways, false},
            {"reverse", P::Get<&W::GetReverse>, P::Set<&W::SetReverse>, "reverse", &W::m_reverse, When::kAlways, false},
            {"stoponfirst", P::Get<&W::GetStopOnFirst>, P::Set<&W::SetStopOnFirst>, "stoponfirst", &W::m_stopOnFirst,
             When::kAlways, false},
        });
    return table;
}

void TBaseAnimationWidget::SetFrame(int32_t frame)
{
    if (frame != m_frame) SetNeedRedraw(true);
    m_frame = frame;
}

void TBaseAnimationWidget::SetLoop(bool loop)
{
    m_loop = loop;
    // Only a stopped widget is touched, so a play in progress goes on. Unlike Restart, this leaves
    // the clock alone, and the start delay is measured against the time it shows.
    if (loop && m_state == kStopped) {
        m_state = kStartDelay;
        m_active = true;
    }
}

void TBaseAnimationWidget::Update(int32_t dt)
{
    // The clock moves first, so the state machine sees the new time; it also moves while the
    // widget is inactive.
    TImageWidget::Update(dt);
    if (m_active) RunPhases(*this, [this] { return StepPhase(); });
}

void TBaseAnimationWidget::Restart()
{
    m_active = true;
    m_state = kStartDelay;
    TImageWidget::Restart();
}

std::optional<TRect> TBaseAnimationWidget::FrameRect(int64_t frame, ISurface& image)
{
    const int64_t width = GetWidth();
    const int64_t height = GetHeight();
    // Zero sizes would divide by zero below. A negative frame can arise from a frame count of 0,
    // where the last index is -1.
    if (width <= 0 || height <= 0 || frame < 0) return std::nullopt;
    // Only whole columns count: a sheet 100 wide with frames 32 wide has 3, so frame 7 is in row
    // 2, column 1, at left 32 plus the resource's left.
    const int64_t columns = m_resourceWidth / width;
    if (columns <= 0) return std::nullopt;
    const int64_t row = frame / columns;
    // Past the sheet's last row; a sheet of no given height is as high as its picture.
    if (m_resourceHeight > 0 && row >= m_resourceHeight / height) return std::nullopt;
    const int64_t left = width * (frame % columns) + GetResourceLeft();
    const int64_t top = height * row + GetResourceTop();
    // A frame the picture does not hold whole is broken data: draw none of it.
    if (left < 0 || top < 0 || left + width > image.GetWidth() || top + height > image.GetHeight()) return std::nullopt;
    // The casts cannot lose anything, as each edge was just checked against the picture's size.
    return TRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + width),
                 static_cast<int32_t>(top + height)};
}

void TBaseAnimationWidget::Draw(ISurface* surface, int32_t x, int32_t y)
{
    if (!surface) return;
    const Ref<IImageResource> resource = GetImageResource();
    const Ref<ISurface> image = resource ? resource->GetSurface() : nullptr;
    if (!image) return;
    if (const std::optional<TRect> source = FrameRect(m_frame, *image)) DrawImageRect(surface, *image, *source, x, y);
}

// --- TAnimationWidget -------------------------------------------------------------------------

const TWidgetProperties& TAnimationWidget::ClassProperties()
{
    using W = TAnimationWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    // "currentframe" is set as a play index but read as a sheet frame: with "reverse" and 10
    // frames, setting 2 reads back as 7. It is not stored.
    static const TWidgetPropertyTable<W> table(
        &TBaseAnimationWidget::ClassProperties(),
        {
            {"animationtime", P::Get<&W::GetAnimationTime>, P::Set<&W::SetAnimationTime>, "animationtime",
             &W::m_animationTime, When::kAlways, 0},
            {"currentframe", P::Get<&W::GetFrame>,
             [](W& w, const TVariant& v) {
                 if (const std::optional<int32_t> index = v.ToInt()) w.SetFrameIndex(*index);
             }},
        });
    return table;
}

void TAnimationWidget::SetFrameIndex(int64_t index)
{
    SetFrame(SaturatedInt32(m_reverse ? int64_t{m_framesCount} - index - 1 : index));
}

std::optional<TPhaseChange> TAnimationWidget::StepPhase()
{
    const int64_t t = GetCurrentTime();
    switch (m_state) {
    case kStartDelay:
        SetFrameIndex(0);
        if (t < m_startDelayTime) return std::nullopt;
        m_state = kPlaying;
        // The state has already moved on; the result tells the caller which phase ended and how
        // long it was set to last.
        return TPhaseChange{m_startDelayTime, kStartDelay};
    case kPlaying:
        // The test for a length of 0 or less also guards the division below.
        if (m_animationTime <= 0 || t >= m_animationTime) {
            if (!m_loop) {
                Stop();
                // First and last are in play order, so with "reverse" the last index is sheet
                // frame 0.
                SetFrameIndex(m_stopOnFirst ? 0 : int64_t{m_framesCount} - 1);
                return std::nullopt;
            }
            m_state = kCycleDelay;
            return TPhaseChange{m_animationTime, kPlaying};
        }
        // With 8 frames over 400 ms, 125 ms gives 1000 / 400 = 2. As t is below the full time, the
        // index stays below the count. The product needs 64 bits.
        SetFrameIndex(int64_t{m_framesCount} * std::max<int64_t>(t, 0) / m_animationTime);
        return std::nullopt;
    case kCycleDelay:
        SetFrameIndex(0);
        if (t < m_cycleDelayTime) return std::nullopt;
        m_state = kPlaying;
        return TPhaseChange{m_cycleDelayTime, kCycleDelay};
    default:
        return std::nullopt;
    }
}

} // namespace glint
