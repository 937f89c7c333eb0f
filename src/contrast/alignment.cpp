#include "contrast/alignment.h"

#include "catalogue/text.h"
#include "catalogue/text_core.h"
#include "contrast/markdown_marks.h"
#include "contrast/sequence_ratio.h"
#include "contrast/token_scan.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

namespace leitkern::align {

namespace {

using u32view = std::u32string_view;

void add_code_unit(Side& side, const std::vector<QStringView>& lines, int first, int last)
{
    QString text;
    qsizetype size = 0;
    for (const QStringView line : lines)
        size += line.size() + 1;
    text.reserve(size);
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k > 0)
            text += QLatin1Char('\n');
        text += lines[k];
    }
    text = trim_space(text);
    if (text.isEmpty())
        return;
    side.blocks.push_back(std::move(text));
    Unit unit;
    unit.text = side.blocks.back();
    unit.key_begin = std::uint32_t(side.keys.size());
    side.keys.append(scan::CODE_KEY);
    unit.key_size = std::uint32_t(scan::CODE_KEY.size());
    unit.line = first;
    unit.line_end = last;
    unit.kind = UnitKind::Code;
    unit.code_block = true;
    side.units.push_back(unit);
}

// What the bounds need of a unit, built step by step and only when a pair is not settled
// by what is there already.
struct Prepared {
    int stage = 0;
    std::vector<int> tokens;                           // sorted distinct token ids
    std::vector<std::pair<char32_t, int>> characters;  // sorted character counts of the key
    PreparedRight right;                               // right-hand units only
};

enum Stage { TOKENS = 1, CHARACTERS = 2, RIGHT_TEXT = 3 };

class Alignment {
public:
    Alignment(const Side& left, const Side& right) : left_(left), right_(right)
    {
        reset(prepared_left_, left.units.size());
        reset(prepared_right_, right.units.size());
        token_ids_.clear();
    }

    bool relevant_similarity(size_t l, size_t r, double best, double& similarity);

private:
    static void reset(std::vector<Prepared>& prepared, size_t n)
    {
        if (prepared.size() < n)
            prepared.resize(n);
        for (size_t k = 0; k < n; ++k)
            prepared[k].stage = 0;
    }

    int token_id(u32view token)
    {
        const auto [it, added] = token_ids_.try_emplace(token, int(token_ids_.size()));
        return it->second;
    }

    const Prepared& prepared(const Side& side, std::vector<Prepared>& all, size_t index, int stage);

    const Side& left_;
    const Side& right_;
    static thread_local std::vector<Prepared> prepared_left_;
    static thread_local std::vector<Prepared> prepared_right_;
    static thread_local std::unordered_map<u32view, int> token_ids_;
};

thread_local std::vector<Prepared> Alignment::prepared_left_;
thread_local std::vector<Prepared> Alignment::prepared_right_;
thread_local std::unordered_map<u32view, int> Alignment::token_ids_;

const Prepared& Alignment::prepared(const Side& side, std::vector<Prepared>& all, size_t index, int stage)
{
    Prepared& p = all[index];
    const Unit& unit = side.units[index];
    const u32view key = side.key(unit);
    if (p.stage < TOKENS) {
        p.tokens.clear();
        if (unit.given_tokens >= 0) {
            for (const std::u32string& token : side.given_tokens[size_t(unit.given_tokens)])
                p.tokens.push_back(token_id(token));
        } else if (unit.code_block) {
            p.tokens.push_back(token_id(U"code"));
            p.tokens.push_back(token_id(U"format"));
        } else if (key == scan::CODE_KEY) {
            p.tokens.push_back(token_id(scan::CODE_KEY));
        } else {
            scan::for_each_token(key, [&](u32view token) { p.tokens.push_back(token_id(token)); });
        }
        std::sort(p.tokens.begin(), p.tokens.end());
        p.tokens.erase(std::unique(p.tokens.begin(), p.tokens.end()), p.tokens.end());
        p.stage = TOKENS;
    }
    if (stage >= CHARACTERS && p.stage < CHARACTERS) {
        thread_local std::u32string sorted;
        sorted.assign(key);
        std::sort(sorted.begin(), sorted.end());
        p.characters.clear();
        for (size_t k = 0; k < sorted.size();) {
            size_t end = k;
            while (end < sorted.size() && sorted[end] == sorted[k])
                ++end;
            p.characters.emplace_back(sorted[k], int(end - k));
            k = end;
        }
        p.stage = CHARACTERS;
    }
    if (stage >= RIGHT_TEXT && p.stage < RIGHT_TEXT) {
        p.right = prepare_right(key);
        p.stage = RIGHT_TEXT;
    }
    return p;
}

// Matched characters can never exceed the shared character counts.
size_t shared_characters(const Prepared& a, const Prepared& b)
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
bool Alignment::relevant_similarity(size_t l, size_t r, double best, double& similarity)
{
    const u32view left_key = left_.key(left_.units[l]);
    const u32view right_key = right_.key(right_.units[r]);
    if (left_key.empty() || right_key.empty())
        return false;
    if (left_key == right_key) {
        similarity = 1.0;
        return true;
    }
    const auto hopeless = [best](double bound) { return bound <= best || bound < PAIR_THRESHOLD; };
    const size_t total = left_key.size() + right_key.size();
    const size_t shorter = std::min(left_key.size(), right_key.size());
    const double length_bound = 2.0 * double(shorter) / double(total);
    const Prepared& a = prepared(left_, prepared_left_, l, TOKENS);
    const Prepared& b = prepared(right_, prepared_right_, r, TOKENS);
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
    if (!settled(ratio_bound)) {
        prepared(left_, prepared_left_, l, CHARACTERS);
        prepared(right_, prepared_right_, r, CHARACTERS);
        ratio_bound = std::min(ratio_bound, 2.0 * double(shared_characters(a, b)) / double(total));
    }
    if (!settled(ratio_bound)) {
        prepared(right_, prepared_right_, r, RIGHT_TEXT);
        // For long keys popular characters make the ratio itself cheaper than this bound.
        if (b.right.words_per_mask <= LCS_BOUND_MAX_WORDS) {
            const qsizetype lcs = common_subsequence_length(left_key, b.right);
            ratio_bound = std::min(ratio_bound, 2.0 * double(lcs) / double(total));
        }
    }
    if (hopeless(std::max(jaccard, ratio_bound)))
        return false;
    if (ratio_bound <= jaccard) {
        similarity = jaccard;
        return true;
    }
    const double ratio = 2.0 * double(sequence_matches(left_key, b.right)) / double(total);
    similarity = std::max(jaccard, ratio);
    return true;
}

// The key the status compares: a code unit's key stands for any block, so its text decides.
u32view status_key(const Side& side, const Unit& unit, bool trusted, std::u32string& scratch)
{
    if (trusted && unit.kind != UnitKind::Code)
        return side.key(unit);
    scratch.clear();
    scan::append_key(unit.text, scratch);
    return scratch;
}

}  // namespace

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

namespace {

// A text without its leading list, heading and quote marks, up to the last whitespace
// among them. No critical token can match among these marks, and none runs across
// whitespace or depends on what stands before it, so a text holds exactly the critical
// tokens of this rest. A rewritten line mostly differs from its original only there.
QStringView after_marks(QStringView text)
{
    qsizetype cut = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        if (text_core::space(c))
            cut = k + 1;
        else if (c != u'-' && c != u'*' && c != u'#' && c != u'+' && c != u'>')
            break;
    }
    return text.sliced(cut);
}

// Where no colon stands before a slash or a backslash, neither a web address nor a
// Windows path can match, and every other pattern treats a character that is no word
// character and none of "%-.," as it treats whitespace: as no part of a match and no word
// character. Where a colon stands before a backslash (a Windows path takes in nearly
// everything up to whitespace), only backticks, quotation marks and apostrophes are
// treated so by every pattern. Such a text holds exactly the critical tokens of this form
// of it: those characters and every run of whitespace made one blank, the ends trimmed,
// and the marks at its start gone (see after_marks), in `rest` (a view into `form`).
// False for a text with a colon before a slash.
bool token_form(QStringView text, std::u16string& form, QStringView& rest)
{
    const char16_t* const units = text.utf16();
    const qsizetype n = text.size();
    bool path = false;
    // Colons are rare; Qt looks for one many units a step.
    if (text.contains(u':')) {
        for (qsizetype k = 0; k + 1 < n; ++k) {
            if (units[k] == u':') {
                if (units[k + 1] == u'/')
                    return false;
                path = path || units[k + 1] == u'\\';
            }
        }
    }
    const bool* const blank_of = scan::token_blanks(path).data();
    form.resize(size_t(n));
    char16_t* const first = form.data();
    char16_t* w = first;
    bool after_blank = true;
    const auto is_blank = [&](char16_t c) { return c < 0x100 ? blank_of[c] : scan::token_blank(c, path); };
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = units[k];
        const bool blank = is_blank(c);
        // Without a Windows path, a blank before a dot or comma that ends a word ("`a.md` ."
        // after its backticks) holds no token apart: the mark can neither take a digit nor
        // an extension after it, and ends every match that runs into it.
        if (!path && (c == u'.' || c == u',') && w > first && w[-1] == u' ' &&
            (k + 1 == n || is_blank(units[k + 1])))
            --w;
        // Chosen by a mask: blanks and words alternate too irregularly for a branch.
        *w = char16_t(c ^ ((c ^ u' ') & -int(blank)));
        w += !(blank && after_blank);
        after_blank = blank;
    }
    if (w > first && w[-1] == u' ')
        --w;
    rest = after_marks(QStringView(first, w - first));
    return true;
}

// Whether the two texts are known to hold the same critical tokens without looking for them.
bool same_tokens(QStringView left_text, QStringView right_text)
{
    if (left_text == right_text || after_marks(left_text) == after_marks(right_text))
        return true;
    // Most other rewritten lines lost only code backticks, emphasis or whitespace.
    thread_local std::u16string left_form;
    thread_local std::u16string right_form;
    QStringView left_rest;
    QStringView right_rest;
    return token_form(left_text, left_form, left_rest) && token_form(right_text, right_form, right_rest) &&
           left_rest == right_rest;
}

// The digits of a list number at the start of a text ("3. x", "12) x", indented or not),
// or nothing. They stand at a word boundary before a character that is no word character,
// so they are a critical token of the text.
QStringView list_number(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype k = 0;
    while (k < n && text_core::space(text[k].unicode()))
        ++k;
    const qsizetype first = k;
    while (k < n && text[k] >= u'0' && text[k] <= u'9')
        ++k;
    if (k == first || k + 1 >= n || (text[k] != u'.' && text[k] != u')') ||
        !text_core::space(text[k + 1].unicode()))
        return {};
    return text.sliced(first, k - first);
}

}  // namespace

RowCheck check_of(RowStatus status, UnitKind kind, QStringView left_text, QStringView right_text,
                  bool same_tokens_known)
{
    if (status == RowStatus::LeftOnly)
        return RowCheck::Loss;
    if (status == RowStatus::RightOnly)
        return RowCheck::Extra;
    if (kind == UnitKind::Code)
        return RowCheck::Format;
    // A numbered line mostly comes back as a bullet, and a text without the number's
    // digits cannot hold that token.
    if (const QStringView number = list_number(left_text); !number.isEmpty() && !right_text.contains(number))
        return RowCheck::Critical;
    // Most rewritten lines stand unchanged but for their marks, emphasis and code
    // backticks, so their tokens are not even looked for.
    if (!same_tokens_known && !same_tokens(left_text, right_text)) {
        thread_local scan::CriticalTokens left_tokens;
        thread_local scan::CriticalTokens right_tokens;
        left_tokens.assign(left_text);
        if (!left_tokens.empty()) {
            right_tokens.assign(right_text);
            if (!right_tokens.includes(left_tokens))
                return RowCheck::Critical;
        }
    }
    return status == RowStatus::Equal ? RowCheck::Equivalent : RowCheck::Review;
}

void Side::clear()
{
    keys.clear();
    units.clear();
    blocks.clear();
    given_tokens.clear();
}

namespace {

bool holds_ascii_letter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t folded = c.unicode() | 0x20;
        return folded >= u'a' && folded <= u'z';
    });
}

// Whether a line of an original whose perfect line keeps its key may leave that key for
// later: a line without character references, whose key holds its ASCII letters (so it is
// not empty) and cannot be the code key. Such a key is no longer than the line where no
// character lowers to two, which only the dotted capital I does: a surrogate pair
// becomes one code point.
bool may_wait(QStringView stripped, text_core::LineSurvey survey)
{
    if (survey.ampersand || !holds_ascii_letter(stripped) || scan::holds_formatvorlage(stripped))
        return false;
    return survey.latin1 || !stripped.contains(QChar(0x0130));
}

// The units of one text, a line at a time.
class UnitScan {
public:
    // `original`: the side of the text a perfect text was made of, whose units lend their
    // keys; none for any other text.
    UnitScan(Side& side, Side* original) : side_(side), original_(original) {}

    // The next line with its survey, or none where it is to be made when a unit needs it.
    // `twin`: the unit of the original whose key the line has (a perfect line), or -1.
    // `keeps_key`: the perfect line made of this line has its key (a line of an original).
    void line(QStringView line, const text_core::LineSurvey* survey, int twin, bool keeps_key)
    {
        ++number_;
        const QStringView stripped = text_core::trimmed(line);
        if (text_core::is_fence(stripped)) {
            if (!in_block_)
                block_start_ = number_;
            block_.push_back(marks::right_trimmed(line));
            if (in_block_) {
                add_code_unit(side_, block_, block_start_, number_);
                block_.clear();
            }
            in_block_ = !in_block_;
            return;
        }
        if (in_block_) {
            block_.push_back(marks::right_trimmed(line));
            return;
        }
        if (stripped.isEmpty())
            return;
        add_unit(marks::right_trimmed(line), stripped, survey ? *survey : text_core::survey(line), twin,
                 keeps_key);
    }

    // A rule line of a perfect text (see PerfectObserver::Made): trimmed, no fence, and
    // outside code blocks, as the fences are those of its original.
    // `holds_twin_tokens`: it holds the critical tokens of its twin's text.
    void rule_line(QStringView line, int twin, bool holds_twin_tokens)
    {
        Q_ASSERT(!in_block_ && !text_core::is_fence(line) && text_core::trimmed(line) == line);
        ++number_;
        add_unit(line, line, twin >= 0 ? text_core::LineSurvey{} : text_core::survey(line), twin, false);
        side_.units.back().holds_twin_tokens = twin >= 0 && holds_twin_tokens;
    }

    // After the last line: the unit of a block left open, and room for the keys made later.
    void finish()
    {
        if (!block_.empty()) {
            const int first = block_start_ > 0 ? block_start_ : 1;
            add_code_unit(side_, block_, first, first + int(block_.size()) - 1);
        }
        // Room for the keys made later: no key may move while an alignment reads them.
        side_.keys.reserve(side_.keys.size() + later_);
    }

    // The text the units and the open block view moved from `old` (its first `size` units)
    // to `now`.
    void moved(const char16_t* old, qsizetype size, const char16_t* now)
    {
        const auto shift = [&](QStringView& view) {
            const char16_t* const at = view.utf16();
            if (at >= old && at < old + size)
                view = QStringView(now + (at - old), view.size());
        };
        for (Unit& unit : side_.units)
            shift(unit.text);
        for (QStringView& view : block_)
            shift(view);
    }

private:
    void add_unit(QStringView text, QStringView stripped, text_core::LineSurvey survey, int twin,
                  bool keeps_key)
    {
        Unit unit;
        unit.text = text;
        unit.key_begin = std::uint32_t(side_.keys.size());
        if (twin >= 0) {
            Unit& other = original_->units[size_t(twin)];
            unit.twin = twin;
            if (other.key_pending) {
                unit.key_pending = true;
                other.twin = int(side_.units.size());
                later_ += size_t(other.text.size());
            } else {
                side_.keys.append(original_->key(other));
            }
        } else if (keeps_key && may_wait(stripped, survey)) {
            unit.key_pending = true;
            later_ += size_t(stripped.size());
        } else {
            scan::append_key(stripped, survey, side_.keys);
        }
        unit.key_size = std::uint32_t(side_.keys.size() - unit.key_begin);
        unit.line = number_;
        unit.line_end = number_;
        unit.kind = stripped.startsWith(QLatin1Char('#')) ? UnitKind::Heading : UnitKind::Rule;
        side_.units.push_back(unit);
    }

    Side& side_;
    Side* const original_;
    bool in_block_ = false;
    std::vector<QStringView> block_;
    int block_start_ = 0;
    int number_ = 0;
    size_t later_ = 0;
};

// Both sides of a record's contrast, made as the perfect text is written.
class SidesOfRecord final : public PerfectObserver {
public:
    SidesOfRecord(Side& left, Side& right)
        : left_(left), right_(right), left_scan_(left, nullptr), right_scan_(right, &left)
    {
    }

    void original_line(QStringView line, text_core::LineSurvey survey, bool keeps_key) override
    {
        const size_t before = left_.units.size();
        left_scan_.line(line, &survey, -1, keeps_key);
        // A rule line that keeps the key always makes a unit of its original line.
        twin_ = keeps_key && left_.units.size() > before ? int(before) : -1;
    }

    void perfect_line(QStringView written, qsizetype start, Made made) override
    {
        if (written.utf16() != base_ && base_ != nullptr)
            right_scan_.moved(base_, start, written.utf16());
        base_ = written.utf16();
        const QStringView line = written.sliced(start);
        if (made == Made::Other)
            right_scan_.line(line, nullptr, -1, false);
        else
            right_scan_.rule_line(line, made == Made::Rule ? -1 : twin_,
                                  made == Made::RuleKeepingKeyAndTokens);
        size_ = written.size();
    }

    // With the whole perfect text: false where it is not the text the lines were seen in.
    bool finish(const QString& perfect)
    {
        if (perfect.size() != size_ + 1)
            return false;
        const char16_t* const now = QStringView(perfect).utf16();
        if (now != base_)
            right_scan_.moved(base_, size_, now);
        left_scan_.finish();
        right_scan_.finish();
        return true;
    }

private:
    Side& left_;
    Side& right_;
    UnitScan left_scan_;
    UnitScan right_scan_;
    int twin_ = -1;
    const char16_t* base_ = nullptr;
    qsizetype size_ = 0;
};

bool holds_line_break(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return text_core::line_break(c.unicode()); });
}

// Makes the key the left unit `l` left for later, and gives it to its twin.
// Both fit into the room the scans left: the alignment holds views of the keys.
void make_pending_key(Side& left, Side& right, size_t l)
{
    [[maybe_unused]] const size_t left_room = left.keys.capacity();
    [[maybe_unused]] const size_t right_room = right.keys.capacity();
    Unit& unit = left.units[l];
    unit.key_begin = std::uint32_t(left.keys.size());
    // Without a character reference, as may_wait asked.
    const QStringView stripped = text_core::trimmed(unit.text);
    scan::append_key(stripped, text_core::LineSurvey{text_core::is_latin1(stripped), false}, left.keys);
    unit.key_size = std::uint32_t(left.keys.size() - unit.key_begin);
    unit.key_pending = false;
    Q_ASSERT(left.keys.capacity() == left_room);
    if (unit.twin < 0)
        return;
    Unit& twin = right.units[size_t(unit.twin)];
    twin.key_begin = std::uint32_t(right.keys.size());
    right.keys.append(left.key(unit));
    twin.key_size = unit.key_size;
    twin.key_pending = false;
    Q_ASSERT(right.keys.capacity() == right_room);
}

}  // namespace

void scan_units(QStringView text, Side& side)
{
    // A key is rarely longer than its line: reserving the text's length spares the copies
    // of a growing buffer.
    side.keys.reserve(side.keys.size() + size_t(text.size()) + 64);
    UnitScan scan(side, nullptr);
    text_core::for_each_surveyed_line(
        text, [&](QStringView line, text_core::LineSurvey survey) { scan.line(line, &survey, -1, false); });
    scan.finish();
}

void scan_record_sides(const InstructionRecord& record, QString& perfect, Side& left, Side& right)
{
    left.keys.reserve(left.keys.size() + size_t(record.text.size()) + 64);
    right.keys.reserve(right.keys.size() + size_t(record.text.size()) + 1024);
    // The lines of the perfect text are seen as they are written; a line break inside a
    // name in its head would make more lines of the text than were written.
    if (!holds_line_break(record.title) && !holds_line_break(record.path) &&
        !holds_line_break(record.project) && !holds_line_break(record.group)) {
        SidesOfRecord sides(left, right);
        perfect = perfect_instruction_text(record, sides);
        if (sides.finish(perfect))
            return;
        left.clear();
        right.clear();
    }
    perfect = perfect_instruction_text(record);
    scan_units(record.text, left);
    scan_units(perfect, right);
}

void make_pending_keys(Side& left, Side& right)
{
    for (size_t l = 0; l < left.units.size(); ++l) {
        if (left.units[l].key_pending)
            make_pending_key(left, right, l);
    }
}

void take_units(const QList<CompareUnit>& units, Side& side)
{
    for (const CompareUnit& given : units) {
        Unit unit;
        unit.text = given.text;
        unit.key_begin = std::uint32_t(side.keys.size());
        text_core::append_code_points(given.key, side.keys);
        unit.key_size = std::uint32_t(side.keys.size() - unit.key_begin);
        unit.line = given.line;
        unit.line_end = given.line_end;
        unit.kind = given.kind;
        unit.given_tokens = int(side.given_tokens.size());
        std::vector<std::u32string> tokens;
        for (const QString& token : given.tokens)
            tokens.push_back(text_core::to_code_points(token));
        side.given_tokens.push_back(std::move(tokens));
        side.units.push_back(unit);
    }
}

RowValues row_values(const Side& left_side, const Unit* left, const Side& right_side, const Unit* right,
                     bool trusted)
{
    RowValues values;
    const QStringView left_text = left ? left->text : QStringView();
    const QStringView right_text = right ? right->text : QStringView();
    if (left_text.isEmpty()) {
        values.status = RowStatus::RightOnly;
    } else if (right_text.isEmpty()) {
        values.status = RowStatus::LeftOnly;
    } else if (left->key_pending || right->key_pending) {
        // Twins paired without a search: their keys are one.
        Q_ASSERT(left->twin >= 0 && &right_side.units[size_t(left->twin)] == right);
        values.status = RowStatus::Equal;
    } else {
        thread_local std::u32string left_scratch;
        thread_local std::u32string right_scratch;
        const bool same = status_key(left_side, *left, trusted, left_scratch) ==
                          status_key(right_side, *right, trusted, right_scratch);
        values.status = same ? RowStatus::Equal : RowStatus::Reworded;
    }
    values.kind = left ? left->kind : (right ? right->kind : UnitKind::None);
    // A pending key is never the code key.
    if ((left && !left->key_pending && left_side.key(*left) == scan::CODE_KEY) ||
        (right && !right->key_pending && right_side.key(*right) == scan::CODE_KEY))
        values.kind = UnitKind::Code;
    // A perfect line that holds its twin's critical tokens, paired with its twin.
    const bool twins = left && right && right->twin >= 0 && &left_side.units[size_t(right->twin)] == left;
    values.check =
        check_of(values.status, values.kind, left_text, right_text, twins && right->holds_twin_tokens);
    return values;
}

void align_sides(Side& left, Side& right, std::vector<Pair>& rows)
{
    Alignment alignment(left, right);
    const size_t right_count = right.units.size();
    size_t next = 0;
    for (size_t l = 0; l < left.units.size(); ++l) {
        if (left.units[l].key_pending) {
            // Its twin next in line: the search would stop there at once, at the highest
            // score, and the key is not needed.
            if (left.units[l].twin == int(next)) {
                rows.push_back({&left.units[l], &right.units[next]});
                ++next;
                continue;
            }
            make_pending_key(left, right, l);
        }
        size_t best_index = right_count;
        double best_score = 0.0;
        // An empty key pairs with nothing.
        if (left.units[l].key_size > 0) {
            for (size_t i = next; i < right_count; ++i) {
                if (right.units[i].key_pending)
                    make_pending_key(left, right, size_t(right.units[i].twin));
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
        }
        if (best_index < right_count && best_score >= PAIR_THRESHOLD) {
            for (size_t i = next; i < best_index; ++i)
                rows.push_back({nullptr, &right.units[i]});
            rows.push_back({&left.units[l], &right.units[best_index]});
            next = best_index + 1;
        } else {
            rows.push_back({&left.units[l], nullptr});
        }
    }
    for (size_t i = next; i < right_count; ++i)
        rows.push_back({nullptr, &right.units[i]});
}

}  // namespace leitkern::align
