// Path functions: function kinds that turn a time in milliseconds (cell (1, 0)) into a point
// (results 0 and 1) on a segment, an accelerating segment, an arc, a cubic Bezier curve, a
// chain of paths or a path the data computes itself, and that report their duration, length
// and bounding box.
//
// Cells shared by every kind: (2, 0) (2, 1) start point, (2, 2) (2, 3) end point, (2, 4)
// duration in ms, (2, 5) length (written by Prepare); (2, 6) (2, 7) start speed and
// acceleration of "path_segment_accelerate", the centre of "path_arc", the first control point
// of "path_bezier"; (2, 8) (2, 9) the Bezier's second control point; (3, 0) to (3, 3) the
// arc's radii and angles (written by Prepare); (4, 0) the arc's direction (1 increasing, 0
// decreasing angles).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/surface/rect.h"
#include "widgets/functions/function.h"

namespace glint {

class IPathFunction : public virtual IFunction {
public:
    // Cell (2, 4), truncated toward zero (saturating).
    virtual int GetDuration() = 0;
    // Cell (2, 5).
    virtual float GetLength() = 0;
    virtual void GetBounds(TRect& bounds) = 0;
    virtual float GetX() = 0; // result 0
    virtual float GetY() = 0; // result 1
    // Cell (1, 0) := time (milliseconds, 64 bits: a game may run for weeks), then Calculate.
    virtual void CalculateAt(int64_t time) = 0;
};

class TFloatSteps;

class TAbstractPathFunction : public TFunction, public virtual IPathFunction {
public:
    int GetDuration() override;
    float GetLength() override { return Cell(2, 5); }
    // All sides 0 here.
    void GetBounds(TRect& bounds) override { bounds = TRect{}; }
    float GetX() override { return GetResult(0); }
    float GetY() override { return GetResult(1); }
    void CalculateAt(int64_t time) override;

    bool GetLoop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

protected:
    // Cell (2, 5) := CalculateLength.
    void PrepareSelf() override;
    virtual float CalculateLength(TFloatSteps&) { return 0.0f; }

    // The whole time of cell (1, 0), wrapped by the duration when looping, and its fraction
    // of the duration. A path without duration stands at its start before time 0 and at its
    // end from then on. False after a fault, having taken the failure path.
    bool LocalTime(TFloatSteps& steps, int64_t& time, float& fraction);
    // Stores the point as single, or takes the failure path when the steps met a fault.
    void SetPoint(TFloatSteps& steps, double x, double y);

private:
    bool m_loop = false;
};

// "path_segment": a straight line from the start to the end point over the duration.
class TSegmentPathFunction : public TAbstractPathFunction {
public:
    static constexpr std::string_view kTypeKey = "path_segment";

    void GetBounds(TRect& bounds) override;

protected:
    void DoCalculate() override;
    // The root of the squared distance rounded to a whole number.
    float CalculateLength(TFloatSteps& steps) override;
};

// "path_segment_accelerate": along the segment by s = a t^2 / 2 + v t (not limited to it).
class TAccelerateSegmentPathFunction : public TSegmentPathFunction {
public:
    static constexpr std::string_view kTypeKey = "path_segment_accelerate";

protected:
    void DoCalculate() override;
};

// "path_arc": around the centre from the start to the end point; the radius changes linearly,
// so end points at different distances make a spiral.
class TArcPathFunction : public TAbstractPathFunction {
public:
    static constexpr std::string_view kTypeKey = "path_arc";

    // Every quarter-turn point strictly inside the swept angle is taken in.
    void GetBounds(TRect& bounds) override;

protected:
    // The usual Prepare, then radii and angles into column 3 and the length again.
    void DoPrepare() override;
    void DoCalculate() override;
    float CalculateLength(TFloatSteps& steps) override;
};

// "path_bezier": the cubic curve from the start to the end point with two control points.
class TBezierPathFunction : public TAbstractPathFunction {
public:
    static constexpr std::string_view kTypeKey = "path_bezier";

    // Halvings of the curve when measuring it; a piece that is not flat by then counts by its
    // chord (a piece whose chord rounds to 0 never tests flat).
    static constexpr int kMaxFlatteningDepth = 12;

protected:
    void DoCalculate() override;
    float CalculateLength(TFloatSteps& steps) override;
};

// Base of the paths with children: they link into this path's cells.
class TComplexPathFunction : public TAbstractPathFunction {
public:
    IFunctionCollection* GetFunctions() override { return m_children.Get(); }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void ReleaseReferences() override;

protected:
    void DoSetOwner(IFunctionOwner* owner) override;
    void DoDetach() override;
    void PrepareBefore() override;

    TChildFunctions& Children() { return m_children; }

private:
    TChildFunctions m_children;
};

// "path_composite": its children one after the other, each for its own duration; past the
// last one it stands at its own end point. A child that is not a path is skipped.
class TCompositePathFunction : public TComplexPathFunction {
public:
    static constexpr std::string_view kTypeKey = "path_composite";

    void GetBounds(TRect& bounds) override;

protected:
    void DoSetOwner(IFunctionOwner* owner) override;
    void DoDetach() override;
    // The children's durations into cell (2, 4).
    void PrepareBefore() override;
    void DoCalculate() override;
    float CalculateLength(TFloatSteps& steps) override;

private:
    IPathFunction* PathAt(int index);
    int64_t DurationAt(int index);
    void ClearWalk();

    // The walk: the child serving the last time, and the local time it starts at. A time that
    // only grows is served without rescanning the children.
    int m_index = -1;
    int64_t m_start = 0;
    bool m_inBounds = false;
};

// "path_arbitrary": every child calculates, and they write the point through their links.
class TArbitraryPathFunction : public TComplexPathFunction {
public:
    static constexpr std::string_view kTypeKey = "path_arbitrary";

protected:
    void DoCalculate() override { Children().Calculate(); }
};

} // namespace glint
