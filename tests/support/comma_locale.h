// Switches the C numeric locale to one with a decimal comma while it lives, so that tests can
// show that numbers in data keep "." whatever the player's locale.
#pragma once

#include <string>

namespace glint::test {

class TCommaDecimalLocale {
public:
    TCommaDecimalLocale();
    ~TCommaDecimalLocale();
    TCommaDecimalLocale(const TCommaDecimalLocale&) = delete;
    TCommaDecimalLocale& operator=(const TCommaDecimalLocale&) = delete;

    // False when the locale could not be set; the test must then fail, not pass untested.
    bool Active() const { return m_active; }
    // What to do when it is not active.
    static const char* kMissingHint;

private:
    std::string m_saved;
    bool m_active = false;
};

} // namespace glint::test
