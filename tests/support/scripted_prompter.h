#pragma once

#include "app/prompter.h"

#include <QList>
#include <QQueue>
#include <QString>

// Answers questions from a queue (yes when the queue is empty, unless told otherwise) and
// records everything it was asked or told, so tests can assert on titles and texts.
class ScriptedPrompter : public leitkern::Prompter {
public:
    struct Entry {
        QString kind;  // "question", "choice", "info", "warning", "error", "folder", "save"
        QString title;
        QString text;
    };

    QQueue<bool> answers;
    bool default_answer = true;
    QQueue<QString> folders;     // answers for choose_folder ("" = cancel)
    QQueue<QString> save_files;  // answers for choose_save_file ("" = cancel)
    QList<Entry> log;
    QQueue<int> choices;                 // answers for ask_choice (empty: the safe answer)
    QStringList safe_default_questions;  // texts of the questions whose default is "no"

    bool ask_yes_no_default_no(const QString& title, const QString& text) override;
    int ask_choice(const QString& title, const QString& text, const QStringList& answers,
                   int safe_answer) override;

    bool ask_yes_no(const QString& title, const QString& text) override;
    void inform(const QString& title, const QString& text) override;
    void warn(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    QString choose_folder(const QString& title, const QString& start_dir) override;
    QString choose_save_file(const QString& title, const QString& start_dir, const QString& initial_name,
                             const QString& default_suffix, const QStringList& filters) override;

    QStringList kinds() const;
    const Entry* last(const QString& kind) const;
};
