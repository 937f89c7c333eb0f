/*
 * Fills a read-only editor with the given text once, at construction, wrapping long lines to its
 * width.
 */
#include "ui/proposal_instruction_tab.h"

namespace leitkern {

ProposalInstructionTab::ProposalInstructionTab(const QString& text, QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setPlainText(text);
    setReadOnly(true);
}

}  // namespace leitkern
