// Times the text passes on 250000-character inputs that would expose a quadratic pass
// (backtick runs, ampersand runs, sigma runs, invalid bytes), and the same inputs at a
// tenth of the size: a linear pass takes about ten times as long on the long input, a
// quadratic one a hundred times. (Far beyond the 250000-byte file limit the ratio rises
// for every pass alike, because fresh pages from the allocator start to dominate.)
// Usage: bench_text [ROUNDS]
#include "catalogue/text.h"

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace leitkern;

namespace {

QString repeat_to(const QString& unit, qsizetype length)
{
    QString out;
    out.reserve(length + unit.size());
    while (out.size() < length)
        out += unit;
    out.truncate(length);
    return out;
}

double best_ms(int rounds, const std::function<void()>& pass)
{
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        pass();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QList<std::pair<const char*, QString>> units = {
        {"rule text", u"- **Wichtig:** Nutze `AGENTS.md` für Regeln &amp; Prüfungen! "_qs},
        {"backticks", u"`"_qs},
        {"ampersands", u"&amp&#x80&"_qs},
        {"whitespace", u" \t\u00A0\u3000"_qs},
        {"sigmas", u"Σ'\u0301"_qs},
        {"marks", u"#*-1. :"_qs},
    };
    std::printf("%-12s %-16s %9s %9s %6s\n", "input", "pass", "25k ms", "250k ms", "ratio");
    for (const auto& [name, unit] : units) {
        const QString small = repeat_to(unit, 25000);
        const QString large = repeat_to(unit, 250000);
        const QList<std::pair<const char*, std::function<void(const QString&)>>> passes = {
            {"normalize_line", [](const QString& s) { (void)normalize_line(s); }},
            {"lower_text", [](const QString& s) { (void)lower_text(s); }},
            {"meaningful_lines", [](const QString& s) { (void)meaningful_lines(s); }},
            {"decode_text", [](const QString& s) { (void)decode_text(s.toUtf8() + "\x81"); }},
        };
        for (const auto& [pass_name, pass] : passes) {
            const double a = best_ms(rounds, [&] { pass(small); });
            const double b = best_ms(rounds, [&] { pass(large); });
            std::printf("%-12s %-16s %9.2f %9.2f %6.1f\n", name, pass_name, a, b, b / a);
        }
    }
    return 0;
}
