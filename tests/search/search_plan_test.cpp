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

// --scan-speeds: the start setting only when its speed was chosen, then the chosen speeds
// in the technician's order.
TEST(SearchPlanAt, KeepsToTheSpeedsChosen) {
    EXPECT_EQ(textsOf(searchPlanAt(parseLineSettings("9600,N,8,1"), {9600, 19200})),
              withParities({"9600", "19200"}));
    EXPECT_EQ(textsOf(searchPlanAt(parseLineSettings("19200,E,8,2"), {2400, 19200})),
              QStringList{"19200,E,8,2"} + withParities({"2400", "19200"}));
    EXPECT_EQ(textsOf(searchPlanAt(parseLineSettings("9600,N,8,1"), {2400})),
              withParities({"2400"}));
}

struct ListCase {
    const char* text;
    // The addresses polled in order, or the speeds; empty when refused.
    std::vector<int> expected;
    const char* said; // as the scan's first line says it, for addresses
};

std::ostream& operator<<(std::ostream& out, const ListCase& c) {
    return out << '"' << c.text << '"';
}

class ChosenAddresses : public ::testing::TestWithParam<ListCase> {};

TEST_P(ChosenAddresses, ArePolled255FirstThenRisingOrRefused) {
    const ListCase& c = GetParam();
    const auto addresses = parseSearchAddresses(QString::fromLatin1(c.text));
    if (c.expected.empty()) {
        EXPECT_FALSE(addresses);
        return;
    }
    ASSERT_TRUE(addresses);
    EXPECT_EQ(std::vector<int>(addresses->begin(), addresses->end()), c.expected);
    EXPECT_EQ(addressesText(*addresses), QString::fromLatin1(c.said));
}

INSTANTIATE_TEST_SUITE_P(
    Scan, ChosenAddresses,
    ::testing::Values(ListCase{"1-5", {1, 2, 3, 4, 5}, "1 to 5"}, ListCase{"247", {247}, "247"},
                      ListCase{"255", {255}, "255"},
                      ListCase{"9,1-3,255,2", {255, 1, 2, 3, 9}, "255 then 1 to 3 and 9"},
                      ListCase{"1-3,7,10-12", {1, 2, 3, 7, 10, 11, 12}, "1 to 3, 7 and 10 to 12"},
                      // Running on to 255 passes over the reserved 248 to 254.
                      ListCase{"246-255", {255, 246, 247}, "255 then 246 to 247"},
                      ListCase{"0", {}, ""}, ListCase{"0-5", {}, ""}, ListCase{"248", {}, ""},
                      ListCase{"254", {}, ""}, ListCase{"256", {}, ""}, ListCase{"5-1", {}, ""},
                      ListCase{"", {}, ""}, ListCase{"1,", {}, ""}, ListCase{"1-2-3", {}, ""},
                      ListCase{"-5", {}, ""}, ListCase{"+5", {}, ""}, ListCase{"x", {}, ""}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(SearchAddresses, TheFullSearchIsSaidAsBefore) {
    EXPECT_EQ(addressesText(searchAddresses()), QStringLiteral("255 then 1 to 247"));
    EXPECT_EQ(searchAddresses().size(), SearchAddressCount);
}

class ChosenSpeeds : public ::testing::TestWithParam<ListCase> {};

TEST_P(ChosenSpeeds, AreTriedInTheOrderGivenOrRefused) {
    const ListCase& c = GetParam();
    const auto speeds = parseSearchSpeeds(QString::fromLatin1(c.text));
    if (c.expected.empty()) {
        EXPECT_FALSE(speeds);
        return;
    }
    ASSERT_TRUE(speeds);
    EXPECT_EQ(std::vector<int>(speeds->begin(), speeds->end()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Scan, ChosenSpeeds,
                         ::testing::Values(ListCase{"9600", {9600}, ""},
                                           ListCase{"19200,9600", {19200, 9600}, ""},
                                           ListCase{"9600, 1200,9600", {9600, 1200}, ""},
                                           ListCase{"0", {}, ""}, ListCase{"-9600", {}, ""},
                                           ListCase{"96OO", {}, ""}, ListCase{"", {}, ""},
                                           ListCase{"9600,", {}, ""}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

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
