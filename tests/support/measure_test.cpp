// tests/support/measure_test.cpp: the readings of tests/support/measure.h against what they must show.
#include "tests/support/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace {

struct MedianCase {
    std::vector<double> samples;
    double median;
};

TEST(Measure, MedianIsTheMiddleSampleOrTheMeanOfTheTwoMiddleOnes)
{
    // Most rows are out of order on purpose, as median() sorts its own copy: {4, 1, 3, 2} becomes
    // 1, 2, 3, 4, and indexes 1 and 2 give (2 + 3) / 2 = 2.5.
    const MedianCase cases[] = {
        {{7}, 7},
        {{3, 1, 2}, 2},
        {{4, 1, 3, 2}, 2.5},  // an even count: neither middle sample alone
        {{10, 10, 1, 1}, 5.5},
        {{-1, 5, 5, 100, 2}, 5},
    };
    for (const auto& [samples, expected] : cases)
        EXPECT_DOUBLE_EQ(test_support::median(samples), expected) << samples.size() << " samples";
    // Kept out of the table because NaN equals nothing, itself included.
    EXPECT_TRUE(std::isnan(test_support::median({})));
}

TEST(Measure, ResidentMemoryGrowsWithPagesTouchedAndPeakStaysAbove)
{
    const long long before = test_support::statusKib("VmRSS");
    // A reading of -1 means the system has no such figure, and the differences below would mean
    // nothing.
    ASSERT_GT(before, 0);
    constexpr std::size_t kBytes = 64 << 20;
    const std::unique_ptr<char[]> block(new char[kBytes]);
    // Volatile keeps the compiler from dropping writes that nothing reads back.
    volatile char* pages = block.get();
    // new char[] leaves the block unwritten; one byte in each 4096 is enough to make its page
    // resident.
    for (std::size_t i = 0; i < kBytes; i += 4096)
        pages[i] = 1;
    const long long touched = test_support::statusKib("VmRSS");
    // In KiB: 61440 of the 65536 written, which leaves 4 MiB of slack.
    EXPECT_GE(touched - before, 60 << 10) << "64 MiB written";
    EXPECT_GE(test_support::statusKib("VmHWM"), touched);
    EXPECT_NEAR(test_support::statusMiB("VmRSS"), test_support::statusKib("VmRSS") / 1024.0, 1.0);
}

TEST(Measure, AFieldIsReadByItsWholeName)
{
    EXPECT_EQ(test_support::statusKib("VmRS"), -1);  // a prefix of VmRSS is no field
    EXPECT_EQ(test_support::statusKib("NoSuchField"), -1);
    EXPECT_TRUE(std::isnan(test_support::statusMiB("NoSuchField")));
}

TEST(Measure, CpuTimeCountsWorkAndNotSleep)
{
    const double start = test_support::cpuSeconds();
    // Volatile forces each addition to run, so the loop costs real CPU time.
    volatile double sink = 0;
    for (int i = 0; i < 50'000'000; ++i)
        sink = sink + i * 0.5;
    const double worked = test_support::cpuSeconds() - start;
    EXPECT_GT(worked, 0.005);
    const double beforeSleep = test_support::cpuSeconds();
    timespec pause{0, 200'000'000};
    nanosleep(&pause, nullptr);
    // A wall clock would show about 0.2 here and fail.
    EXPECT_LT(test_support::cpuSeconds() - beforeSleep, 0.05) << "0.2 s asleep";
}

}  // namespace
