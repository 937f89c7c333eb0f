// Times the repetitions analysis of an instruction root against the catalogue build of the
// same root (warm cache) and reports the peak memory. Both as the window and the command
// line run them: the catalogue is read without compare lines, and the analysis makes them
// in its pass over the lines. Usage: bench_repeats ROOT [ROUNDS]
#include "catalogue/catalogue.h"
#include "repetitions/repetitions.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace leitkern;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_repeats ROOT [ROUNDS]\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    double best_build = 1e18, best_analysis = 1e18;
    Catalogue catalogue;
    QList<RepeatRow> rows;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        catalogue = build_catalogue(root, CatalogueContent::Deferred);
        best_build = std::min(best_build, t.nsecsElapsed() / 1e6);
        t.restart();
        rows = repeat_rows(catalogue);
        best_analysis = std::min(best_analysis, t.nsecsElapsed() / 1e6);
    }
    int counts[3] = {0, 0, 0};
    qsizetype members = 0;
    for (const RepeatRow& row : rows) {
        ++counts[int(row.kind)];
        members += row.members.size();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("records: %lld, rows: %lld (repeated %d, central %d, meaning %d with %lld wordings)\n",
                static_cast<long long>(catalogue.records.size()), static_cast<long long>(rows.size()),
                counts[0], counts[1], counts[2], static_cast<long long>(members));
    std::printf("catalogue build: %8.1f ms, analysis: %8.1f ms (best of %d)\n", best_build, best_analysis,
                rounds);
    std::printf("ratio analysis/build: %.2fx (goal: at most 3x)\n", best_analysis / best_build);
    std::printf("peak memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
