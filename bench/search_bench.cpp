// Searching a transcript of 100,000 lines: counting every match, stepping to the next one and
// listing the matches of one screenful, the three things the find bar does per key press.
#include "conversation/transcript.h"
#include "conversation/transcriptsearch.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>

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

void BM_SearchCount100k(benchmark::State& state) {
    TranscriptSearch search(bigTranscript().document());
    search.setNeedle(QStringLiteral("kuchen"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.count());
    }
}
BENCHMARK(BM_SearchCount100k)->Unit(benchmark::kMillisecond);

void BM_SearchNext100k(benchmark::State& state) {
    QTextDocument* document = bigTranscript().document();
    TranscriptSearch search(document);
    search.setNeedle(QStringLiteral("kuchen"));
    int position = document->characterCount() - 1;
    for (auto _ : state) {
        const QTextCursor match = search.find(position, true);
        position = match.selectionStart();
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_SearchNext100k)->Unit(benchmark::kMillisecond);

void BM_SearchScreenful100k(benchmark::State& state) {
    QTextDocument* document = bigTranscript().document();
    TranscriptSearch search(document);
    search.setNeedle(QStringLiteral("Zeile"));
    const int from = document->findBlockByNumber(kLines / 2).position();
    const int to = document->findBlockByNumber(kLines / 2 + 40).position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.matchesBetween(from, to).size());
    }
}
BENCHMARK(BM_SearchScreenful100k)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
