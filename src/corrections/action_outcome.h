#pragma once

#include "app/prompter.h"

#include <QString>

#include <functional>

namespace leitkern {

// What a correction action (apply, undo, stage, adopt) did, for its caller. The action shows
// its own questions, refusals and error boxes; the parts that must come after the caller's
// refresh (status text, final information box) are handed back here.
struct ActionOutcome {
    enum class Kind {
        Done,       // files and history written
        Cancelled,  // a question was answered with no, or there was nothing to do
        Refused,    // stopped with an information or error box before anything was written
        Failed,     // a file-system failure; partial work stays on disk
    };
    Kind kind = Kind::Cancelled;
    QString correction_id;
    bool refresh = false;          // re-read every file (refresh_all_data)
    bool history_changed = false;  // at least the history list needs re-rendering
    // Why the action was refused or failed: filled whenever kind is Refused or Failed, with
    // the text the prompter was shown, so callers need not read the prompter back.
    QString error_text;
    QString status_text;  // for the status bar; empty: leave it alone
    QString info_title;   // information box to show last; empty: none
    QString info_text;

    bool done() const { return kind == Kind::Done; }
};

// Runs the tail of a finished action in the order the window needs it: refresh, status
// text, final information box. `refresh` is called only when the outcome asks for it.
void finish_action(const ActionOutcome& outcome, Prompter& prompter, const std::function<void()>& refresh,
                   const std::function<void(const QString&)>& set_status);

// Shows `text` in an error box (or an information box with `as_info`) and returns the
// outcome of kind `kind` carrying it.
ActionOutcome stop_action(ActionOutcome::Kind kind, Prompter& prompter, const QString& title,
                          const QString& text, bool as_info = false);

}  // namespace leitkern
