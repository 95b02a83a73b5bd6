// The arithmetic of functions and paths: cells hold 32-bit floats, but the steps between them
// run in double, and a value becomes single only where it is stored (a cell, or a value a
// formula names as single). The first floating-point fault of a calculation is noted, so that
// the function takes its failure path instead of writing a broken value.
#pragma once

#include <cstdint>
#include <optional>

namespace glint {

// The value as a float; beyond the float range it becomes an infinity of its sign.
float ToSingle(double value) noexcept;

// One calculation's steps. A fault is an infinite result from finite operands (also a finite
// value too large to store as single), a NaN from operands that are not NaN, a division by
// zero, or a truncation out of the integer range; operands that already are infinite or NaN
// carry through without a fault.
class TFloatSteps {
public:
    double Add(double a, double b) noexcept { return Step(a + b, a, b); }
    double Sub(double a, double b) noexcept { return Step(a - b, a, b); }
    double Mul(double a, double b) noexcept { return Step(a * b, a, b); }
    double Div(double a, double b) noexcept;
    double Sin(double a) noexcept;
    double Cos(double a) noexcept;
    double Sqrt(double a) noexcept;
    double Atan2(double y, double x) noexcept;
    // The value as a cell stores it.
    float Single(double value) noexcept;
    std::optional<int32_t> Trunc32(double value) noexcept;
    std::optional<int64_t> Trunc64(double value) noexcept;

    // Keeps the first fault only.
    void Fault(const char* what) noexcept
    {
        if (!m_fault) m_fault = what;
    }
    bool Failed() const noexcept { return m_fault != nullptr; }
    const char* GetFault() const noexcept { return m_fault ? m_fault : ""; }

private:
    double Step(double result, double a, double b) noexcept;

    const char* m_fault = nullptr;
};

// For a formula that stores every step as single (a Bezier curve's flattening): each result is
// made single at once, with the faults noted in the steps it wraps.
class TSingleSteps {
public:
    explicit TSingleSteps(TFloatSteps& steps) noexcept : m_steps(steps) {}
    float Add(double a, double b) noexcept { return m_steps.Single(m_steps.Add(a, b)); }
    float Sub(double a, double b) noexcept { return m_steps.Single(m_steps.Sub(a, b)); }
    float Mul(double a, double b) noexcept { return m_steps.Single(m_steps.Mul(a, b)); }
    float Div(double a, double b) noexcept { return m_steps.Single(m_steps.Div(a, b)); }
    float Sqrt(double a) noexcept { return m_steps.Single(m_steps.Sqrt(a)); }
    bool Failed() const noexcept { return m_steps.Failed(); }

private:
    TFloatSteps& m_steps;
};

} // namespace glint
