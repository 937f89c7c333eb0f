#include "contrast/contrast.h"

#include "catalogue/text.h"
#include "contrast/markdown_marks.h"
#include "contrast/perfect.h"
#include "contrast/sequence_ratio.h"

#include <QChar>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace leitkern {

namespace {

using u32 = std::u32string;

const QString FENCE = QStringLiteral("```");
const QString FALLBACK_RIGHT = QStringLiteral("Keine Gegenueberstellung erzeugt.");
constexpr std::u32string_view CODE_KEY_U32 = U"code-format-block";

// Case-insensitive matching uses simple case folding: the long s matches "s" and the
// Kelvin sign "k", while dotted capital I and dotless i match only themselves.
char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

bool is_ascii_letter_folded(char32_t c)
{
    const char32_t f = fold(c);
    return f >= U'a' && f <= U'z';
}

bool is_ascii_alnum_folded(char32_t c)
{
    return (c >= U'0' && c <= U'9') || is_ascii_letter_folded(c);
}

// [^0-9a-zäöüß:/\\.%@+-] matched case-insensitively: these are the characters it keeps.
bool is_key_char(char32_t c)
{
    const char32_t f = fold(c);
    if ((f >= U'0' && f <= U'9') || (f >= U'a' && f <= U'z'))
        return true;
    switch (f) {
    case U'ä':
    case U'ö':
    case U'ü':
    case U'ß':
    case U':':
    case U'/':
    case U'\\':
    case U'.':
    case U'%':
    case U'@':
    case U'+':
    case U'-':
        return true;
    default:
        return false;
    }
}

bool contains(const u32& s, std::u32string_view part)
{
    return s.find(part) != u32::npos;
}

// \[([^\]]+)\]\(([^)]+)\) replaced by "\1 \2".
u32 replace_links(const u32& s)
{
    if (s.find(U'[') == u32::npos)
        return s;
    const size_t n = s.size();
    // Next position of "]" and ")" at or after each index, so a long line of brackets
    // stays linear.
    std::vector<size_t> next_bracket(n + 1, u32::npos);
    std::vector<size_t> next_paren(n + 1, u32::npos);
    for (size_t k = n; k-- > 0;) {
        next_bracket[k] = s[k] == U']' ? k : next_bracket[k + 1];
        next_paren[k] = s[k] == U')' ? k : next_paren[k + 1];
    }
    u32 out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        if (s[i] == U'[') {
            const size_t close = next_bracket[i + 1];
            if (close != u32::npos && close > i + 1 && close + 1 < n && s[close + 1] == U'(') {
                const size_t paren = close + 2 <= n ? next_paren[close + 2] : u32::npos;
                if (paren != u32::npos && paren > close + 2) {
                    out.append(s, i + 1, close - i - 1);
                    out.push_back(U' ');
                    out.append(s, close + 2, paren - close - 2);
                    i = paren + 1;
                    continue;
                }
            }
        }
        out.push_back(s[i]);
        ++i;
    }
    return out;
}

u32 key_of(const QString& text)
{
    u32 s = lower_text(trim_space(html_unescape(text))).toStdU32String();
    if (contains(s, U"code") && contains(s, U"formatvorlage") && contains(s, U"original"))
        return u32(CODE_KEY_U32);
    s = replace_links(s);
    s = marks::unquote_code(s);
    marks::strip_heading(s);
    marks::strip_bullet(s);
    marks::strip_number(s);
    s = marks::erase_all(s, U"**");
    s = marks::erase_all(s, U"__");
    u32 kept;
    kept.reserve(s.size());
    bool in_run = false;
    for (const char32_t c : s) {
        if (is_key_char(c)) {
            kept.push_back(c);
            in_run = false;
        } else if (!in_run) {
            kept.push_back(U' ');
            in_run = true;
        }
    }
    return marks::collapse_space(kept);
}

QSet<QString> tokens_of(const u32& key)
{
    QSet<QString> tokens;
    if (key == CODE_KEY_U32) {
        tokens.insert(CODE_BLOCK_KEY);
        return tokens;
    }
    size_t i = 0;
    while (i < key.size()) {
        while (i < key.size() && is_space(key[i]))
            ++i;
        size_t end = i;
        while (end < key.size() && !is_space(key[end]))
            ++end;
        if (end - i >= 3)
            tokens.insert(QString::fromStdU32String(key.substr(i, end - i)));
        i = end;
    }
    return tokens;
}

// ---- critical tokens: six patterns, each scanned left to right without overlap ----

using Match = std::pair<size_t, size_t>;  // [begin, end)

bool word_at(const u32& s, size_t i)
{
    return i < s.size() && is_word_char(s[i]);
}

bool boundary_at(const u32& s, size_t i)
{
    const bool before = i > 0 && is_word_char(s[i - 1]);
    return before != word_at(s, i);
}

bool folded_literal_at(const u32& s, size_t i, std::u32string_view literal)
{
    if (i + literal.size() > s.size())
        return false;
    for (size_t k = 0; k < literal.size(); ++k) {
        if (fold(s[i + k]) != literal[k])
            return false;
    }
    return true;
}

// [A-Z]:\\[^\s`"']+
void find_windows_paths(const u32& s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i + 3 < s.size()) {
        if (is_ascii_letter_folded(s[i]) && s[i + 1] == U':' && s[i + 2] == U'\\') {
            size_t end = i + 3;
            while (end < s.size() && !is_space(s[end]) && s[end] != U'`' && s[end] != U'"' && s[end] != U'\'')
                ++end;
            if (end > i + 3) {
                out.emplace_back(i, end);
                i = end;
                continue;
            }
        }
        ++i;
    }
}

// %[A-Z0-9_]+%
void find_environment_variables(const u32& s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == U'%') {
            size_t end = i + 1;
            while (end < s.size() && (is_ascii_alnum_folded(s[end]) || s[end] == U'_'))
                ++end;
            if (end > i + 1 && end < s.size() && s[end] == U'%') {
                out.emplace_back(i, end + 1);
                i = end + 1;
                continue;
            }
        }
        ++i;
    }
}

// --?[A-Za-z0-9][A-Za-z0-9_-]*
void find_options(const u32& s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == U'-') {
            // With a second hyphen the class must follow it; the single-hyphen retry would
            // then face that hyphen and fail, so there is nothing to backtrack into.
            const size_t first = (i + 1 < s.size() && s[i + 1] == U'-') ? i + 2 : i + 1;
            if (first < s.size() && is_ascii_alnum_folded(s[first])) {
                size_t end = first + 1;
                while (end < s.size() && (is_ascii_alnum_folded(s[end]) || s[end] == U'_' || s[end] == U'-'))
                    ++end;
                out.emplace_back(i, end);
                i = end;
                continue;
            }
        }
        ++i;
    }
}

// With their dot, matched from the dot on.
constexpr std::array<std::u32string_view, 20> FILE_EXTENSIONS = {
    U".md", U".txt", U".py",  U".ps1", U".bat", U".cmd",  U".exe",  U".json", U".html", U".css",
    U".js", U".csv", U".xml", U".ods", U".xls", U".xlsx", U".yaml", U".yml",  U".iss",  U".spec"};

bool is_file_name_char(char32_t c)
{
    return c == U'.' || c == U'-' || is_word_char(c);
}

// \b[\w.-]+(?:\.md|\.txt|...|\.spec)\b. The greedy name part always runs to the end of its
// run of name characters and backs off to the last dot that carries an extension, so a
// run holds at most one match: it starts at the first word boundary before that dot.
void find_file_names(const u32& s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        if (!is_file_name_char(s[i])) {
            ++i;
            continue;
        }
        size_t run_end = i;
        while (run_end < s.size() && is_file_name_char(s[run_end]))
            ++run_end;
        size_t dot = u32::npos;
        size_t match_end = 0;
        for (size_t j = run_end; j-- > i + 1;) {
            if (s[j] != U'.')
                continue;
            for (const std::u32string_view ext : FILE_EXTENSIONS) {
                if (folded_literal_at(s, j, ext) && !word_at(s, j + ext.size())) {
                    dot = j;
                    match_end = j + ext.size();
                    break;
                }
            }
            if (dot != u32::npos)
                break;
        }
        if (dot != u32::npos) {
            for (size_t start = i; start < dot; ++start) {
                if (boundary_at(s, start)) {
                    out.emplace_back(start, match_end);
                    break;
                }
            }
        }
        i = run_end;
    }
}

size_t digits_end(const u32& s, size_t i)
{
    while (i < s.size() && is_digit_char(s[i]))
        ++i;
    return i;
}

// \b\d+(?:[.,]\d+)?\b
void find_numbers(const u32& s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        if (is_digit_char(s[i]) && boundary_at(s, i)) {
            const size_t end = digits_end(s, i);
            if (end + 1 < s.size() && (s[end] == U'.' || s[end] == U',') && is_digit_char(s[end + 1])) {
                const size_t fraction_end = digits_end(s, end + 1);
                if (!word_at(s, fraction_end)) {
                    out.emplace_back(i, fraction_end);
                    i = fraction_end;
                    continue;
                }
            }
            if (!word_at(s, end)) {
                out.emplace_back(i, end);
                i = end;
                continue;
            }
        }
        ++i;
    }
}

// https?://[^\s)]+
void find_web_addresses(const u32& s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        if (folded_literal_at(s, i, U"http")) {
            size_t rest = i + 4;
            if (rest < s.size() && fold(s[rest]) == U's')
                ++rest;
            if (s.compare(rest, 3, U"://") == 0) {
                size_t end = rest + 3;
                while (end < s.size() && !is_space(s[end]) && s[end] != U')')
                    ++end;
                if (end > rest + 3) {
                    out.emplace_back(i, end);
                    i = end;
                    continue;
                }
            }
        }
        ++i;
    }
}

bool is_edge_punctuation(QChar c)
{
    return c == u'.' || c == u',' || c == u';' || c == u':';
}

// ---- alignment ----

constexpr size_t LCS_BOUND_MAX_WORDS = 16;

// What the bounds need of a unit, built only when a pair is not settled by its keys alone.
struct PreparedUnit {
    bool ready = false;
    u32 key;
    std::vector<int> tokens;                           // sorted token ids
    std::vector<std::pair<char32_t, int>> characters;  // sorted character counts of the key
    PreparedRight right;                               // right-hand units only
};

struct Alignment {
    const QList<CompareUnit>& left;
    const QList<CompareUnit>& right;
    std::vector<PreparedUnit> prepared_left;
    std::vector<PreparedUnit> prepared_right;
    QHash<QString, int> token_ids;

    Alignment(const QList<CompareUnit>& l, const QList<CompareUnit>& r)
        : left(l), right(r), prepared_left(size_t(l.size())), prepared_right(size_t(r.size()))
    {
    }

    void prepare(PreparedUnit& prepared, const CompareUnit& unit, bool right_side)
    {
        prepared.ready = true;
        prepared.key = unit.key.toStdU32String();
        for (const QString& token : unit.tokens) {
            auto it = token_ids.find(token);
            if (it == token_ids.end())
                it = token_ids.insert(token, int(token_ids.size()));
            prepared.tokens.push_back(it.value());
        }
        std::sort(prepared.tokens.begin(), prepared.tokens.end());
        u32 sorted = prepared.key;
        std::sort(sorted.begin(), sorted.end());
        for (size_t k = 0; k < sorted.size();) {
            size_t end = k;
            while (end < sorted.size() && sorted[end] == sorted[k])
                ++end;
            prepared.characters.emplace_back(sorted[k], int(end - k));
            k = end;
        }
        if (right_side)
            prepared.right = prepare_right(prepared.key);
    }

    const PreparedUnit& left_unit(qsizetype i)
    {
        PreparedUnit& p = prepared_left[size_t(i)];
        if (!p.ready)
            prepare(p, left[i], false);
        return p;
    }

    const PreparedUnit& right_unit(qsizetype i)
    {
        PreparedUnit& p = prepared_right[size_t(i)];
        if (!p.ready)
            prepare(p, right[i], true);
        return p;
    }

    bool relevant_similarity(qsizetype l, qsizetype r, double best, double& similarity);
};

size_t common_count(const std::vector<int>& a, const std::vector<int>& b)
{
    size_t count = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++count;
            ++i;
            ++j;
        }
    }
    return count;
}

// Matched characters can never exceed the shared character counts.
size_t shared_characters(const PreparedUnit& a, const PreparedUnit& b)
{
    size_t count = 0;
    auto i = a.characters.begin();
    auto j = b.characters.begin();
    while (i != a.characters.end() && j != b.characters.end()) {
        if (i->first < j->first) {
            ++i;
        } else if (j->first < i->first) {
            ++j;
        } else {
            count += size_t(std::min(i->second, j->second));
            ++i;
            ++j;
        }
    }
    return count;
}

// The similarity of semantic_similarity, or false where upper bounds prove that the pair
// cannot influence the alignment: a similarity that does not beat the best score so far
// changes nothing, and one below PAIR_THRESHOLD can neither pair nor stop the search (any
// later score that pairs beats it anyway). Bounds use the same floating-point formulas as
// the measures, so a bound is never below the exact value.
bool Alignment::relevant_similarity(qsizetype l, qsizetype r, double best, double& similarity)
{
    const QString& left_key = left[l].key;
    const QString& right_key = right[r].key;
    if (left_key.isEmpty() || right_key.isEmpty())
        return false;
    if (left_key == right_key) {
        similarity = 1.0;
        return true;
    }
    const PreparedUnit& a = left_unit(l);
    const PreparedUnit& b = right_unit(r);
    const auto hopeless = [best](double bound) { return bound <= best || bound < PAIR_THRESHOLD; };
    const size_t total = a.key.size() + b.key.size();
    const size_t shorter = std::min(a.key.size(), b.key.size());
    const double length_bound = 2.0 * double(shorter) / double(total);
    const size_t ta = a.tokens.size();
    const size_t tb = b.tokens.size();
    const bool with_tokens = ta > 0 && tb > 0;
    const double token_bound = with_tokens ? double(std::min(ta, tb)) / double(std::max(ta, tb)) : 0.0;
    if (hopeless(std::max(length_bound, token_bound)))
        return false;

    double jaccard = 0.0;
    if (with_tokens) {
        const size_t both = common_count(a.tokens, b.tokens);
        jaccard = double(both) / double(ta + tb - both);
    }
    // The ratio matters only where it could exceed the token overlap.
    const auto settled = [&](double ratio_bound) {
        return ratio_bound <= jaccard || hopeless(std::max(jaccard, ratio_bound));
    };
    double ratio_bound = length_bound;
    if (!settled(ratio_bound))
        ratio_bound = std::min(ratio_bound, 2.0 * double(shared_characters(a, b)) / double(total));
    // For long keys popular characters make the ratio itself cheaper than this bound.
    if (!settled(ratio_bound) && b.right.words_per_mask <= LCS_BOUND_MAX_WORDS) {
        const qsizetype lcs = common_subsequence_length(a.key, b.right);
        ratio_bound = std::min(ratio_bound, 2.0 * double(lcs) / double(total));
    }
    if (hopeless(std::max(jaccard, ratio_bound)))
        return false;
    if (ratio_bound <= jaccard) {
        similarity = jaccard;
        return true;
    }
    const double ratio = 2.0 * double(sequence_matches(a.key, b.right)) / double(total);
    similarity = std::max(jaccard, ratio);
    return true;
}

// `trusted` units come from markdown_compare_units: there the key of a rule or heading text
// is the unit's key, so only code units need their key computed again for the status.
ContrastRow make_row(const CompareUnit* left, const CompareUnit* right, bool trusted)
{
    ContrastRow row;
    row.left = left ? left->text : QString();
    row.right = right ? right->text : QString();
    if (trusted && left && right && !row.left.isEmpty() && !row.right.isEmpty()) {
        const auto text_key = [](const CompareUnit& unit) {
            return unit.kind == KIND_CODE ? semantic_key(unit.text) : unit.key;
        };
        row.status = text_key(*left) == text_key(*right) ? STATUS_EQUAL : STATUS_REWORDED;
    } else {
        row.status = semantic_status(row.left, row.right);
    }
    row.kind = left ? left->kind : (right ? right->kind : QString());
    if ((left && left->key == CODE_BLOCK_KEY) || (right && right->key == CODE_BLOCK_KEY))
        row.kind = KIND_CODE;
    row.check = row_check(row.status, row.kind, row.left, row.right);
    row.left_line = left ? line_span(*left) : QString();
    row.right_line = right ? line_span(*right) : QString();
    return row;
}

QList<ContrastRow> align(const QList<CompareUnit>& left, const QList<CompareUnit>& right, bool trusted)
{
    Alignment alignment(left, right);
    QList<ContrastRow> rows;
    qsizetype next = 0;
    for (qsizetype l = 0; l < left.size(); ++l) {
        qsizetype best_index = -1;
        double best_score = 0.0;
        for (qsizetype i = next; i < right.size(); ++i) {
            double score = 0.0;
            if (!alignment.relevant_similarity(l, i, best_score, score))
                continue;
            if (score > best_score) {
                best_score = score;
                best_index = i;
            }
            if (score >= STOP_THRESHOLD)
                break;
        }
        if (best_index >= 0 && best_score >= PAIR_THRESHOLD) {
            for (qsizetype i = next; i < best_index; ++i)
                rows << make_row(nullptr, &right[i], trusted);
            rows << make_row(&left[l], &right[best_index], trusted);
            next = best_index + 1;
        } else {
            rows << make_row(&left[l], nullptr, trusted);
        }
    }
    for (qsizetype i = next; i < right.size(); ++i)
        rows << make_row(nullptr, &right[i], trusted);
    return rows;
}

}  // namespace

QString semantic_key(const QString& text)
{
    return QString::fromStdU32String(key_of(text));
}

QSet<QString> semantic_tokens(const QString& text)
{
    return tokens_of(key_of(text));
}

QSet<QString> critical_tokens(const QString& text)
{
    const u32 s = text.toStdU32String();
    std::vector<Match> matches;
    find_windows_paths(s, matches);
    find_environment_variables(s, matches);
    find_options(s, matches);
    find_file_names(s, matches);
    find_numbers(s, matches);
    find_web_addresses(s, matches);

    QSet<QString> tokens;
    for (const auto& [begin, end] : matches) {
        const QString lowered = lower_text(QString::fromStdU32String(s.substr(begin, end - begin)));
        qsizetype first = 0;
        qsizetype last = lowered.size();
        while (first < last && is_edge_punctuation(lowered[first]))
            ++first;
        while (last > first && is_edge_punctuation(lowered[last - 1]))
            --last;
        tokens.insert(lowered.mid(first, last - first));
    }
    return tokens;
}

QList<CompareUnit> markdown_compare_units(const QString& text)
{
    QList<CompareUnit> units;
    const QStringList lines = split_lines(text);
    bool in_block = false;
    QStringList block;
    int block_start = 0;
    const auto code_unit = [](const QStringList& lines_of_block, int first, int last) {
        CompareUnit unit;
        unit.text = trim_space(lines_of_block.join(QLatin1Char('\n')));
        unit.key = CODE_BLOCK_KEY;
        unit.tokens = {KIND_CODE, QStringLiteral("format")};
        unit.line = first;
        unit.line_end = last;
        unit.kind = KIND_CODE;
        return unit;
    };

    for (int index = 0; index < lines.size(); ++index) {
        const int number = index + 1;
        const QString& line = lines[index];
        const QString stripped = trim_space(line);
        if (stripped.startsWith(FENCE)) {
            if (!in_block)
                block_start = number;
            block << marks::right_trimmed(line);
            if (in_block) {
                CompareUnit unit = code_unit(block, block_start, number);
                if (!unit.text.isEmpty())
                    units << unit;
                block.clear();
            }
            in_block = !in_block;
            continue;
        }
        if (in_block) {
            block << marks::right_trimmed(line);
            continue;
        }
        if (stripped.isEmpty())
            continue;
        const u32 key = key_of(stripped);
        CompareUnit unit;
        unit.text = marks::right_trimmed(line);
        unit.key = QString::fromStdU32String(key);
        unit.tokens = tokens_of(key);
        unit.line = number;
        unit.line_end = number;
        unit.kind = stripped.startsWith(QLatin1Char('#')) ? KIND_HEADING : KIND_RULE;
        units << unit;
    }
    if (!block.isEmpty()) {
        const int first = block_start > 0 ? block_start : 1;
        CompareUnit unit = code_unit(block, first, first + int(block.size()) - 1);
        if (!unit.text.isEmpty())
            units << unit;
    }
    return units;
}

double semantic_similarity(const CompareUnit& left, const CompareUnit& right)
{
    if (left.key.isEmpty() || right.key.isEmpty())
        return 0.0;
    if (left.key == right.key)
        return 1.0;
    double jaccard = 0.0;
    if (!left.tokens.isEmpty() && !right.tokens.isEmpty()) {
        qsizetype both = 0;
        for (const QString& token : left.tokens)
            both += right.tokens.contains(token) ? 1 : 0;
        jaccard = double(both) / double(left.tokens.size() + right.tokens.size() - both);
    }
    const double ratio = sequence_ratio(left.key, right.key);
    return std::max(jaccard, ratio);
}

QString semantic_status(const QString& left_text, const QString& right_text)
{
    if (left_text.isEmpty())
        return STATUS_RIGHT_ONLY;
    if (right_text.isEmpty())
        return STATUS_LEFT_ONLY;
    return key_of(left_text) == key_of(right_text) ? STATUS_EQUAL : STATUS_REWORDED;
}

QString line_span(const CompareUnit& unit)
{
    if (unit.line <= 0)
        return QString();
    if (unit.line_end > unit.line)
        return QString::number(unit.line) + QLatin1Char('-') + QString::number(unit.line_end);
    return QString::number(unit.line);
}

QString row_check(const QString& status, const QString& kind, const QString& left_text,
                  const QString& right_text)
{
    if (status == STATUS_LEFT_ONLY)
        return CHECK_LOSS;
    if (status == STATUS_RIGHT_ONLY)
        return CHECK_EXTRA;
    if (kind == KIND_CODE)
        return CHECK_FORMAT;
    const QSet<QString> right_tokens = critical_tokens(right_text);
    for (const QString& token : critical_tokens(left_text)) {
        if (!right_tokens.contains(token))
            return CHECK_CRITICAL;
    }
    return status == STATUS_EQUAL ? CHECK_EQUIVALENT : CHECK_REVIEW;
}

ContrastRow contrast_row(const CompareUnit* left, const CompareUnit* right)
{
    return make_row(left, right, false);
}

QList<ContrastRow> align_units(const QList<CompareUnit>& left, const QList<CompareUnit>& right)
{
    return align(left, right, false);
}

QList<ContrastRow> semantic_contrast_rows(const InstructionRecord& record)
{
    QList<ContrastRow> rows = align(markdown_compare_units(record.text),
                                    markdown_compare_units(perfect_instruction_text(record)), true);
    if (rows.isEmpty()) {
        ContrastRow fallback;
        fallback.right = FALLBACK_RIGHT;
        fallback.status = STATUS_RIGHT_ONLY;
        fallback.kind = KIND_NOTE;
        fallback.check = CHECK_EXTRA;
        rows << fallback;
    }
    return rows;
}

ContrastMetrics contrast_metrics(const QList<ContrastRow>& rows)
{
    ContrastMetrics metrics;
    for (const ContrastRow& row : rows) {
        const bool has_left = !row.left.isEmpty();
        const bool has_right = !row.right.isEmpty();
        metrics.original += has_left ? 1 : 0;
        metrics.covered += (has_left && has_right) ? 1 : 0;
        metrics.left_only += (has_left && !has_right) ? 1 : 0;
        metrics.right_only += (has_right && !has_left) ? 1 : 0;
        metrics.code_rows += row.kind == KIND_CODE ? 1 : 0;
        metrics.critical += (row.check == CHECK_CRITICAL || row.check == CHECK_LOSS) ? 1 : 0;
    }
    if (metrics.original == 0) {
        metrics.coverage = 100;
    } else {
        // Exact quotient, halves to the even neighbour.
        const qint64 scaled = qint64(metrics.covered) * 100;
        qint64 quotient = scaled / metrics.original;
        const qint64 twice_rest = 2 * (scaled % metrics.original);
        if (twice_rest > metrics.original || (twice_rest == metrics.original && quotient % 2 == 1))
            ++quotient;
        metrics.coverage = int(quotient);
    }
    if (metrics.critical > 0)
        metrics.ampel = AMPEL_RED;
    else if (metrics.right_only > 0)
        metrics.ampel = AMPEL_YELLOW;
    else
        metrics.ampel = AMPEL_GREEN;
    return metrics;
}

}  // namespace leitkern
