/*
 * Stands in for the user's dialogs: every prompt appends an entry to log and returns at once, and
 * those that need an answer take it from the front of a queue. Yes/no questions of both kinds
 * share one queue, so a test must enqueue the answers in the order the questions come.
 */
#include "scripted_prompter.h"

bool ScriptedPrompter::ask_yes_no(const QString& title, const QString& text)
{
    log.append({QStringLiteral("question"), title, text});
    return answers.isEmpty() ? default_answer : answers.dequeue();
}

// Logged as an ordinary "question" as well; only the extra list tells the two kinds apart. With an
// empty queue the result is still default_answer, so a test that wants "no" has to queue false or
// change that field.
bool ScriptedPrompter::ask_yes_no_default_no(const QString& title, const QString& text)
{
    safe_default_questions << text;
    return ask_yes_no(title, text);
}

// The parameter answers hides the member queue of the same name; the reply comes from choices.
int ScriptedPrompter::ask_choice(const QString& title, const QString& text, const QStringList& answers,
                                 int safe_answer)
{
    // The options are logged behind the text, for example "Save? [Yes|No]".
    log.append({QStringLiteral("choice"), title,
                text + QStringLiteral(" [") + answers.join(QLatin1Char('|')) + QLatin1Char(']')});
    return choices.isEmpty() ? safe_answer : choices.dequeue();
}

void ScriptedPrompter::inform(const QString& title, const QString& text)
{
    log.append({QStringLiteral("info"), title, text});
}

void ScriptedPrompter::warn(const QString& title, const QString& text)
{
    log.append({QStringLiteral("warning"), title, text});
}

void ScriptedPrompter::error(const QString& title, const QString& text)
{
    log.append({QStringLiteral("error"), title, text});
}

QString ScriptedPrompter::choose_folder(const QString& title, const QString& start_dir)
{
    log.append({QStringLiteral("folder"), title, start_dir});
    return folders.isEmpty() ? QString() : folders.dequeue();
}

QString ScriptedPrompter::choose_save_file(const QString& title, const QString& start_dir,
                                           const QString& initial_name, const QString&, const QStringList&)
{
    // Both suggestions share one text, for example "/tmp|a.md"; suffix and filters are not
    // recorded.
    log.append({QStringLiteral("save"), title, start_dir + QLatin1Char('|') + initial_name});
    return save_files.isEmpty() ? QString() : save_files.dequeue();
}

QStringList ScriptedPrompter::kinds() const
{
    QStringList out;
    for (const Entry& e : log)
        out << e.kind;
    return out;
}

// Searches from the newest entry back and gives null if the kind never occurred. The pointer
// refers into log, so a later prompt may invalidate it.
const ScriptedPrompter::Entry* ScriptedPrompter::last(const QString& kind) const
{
    for (auto it = log.crbegin(); it != log.crend(); ++it)
        if (it->kind == kind)
            return &*it;
    return nullptr;
}
