// The two general scenarios that drive a target widget: "transparent_scenario" fades it from
// start_trans_level to end_trans_level over the time to live, "move_scenario" also moves it from
// (startposx, startposy) to (endposx, endposy). At the end, and when the scenario is removed
// early, the target gets back the level it had (and is hidden with makeinvisible).
#pragma once

#include <cstdint>
#include <string_view>

#include "widgets/scenarios/scenario.h"

namespace glint {

class TTransparentScenario : public TScenario {
public:
    static constexpr std::string_view kTypeKey = "transparent_scenario";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    // The group's update; the target's level follows the clock while 0 < currenttime <
    // timetolive; past the time to live the scenario finishes and dies. (Landing exactly on it,
    // the clock's own death comes first, and the removal finishes the scenario.)
    void Update(int32_t dt) override;
    // Finishes first: a scenario removed early still restores its target.
    void Detach() override;
    void ReleaseReferences() override;

    IWidget* GetTarget() const { return m_target.Get(); }
    // The old target gets back its saved level (it stays where it is, shown) and is forgotten;
    // the new one's level is saved and it takes the level of the present clock.
    void SetTarget(Ref<IWidget> target);
    uint8_t GetStartTransLevel() const { return m_startTransLevel; }
    uint8_t GetEndTransLevel() const { return m_endTransLevel; }
    void SetTransLevels(uint8_t start, uint8_t end);
    bool GetMakeInvisible() const { return m_makeInvisible; }
    void SetMakeInvisible(bool makeInvisible) { m_makeInvisible = makeInvisible; }

protected:
    // The target gets back its saved level, is hidden with makeinvisible and is forgotten.
    virtual void FinishScenario();

private:
    // start + (end - start) * time / timetolive, truncated, within 0..255.
    uint8_t LevelAt(int32_t time) const;

    uint8_t m_startTransLevel = 255;
    uint8_t m_endTransLevel = 255;
    uint8_t m_savedLevel = 0; // the target's level when it was given
    Ref<IWidget> m_target;
    bool m_makeInvisible = false;
};

class TMoveScenario : public TTransparentScenario {
public:
    static constexpr std::string_view kTypeKey = "move_scenario";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    // The transparent scenario's update; then, while 0 < currenttime < timetolive, MoveTarget.
    void Update(int32_t dt) override;

    void SetStartPos(int32_t x, int32_t y);
    void SetEndPos(int32_t x, int32_t y);

protected:
    // The target's anchor on the line from the start to the end position, unrounded.
    virtual void MoveTarget();
    // The target at the end position, then the transparent scenario's finish.
    void FinishScenario() override;

private:
    int32_t m_startPosX = 0;
    int32_t m_startPosY = 0;
    int32_t m_endPosX = 0;
    int32_t m_endPosY = 0;
};

} // namespace glint
