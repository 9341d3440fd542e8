#include "bench/suite_canary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "copylib/fast_copy_target.h"
#include "measure/canary/canary.h"
#include "measure/canary/canary_warning.h"

// The harness's own option values, as it parsed them from the command line
// and the environment: which reporters it would make. Exported by the
// library; declared here because its public header does not.
namespace benchmark {
extern std::string FLAGS_benchmark_format;
extern std::string FLAGS_benchmark_out;
extern std::string FLAGS_benchmark_out_format;
} // namespace benchmark

namespace {

using Reporter = benchmark::BenchmarkReporter;
using clock_type = std::chrono::steady_clock;

constexpr auto sample_interval = std::chrono::seconds(1);

// The canary over one run: made when the first benchmark starts (a run that
// only lists benchmarks allocates nothing), finished once.
class CanaryRun {
public:
    void start()
    {
        if (canary_) return;
        canary_.emplace(select_copy_variant());
        take_sample();
    }

    void between_benchmarks()
    {
        if (canary_ && clock_type::now() - last_sample_ >= sample_interval) take_sample();
    }

    // The last reading, the context entry and the warning; the summary.
    const std::string &finish()
    {
        if (!canary_ || !summary_.empty()) return summary_;
        take_sample();
        const CanarySpread spread = canary_->log().spread();
        const CanaryMoves moves = canary_moves(canary_->log());
        summary_ = canary_summary(spread);
        benchmark::AddCustomContext("canary", summary_);
        benchmark::AddCustomContext("canary_moves", canary_moves_text(moves));
        if (canary_warns(moves)) std::fprintf(stderr, "%s\n", canary_warning_line(moves).c_str());
        return summary_;
    }

private:
    void take_sample()
    {
        canary_->sample();
        last_sample_ = clock_type::now();
    }

    std::optional<Canary> canary_;
    clock_type::time_point last_sample_;
    std::string summary_;
};

// Passes everything on to the harness's own reporter. `deferred`: the
// context and the runs are held until the end, so that the context can hold
// the canary (for output read as a whole: JSON, and CSV on the display). `reads_canary`: this
// reporter, the display one, reads the canary between benchmarks.
class CanaryReporter : public Reporter {
public:
    CanaryReporter(std::unique_ptr<Reporter> inner, CanaryRun &canary, bool deferred, bool reads_canary)
        : inner_(std::move(inner)), canary_(canary), deferred_(deferred), reads_canary_(reads_canary)
    {
    }

    bool ReportContext(const Context &context) override
    {
        canary_.start();
        if (!deferred_) return forward_context(context);
        context_.emplace(context);
        return true;
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        if (deferred_) {
            runs_.push_back(runs);
        } else {
            inner_->ReportRuns(runs);
        }
        if (reads_canary_) canary_.between_benchmarks();
    }

    void Finalize() override
    {
        const std::string &summary = canary_.finish();
        if (deferred_ && context_) {
            forward_context(*context_);
            for (const std::vector<Run> &runs : runs_) inner_->ReportRuns(runs);
        } else if (!deferred_ && !summary.empty()) {
            GetOutputStream() << "canary: " << summary << "\n";
        }
        inner_->Finalize();
        // A full disk or a closed pipe shows here, on the stream's state.
        GetOutputStream().flush();
        stream_failed_ = GetOutputStream().fail();
    }

    bool stream_failed() const { return stream_failed_; }

private:
    bool forward_context(const Context &context)
    {
        // The harness gave its streams to this reporter (a file for
        // --benchmark_out): the inner one writes to the same.
        inner_->SetOutputStream(&GetOutputStream());
        inner_->SetErrorStream(&GetErrorStream());
        return inner_->ReportContext(context);
    }

    std::unique_ptr<Reporter> inner_;
    CanaryRun &canary_;
    bool deferred_;
    bool reads_canary_;
    std::optional<Context> context_;
    std::vector<std::vector<Run>> runs_;
    bool stream_failed_ = false;
};

std::unique_ptr<Reporter> file_reporter_for(const std::string &format)
{
    if (format == "json") return std::make_unique<benchmark::JSONReporter>();
    return std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
}

} // namespace

std::string run_benchmarks_with_canary()
{
    CanaryRun canary;
    CanaryReporter display(std::unique_ptr<Reporter>(benchmark::CreateDefaultDisplayReporter()), canary,
                           benchmark::FLAGS_benchmark_format != "console", true);
    const std::string &format = benchmark::FLAGS_benchmark_out_format;
    // CSV has no context to hold the canary: the harness makes that file's
    // reporter itself.
    if (benchmark::FLAGS_benchmark_out.empty() || format == "csv") {
        benchmark::RunSpecifiedBenchmarks(&display);
        return display.stream_failed() ? "standard output" : "";
    }
    CanaryReporter file(file_reporter_for(format), canary, format == "json", false);
    benchmark::RunSpecifiedBenchmarks(&display, &file);
    if (display.stream_failed()) return "standard output";
    return file.stream_failed() ? "the results file" : "";
}
