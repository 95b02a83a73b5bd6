/*
 * Swaps LC_NUMERIC for the whole process in the constructor and puts the saved name back in the
 * destructor.
 */
#include "support/comma_locale.h"

#include <clocale>

namespace glint::test {

const char* TCommaDecimalLocale::kMissingHint =
    "the locale de_DE.UTF-8 is missing: ./setup.sh test makes it as root "
    "(or: localedef -i de_DE -f UTF-8 de_DE.UTF-8)";

TCommaDecimalLocale::TCommaDecimalLocale()
{
    // The name is copied because the next setlocale call may overwrite the returned string.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    m_saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return;
    const std::lconv* conventions = std::localeconv();
    // Confirms that the comma is really in force.
    m_active = conventions && conventions->decimal_point && conventions->decimal_point[0] == ',';
}

TCommaDecimalLocale::~TCommaDecimalLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }

} // namespace glint::test
