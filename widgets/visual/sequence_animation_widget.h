// The sequence animation: a sprite-sheet animation whose frames are listed one by one, each
// with its own sheet frame and duration. ISequenceAnimationWidget also lets other code take a
// picture of any sheet frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "widgets/visual/animation_widget.h"

namespace glint {

// NOTE: code that holds a widget through this interface advances it with Update, unscaled by
// its time rate (Advance is for callers that hold it as IWidget).
class ISequenceAnimationWidget : public virtual IWidget {
public:
    // The sheet's "framescount".
    virtual int32_t GetFramesCount() const = 0;
    // A snapshot of the widget showing that sheet frame; the widget then shows what it showed
    // before. Nothing without an engine.
    virtual Ref<ISurface> GetFrameImage(int32_t frame) = 0;
};

class TSequenceAnimationWidget : public TBaseAnimationWidget, public virtual ISequenceAnimationWidget {
public:
    static constexpr std::string_view kTypeKey = "sequence_animation_widget";

    struct TSequenceFrame {
        int32_t subimage = 0; // the sheet frame shown
        int32_t duration = 0; // ms
    };

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    // The total duration is the sum of the frames' durations as loaded.
    void LoadFromStorage(IHierStorage* element) override;

    const std::vector<TSequenceFrame>& GetSequence() const { return m_sequence; }
    int32_t GetTotalDuration() const { return m_totalDuration; }
    int32_t GetSequenceIndex() const { return m_index; }
    int32_t GetDefaultDuration() const { return m_defaultDuration; }
    // Applies to frames loaded afterwards.
    void SetDefaultDuration(int32_t ms) { m_defaultDuration = ms; }
    // Shows that entry of the sequence; ignored for the current one or one outside the list.
    void SetSequenceFrame(int32_t index);
    // The entry that stands at time t of a play (from the last entry with "reverse"); a time
    // on the boundary of two entries shows the earlier one. Nothing changes when none does.
    void ShowAtTime(int64_t t);

    // --- ISequenceAnimationWidget
    int32_t GetFramesCount() const override { return TBaseAnimationWidget::GetFramesCount(); }
    Ref<ISurface> GetFrameImage(int32_t frame) override;

protected:
    std::optional<TPhaseChange> StepPhase() override;

private:
    static void LoadFrames(TSequenceAnimationWidget& widget, IHierStorage* element, std::string_view key);
    static void SaveFrames(TSequenceAnimationWidget& widget, IHierStorage* element, std::string_view key);

    int32_t m_defaultDuration = 0;
    std::vector<TSequenceFrame> m_sequence;
    int32_t m_totalDuration = 0;
    int32_t m_index = -1;
};

} // namespace glint
