// Searching a transcript of 100,000 lines: counting every match, stepping to the next one and
// listing the matches of one screenful, the three things the find bar does per key press.
#include "conversation/linesearch.h"
#include "conversation/linestore.h"
#include "conversation/transcript.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 100000;

Transcript& bigTranscript() {
    static Transcript* transcript = [] {
        auto* t = new Transcript;
        for (int i = 0; i < kLines; ++i) {
            t->AddUserMessage(QStringLiteral("user%1").arg(i % 50),
                              i % 1000 == 0
                                  ? QStringLiteral("wer hat Kuchen mitgebracht?")
                                  : QStringLiteral("eine ganz normale Zeile Nummer %1").arg(i));
        }
        return t;
    }();
    return *transcript;
}

// The view's search, over the transcript's line store.
void BM_SearchCount100k(benchmark::State& state) {
    LineSearch search(&bigTranscript().lines());
    search.setNeedle(QStringLiteral("kuchen"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.count());
    }
}
BENCHMARK(BM_SearchCount100k)->Unit(benchmark::kMillisecond);

void BM_SearchNext100k(benchmark::State& state) {
    const LineStore& lines = bigTranscript().lines();
    LineSearch search(&lines);
    search.setNeedle(QStringLiteral("kuchen"));
    int position = lines.characterCount() - 1;
    for (auto _ : state) {
        position = search.find(position, true).start;
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_SearchNext100k)->Unit(benchmark::kMillisecond);

void BM_SearchScreenful100k(benchmark::State& state) {
    const LineStore& lines = bigTranscript().lines();
    LineSearch search(&lines);
    search.setNeedle(QStringLiteral("Zeile"));
    const int from = lines.position(kLines / 2);
    const int to = lines.position(kLines / 2 + 40);
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.matchesBetween(from, to).size());
    }
}
BENCHMARK(BM_SearchScreenful100k)->Unit(benchmark::kMicrosecond);

// One key press in the find bar, whole: the count, the newest match and the matches of the
// screenful it is shown in.
void BM_SearchKeyPress100k(benchmark::State& state) {
    const LineStore& lines = bigTranscript().lines();
    LineSearch search(&lines);
    search.setNeedle(QStringLiteral("kuchen"));
    for (auto _ : state) {
        const int count = search.count();
        const LineSearch::Match match = search.find(lines.characterCount() - 1, true);
        const int line = lines.lineAt(match.start);
        const int to = lines.position(qMin(line + 40, lines.lineCount() - 1));
        benchmark::DoNotOptimize(count + search.matchesBetween(lines.position(line), to).size());
    }
}
BENCHMARK(BM_SearchKeyPress100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
