// Times reading, cleaning and rewriting a large correction history, as every render of the
// contradictions view and every correction does. Usage: bench_history [ENTRIES] [ROUNDS]
#include "app/clock.h"
#include "corrections/correction_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace leitkern;

// Fills a store in a temporary directory with made-up applied corrections, then times repeated
// cleanups and after them repeated load and save cycles on the same history. Both loops rely on
// the history keeping its size, so that each round does the same work. The printed times are
// averages over the rounds, not the best round.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20;
    QTemporaryDir dir;
    const CorrectionStore store(dir.path());
    store.save_retention_days(365);

    const QDateTime now = now_local();
    QList<CorrectionEntry> history;
    for (int i = 0; i < entries; ++i) {
        CorrectionEntry e;
        // Spreads the entries evenly over just under 360 days, inside the 365 days of retention
        // set above, so none is old enough to expire. With 3000 entries they lie 10368 seconds
        // apart. The qint64 cast is needed: in 32-bit int the product would overflow from i = 70.
        const QDateTime when = now.addSecs(-qint64(i) * 360 * 24 * 3600 / entries);
        e.id = make_correction_id(when, QStringLiteral("Logo zuerst bei neuen Apps und Webseiten %1").arg(i));
        e.created_at = iso_timestamp(when);
        e.status = QStringLiteral("applied");
        e.title = QStringLiteral("Erinnerungsvorschlag: Logo zuerst bei neuen Apps und Webseiten");
        e.recommendation =
            QStringLiteral("Vorschlag aus Erinnerungen: Logo zuerst bei neuen Apps und Webseiten");
        e.issue_id = QStringLiteral("memory-proposal:4");
        e.backup_dir = store.backup_dir(e.id);
        // Three operations per entry make the saved history heavier: 3000 entries carry 9000
        // operations.
        for (const char* name : {"AGENTS.md", "APP-BAUEN.md", "WEBSEITE-BAUEN.md"})
            e.operations.append({QStringLiteral("append_memory_proposal"), dir.filePath(name),
                                 e.backup_dir + QLatin1Char('/') + name, true});
        history.append(e);
    }
    store.save_history(history);

    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r)
        store.cleanup_old_corrections();
    const double cleanup_ms = double(timer.nsecsElapsed()) / 1e6 / rounds;

    timer.restart();
    for (int r = 0; r < rounds; ++r) {
        QList<CorrectionEntry> loaded = store.load_history();
        loaded.append(history.first());
        store.save_history(loaded);
        // Dropping the appended copy and saving again brings the stored history back to its first
        // length, so the next round loads as many entries as this one.
        loaded.removeLast();
        store.save_history(loaded);
    }
    const double append_ms = double(timer.nsecsElapsed()) / 1e6 / (2 * rounds);
    std::printf("history of %d entries: cleanup without expiry %.2f ms, load + append + save %.2f ms\n",
                entries, cleanup_ms, append_ms);
    return 0;
}
