#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace leitkern {

// The three built-in open questions, German in both languages.
const QStringList& QUESTIONS();

// The "Rückfragen" tab: the open questions, read-only. Its content never changes.
class QuestionsTab : public QPlainTextEdit {
public:
    explicit QuestionsTab(QWidget* parent = nullptr);
};

}  // namespace leitkern
