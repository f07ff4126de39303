// Cost of the calculation per call, and of one whole click (two parses, the value, the text into
// a buffer of the caller's) against the same work done the usual C way: strtol twice, sqrtl and
// snprintf("%.15Lg") into a buffer. The click with the text as a std::string, which allocates for
// texts of 16 characters, is measured too. Prints the figures and, on the last line, the ratio
// click / baseline; it never fails.

#include "calc/formula.h"
#include "calc/integer_input.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// A fixed set of inputs, so that branch prediction sees varied values rather than one; a power of
// two of them, so that picking the next costs a mask rather than a division.
struct Inputs
{
    std::vector<std::string> xs, ys;
    Inputs()
    {
        std::mt19937 random(12345);
        for (int i = 0; i < 1024; ++i) {
            xs.push_back(std::to_string(static_cast<std::int32_t>(random()) % 100000));
            ys.push_back(std::to_string(static_cast<std::int32_t>(random()) % 100000));
        }
    }
};
const Inputs &TheInputs()
{
    static const Inputs inputs;
    return inputs;
}

void ParseShortDecimal(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::ParseInputInteger("12345"));
}
BENCHMARK(ParseShortDecimal);

void ParseHexadecimal(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::ParseInputInteger("$7FFFFFFF"));
}
BENCHMARK(ParseHexadecimal);

void ParseTwentyLeadingZeros(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::ParseInputInteger("000000000000000000002147483647"));
}
BENCHMARK(ParseTwentyLeadingZeros);

void FormulaValue(benchmark::State &state)
{
    std::int32_t x = 123457;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calc::FormulaValue(x, 7));
        x += 7919;
    }
}
BENCHMARK(FormulaValue);

void FormatResultText(benchmark::State &state)
{
    std::vector<calc::Extended> values;
    for (std::int32_t x = 1; values.size() < 1024; x += 1023)
        values.push_back(calc::FormulaValue(x, 3));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calc::FormatResultText(values[i++ & (values.size() - 1)]));
    }
}
BENCHMARK(FormatResultText);

void FormatResultTextTo(benchmark::State &state)
{
    std::vector<calc::Extended> values;
    for (std::int32_t x = 1; values.size() < 1024; x += 1023)
        values.push_back(calc::FormulaValue(x, 3));
    std::size_t i = 0;
    char text[calc::kResultTextBufferSize];
    for (auto _ : state) {
        benchmark::DoNotOptimize(calc::FormatResultTextTo(text, values[i++ & (values.size() - 1)]));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(FormatResultTextTo);

void WholeClick(benchmark::State &state)
{
    const auto &in = TheInputs();
    std::size_t i = 0;
    char text[calc::kResultTextBufferSize];
    for (auto _ : state) {
        const std::size_t k = i++ & (in.xs.size() - 1);
        const std::int32_t x = calc::ParseInputInteger(in.xs[k]);
        const std::int32_t y = calc::ParseInputInteger(in.ys[k]);
        benchmark::DoNotOptimize(calc::FormatResultTextTo(text, calc::FormulaValue(x, y)));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(WholeClick);

void WholeClickString(benchmark::State &state)
{
    const auto &in = TheInputs();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & (in.xs.size() - 1);
        const std::int32_t x = calc::ParseInputInteger(in.xs[k]);
        const std::int32_t y = calc::ParseInputInteger(in.ys[k]);
        benchmark::DoNotOptimize(calc::FormatResultText(calc::FormulaValue(x, y)));
    }
}
BENCHMARK(WholeClickString);

void BaselineClick(benchmark::State &state)
{
    const auto &in = TheInputs();
    std::size_t i = 0;
    char text[64];
    for (auto _ : state) {
        const std::size_t k = i++ & (in.xs.size() - 1);
        const long x = std::strtol(in.xs[k].c_str(), nullptr, 0);
        const long y = std::strtol(in.ys[k].c_str(), nullptr, 0);
        const auto f = static_cast<std::int32_t>(static_cast<std::uint32_t>(x)
                                                 * static_cast<std::uint32_t>(y));
        const long double n = static_cast<long double>(f) * f + f;
        std::snprintf(text, sizeof text, "%.15Lg", std::sqrt(n));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BaselineClick);

// Keeps the console output and notes each benchmark's time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // With repetitions, the median stands for the benchmark.
        for (const auto &run : runs) {
            if (run.run_type == Run::RT_Iteration && !times.contains(run.run_name.function_name))
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto click = reporter.times.find("WholeClick");
    const auto baseline = reporter.times.find("BaselineClick");
    if (click != reporter.times.end() && baseline != reporter.times.end() && baseline->second > 0)
        std::printf("whole click / C baseline: ratio %.3f (goal <= 0.125)\n",
                    click->second / baseline->second);
    benchmark::Shutdown();
    return 0;
}
