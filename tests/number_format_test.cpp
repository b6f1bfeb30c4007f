// Whole-number display format: rounding, grouping by culture, the English fallback, and values
// that do not fit an integer.
#include "platform/services/number_format.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <optional>
#include <string>
#include <vector>

#include "process_support.hpp"

using namespace ragbrawl;

namespace {

std::optional<std::locale> try_locale(const char* name) {
    try {
        return std::locale(name);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// Machines without generated locales (CI's, for one) get the two cultures these tests need
// compiled from the system's locale sources into a private folder that LOCPATH points at.
void use_private_locales() {
    const std::string dir = "/tmp/ragbrawl-test-locales-" + std::to_string(::getuid());
    for (const char* l : {"en_US", "de_DE"}) {
        const std::string target = dir + "/" + l + ".UTF-8";
        if (std::filesystem::is_directory(target)) continue;
        const std::string tmp = target + ".tmp" + std::to_string(::getpid());
        const std::string cmd = "mkdir -p '" + dir + "' && localedef -i " + l + " -f UTF-8 '" + tmp +
                                "' >/dev/null 2>&1 && mv -T '" + tmp + "' '" + target + "' 2>/dev/null; rm -rf '" +
                                tmp + "'";
        (void)run_shell(cmd, "/dev/null", "/dev/null");
    }
    setenv("LOCPATH", dir.c_str(), 1);
}

std::optional<std::locale> installed(const char* name) {
    if (auto loc = try_locale(name)) return loc;
    use_private_locales();
    return try_locale(name);
}

// A culture built in code, so separators and grouping other than English are always covered.
class WideGrouping : public std::numpunct<wchar_t> {
public:
    WideGrouping(wchar_t sep, std::string grouping) : sep_(sep), grouping_(std::move(grouping)) {}

protected:
    wchar_t do_thousands_sep() const override { return sep_; }
    std::string do_grouping() const override { return grouping_; }

private:
    wchar_t sep_;
    std::string grouping_;
};

std::locale custom(wchar_t sep, std::string grouping) {
    return std::locale(std::locale::classic(), new WideGrouping(sep, std::move(grouping)));
}

struct Case {
    double value;
    const char* text;
};

// English conventions, which are also what the fallback must produce.
const std::vector<Case> kEnglish = {
    {2.5, "3"},
    {-2.5, "-3"},
    {99.5, "100"},
    {99.49, "99"},
    {0.4, "0"},
    {-0.4, "0"},
    {0.5, "1"},
    {1.5, "2"},
    {-0.5, "-1"},
    {100, "100"},
    {12345, "12,345"},
    {-12.2, "-12"},
    {-7.3, "-7"},
    {999.5, "1,000"},
    {-1234.5, "-1,235"},
    {1234567, "1,234,567"},
    {-1000000, "-1,000,000"},
    {0, "0"},
    // Values from float fields reach the formatter as their exact binary value.
    {static_cast<double>(99.49f), "99"},
    {static_cast<double>(-12.2f), "-12"},
};

void expect_table(const std::locale& loc, const std::vector<Case>& cases, const char* culture) {
    for (const Case& c : cases) EXPECT_EQ(format_n0(c.value, loc), c.text) << culture << ", value " << c.value;
}

class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(NumberFormat, FallbackUsesEnglishGroupingAndRoundsHalvesAwayFromZero) {
    expect_table(fallback_number_locale(), kEnglish, "fallback");
}

TEST(NumberFormat, InstalledEnglishCulture) {
    auto loc = installed("en_US.UTF-8");
    if (!loc) GTEST_SKIP() << "en_US.UTF-8 is not installed";
    expect_table(*loc, kEnglish, "en_US.UTF-8");
}

TEST(NumberFormat, InstalledCultureWithAnotherSeparator) {
    auto loc = installed("de_DE.UTF-8");
    if (!loc) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    expect_table(*loc, {{12345, "12.345"}, {-1234567.5, "-1.234.568"}, {999.49, "999"}, {2.5, "3"}}, "de_DE.UTF-8");
}

TEST(NumberFormat, CultureConventionsComeFromTheLocaleFacet) {
    // A separator outside ASCII comes out as UTF-8, and the grouping string is honoured in full
    // (here: three digits, then twos).
    expect_table(custom(L'\u202F', "\3"), {{12345, "12\u202F345"}, {-999, "-999"}}, "narrow no-break space");
    expect_table(custom(L',', "\3\2"), {{1234567, "12,34,567"}, {-123456789, "-12,34,56,789"}}, "3-then-2 grouping");
    expect_table(custom(L'.', ""), {{1234567.5, "1234568"}}, "no grouping");
}

TEST(NumberFormat, UnusableLocaleNamesFallBackToEnglish) {
    for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.bogus", "../../etc/passwd"}) {
        EXPECT_EQ(format_n0(12345, number_locale(name)), "12,345") << name;
        EXPECT_EQ(format_n0(-2.5, number_locale(name)), "-3") << name;
    }
}

TEST(NumberFormat, EnvironmentChoosesTheCulture) {
    EnvGuard all("LC_ALL"), numeric("LC_NUMERIC"), lang("LANG");
    unsetenv("LC_NUMERIC");
    unsetenv("LANG");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(format_n0(12345, number_locale("")), "12,345");
    setenv("LC_ALL", "zz_ZZ.missing", 1);
    EXPECT_EQ(format_n0(12345, number_locale("")), "12,345");
    unsetenv("LC_ALL");
    EXPECT_EQ(format_n0(12345, number_locale("")), "12,345");

    if (!installed("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(format_n0(12345, number_locale("")), "12.345");
    // Only the numeric category matters: C numbers under a German language fall back.
    setenv("LC_NUMERIC", "C", 1);
    EXPECT_EQ(format_n0(12345, number_locale("")), "12,345");
}

TEST(NumberFormat, ValuesBeyondIntegersStaySensible) {
    const std::locale en = fallback_number_locale();
    EXPECT_EQ(format_n0(std::numeric_limits<double>::quiet_NaN(), en), "NaN");
    EXPECT_EQ(format_n0(std::numeric_limits<double>::infinity(), en), "Infinity");
    EXPECT_EQ(format_n0(-std::numeric_limits<double>::infinity(), en), "-Infinity");
    EXPECT_EQ(format_n0(1e20, en), "100,000,000,000,000,000,000");
    EXPECT_EQ(format_n0(-9223372036854775808.0 * 4, en), "-36,893,488,147,419,103,232");
    EXPECT_EQ(format_n0(std::numeric_limits<float>::max(), en), "340,282,346,638,528,859,811,704,183,484,516,925,440");
    const std::string biggest = format_n0(std::numeric_limits<double>::max(), en);
    EXPECT_EQ(biggest.size(), 309u + 102u);  // 309 digits, a separator between each group of three
    EXPECT_EQ(biggest.substr(0, 8), "179,769,");
}

TEST(NumberFormat, DefaultCultureMatchesTheEnvironmentsConventions) {
    // The process culture is resolved once; whatever it is, it must group thousands somehow
    // and round like every other culture.
    const std::string grouped = format_n0(12345.0);
    EXPECT_EQ(grouped.substr(0, 2), "12");
    EXPECT_EQ(grouped.substr(grouped.size() - 3), "345");
    EXPECT_EQ(format_n0(-2.5), "-3");
    EXPECT_EQ(format_n0(99.49), "99");
}
