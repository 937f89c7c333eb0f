#pragma once

#include "app/json_io.h"
#include "catalogue/catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace leitkern {

inline const QString ACTION_APPEND_SECTION = QStringLiteral("append_section");
inline const QString ACTION_CREATE_NOTE = QStringLiteral("create_note");
inline const QString ISSUE_KIND_CENTRAL = QStringLiteral("central");
inline const QString ISSUE_KIND_PROJECT = QStringLiteral("project");

// A detected contradiction with the correction that carries its recommendation out.
// All texts are German in both UI languages.
struct ContradictionIssue {
    QString id;
    QString kind;   // "central" or "project"
    QString scope;  // "Leitkerne" or the project name
    QString title;
    QString side_a;
    QString side_b;
    QStringList evidence;  // "Zeile {number}: {stripped}"
    QString recommendation;
    QString action;            // "append_section" or "create_note"
    QStringList target_paths;  // path texts (path_to_json)
    QString section_heading;   // only for "append_section"
    QString section_body;      // only for "append_section"
    QString note_body;         // only for "create_note"

    bool operator==(const ContradictionIssue&) const = default;
};

// slugify("kind|scope|title|target...") with the default limit; clashes are resolved by
// build_contradiction_issues, not here.
QString issue_id(const ContradictionIssue& issue);

// Whether lower_text(text) contains `pattern` (given in lower case), without building the
// lower-cased copy when the pattern is ASCII.
bool _contains_lowered(QStringView text, const QString& pattern);
// _contains_lowered for up to eight patterns in one pass over the text: bit k of the
// result answers for patterns[k].
unsigned _contains_lowered_each(const QString& text, const QStringList& patterns);
// Whether the text `bytes` decode to can contain one of `patterns` in its lower-cased view;
// false for certain, true when it may (a pattern that is not plain lower-case ASCII always may).
bool _bytes_may_hold_lowered(QByteArrayView bytes, const QStringList& patterns);
// For tests: the two searches above take the baseline blocks of eight units even where the
// processor has wider registers.
void _search_narrow_blocks(bool narrow);

// Text of the first central record whose file name equals `name` ignoring case; empty when
// there is none.
QString _central_text(const QList<InstructionRecord>& records, const QString& name);
// Texts of all central records in record order, joined by one line feed.
QString _combined_central_text(const QList<InstructionRecord>& records);

// Evidence entries for the lines that contain every pattern (case-insensitively), at most
// `limit` of them. Lines are numbered as split_lines numbers them, from 1.
QStringList _find_lines(const QString& text, const QStringList& patterns, int limit = 4);

// The issues of the built-in rules over the records held in memory: central rules first,
// then the project rules per project record in record order. `root` is the instruction
// root whose AGENTS.md the central corrections target. Ids are unique within one result:
// a clashing id gets "-2", "-3", ... in list order.
QList<ContradictionIssue> build_contradiction_issues(const QList<InstructionRecord>& records,
                                                     const QString& root);
// Same over the current instruction root ROOT().
QList<ContradictionIssue> build_contradiction_issues(const QList<InstructionRecord>& records);

// The rules of build_contradiction_issues, run while a catalogue is read: each project file
// is searched on the thread that read it, and only files with issues keep their text (a
// report quotes them). For whole-root runs that need nothing else of the project texts.
class ContradictionSearch {
public:
    explicit ContradictionSearch(QString root);
    ~ContradictionSearch();
    ContradictionSearch(const ContradictionSearch&) = delete;
    ContradictionSearch& operator=(const ContradictionSearch&) = delete;

    // For _build_data; valid while this search lives.
    ProjectVisitor visitor();
    // What build_contradiction_issues(records, root) gives for the records the visited build
    // read (the texts it let go of included).
    QList<ContradictionIssue> issues(const QList<InstructionRecord>& records) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The thirteen fields in their order, as the command line prints them.
ordered_json issue_to_json(const ContradictionIssue& issue);
// The issues as dump_json writes the array of issue_to_json, and one line end, handed to
// `write` in pieces: the CLI's answer without a document tree of it.
void write_issues_json(const QList<ContradictionIssue>& issues,
                       const std::function<void(const QByteArray&)>& write);

}  // namespace leitkern
