#pragma once

#include "app/lang.h"
#include "app/prompter.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace leitkern {

// Questions, messages and file dialogs of the window: modal message boxes and dialogs over
// the main window. `lang` gives the language for the answer buttons.
class WidgetPrompter : public Prompter {
public:
    WidgetPrompter(std::function<QWidget*()> parent, std::function<Lang()> lang);

    bool ask_yes_no(const QString& title, const QString& text) override;
    bool ask_yes_no_default_no(const QString& title, const QString& text) override;
    int ask_choice(const QString& title, const QString& text, const QStringList& answers,
                   int safe_answer) override;
    void inform(const QString& title, const QString& text) override;
    void warn(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    QString choose_folder(const QString& title, const QString& start_dir) override;
    QString choose_save_file(const QString& title, const QString& start_dir, const QString& initial_name,
                             const QString& default_suffix, const QStringList& filters) override;

private:
    void message(int icon, const QString& title, const QString& text);
    bool german() const;
    bool yes_no(const QString& title, const QString& text, bool default_yes);

    std::function<QWidget*()> parent_;
    std::function<Lang()> lang_;
};

}  // namespace leitkern
