#pragma once

// The goals of a benchmark program, judged from medians over repetitions,
// printed after Google Benchmark's own table as one machine-readable line
// per goal, which scripts/bench.sh gathers from every program into one
// table:
//
//   BENCH_SUMMARY <tab> what <tab> project ms <tab> baseline <tab>
//   baseline ms <tab> ratio <tab> goal <tab> met
//
// "-" stands for an empty field; met is "yes" or "no" ("-" without a goal).
// A figure judged from several runs is its median, followed by the range of
// the runs: "262.104 [240.310-290.002, 11 runs]".
// A program that measures otherwise (whole processes, say) prints the same
// line itself, with printSummaryLine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace benchsummary {

struct Goal
{
    std::string what;
    // Benchmark names ("BM_Name" or "BM_Name/arg"), summed: "save + load"
    // is two benchmarks.
    std::vector<std::string> project;
    // The baseline's benchmarks and what it is; empty when there is none.
    std::vector<std::string> baseline = {};
    std::string baselineText = {};
    // Met when the project's median stays below maxMs (0: no such goal) and
    // the ratio project / baseline at or below maxRatio (0: no such goal).
    double maxMs = 0;
    double maxRatio = 0;
};

// The median of the values; 0 when there are none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The runs behind a figure: their median and, of more than one, their range.
struct Runs
{
    std::vector<double> values;

    double median() const { return benchsummary::median(values); }
    // "median [min-max, n runs]", or the median alone of one run.
    std::string text(const std::string &suffix = {}) const
    {
        const std::string middle = number(median()) + suffix;
        if (values.size() < 2)
            return middle;
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return middle + " [" + number(*low) + suffix + "-" + number(*high) + suffix + ", "
            + std::to_string(values.size()) + " runs]";
    }
};

// One goal's line. The figures are texts, so that a median can carry its
// range (Runs::text).
inline void printSummaryLine(const std::string &what, const std::string &project, const std::string &baseline,
    const std::string &baselineFigure, const std::string &ratio, const std::string &goal, int met)
{
    const bool hasBaseline = !baseline.empty() && !baselineFigure.empty();
    std::printf("BENCH_SUMMARY\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", what.c_str(), project.c_str(),
        hasBaseline ? baseline.c_str() : "-", hasBaseline ? baselineFigure.c_str() : "-",
        hasBaseline && !ratio.empty() ? ratio.c_str() : "-", goal.empty() ? "-" : goal.c_str(),
        met < 0 ? "-" : (met ? "yes" : "no"));
    std::fflush(stdout);
}

inline void printSummaryLine(const std::string &what, double projectMs, const std::string &baseline,
    double baselineMs, const std::string &goal, int met)
{
    const bool hasBaseline = !baseline.empty() && baselineMs > 0;
    printSummaryLine(what, number(projectMs), hasBaseline ? baseline : std::string(),
        hasBaseline ? number(baselineMs) : std::string(),
        hasBaseline ? number(projectMs / baselineMs) + "x" : std::string(), goal, met);
}

// The console table as usual; every repetition's wall time kept by name.
class Reporter : public benchmark::ConsoleReporter
{
public:
    // filtered: the command line chose some benchmarks, so a goal whose
    // benchmarks did not run has no line; otherwise it misses.
    explicit Reporter(std::vector<Goal> goals, bool filtered = false)
        : m_goals(std::move(goals))
        , m_filtered(filtered)
    { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            if (run.error_occurred) {
                m_errors[name] = run.error_message;
                continue;
            }
            const double ms
                = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            m_times[name].push_back(ms);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Goal &goal : m_goals)
            print(goal);
    }

    // The median of a benchmark's repetitions; negative when it did not run.
    double median(const std::string &name) const
    {
        const auto found = m_times.find(name);
        if (found == m_times.end() || found->second.empty())
            return -1;
        return benchsummary::median(found->second);
    }

    // The figure of benchmarks summed: the median with the range of the
    // repetitions where it is one benchmark's, the sum of medians otherwise.
    std::string figure(const std::vector<std::string> &names, double sum) const
    {
        const auto found = names.size() == 1 ? m_times.find(names.front()) : m_times.end();
        if (found == m_times.end())
            return number(sum);
        return Runs { found->second }.text();
    }

private:
    double sum(const std::vector<std::string> &names) const
    {
        double total = 0;
        for (const std::string &name : names) {
            const double ms = median(name);
            if (ms < 0)
                return -1;
            total += ms;
        }
        return total;
    }

    void print(const Goal &goal) const
    {
        // A benchmark of the goal that stopped with an error, or that did
        // not run unasked, misses it.
        for (const auto *names : { &goal.project, &goal.baseline }) {
            for (const std::string &name : *names) {
                const auto error = m_errors.find(name);
                std::string why;
                if (error != m_errors.end())
                    why = error->second;
                else if (median(name) < 0 && !m_filtered)
                    why = "did not run";
                if (why.empty())
                    continue;
                std::printf("BENCH_SUMMARY\t%s\terror: %s: %s\t-\t-\t-\t-\tno\n", goal.what.c_str(),
                    name.c_str(), why.c_str());
                std::fflush(stdout);
                return;
            }
        }
        const double project = sum(goal.project);
        if (project < 0)
            return; // filtered out
        const double baseline = goal.baseline.empty() ? -1 : sum(goal.baseline);
        std::string text;
        int met = -1;
        if (goal.maxMs > 0) {
            text = "< " + number(goal.maxMs) + " ms";
            met = project < goal.maxMs;
        }
        if (goal.maxRatio > 0 && baseline > 0) {
            text += (text.empty() ? "" : ", ") + std::string("ratio <= ") + number(goal.maxRatio);
            met = (met != 0) && project / baseline <= goal.maxRatio;
        }
        const bool hasBaseline = baseline > 0;
        printSummaryLine(goal.what, figure(goal.project, project),
            hasBaseline ? goal.baselineText : std::string(),
            hasBaseline ? figure(goal.baseline, baseline) : std::string(),
            hasBaseline ? number(project / baseline) + "x" : std::string(), text, met);
    }

    std::vector<Goal> m_goals;
    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, std::string> m_errors;
    bool m_filtered = false;
};

// Runs the benchmarks with five repetitions unless the command line asks
// for another number, and prints the goals. Interleaved: the repetitions of
// all benchmarks run in a random order, so a project and its baseline share
// the machine's load (unless the command line says otherwise).
inline int run(int argc, char **argv, std::vector<Goal> goals, int repetitions = 5, bool interleaved = false)
{
    std::vector<char *> args(argv, argv + argc);
    const auto given = [&args](const char *flag) {
        return std::any_of(args.begin(), args.end(),
            [flag](const char *arg) { return std::string(arg).rfind(flag, 0) == 0; });
    };
    std::string repetitionsFlag = "--benchmark_repetitions=" + std::to_string(repetitions);
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitionsFlag.data());
    std::string interleavingFlag = "--benchmark_enable_random_interleaving=true";
    if (interleaved && !given("--benchmark_enable_random_interleaving"))
        args.push_back(interleavingFlag.data());
    // Before the flags are taken out of the arguments.
    const bool filtered = given("--benchmark_filter");
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    Reporter reporter(std::move(goals), filtered);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsummary
