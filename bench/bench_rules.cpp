// One evaluation of the contradiction rules over a catalogue held in memory, as every render
// of the contradictions view runs it, against the bare lower-casing of the same texts.
// Usage: bench_rules ROOT [ROUNDS]
#include "catalogue/catalogue.h"
#include "catalogue/text.h"
#include "corrections/rules.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace leitkern;

// Builds the catalogue once, outside the timing, then measures in each round the rule evaluation
// and a lower-casing pass over the same records. The catalogue is const, so every round works on
// the same texts and the minimum is the run least disturbed by the system. The printed issue and
// evidence counts are those of the last round.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_rules ROOT [ROUNDS]\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const Catalogue catalogue = build_catalogue(root);
    // Counts UTF-16 units of the decoded texts, not bytes on disk, so an umlaut stored as one unit
    // adds 1 here.
    qint64 chars = 0;
    for (const InstructionRecord& r : catalogue.records)
        chars += r.text.size();

    double best_rules = 1e18, best_lower = 1e18;
    qsizetype issues = 0, evidence = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        const QList<ContradictionIssue> list = build_contradiction_issues(catalogue.records, root);
        best_rules = std::min(best_rules, t.nsecsElapsed() / 1e6);
        issues = list.size();
        // Reset in each round; otherwise 5 rounds over 40 evidence lines would report 200. The
        // counting comes after the clock is read and is not timed.
        evidence = 0;
        for (const ContradictionIssue& issue : list)
            evidence += issue.evidence.size();

        t.restart();
        qsizetype sink = 0;
        for (const InstructionRecord& r : catalogue.records)
            sink += lower_text(r.text).size();
        best_lower = std::min(best_lower, t.nsecsElapsed() / 1e6);
        // A sum of sizes is not negative, so this return is not taken; the test gives the sum a
        // use, so the lower-casing is not work with a discarded result.
        if (sink < 0)
            return 1;
    }
    std::printf("records %lld, text %.1f M chars, issues %lld, evidence lines %lld\n",
                static_cast<long long>(catalogue.records.size()), chars / 1e6, static_cast<long long>(issues),
                static_cast<long long>(evidence));
    std::printf("build_contradiction_issues: best %.1f ms of %d rounds\n", best_rules, rounds);
    std::printf("lower_text of every record (reference): best %.1f ms\n", best_lower);
    return 0;
}
