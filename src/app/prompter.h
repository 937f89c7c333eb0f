#pragma once

#include <QString>
#include <QStringList>

namespace leitkern {

// Every modal question, message and file dialog goes through this interface, so the
// window, the command line (--yes) and tests can each answer it in their own way.
class Prompter {
public:
    virtual ~Prompter() = default;

    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    // A yes/no question whose "yes" loses work: Enter and Escape answer "no".
    virtual bool ask_yes_no_default_no(const QString& title, const QString& text);
    // A question with several answers; returns the index into `answers` of the one chosen.
    // `safe_answer` is the one Enter and Escape give and the one a prompter without a user
    // gives.
    virtual int ask_choice(const QString& title, const QString& text, const QStringList& answers,
                           int safe_answer);
    virtual void inform(const QString& title, const QString& text) = 0;
    virtual void warn(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;

    // An empty result means the user cancelled.
    virtual QString choose_folder(const QString& title, const QString& start_dir);
    // `filters` are Qt filter strings ("Markdown (*.md)"); empty result: cancelled.
    virtual QString choose_save_file(const QString& title, const QString& start_dir,
                                     const QString& initial_name, const QString& default_suffix,
                                     const QStringList& filters);
};

// Answers every question with a fixed value and keeps what it was told; the command line
// uses it with `yes` from --yes, tests use ScriptedPrompter in tests/support.
class FixedPrompter : public Prompter {
public:
    explicit FixedPrompter(bool yes) : yes_(yes) {}

    bool ask_yes_no(const QString& title, const QString& text) override;
    void inform(const QString& title, const QString& text) override;
    void warn(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;

    struct Message {
        QString kind;  // "question", "info", "warning", "error"
        QString title;
        QString text;
    };
    const QList<Message>& messages() const { return messages_; }

private:
    bool yes_;
    QList<Message> messages_;
};

}  // namespace leitkern
