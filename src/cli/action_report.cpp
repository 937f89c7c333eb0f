/*
 * Turns an action's outcome into printed output with an exit status, or into a thrown
 * CommandFailure carrying the message.
 */
#include "cli/action_report.h"

namespace leitkern::cli {

int report_action(Context& ctx, const FixedPrompter& prompter, const ActionOutcome& outcome,
                  const CorrectionStore& store)
{
    if (outcome.done()) {
        if (outcome.refresh) {
            store.cleanup_old_corrections();
            ctx.rebuild_catalogue();
        }
        ctx.print_line(outcome.correction_id);
        return EXIT_OK;
    }
    const QList<FixedPrompter::Message>& messages = prompter.messages();
    // Only a question that is the last message counts; a cancellation after any other message
    // falls through to the throws below.
    if (outcome.kind == ActionOutcome::Kind::Cancelled && !messages.isEmpty() &&
        messages.last().kind == QLatin1String("question")) {
        ctx.print_line(messages.last().text);
        return EXIT_FAILURE_;
    }
    if (!outcome.error_text.isEmpty())
        throw CommandFailure{outcome.error_text};
    throw CommandFailure{QStringLiteral("Nichts geaendert.")};
}

}  // namespace leitkern::cli
