// Contrast of large instruction files: (b) every file of exactly MAX_BYTES bytes found in
// the given roots (goal below 100 ms each) and (c) generated files of MAX_BYTES bytes built
// so that the search for a partner rarely stops early (goal below 2 s each).
// Usage: bench_contrast [--rounds N] [--all] [--no-generated] [ROOT_OR_FILE...]
//   A folder is read as an instruction root; --all times every record of it, not only
//   the files at the size limit. A file is timed as a project file of its folder.
#include "catalogue/catalogue.h"
#include "catalogue/text.h"
#include "contrast/contrast.h"
#include "contrast/perfect.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace leitkern;

namespace {

struct Timing {
    double best_ms = 0.0;
    qsizetype rows = 0;
    qsizetype left_only = 0;
    qsizetype reworded = 0;
    QString ampel;
};

Timing time_contrast(const InstructionRecord& record, int rounds)
{
    Timing timing;
    timing.best_ms = 1e18;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QList<ContrastRow> rows = semantic_contrast_rows(record);
        const ContrastMetrics metrics = contrast_metrics(rows);
        timing.best_ms = std::min(timing.best_ms, timer.nsecsElapsed() / 1e6);
        timing.rows = rows.size();
        timing.left_only = metrics.left_only;
        timing.reworded = std::count_if(rows.begin(), rows.end(),
                                        [](const ContrastRow& r) { return r.status == RowStatus::Reworded; });
        timing.ampel = to_text(metrics.ampel);
    }
    return timing;
}

void report(const QString& label, qsizetype bytes, const Timing& t, double goal_ms)
{
    std::printf("%8.1f ms  %s  %7lld bytes  %5lld rows  %5lld reworded  %5lld left-only  %-5s  %s\n",
                t.best_ms, t.best_ms < goal_ms ? "ok  " : "SLOW", static_cast<long long>(bytes),
                static_cast<long long>(t.rows), static_cast<long long>(t.reworded),
                static_cast<long long>(t.left_only), qPrintable(t.ampel), qPrintable(label));
}

const QStringList WORDS = {
    u"Build"_qs,         u"prüfen"_qs,
    u"Installer"_qs,     u"immer"_qs,
    u"vor"_qs,           u"dem"_qs,
    u"Release"_qs,       u"die"_qs,
    u"Tests"_qs,         u"ausführen"_qs,
    u"Änderungen"_qs,    u"sichern"_qs,
    u"nicht"_qs,         u"Konfiguration"_qs,
    u"unter"_qs,         u"E:\\codex\\projekt"_qs,
    u"ablegen"_qs,       u"Logdateien"_qs,
    u"enthalten"_qs,     u"Datum"_qs,
    u"und"_qs,           u"Uhrzeit"_qs,
    u"Oberfläche"_qs,    u"Größe"_qs,
    u"bei"_qs,           u"125 %"_qs,
    u"Skalierung"_qs,    u"config.json"_qs,
    u"--release"_qs,     u"Version"_qs,
    u"2.14.9"_qs,        u"Exporte"_qs,
    u"CSV"_qs,           u"Kopfzeile"_qs,
    u"Spaltennamen"_qs,  u"%LOCALAPPDATA%"_qs,
    u"Einstellungen"_qs, u"werden"_qs,
    u"beim"_qs,          u"Start"_qs,
    u"geladen"_qs,       u"Fehlermeldungen"_qs,
    u"Nutzer"_qs,        u"übersetzen"_qs,
    u"Screenshots"_qs,
};

QString sentence(QRandomGenerator& random, int min_chars, int max_chars)
{
    QString out;
    const int target = int(random.bounded(min_chars, max_chars + 1));
    while (out.size() < target) {
        if (!out.isEmpty())
            out += u' ';
        out += WORDS[random.bounded(qsizetype(WORDS.size()))];
    }
    return out.left(max_chars);
}

// Lines until the UTF-8 text has exactly `bytes` bytes; the last line is cut to fit.
QString fill(qsizetype bytes, const std::function<QString()>& next_line)
{
    QString text;
    qsizetype size = 0;
    for (;;) {
        const QString line = next_line() + u'\n';
        const qsizetype line_bytes = line.toUtf8().size();
        if (size + line_bytes > bytes)
            break;
        text += line;
        size += line_bytes;
    }
    while (size < bytes) {
        text += u'x';
        ++size;
    }
    return text;
}

// "* 1. 123. ..." keeps "123." in the file's key but not in the perfect text's key, so every
// unit pairs just below 0.98 and searches the whole rest of the right side.
QString near_partner_line(QRandomGenerator& random)
{
    return u"* 1. "_qs + QString::number(random.bounded(100, 1000)) + u". "_qs + sentence(random, 40, 110);
}

// A long number marker leaves almost nothing on the right: no partner at all.
QString lonely_line(QRandomGenerator& random)
{
    return u"* 1. "_qs + QString::number(random.bounded(1000000, 9999999)) + u". "_qs +
           QString(QChar(u'a' + random.bounded(26))) + QString(QChar(u'a' + random.bounded(26)));
}

// Keys made of the same characters in another order: lengths, token counts and character
// counts all allow a pair, so only the sequence ratio itself can rule it out.
QString shuffled(QRandomGenerator& random, QString s)
{
    for (qsizetype i = s.size() - 1; i > 0; --i)
        std::swap(s[i], s[random.bounded(i + 1)]);
    return s;
}

InstructionRecord generated(const QString& name, const QString& text)
{
    InstructionRecord record;
    record.path = QStringLiteral("/generated/") + name;
    record.title = name;
    record.project = QStringLiteral("generated");
    record.group = QStringLiteral("Anweisung");
    record.text = text;
    return record;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    bool all = false;
    bool generated_files = true;
    QStringList paths;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--rounds" && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == u"--all")
            all = true;
        else if (args[i] == u"--no-generated")
            generated_files = false;
        else
            paths << args[i];
    }

    std::printf("(b) files at the size limit, goal < 100 ms each (best of %d)\n", rounds);
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const Catalogue catalogue = build_catalogue(info.absoluteFilePath());
            double total = 0.0;
            QList<std::pair<double, QString>> slowest;
            for (const InstructionRecord& record : catalogue.records) {
                const qsizetype bytes = QFileInfo(record.path).size();
                if (!all && bytes != MAX_BYTES)
                    continue;
                const Timing t = time_contrast(record, rounds);
                total += t.best_ms;
                slowest.append({t.best_ms, record.path});
                if (bytes == MAX_BYTES)
                    report(record.path, bytes, t, 100.0);
            }
            if (all) {
                std::printf("all %lld records of %s: %.1f ms in total; slowest:\n",
                            static_cast<long long>(catalogue.records.size()), qPrintable(path), total);
                std::sort(slowest.begin(), slowest.end(), std::greater<>());
                for (qsizetype k = 0; k < std::min<qsizetype>(5, slowest.size()); ++k)
                    std::printf("%8.1f ms  %lld bytes  %s\n", slowest[k].first,
                                static_cast<long long>(QFileInfo(slowest[k].second).size()),
                                qPrintable(slowest[k].second));
            }
        } else {
            InstructionRecord record = _record(info.absoluteFilePath(), info.dir().dirName(),
                                               QStringLiteral("Anweisung"), read_text(path));
            report(path, info.size(), time_contrast(record, rounds), 100.0);
        }
    }

    if (!generated_files)
        return 0;
    std::printf("(c) generated files of %lld bytes, goal < 2000 ms each (best of %d)\n",
                static_cast<long long>(MAX_BYTES), rounds);
    QRandomGenerator random(20260605);
    const QString near = fill(MAX_BYTES, [&]() -> QString { return near_partner_line(random); });
    report(u"partners only below 0.98"_qs, MAX_BYTES, time_contrast(generated(u"near.md"_qs, near), rounds),
           2000.0);
    const QString mixed = fill(MAX_BYTES, [&]() -> QString {
        return random.bounded(2) ? lonely_line(random) : near_partner_line(random);
    });
    report(u"half without partner, half below 0.98"_qs, MAX_BYTES,
           time_contrast(generated(u"mixed.md"_qs, mixed), rounds), 2000.0);
    // "* 1. <digits>. xy" has no partner: its own perfect line keeps only "xy". Every
    // "- x<digits>. y" line has the same characters in another order, so only the sequence
    // ratio itself can rule the pair out.
    const QString digits = u"012345678901234567890123456789"_qs;
    const QString anagrams = fill(MAX_BYTES, [&]() -> QString {
        return random.bounded(2) ? u"* 1. "_qs + shuffled(random, digits) + u". xy"_qs
                                 : u"- x"_qs + shuffled(random, digits) + u". y"_qs;
    });
    report(u"anagrams: no partner, only the ratio decides"_qs, MAX_BYTES,
           time_contrast(generated(u"anagrams.md"_qs, anagrams), rounds), 2000.0);
    // One line of the whole size, just below 0.98 against its perfect copy: a single pair
    // that no bound settles, with sequence ratios over keys of 250000 characters.
    bool first_line = true;
    const QString one_line = fill(MAX_BYTES, [&]() -> QString {
                                 const QString start = first_line ? u"* 1. 123. "_qs : QString();
                                 first_line = false;
                                 return start + sentence(random, 40, 110);
                             }).replace(u'\n', u' ');
    report(u"one line of the whole size"_qs, MAX_BYTES,
           time_contrast(generated(u"one-line.md"_qs, one_line), rounds), 2000.0);
    return 0;
}
