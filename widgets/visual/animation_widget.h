// Frame animations cut from a sprite sheet: the sheet is an area of an image resource divided
// into frames of the widget's size, left to right, then top to bottom. The base class selects
// and draws frames and runs the play state machine (start delay, playing, cycle delay,
// stopped); the animation widget spreads its frames evenly over "animationtime".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "widgets/visual/image_widget.h"
#include "widgets/visual/phase_clock.h"

namespace glint {

class TBaseAnimationWidget : public TImageWidget {
public:
    enum TState : int32_t { kStartDelay = 0, kPlaying = 1, kCycleDelay = 2, kStopped = 3 };

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    int32_t GetFrame() const { return m_frame; }
    // The sheet frame shown; a change marks the widget for redraw.
    void SetFrame(int32_t frame);
    bool GetLoop() const { return m_loop; }
    // Switched on, a stopped widget plays again from its start delay.
    void SetLoop(bool loop);
    bool GetReverse() const { return m_reverse; }
    void SetReverse(bool reverse) { m_reverse = reverse; }
    bool GetStopOnFirst() const { return m_stopOnFirst; }
    void SetStopOnFirst(bool stopOnFirst) { m_stopOnFirst = stopOnFirst; }
    int32_t GetFramesCount() const { return m_framesCount; }
    bool GetActive() const { return m_active; }
    int32_t GetState() const { return m_state; }

    // Its own clock, then, while active, the state machine.
    void Update(int32_t dt) override;
    // Active from the start delay, then the clock from 0.
    void Restart() override;
    // The current frame of the sheet. Nothing for a frame the sheet or the picture does not
    // hold whole, or frames 0 wide.
    void Draw(ISurface* surface, int32_t x, int32_t y) override;

protected:
    // One step of the state machine: the phase it ended, or nothing when it rests.
    virtual std::optional<TPhaseChange> StepPhase() = 0;
    // The frame's rectangle in the image; nothing where it cannot be drawn.
    std::optional<TRect> FrameRect(int64_t frame, ISurface& image);
    void Stop()
    {
        m_active = false;
        m_state = kStopped;
    }

    int32_t m_resourceWidth = 0;
    int32_t m_resourceHeight = 0;
    int32_t m_framesCount = 0;
    int32_t m_startDelayTime = 0;
    int32_t m_cycleDelayTime = 0;
    bool m_loop = false;
    bool m_reverse = false;
    bool m_stopOnFirst = false;
    bool m_active = true;
    int32_t m_state = kStartDelay;

private:
    int32_t m_frame = 0;
};

class TAnimationWidget : public TBaseAnimationWidget {
public:
    static constexpr std::string_view kTypeKey = "animation_widget";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    int32_t GetAnimationTime() const { return m_animationTime; }
    void SetAnimationTime(int32_t time) { m_animationTime = time; }
    // The i-th frame of a play: counted from the last sheet frame with "reverse".
    void SetFrameIndex(int64_t index);

protected:
    // A pass of zero length is over at once.
    std::optional<TPhaseChange> StepPhase() override;

private:
    int32_t m_animationTime = 0; // ms for one pass over every frame
};

} // namespace glint
