#pragma once

#include "contrast/contrast.h"
#include "contrast/perfect.h"

#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

// The units of two texts and their pruned forward alignment, shared by the rows of the
// window and the command line and by the audit, which only counts them.
namespace leitkern::align {

struct Unit {
    QStringView text;
    std::uint32_t key_begin = 0;
    std::uint32_t key_size = 0;
    int line = 0;
    int line_end = 0;
    UnitKind kind = UnitKind::None;
    bool code_block = false;  // tokens "code" and "format"
    int given_tokens = -1;    // index into Side::given_tokens for units that came with a set
    // The unit of the other side whose key is this unit's by construction: a line of a
    // perfect text and the original line it was made of. Its place there, or -1. A unit
    // of the original names its twin only while its key is pending.
    int twin = -1;
    // The key is not made yet (key_size says nothing then): a line with a twin, whose key
    // is known not to be empty and not to be the code key, so that pairing it with its
    // twin needs no key at all. align_sides makes it where a search needs it.
    bool key_pending = false;
    // A perfect line whose text is known to hold the critical tokens of its twin's text.
    bool holds_twin_tokens = false;
};

// One side of a contrast. Unit texts point into the scanned text (or into `blocks`), so
// that text must outlive the side.
struct Side {
    std::u32string keys;
    std::vector<Unit> units;
    std::vector<QString> blocks;  // code block texts, which are no slice of the source
    std::vector<std::vector<std::u32string>> given_tokens;

    std::u32string_view key(const Unit& unit) const
    {
        return std::u32string_view(keys).substr(unit.key_begin, unit.key_size);
    }
    void clear();
};

// markdown_compare_units into `side`.
void scan_units(QStringView text, Side& side);
// Both sides of the contrast of a record with its perfect text, made as that text is
// written (into `perfect`): the units of the record into `left`, those of the perfect
// text into `right`. A rule line that keeps its original line's key is that line's
// unit's twin and takes its key, or leaves it for later with it (see Unit::key_pending).
void scan_record_sides(const InstructionRecord& record, QString& perfect, Side& left, Side& right);
// Makes every key the sides left for later.
void make_pending_keys(Side& left, Side& right);
// Units as given, with their own keys and token sets.
void take_units(const QList<CompareUnit>& units, Side& side);

struct RowValues {
    RowStatus status = RowStatus::None;
    UnitKind kind = UnitKind::None;
    RowCheck check = RowCheck::None;
};

// `trusted` sides come from scan_units: the key of a rule or heading text is its unit's
// key there, so only code units need their key computed again for the status. A unit
// whose key is still pending is paired with nothing but its twin.
RowValues row_values(const Side& left_side, const Unit* left, const Side& right_side, const Unit* right,
                     bool trusted);

// The check table; the critical-token test reads the two unit texts, unless they are
// known to hold the same critical tokens.
RowCheck check_of(RowStatus status, UnitKind kind, QStringView left_text, QStringView right_text,
                  bool same_tokens_known = false);

struct Pair {
    const Unit* left = nullptr;
    const Unit* right = nullptr;
};

// The greedy forward alignment as a list of pairs; an absent unit is a null pointer. Makes
// the pending keys a search needs (and those of their twins).
void align_sides(Side& left, Side& right, std::vector<Pair>& rows);

// How many values two ascending lists of token ids share.
size_t common_count(const std::vector<int>& a, const std::vector<int>& b);

}  // namespace leitkern::align
