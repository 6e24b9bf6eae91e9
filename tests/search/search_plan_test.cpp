// Where the search looks, in what order, and how long it waits there: the order of line
// settings from the panel's settings on, the addresses at each, and the waits worked out by
// hand from the line (one start bit, 8 data bits, parity, stop bits at the baud rate).

#include "tools/search/search_plan.h"
#include "tools/search/search_timing.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

namespace tirno::testing {
namespace {

QStringList textsOf(const std::vector<LineSettings>& plan) {
    QStringList texts;
    for (const LineSettings& settings : plan) {
        texts << lineSettingsText(settings);
    }
    return texts;
}

// At each speed after the first: N, E, O.
QStringList withParities(const QStringList& speeds) {
    QStringList texts;
    for (const QString& speed : speeds) {
        for (const char* parity : {"N", "E", "O"}) {
            texts << QStringLiteral("%1,%2,8,1").arg(speed, QLatin1String(parity));
        }
    }
    return texts;
}

const QStringList Speeds{"38400", "19200", "9600", "4800", "2400", "57600", "115200"};

struct PlanCase {
    const char* name;
    const char* current;
    QStringList expected;
};

std::ostream& operator<<(std::ostream& out, const PlanCase& c) {
    return out << c.name;
}

class SearchPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(SearchPlan, TriesTheCurrentSettingsFirstThenEachSpeedWithNEO) {
    const PlanCase& c = GetParam();
    EXPECT_EQ(textsOf(searchPlan(parseLineSettings(QString::fromLatin1(c.current)))), c.expected);
}

QStringList without(QStringList texts, const QString& text) {
    texts.removeAll(text);
    return texts;
}

INSTANTIATE_TEST_SUITE_P(
    FromThePanel, SearchPlan,
    ::testing::Values(PlanCase{"start_up_defaults_once", "9600,N,8,1",
                               QStringList{"9600,N,8,1"} +
                                   without(withParities(Speeds), "9600,N,8,1")},
                      PlanCase{"a_setting_outside_the_plan_first", "4800,E,8,2",
                               QStringList{"4800,E,8,2"} + withParities(Speeds)},
                      PlanCase{"seven_data_bits_first", "19200,O,7,1",
                               QStringList{"19200,O,7,1"} + withParities(Speeds)},
                      PlanCase{"no_usable_settings", "9600,X,8,1", withParities(Speeds)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchAddresses, Are255ThenOneTo247NeverTheBroadcastOrTheReserved) {
    EXPECT_EQ(searchAddress(0), 255);
    for (std::size_t i = 1; i < SearchAddressCount; ++i) {
        EXPECT_EQ(searchAddress(i), i);
    }
    EXPECT_EQ(SearchAddressCount, 248U);
}

struct TimingCase {
    const char* settings;
    int firstByteMs;
};

std::ostream& operator<<(std::ostream& out, const TimingCase& c) {
    return out << c.settings;
}

class SearchTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(SearchTiming, WaitsForTheFirstByteNotForAWholeReply) {
    const TimingCase& c = GetParam();
    const LineSettings settings = *parseLineSettings(QString::fromLatin1(c.settings));
    EXPECT_EQ(firstByteDueMs(settings), c.firstByteMs);
    EXPECT_EQ(silentSettingMs(settings), 248 * c.firstByteMs);
}

// The request's 8 characters in whole ms, a fast instrument's 20 ms and an adapter's 20 ms.
INSTANTIATE_TEST_SUITE_P(Lines, SearchTiming,
                         ::testing::Values(TimingCase{"9600,N,8,1", 9 + 40},
                                           TimingCase{"9600,E,8,1", 10 + 40},
                                           TimingCase{"2400,N,8,2", 37 + 40},
                                           TimingCase{"115200,N,8,1", 1 + 40}),
                         [](const auto& info) {
                             std::string name = info.param.settings;
                             std::replace(name.begin(), name.end(), ',', '_');
                             return name;
                         });

// The wait behind the README's worst case for a search from the panel's settings where
// nothing (or only the instrument) answers: 4 min 24 s.
TEST(SearchTiming, TheWholePlanFromTheStartUpSettings) {
    const auto plan = searchPlan(parseLineSettings(QStringLiteral("9600,N,8,1")));
    EXPECT_EQ(silentPlanMs(plan), 264120);
}

} // namespace
} // namespace tirno::testing
