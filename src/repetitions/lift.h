#pragma once

#include "app/disk_snapshot.h"
#include "app/prompter.h"
#include "app/result.h"
#include "catalogue/catalogue.h"
#include "corrections/action_outcome.h"
#include "corrections/correction_store.h"
#include "repetitions/repetitions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace leitkern {

// The section of the root's AGENTS.md that lifted rules go to, German in both languages
// like the central files themselves.
inline const QString LIFT_SECTION_HEADING = QStringLiteral("Aus Projekten übernommen");

// One file a lift changes, as it was when the lift was planned.
struct LiftTarget {
    QString path;           // absolute
    QString project;        // empty for the central file
    QList<int> lines;       // 1-based numbers of the lines removed, ascending; none for the central file
    DiskSnapshot snapshot;  // `exists` false: the central file is created
};

struct LiftPlan {
    QString row_id;
    RepeatKind kind = RepeatKind::Repeated;
    QString wording;             // the normal form of the rule lifted
    QString rule_line;           // the list line appended, e.g. "- Run the tests before every commit."
    LiftTarget central;          // the root's AGENTS.md
    QList<LiftTarget> projects;  // catalogue order

    // Every file the lift changes: the central file first, then the project files.
    QStringList paths() const;
};

// Whether `row` can be lifted at all: not for a "central" row, and not when an occurrence is
// a Markdown heading (a heading structures its file; removing it would merge two sections
// of the project, and as a list item it would be no rule).
bool can_lift(const RepeatRow& row);

// The wordings a user can pick for `row`, most frequent first: for a "same meaning" group
// each member's text as it stands in its first file, for a "repeated" row its one text.
// Nothing for a "central" row.
QStringList lift_wordings(const RepeatRow& row);

// Plans the lift of `row` from the projects of `catalogue` into the central file of `root`.
// `wording` picks one of lift_wordings(row) (compared by normal form); empty: the first.
// Every target file is read now and must still be what the catalogue read, hold no NUL
// byte and lie below the root without a link on the way; otherwise the error says why
// (in `lang`, "de" or "en"). Nothing is written.
Result<LiftPlan> plan_lift(const QString& root, const Catalogue& catalogue, const RepeatRow& row,
                           const QString& wording = {}, const QString& lang = QStringLiteral("de"));

// The confirmation question (title, text) in `lang`, listing every file the lift changes.
std::pair<QString, QString> lift_question(const LiftPlan& plan, const QString& lang);

// Carries out `plan` after asking lift_question through `prompter`: appends the rule line to
// the section LIFT_SECTION_HEADING of the central file (the section is added at the end when
// missing) and removes the planned lines, and nothing else, from the project files. Every
// touched file is backed up and the whole lift is one history entry, so undoing the last
// correction takes it back. Refused, with nothing written, when a target file has changed
// since the plan, holds NUL bytes, leads through a link or is `unsaved_editor_path` (the
// file open in the editor with unsaved changes; empty: none).
ActionOutcome apply_lift(const CorrectionStore& store, const LiftPlan& plan, const QString& lang,
                         const QString& unsaved_editor_path, Prompter& prompter);

// plan_lift and apply_lift in one: a failed plan is shown through `prompter` and refused.
ActionOutcome lift_repeat_row(const CorrectionStore& store, const Catalogue& catalogue, const RepeatRow& row,
                              const QString& wording, const QString& lang, const QString& unsaved_editor_path,
                              Prompter& prompter);

}  // namespace leitkern
