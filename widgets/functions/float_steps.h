// Single-precision arithmetic for functions and paths: each step is computed in double and
// stored as a 32-bit float, and the first floating-point fault of a calculation is noted, so
// that the function takes its failure path instead of writing a broken value.
#pragma once

#include <cstdint>
#include <optional>

namespace glint {

// The value as a float; beyond the float range it becomes an infinity of its sign.
float ToSingle(double value) noexcept;

// One calculation's steps. A fault is an infinite result from finite operands, a NaN from
// operands that are not NaN, a division by zero, or a truncation out of the integer range;
// operands that already are infinite or NaN carry through without a fault.
class TFloatSteps {
public:
    float Add(double a, double b) noexcept { return Step(a + b, a, b); }
    float Sub(double a, double b) noexcept { return Step(a - b, a, b); }
    float Mul(double a, double b) noexcept { return Step(a * b, a, b); }
    float Div(double a, double b) noexcept;
    float Sin(double a) noexcept;
    float Cos(double a) noexcept;
    float Sqrt(double a) noexcept;
    float Atan2(double y, double x) noexcept;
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
    float Step(double result, double a, double b) noexcept;

    const char* m_fault = nullptr;
};

} // namespace glint
