#pragma once

#include "app/prompter.h"
#include "corrections/action_outcome.h"
#include "corrections/correction_store.h"
#include "corrections/rules.h"

#include <QString>

namespace leitkern {

// True when `text` has a Markdown heading (level 1 to 6) whose text is `heading`, ignoring
// letter case (simple case folding) and white space around it. The white space after the
// number signs may span line ends, as it may in the regular expression this replaces:
// "^#{1,6}\s+" + escaped heading + "\s*$", multi-line, with "^"/"$" only at line feeds.
bool has_heading(const QString& text, const QString& heading);

// The text with the section appended: old text without trailing white space, an empty
// line, "## " + heading, the trimmed body, one line end.
QString text_with_section(const QString& text, const QString& heading, const QString& body);

// Appends the section unless the file already has that heading. Returns true when it wrote
// the file. Throws FileError, also for a file that holds NUL bytes (read_rewritable_text).
bool append_section_if_missing(const QString& path, const QString& heading, const QString& body);

// The review note's content for an issue whose action is "create_note".
QString review_note_text(const QString& correction_id, const ContradictionIssue& issue);
// Where the review note of `issue` goes now: in its note folder (created), named by the
// current time and the issue title, with "-2", "-3", ... when that name is taken.
QString review_note_path(const CorrectionStore& store, const ContradictionIssue& issue);
// Writes the review note into the issue's note folder and returns its path. Throws FileError.
QString create_review_note(const CorrectionStore& store, const QString& correction_id,
                           const ContradictionIssue& issue);

// Runs the recommendation of `issue` (nullptr: nothing selected) after asking. With
// `editor_dirty` the user is asked first whether to drop the unsaved editor changes.
ActionOutcome apply_selected_issue(const CorrectionStore& store, const ContradictionIssue* issue,
                                   bool editor_dirty, Prompter& prompter);

// Takes back the latest "applied" entry of the history after asking.
ActionOutcome undo_last_correction(const CorrectionStore& store, Prompter& prompter);

}  // namespace leitkern
