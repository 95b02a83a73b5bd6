/*
 * Plays a list of entries, each naming a sheet frame and how long it stands. Loading fills the
 * list and sums the durations; StepPhase then moves between start delay, play and cycle delay, and
 * ShowAtTime turns the clock into an entry. SetSequenceFrame passes that entry's sheet frame to
 * the base, so the index into the list and the frame on the sheet are separate numbers.
 */
#include "widgets/visual/sequence_animation_widget.h"

#include "engine/services/attributes.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

const TWidgetProperties& TSequenceAnimationWidget::ClassProperties()
{
    using W = TSequenceAnimationWidget;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    // The default duration comes first: the frames read it as they load.
    static const TWidgetPropertyTable<W> table(
        &TBaseAnimationWidget::ClassProperties(),
        {
            {"default_duration", P::Get<&W::GetDefaultDuration>, P::Set<&W::SetDefaultDuration>, "default_duration",
             &W::m_defaultDuration, When::kAlways, 0},
            {{}, nullptr, nullptr, "frame", TStoreFunctions<W>{&W::LoadFrames, &W::SaveFrames}},
            {"animationtime", P::Get<&W::GetTotalDuration>},
            {"currentframe", P::Get<&W::GetSequenceIndex>, P::Set<&W::SetSequenceFrame>},
        });
    return table;
}

void TSequenceAnimationWidget::LoadFrames(TSequenceAnimationWidget& widget, IHierStorage* element,
                                          std::string_view key)
{
    // Cleared before the null check, so loading from no element leaves an empty list rather than
    // the old one.
    widget.m_sequence.clear();
    if (!element) return;
    const int count = element->GetChildCount(key);
    widget.m_sequence.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Ref<IHierStorage> frame = element->GetChild(key, i);
        widget.m_sequence.push_back(
            {ReadIntAttr(frame.Get(), "subimage_index", 0), ReadIntAttr(frame.Get(), "duration", widget.m_defaultDuration)});
    }
}

void TSequenceAnimationWidget::SaveFrames(TSequenceAnimationWidget& widget, IHierStorage* element,
                                          std::string_view key)
{
    if (!element) return;
    for (const TSequenceFrame& entry : widget.m_sequence) {
        Ref<IHierStorage> frame = element->AddChild(key);
        WriteIntAttr(frame.Get(), "subimage_index", entry.subimage, true);
        // Loading fills a missing duration from the default, so a duration equal to it need not be
        // written.
        WriteIntAttr(frame.Get(), "duration", entry.duration, entry.duration != widget.m_defaultDuration);
    }
}

void TSequenceAnimationWidget::LoadFromStorage(IHierStorage* element)
{
    TBaseAnimationWidget::LoadFromStorage(element);
    int64_t total = 0;
    // Summed in 64 bits after the base load has filled the list, then saturated, so long lists
    // cannot wrap to a negative total.
    for (const TSequenceFrame& entry : m_sequence) total += entry.duration;
    m_totalDuration = SaturatedInt32(total);
}

void TSequenceAnimationWidget::SetSequenceFrame(int32_t index)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index == m_index || index < 0 || static_cast<std::size_t>(index) >= m_sequence.size()) return;
    m_index = index;
    SetFrame(m_sequence[static_cast<std::size_t>(index)].subimage);
}

void TSequenceAnimationWidget::ShowAtTime(int64_t t)
{
    const int64_t count = static_cast<int64_t>(m_sequence.size());
    if (count == 0) return;
    const int64_t first = m_reverse ? count - 1 : 0;
    const int64_t last = m_reverse ? 0 : count - 1;
    const int64_t step = m_reverse ? -1 : 1;
    // The two ends are picked directly, so the first and last entries show there even with a
    // duration of 0. With a total of 0, a finished play asks for time -1, which also lands on the
    // last entry.
    if (t == 0) return SetSequenceFrame(static_cast<int32_t>(first));
    if (t == int64_t{m_totalDuration} - 1) return SetSequenceFrame(static_cast<int32_t>(last));
    int64_t start = 0;
    // Durations 100, 50 and 200 show entry 0 up to 100, entry 1 from 101 to 150 and entry 2 after
    // that. In reverse, entry 2 stands up to 200 and entry 1 from 201 to 250. The loop ends one
    // step beyond the last entry in either direction.
    for (int64_t i = first; i != last + step; i += step) {
        const int64_t duration = m_sequence[static_cast<std::size_t>(i)].duration;
        if (start <= t && t <= start + duration) return SetSequenceFrame(static_cast<int32_t>(i));
        start += duration;
    }
}

std::optional<TPhaseChange> TSequenceAnimationWidget::StepPhase()
{
    const int64_t t = GetCurrentTime();
    switch (m_state) {
    case kStartDelay:
        ShowAtTime(0);
        if (t < m_startDelayTime) return std::nullopt;
        m_state = kPlaying;
        // The length handed back lets RunPhases keep the rest of the step: with a delay of 100 and
        // a clock of 130, play begins at 30.
        return TPhaseChange{m_startDelayTime, kStartDelay};
    case kPlaying:
        if (t >= m_totalDuration) {
            if (!m_loop) {
                Stop();
                ShowAtTime(m_stopOnFirst ? 0 : int64_t{m_totalDuration} - 1);
                return std::nullopt;
            }
            // A loop passes through the cycle delay even when that is 0; the phase then ends at
            // once with the clock unchanged. With a total of 350 and a clock of 360, the next
            // round starts at 10.
            m_state = kCycleDelay;
            return TPhaseChange{m_totalDuration, kPlaying};
        }
        ShowAtTime(t);
        return std::nullopt;
    case kCycleDelay:
        ShowAtTime(0);
        if (t < m_cycleDelayTime) return std::nullopt;
        m_state = kPlaying;
        return TPhaseChange{m_cycleDelayTime, kCycleDelay};
    default:
        return std::nullopt;
    }
}

Ref<ISurface> TSequenceAnimationWidget::GetFrameImage(int32_t frame)
{
    // Shown for the snapshot alone: the frame and the redraw flag are put back as they were.
    const int32_t shown = GetFrame();
    const bool redraw = GetNeedRedraw();
    // SetFrame bypasses the sequence index, so the place in the list is untouched by the snapshot.
    SetFrame(frame);
    Ref<ISurface> image = GetImage();
    SetFrame(shown);
    // Put back last, since the SetFrame calls above may raise the flag.
    SetNeedRedraw(redraw);
    return image;
}

} // namespace glint
