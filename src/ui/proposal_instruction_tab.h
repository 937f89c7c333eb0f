#pragma once

#include <QPlainTextEdit>

namespace leitkern {

// The "Vorschlags-Anweisung" tab: the proposal instruction as plain text (the Markdown is
// shown as written), read-only.
class ProposalInstructionTab : public QPlainTextEdit {
public:
    explicit ProposalInstructionTab(const QString& text, QWidget* parent = nullptr);
};

}  // namespace leitkern
