// Builds the catalogue of an instruction root and compares the time with merely reading
// the same files (warm cache): once into a fresh buffer per file as the program did, and
// once into one reused buffer, the floor. "catalogue build" is the build the window makes
// (texts and central index; a file's compare lines when it is shown), "all compare lines"
// the one of `list` and `repeats`.
// Usage: bench_catalogue ROOT [ROUNDS [window|full|texts|discover]]
#include "app/file_io.h"
#include "catalogue/catalogue.h"
#include "catalogue/text.h"
#include "read_floor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

using namespace leitkern;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_catalogue ROOT [ROUNDS [window|full|texts|discover]]\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    // Only builds (or only discovers), for a profiler: bench_catalogue ROOT ROUNDS window|full|texts|discover
    if (argc > 3 && QByteArray(argv[3]) == "discover") {
        for (int round = 0; round < rounds; ++round)
            discover_project_paths(root);
        return 0;
    }
    if (argc > 3) {
        const QByteArray mode(argv[3]);
        const auto content = mode == "texts"    ? CatalogueContent::TextsOnly
                             : mode == "window" ? CatalogueContent::Deferred
                                                : CatalogueContent::Full;
        for (int round = 0; round < rounds; ++round)
            build_catalogue(root, content);
        return 0;
    }
    // The list of files the catalogue reads, so the baseline reads exactly those.
    const Catalogue first = build_catalogue(root, CatalogueContent::Deferred);
    QStringList paths;
    for (const InstructionRecord& r : first.records)
        paths << r.path;

    double best_read = 1e18, best_build = 1e18, best_full = 1e18, best_texts = 1e18;
    qint64 bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        qint64 total = 0;
        for (const QString& p : paths)
            total += read_file_bytes(p).size();
        best_read = std::min(best_read, t.nsecsElapsed() / 1e6);
        bytes = total;

        {
            t.restart();
            const Catalogue c = build_catalogue(root, CatalogueContent::Deferred);
            best_build = std::min(best_build, t.nsecsElapsed() / 1e6);
            if (c.records.size() != first.records.size())
                return 1;
        }
        {
            t.restart();
            const Catalogue c = build_catalogue(root);
            best_full = std::min(best_full, t.nsecsElapsed() / 1e6);
        }
        // After the others are gone, so the peak stays that of one catalogue.
        t.restart();
        const Catalogue texts_only = build_catalogue(root, CatalogueContent::TextsOnly);
        best_texts = std::min(best_texts, t.nsecsElapsed() / 1e6);
    }
    // What the window pays when it shows a file: its compare lines, for the largest file.
    QString shown_line;
    {
        Catalogue window = build_catalogue(root, CatalogueContent::Deferred);
        int largest = -1;
        for (int i = 0; i < window.records.size(); ++i) {
            if (compare_lines_pending(window.records[i]) &&
                (largest < 0 || window.records[i].text.size() > window.records[largest].text.size()))
                largest = i;
        }
        if (largest >= 0) {
            QElapsedTimer shown;
            shown.start();
            ensure_compare_lines(window, largest);
            shown_line = QString::asprintf("compare lines of the largest file when shown: %.1f ms (%lld "
                                           "characters)\n",
                                           shown.nsecsElapsed() / 1e6,
                                           static_cast<long long>(window.records[largest].text.size()));
        }
    }
    // Where the time goes, one pass each.
    QElapsedTimer t;
    t.start();
    const QStringList discovered = discover_project_paths(root);
    const double discover_ms = t.nsecsElapsed() / 1e6;
    t.restart();
    QStringList texts;
    for (const QString& p : paths)
        texts << read_text(p);
    const double decode_ms = t.nsecsElapsed() / 1e6;
    t.restart();
    qint64 lines = 0;
    for (const QString& text : texts)
        lines += meaningful_lines(text).size();
    const double lines_ms = t.nsecsElapsed() / 1e6;
    std::printf("phases: discovery %.1f ms (%lld files), read+decode %.1f ms, meaningful lines %.1f ms (%lld "
                "lines)\n",
                discover_ms, static_cast<long long>(discovered.size()), decode_ms, lines_ms,
                static_cast<long long>(lines));

    const double mb = bytes / 1e6;
    std::printf("files: %lld, bytes: %.1f MB, rounds: %d (best of)\n", static_cast<long long>(paths.size()),
                mb, rounds);
    std::printf("plain read:      %8.1f ms  (%8.0f files/s, %7.1f MB/s)\n", best_read,
                paths.size() / (best_read / 1e3), mb / (best_read / 1e3));
    std::printf("catalogue build: %8.1f ms  (%8.0f files/s, %7.1f MB/s)\n", best_build,
                paths.size() / (best_build / 1e3), mb / (best_build / 1e3));
    long long floor_bytes = 0;
    const double floor_ms = bench::read_floor_ms(paths, rounds, floor_bytes);
    std::printf("all compare lines: %6.1f ms  (as `list` and `repeats` build it)\n", best_full);
    std::printf("%s", qPrintable(shown_line));
    std::printf("texts only:      %8.1f ms  (no compare lines, as the audit and the rules build it)\n", best_texts);
    std::printf("read floor:      %8.1f ms  (one reused buffer)\n", floor_ms);
    std::printf("ratio build/read: %.2fx, build/floor: %.2fx (goal: at most 3x the floor)\n",
                best_build / best_read, best_build / floor_ms);
    std::printf("peak memory: %.0f MB\n", bench::peak_memory_mb());
    return 0;
}
