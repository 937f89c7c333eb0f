#include "contrast/perfect.h"

#include "catalogue/text.h"
#include "catalogue/text_core.h"
#include "contrast/markdown_marks.h"
#include "contrast/token_scan.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace leitkern {

namespace {

const QString FALLBACK_LINE =
    QStringLiteral("- Keine auswertbaren Regelzeilen gefunden; Originaldatei manuell pruefen.");

void clean_into(QStringView line, std::u32string& s)
{
    text_core::assign_code_points(text_core::trimmed(line), s);
    marks::strip_bullet(s);
    marks::strip_number(s);
    marks::strip_heading(s);
    marks::unquote_code(s);
    marks::erase_all(s, U"**");
    marks::erase_all(s, U"__");
    marks::collapse_space(s);
}

bool holds_surrogate(QStringView text)
{
    const char16_t* const units = text.utf16();
    const qsizetype n = text.size();
    qsizetype k = 0;
#ifdef __SSE2__
    const __m128i high_bits = _mm_set1_epi16(short(0xF800));
    const __m128i surrogates = _mm_set1_epi16(short(0xD800));
    for (; k + 8 <= n; k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + k));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high_bits), surrogates)) != 0)
            return true;
    }
#endif
    return std::any_of(units + k, units + n, [](char16_t c) { return QChar::isSurrogate(c); });
}

}  // namespace

bool clean_as_units(QStringView line, std::u16string& s, bool* keeps_tokens)
{
    const QStringView trimmed = text_core::trimmed(line);
    if (holds_surrogate(trimmed))
        return false;
    // The steps of clean_into, but the code spans and emphasis pairs found first and the
    // rest copied around them once, instead of a pass over the whole line for each.
    bool number = false;
    const QStringView rest = marks::without_marks(trimmed, &number);
    thread_local std::vector<qsizetype> places;
    thread_local std::vector<char> out;
    marks::special_places(rest, places);
    const bool marks_to_take =
        std::any_of(places.begin(), places.end(), [&](qsizetype k) { return rest[k] != u':'; });
    if (!marks_to_take) {
        s.assign(rest.utf16(), rest.utf16() + rest.size());
    } else {
        marks::mark_removed(rest, places, out);
        s.clear();
        qsizetype from = 0;
        for (const qsizetype k : places) {
            if (!out[size_t(k)])
                continue;
            s.append(rest.utf16() + from, rest.utf16() + k);
            from = k + 1;
        }
        s.append(rest.utf16() + from, rest.utf16() + rest.size());
    }
    marks::collapse_space(s);
    if (keeps_tokens) {
        *keeps_tokens =
            !number && scan::cleaning_keeps_tokens(rest, QStringView(s.data(), qsizetype(s.size())), places,
                                                   marks_to_take ? &out : nullptr);
    }
    return true;
}

bool clean_as_view(QStringView line, QStringView& cleaned, bool* ampersand, bool* number)
{
    // The three marks come off as clean_into takes them: bullet, number, heading.
    const qsizetype n = line.size();
    const char16_t* const c = line.utf16();
    const auto skip_space = [&](qsizetype k) {
        while (k < n && text_core::space(c[k]))
            ++k;
        return k;
    };
    qsizetype i = 0;
    if (n >= 2 && (c[0] == u'-' || c[0] == u'*') && text_core::space(c[1]))
        i = skip_space(1);
    qsizetype j = i;
    while (j < n && c[j] >= u'0' && c[j] <= u'9')
        ++j;
    // A digit beyond ASCII (or a surrogate) leaves the decision to the general way.
    if (j < n && c[j] >= 0x80)
        return false;
    const bool numbered = j > i && j + 1 < n && (c[j] == u'.' || c[j] == u')') && text_core::space(c[j + 1]);
    if (numbered)
        i = skip_space(j + 1);
    j = i;
    while (j < n && c[j] == u'#')
        ++j;
    if (j > i && j - i <= 6 && j < n && text_core::space(c[j]))
        i = skip_space(j);
    // What remains must come through the other steps unchanged.
    bool blank_before = false;
    bool seen_ampersand = false;
    qsizetype k = i;
#ifdef __SSE2__
    // Eight units a step while they are printable ASCII or at least U+00A1, but none of
    // the few whitespace characters and the surrogates up there, and no backtick,
    // asterisk or underscore; a blank must not follow a blank. Any other unit goes the
    // general way for its eight.
    {
        const auto in = text_core::lanes_in;
        const auto is = text_core::lanes_equal;
        const __m128i sign = _mm_set1_epi16(short(0x8000));
        __m128i ampersands = _mm_setzero_si128();
        // Below the first whitespace character beyond Latin-1 (U+1680), a unit is fine
        // where it is printable ASCII or at least U+00A1: two range tests in most blocks.
        const auto below_after = [&](__m128i v, unsigned from, unsigned count) {
            return _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(v, _mm_set1_epi16(short(from))), sign),
                                   _mm_set1_epi16(short(count ^ 0x8000)));
        };
        while (k + 8 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k));
            const __m128i marks = _mm_or_si128(_mm_or_si128(is(v, '`'), is(v, '*')), is(v, '_'));
            const __m128i common =
                _mm_or_si128(below_after(v, 0x20, 0x7F - 0x20), below_after(v, 0xA1, 0x1680 - 0xA1));
            if (_mm_movemask_epi8(_mm_andnot_si128(marks, common)) != 0xFFFF) {
                // Shifted by 0x8000, unsigned order becomes signed order.
                const __m128i u = _mm_xor_si128(v, sign);
                const auto at_least = [&](unsigned low) {
                    return _mm_cmpgt_epi16(u, _mm_set1_epi16(short((low - 1) ^ 0x8000)));
                };
                const auto below = [&](unsigned high) {
                    return _mm_cmplt_epi16(u, _mm_set1_epi16(short(high ^ 0x8000)));
                };
                const __m128i surrogate = _mm_and_si128(at_least(0xD800), below(0xE000));
                const __m128i wide_space = _mm_or_si128(
                    _mm_or_si128(_mm_and_si128(at_least(0x2000), below(0x200B)), is(v, short(0x1680))),
                    _mm_or_si128(_mm_or_si128(is(v, 0x2028), is(v, 0x2029)),
                                 _mm_or_si128(_mm_or_si128(is(v, 0x202F), is(v, 0x205F)), is(v, 0x3000))));
                const __m128i odd = _mm_or_si128(
                    _mm_or_si128(_mm_or_si128(in(v, 0, 0x1F), _mm_and_si128(at_least(0x7F), below(0xA1))),
                                 _mm_or_si128(surrogate, wide_space)),
                    marks);
                if (_mm_movemask_epi8(odd) != 0)
                    break;
            }
            const __m128i blank = is(v, ' ');
            const __m128i blank_before_lane =
                _mm_or_si128(_mm_slli_si128(blank, 2), _mm_cvtsi32_si128(blank_before ? 0xFFFF : 0));
            if (_mm_movemask_epi8(_mm_and_si128(blank, blank_before_lane)) != 0)
                return false;
            blank_before = c[k + 7] == u' ';
            ampersands = _mm_or_si128(ampersands, is(v, '&'));
            k += 8;
        }
        seen_ampersand = _mm_movemask_epi8(ampersands) != 0;
    }
#endif
    for (; k < n; ++k) {
        const char16_t u = c[k];
        if (u == u'`' || QChar::isSurrogate(u))
            return false;
        seen_ampersand = seen_ampersand || u == u'&';
        if ((u == u'*' || u == u'_') && k + 1 < n && c[k + 1] == u)
            return false;
        if (text_core::space(u)) {
            if (u != u' ' || blank_before)
                return false;
            blank_before = true;
        } else {
            blank_before = false;
        }
    }
    if (blank_before)
        return false;
    cleaned = line.sliced(i);
    if (ampersand)
        *ampersand = seen_ampersand;
    if (number)
        *number = numbered;
    return true;
}

namespace {

// The lines of the perfect text, joined with LF as they come. Written through a pointer
// into room made beforehand: QString's appends are calls of their own, three a line.
class Lines {
public:
    Lines(qsizetype expected, PerfectObserver* observer) : observer_(observer)
    {
        text_.resize(std::max<qsizetype>(expected, 64));
    }

    template <typename... Parts> void add(const Parts&... parts)
    {
        add_made(PerfectObserver::Made::Other, parts...);
    }
    template <typename... Parts> void add_made(PerfectObserver::Made made, const Parts&... parts)
    {
        room(1 + (most_units(parts) + ... + 0));
        char16_t* w = data() + used_;
        if (any_)
            *w++ = u'\n';
        any_ = true;
        const qsizetype before = w - data();
        (write(w, parts), ...);
        used_ = w - data();
        last_empty_ = used_ == before;
        if (observer_)
            observer_->perfect_line(QStringView(data(), used_), before, made);
    }
    bool last_empty() const { return last_empty_; }
    QString take()
    {
        text_.truncate(used_);
        return std::move(text_);
    }

private:
    char16_t* data() { return reinterpret_cast<char16_t*>(text_.data()); }
    void room(qsizetype more)
    {
        if (used_ + more > text_.size())
            text_.resize(std::max(used_ + more, 2 * text_.size()));
    }
    static qsizetype most_units(QStringView part) { return part.size(); }
    static qsizetype most_units(QLatin1StringView part) { return part.size(); }
    static qsizetype most_units(std::u32string_view part) { return 2 * qsizetype(part.size()); }
    static void write(char16_t*& w, QStringView part)
    {
        std::copy(part.utf16(), part.utf16() + part.size(), w);
        w += part.size();
    }
    static void write(char16_t*& w, QLatin1StringView part)
    {
        for (const char c : part)
            *w++ = char16_t(static_cast<unsigned char>(c));
    }
    static void write(char16_t*& w, std::u32string_view part)
    {
        for (const char32_t c : part) {
            if (c > 0xFFFF) {
                *w++ = QChar::highSurrogate(c);
                *w++ = QChar::lowSurrogate(c);
            } else {
                *w++ = char16_t(c);
            }
        }
    }

    PerfectObserver* const observer_;
    QString text_;
    qsizetype used_ = 0;
    bool any_ = false;
    bool last_empty_ = false;
};

}  // namespace

QString clean_instruction_text(const QString& line)
{
    std::u32string s;
    clean_into(line, s);
    return text_core::from_code_points(s);
}

namespace {

// Whether the semantic key leaves the start of `rest` alone after taking off the marks
// before it; keeps_key also asks that it has no character reference to resolve in it.
bool keeps_key_at_start(QStringView rest)
{
    if (rest.isEmpty())
        return false;
    const char16_t first = rest[0].unicode();
    return !(first == u'#' || first == u'-' || first == u'*' || first == u'[' || text_core::digit(first) ||
             text_core::space(first));
}

bool keeps_key(QStringView rest)
{
    return keeps_key_at_start(rest) && !rest.contains(QLatin1Char('&'));
}

// Whether `text` holds a unit `one` or `other`, or a pair `first` `second`; eight units a
// step, as every line cleaning changed is looked through.
bool holds_any(QStringView text, char16_t one, char16_t other, char16_t first, char16_t second)
{
    const char16_t* const units = text.utf16();
    const qsizetype n = text.size();
    qsizetype k = 0;
#ifdef __SSE2__
    const auto is = text_core::lanes_equal;
    for (; k + 9 <= n; k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + k + 1));
        const __m128i hit = _mm_or_si128(_mm_or_si128(is(v, short(one)), is(v, short(other))),
                                         _mm_and_si128(is(v, short(first)), is(next, short(second))));
        if (_mm_movemask_epi8(hit) != 0)
            return true;
    }
#endif
    for (; k < n; ++k) {
        const char16_t c = units[k];
        if (c == one || c == other || (c == first && k + 1 < n && units[k + 1] == second))
            return true;
    }
    return false;
}

// The same for a line that cleaning also took code backticks, emphasis marks or
// whitespace out of. The key takes those out too, but after lower-casing and resolving
// links, and before taking off the marks: the orders agree where cleaning left no code
// backtick and no "**" (taking out "__" can join two asterisks) and made no
// "formatvorlage" out of parts (a line holding it may count as a code block's). Lines
// with a link or a capital sigma (whose lower case depends on its neighbours) are left
// out as well: they are few, and not worth the proof.
bool cleaned_keeps_key(QStringView stripped, QStringView cleaned)
{
    if (!keeps_key(cleaned))
        return false;
    if (holds_any(stripped, u'[', 0x03A3, 0x03A3, 0x03A3))
        return false;
    if (holds_any(cleaned, u'`', u'`', u'*', u'*'))
        return false;
    return !scan::holds_formatvorlage(cleaned);
}

QString perfect_text(const InstructionRecord& record, PerfectObserver* observer)
{
    using Made = PerfectObserver::Made;
    // A record built from a file always has a title; an empty one stands for a missing one.
    const QString title = record.title.isEmpty() ? QStringLiteral("Anweisungsdatei") : record.title;
    const QString scope = record.project == CENTRAL_PROJECT
                              ? QStringLiteral("leitkerne Root-Anweisung")
                              : QStringLiteral("projektlokale Anweisung fuer ") + record.project;

    Lines out(record.text.size() + 1200, observer);
    out.add(QLatin1StringView("PERFEKTE CODEX-FASSUNG FUER "), QStringView(title));
    out.add();
    out.add(QLatin1StringView("Quelle: "), QStringView(record.path));
    out.add(QLatin1StringView("Geltung: "), QStringView(scope));
    out.add(QLatin1StringView("Bereich: "), QStringView(record.group));
    out.add(
        QLatin1StringView("Status: Nur GUI-/Web-Vorschau. Die Originaldatei wird dadurch nicht geaendert."));
    out.add();
    out.add(QLatin1StringView("## So soll Codex diese Datei anwenden"));
    out.add(QLatin1StringView("- Behandle diese Datei als "), QStringView(scope), QLatin1StringView("."));
    out.add(QLatin1StringView("- Nutze diese umformulierte Fassung als klare Arbeitsanweisung, nicht als "
                              "separate neue Quelldatei."));
    out.add(QLatin1StringView("- Wenn Originaltext und Vorschau voneinander abweichen, bleibt der "
                              "Originaltext bis zu einer bestaetigten Aenderung massgeblich."));
    out.add();
    out.add(QLatin1StringView("## Ausfuehrbare Regeln aus der Datei"));

    bool inside_block = false;
    bool emitted = false;
    thread_local std::u32string cleaned;
    thread_local std::u16string cleaned_units;
    text_core::for_each_surveyed_line(record.text, [&](QStringView line, text_core::LineSurvey survey) {
        const QStringView stripped = text_core::trimmed(line);
        if (text_core::is_fence(stripped)) {
            if (observer)
                observer->original_line(line, survey, false);
            if (!inside_block && !out.last_empty())
                out.add();
            out.add(marks::right_trimmed(line));
            inside_block = !inside_block;
            emitted = true;
            return;
        }
        if (inside_block) {
            if (observer)
                observer->original_line(line, survey, false);
            out.add(marks::right_trimmed(line));
            emitted = true;
            return;
        }
        const bool heading = stripped.startsWith(QLatin1Char('#'));
        const auto add_rule = [&](const auto& rule, bool keeps_key, bool keeps_tokens) {
            if (observer)
                observer->original_line(line, survey, keeps_key && !rule.empty());
            if (rule.empty())
                return;
            if (heading)
                out.add();
            const Made made = !keeps_key     ? Made::Rule
                              : keeps_tokens ? Made::RuleKeepingKeyAndTokens
                                             : Made::RuleKeepingKey;
            out.add_made(made, heading ? QLatin1StringView("### ") : QLatin1StringView("- "), rule);
            emitted = true;
        };
        if (stripped.isEmpty()) {
            if (observer)
                observer->original_line(line, survey, false);
            return;
        }
        // Most lines lose only their mark: they go over as a view of the text.
        QStringView view;
        bool ampersand = false;
        bool keeps_tokens = false;
        bool number = false;
        if (clean_as_view(stripped, view, &ampersand, &number)) {
            // Cut only at the start, the line and its rule line hold the same rest after
            // their marks, and so the same critical tokens, unless a list number was cut.
            // A rule line that is its original line keeps the key whatever it holds, and
            // so does a heading: the key takes off the number signs of both, and the rest
            // is one.
            const bool unchanged = stripped.size() == view.size() + 2 && stripped.startsWith(u"- ");
            const bool heading_cut = heading && view.size() < stripped.size();
            add_rule(view, (!ampersand && keeps_key_at_start(view)) || unchanged || heading_cut, !number);
        } else if (clean_as_units(stripped, cleaned_units, observer ? &keeps_tokens : nullptr)) {
            const QStringView units(cleaned_units.data(), qsizetype(cleaned_units.size()));
            add_rule(units, observer && cleaned_keeps_key(stripped, units), keeps_tokens);
        } else {
            clean_into(stripped, cleaned);
            add_rule(std::u32string_view(cleaned), false, false);
        }
    });

    if (!emitted)
        out.add(QStringView(FALLBACK_LINE));
    out.add();
    out.add(QLatin1StringView("## Umgang mit Unklarheiten"));
    out.add(QLatin1StringView("- Bei Widerspruechen gegen leitkerne Regeln die Widerspruchsansicht nutzen."));
    out.add(QLatin1StringView("- Empfehlungen nur nach ausdruecklicher Bestaetigung ausfuehren."));
    out.add(QLatin1StringView("- Aenderungen an echten Dateien nur mit Sicherung und "
                              "Rueckgaengig-Moeglichkeit speichern."));
    QString text = out.take();
    // The text starts with its heading and ends with the last line above: trimming never
    // takes anything, and every line stays where the observer saw it.
    if (text_core::trimmed(text).size() != text.size())
        text = trim_space(text);
    text += QLatin1Char('\n');
    return text;
}

}  // namespace

QString perfect_instruction_text(const InstructionRecord& record)
{
    return perfect_text(record, nullptr);
}

QString perfect_instruction_text(const InstructionRecord& record, PerfectObserver& observer)
{
    return perfect_text(record, &observer);
}

}  // namespace leitkern
