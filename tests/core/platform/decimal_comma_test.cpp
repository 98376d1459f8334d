#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

// The run under a decimal-comma locale (tests/helpers/run_in_locale.sh) proves nothing unless the
// program really took that locale when it started, as the application does.
TEST(DecimalCommaLocale, IsInEffectInTheLocaleRun)
{
    if (!std::getenv("BRINDLECOVE_DECIMAL_COMMA"))
        GTEST_SKIP() << "checked only in the run under a decimal-comma locale";
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}
