#include "cli/action_report.h"

namespace leitkern::cli {

QString failure_text(const FixedPrompter& prompter, const QString& error_text)
{
    if (!error_text.isEmpty())
        return error_text;
    const QList<FixedPrompter::Message>& messages = prompter.messages();
    for (auto it = messages.crbegin(); it != messages.crend(); ++it)
        if (it->kind != QLatin1String("question"))
            return it->text;
    return QStringLiteral("Nichts geaendert.");
}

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
    if (outcome.kind == ActionOutcome::Kind::Cancelled && !messages.isEmpty() &&
        messages.last().kind == QLatin1String("question")) {
        ctx.print_line(messages.last().text);
        return EXIT_FAILURE_;
    }
    throw CommandFailure{failure_text(prompter, outcome.error_text)};
}

}  // namespace leitkern::cli
