/*
 * Puts the program's questions to the user through modal message boxes and file dialogs and
 * returns the answers as plain values. The parent window and the language are asked for at each
 * dialog, so both may change between calls. Closing a dialog without an answer gives No, the safe
 * answer or an empty path, depending on the kind of question.
 */
#include "ui/widget_prompter.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace leitkern {

WidgetPrompter::WidgetPrompter(std::function<QWidget*()> parent, std::function<Lang()> lang)
    : parent_(std::move(parent)), lang_(std::move(lang))
{
}

// Without a language function the buttons are English.
bool WidgetPrompter::german() const
{
    return lang_ && lang_() == Lang::De;
}

bool WidgetPrompter::yes_no(const QString& title, const QString& text, bool default_yes)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    parent_ ? parent_() : nullptr);
    box.setDefaultButton(default_yes ? QMessageBox::Yes : QMessageBox::No);
    // Escape and closing the box count as No even where Yes is the default button, so only a
    // deliberate Yes returns true.
    box.setEscapeButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(german() ? QStringLiteral("&Ja") : QStringLiteral("&Yes"));
    box.button(QMessageBox::No)->setText(german() ? QStringLiteral("&Nein") : QStringLiteral("&No"));
    return box.exec() == QMessageBox::Yes;
}

bool WidgetPrompter::ask_yes_no(const QString& title, const QString& text)
{
    return yes_no(title, text, true);
}

bool WidgetPrompter::ask_yes_no_default_no(const QString& title, const QString& text)
{
    return yes_no(title, text, false);
}

// Returns the index of the chosen answer in answers. The buttons are collected in the same order,
// so that the clicked one can be looked up.
int WidgetPrompter::ask_choice(const QString& title, const QString& text, const QStringList& answers,
                               int safe_answer)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent_ ? parent_() : nullptr);
    QList<QAbstractButton*> buttons;
    for (const QString& answer : answers)
        buttons << box.addButton(answer, QMessageBox::ActionRole);
    // A safe_answer outside the list, such as -1, sets neither a default nor an escape button.
    if (safe_answer >= 0 && safe_answer < buttons.size()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.at(safe_answer)));
        box.setEscapeButton(buttons.at(safe_answer));
    }
    box.exec();
    const int chosen = buttons.indexOf(box.clickedButton());
    // If none of the listed buttons was clicked, the lookup gives -1 and safe_answer is returned
    // as it was passed, even when it is no valid index.
    return chosen >= 0 ? chosen : safe_answer;
}

void WidgetPrompter::message(int icon, const QString& title, const QString& text)
{
    // icon carries a QMessageBox::Icon value as an int, so callers must pass one of those.
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, text, QMessageBox::Ok,
                    parent_ ? parent_() : nullptr);
    box.exec();
}

void WidgetPrompter::inform(const QString& title, const QString& text)
{
    message(QMessageBox::Information, title, text);
}

void WidgetPrompter::warn(const QString& title, const QString& text)
{
    message(QMessageBox::Warning, title, text);
}

void WidgetPrompter::error(const QString& title, const QString& text)
{
    message(QMessageBox::Critical, title, text);
}

QString WidgetPrompter::choose_folder(const QString& title, const QString& start_dir)
{
    const QString folder = QFileDialog::getExistingDirectory(parent_ ? parent_() : nullptr, title, start_dir,
                                                             QFileDialog::ShowDirsOnly);
    // Qt reports paths with forward slashes; they are turned into the platform's form for the
    // caller. A cancelled dialog gives an empty string.
    return folder.isEmpty() ? QString() : QDir::toNativeSeparators(folder);
}

QString WidgetPrompter::choose_save_file(const QString& title, const QString& start_dir,
                                         const QString& initial_name, const QString& default_suffix,
                                         const QStringList& filters)
{
    QFileDialog dialog(parent_ ? parent_() : nullptr, title, start_dir);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    QString suffix = default_suffix;
    // Both ".txt" and "txt" are accepted and end up as "txt".
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    // Qt appends this suffix when the user types a name without one.
    dialog.setDefaultSuffix(suffix);
    if (!initial_name.isEmpty())
        dialog.selectFile(initial_name);
    // Cancelling gives an empty string, the same signal as in choose_folder().
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

}  // namespace leitkern
