/*
 * Supplies fallback answers for prompts and a variant that needs no user: FixedPrompter logs each
 * message with its kind, in call order, and answers every yes-or-no question with the same preset
 * value.
 */
#include "app/prompter.h"

namespace leitkern {

bool Prompter::ask_yes_no_default_no(const QString& title, const QString& text)
{
    // Only title and text are passed on, so the answer is whatever ask_yes_no gives.
    return ask_yes_no(title, text);
}

int Prompter::ask_choice(const QString&, const QString&, const QStringList&, int safe_answer)
{
    // Nothing is shown here, so callers must pass an answer they can act on unasked.
    return safe_answer;
}

QString Prompter::choose_folder(const QString&, const QString&)
{
    return {};
}

QString Prompter::choose_save_file(const QString&, const QString&, const QString&, const QString&,
                                   const QStringList&)
{
    return {};
}

bool FixedPrompter::ask_yes_no(const QString& title, const QString& text)
{
    messages_.append({QStringLiteral("question"), title, text});
    return yes_;
}

void FixedPrompter::inform(const QString& title, const QString& text)
{
    messages_.append({QStringLiteral("info"), title, text});
}

void FixedPrompter::warn(const QString& title, const QString& text)
{
    messages_.append({QStringLiteral("warning"), title, text});
}

void FixedPrompter::error(const QString& title, const QString& text)
{
    messages_.append({QStringLiteral("error"), title, text});
}

}  // namespace leitkern
