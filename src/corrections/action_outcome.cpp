/*
 * Closes a correction action: stop_action shows a refusal or failure at once and returns it as an
 * outcome, while finish_action plays out what a Done outcome kept for after the refresh and
 * ignores other kinds.
 */
#include "corrections/action_outcome.h"

namespace leitkern {

void finish_action(const ActionOutcome& outcome, Prompter& prompter, const std::function<void()>& refresh,
                   const std::function<void(const QString&)>& set_status)
{
    if (!outcome.done())
        return;
    if (outcome.refresh && refresh)
        refresh();
    if (!outcome.status_text.isEmpty() && set_status)
        set_status(outcome.status_text);
    if (!outcome.info_title.isEmpty())
        prompter.inform(outcome.info_title, outcome.info_text);
}

ActionOutcome stop_action(ActionOutcome::Kind kind, Prompter& prompter, const QString& title,
                          const QString& text, bool as_info)
{
    if (as_info)
        prompter.inform(title, text);
    else
        prompter.error(title, text);
    // refresh stays false and the status and info texts stay empty, so only error_text carries the
    // message.
    ActionOutcome outcome;
    outcome.kind = kind;
    outcome.error_text = text;
    return outcome;
}

}  // namespace leitkern
