/*
 * Holds a fixed list of question texts and shows them in a text pane, joined into one text with a
 * blank line between them.
 */
#include "ui/questions_tab.h"

namespace leitkern {

const QStringList& QUESTIONS()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList questions = {
        QStringLiteral("Speicherort-Regel vs. App-Runtime: Soll die Trennung Codex-Artefakte nach E: und "
                       "App-Runtime nach %LOCALAPPDATA% explizit stehen?"),
        QStringLiteral("ASCII-Umschreibungen vs. echte Umlaute: Sollen die leitkernen Dateien selbst echte "
                       "Umlaute verwenden?"),
        QStringLiteral("Spezialregeln im Root: Soll die Orvik-Regel dort bleiben, ins Projekt oder in "
                       "APP-BAUEN.md?"),
    };
    return questions;
}

QuestionsTab::QuestionsTab(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A word wider than the pane is broken inside.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setPlainText(QUESTIONS().join(QStringLiteral("\n\n")));
    setReadOnly(true);
}

}  // namespace leitkern
