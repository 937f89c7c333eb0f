// The full audit of an instruction root (catalogue, contrast of every file, review
// statuses, report bytes) against merely reading the root's files (warm cache).
// Usage: bench_audit ROOT [ROUNDS] [FORMAT]
#include "app/file_io.h"
#include "catalogue/catalogue.h"
#include "contrast/audit.h"
#include "read_floor.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace leitkern;

namespace {

// Walks the tree and builds the catalogue once, untimed, to get two lists of paths, and reads the
// tree once to warm the cache. Each round then times a plain read of either list and the three
// audit stages, from catalogue through rows to report bytes. Every figure keeps its own minimum,
// so the three stage times can come from different rounds and need not add up to the full audit
// printed above them. The read floor is measured last, over the catalogue's paths only.
double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_audit ROOT [ROUNDS] [FORMAT]\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // atoi yields 0 for text that is not a number, so "abc", "0" and "-2" all end up as one round;
    // the loop below therefore runs at least once.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString format = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("json");

    QStringList all_files;
    // Links are left out and the walk does not follow linked directories, so no file is counted
    // through a link and a link cycle cannot trap it.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        all_files << it.next();
    const Catalogue first = build_catalogue(root);
    QStringList catalogue_files;
    for (const InstructionRecord& r : first.records)
        catalogue_files << r.path;

    // Warm the cache once before anything is timed.
    for (const QString& p : all_files)
        read_file_bytes(p);

    // 1e18 ms is larger than any real measurement, so the first round replaces every one of these
    // start values.
    double best_read_all = 1e18, best_read_catalogue = 1e18, best_audit = 1e18;
    double best_build = 1e18, best_rows = 1e18, best_bytes = 1e18;
    qint64 all_bytes = 0, catalogue_bytes = 0, report_bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        qint64 total = 0;
        for (const QString& p : all_files)
            total += read_file_bytes(p).size();
        best_read_all = std::min(best_read_all, ms(t));
        all_bytes = total;

        t.restart();
        total = 0;
        for (const QString& p : catalogue_files)
            total += read_file_bytes(p).size();
        best_read_catalogue = std::min(best_read_catalogue, ms(t));
        catalogue_bytes = total;

        // What `leitkern-cli audit` does after start-up.
        QElapsedTimer whole;
        // This timer runs on across the three stages while t is restarted for each, so the full
        // audit is measured directly and not summed from its parts.
        whole.start();
        t.restart();
        const Catalogue catalogue = build_catalogue(root);
        const double build = ms(t);
        t.restart();
        const QList<AuditRow> rows = audit_rows(catalogue.records, root, QStringLiteral("de"));
        const double contrast = ms(t);
        t.restart();
        const QByteArray bytes = audit_report(rows, format, QStringLiteral("de"));
        const double format_ms = ms(t);
        // Read while catalogue, rows and bytes are still alive; freeing them at the end of the
        // round is not part of the figure.
        best_audit = std::min(best_audit, ms(whole));
        best_build = std::min(best_build, build);
        best_rows = std::min(best_rows, contrast);
        best_bytes = std::min(best_bytes, format_ms);
        report_bytes = bytes.size();
        // The audit is expected to give one row per catalogue record. If the count differs from
        // the first build, for instance because files were added during the run, the program ends
        // with 1 before printing any figure.
        if (rows.size() != first.records.size())
            return 1;
    }

    std::printf("root: %s\n", qPrintable(root));
    std::printf("files: %lld in the tree (%.1f MB), %lld in the catalogue (%.1f MB)\n",
                static_cast<long long>(all_files.size()), all_bytes / 1e6,
                static_cast<long long>(catalogue_files.size()), catalogue_bytes / 1e6);
    std::printf("best of %d rounds:\n", rounds);
    std::printf("  read all files          %9.1f ms\n", best_read_all);
    std::printf("  read catalogue files    %9.1f ms\n", best_read_catalogue);
    std::printf("  full audit (%s)       %9.1f ms  (%.1f MB report)\n", qPrintable(format), best_audit,
                report_bytes / 1e6);
    std::printf("    build catalogue       %9.1f ms\n", best_build);
    std::printf("    audit rows (contrast) %9.1f ms\n", best_rows);
    std::printf("    report bytes          %9.1f ms\n", best_bytes);
    long long floor_bytes = 0;
    const double floor_ms = bench::read_floor_ms(catalogue_files, rounds, floor_bytes);
    std::printf("  read floor              %9.1f ms  (catalogue files, one reused buffer)\n", floor_ms);
    // The two ratios have different bases: the first divides by reading the whole tree, the second
    // by reading only the catalogue's files. An audit of 50 ms over a floor of 10 ms prints 5.0x.
    std::printf("ratio audit / read all files: %.1fx, audit / floor: %.1fx (goal: at most 10x the floor)\n",
                best_audit / best_read_all, best_audit / floor_ms);
    std::printf("peak memory: %.0f MB\n", bench::peak_memory_mb());
    return 0;
}
