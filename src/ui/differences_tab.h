#pragma once

#include <QWidget>

class QTreeWidget;

namespace leitkern {

class InstructionGui;
struct InstructionRecord;

// The "Unterschiede" tab: every meaningful line of the current file, marked "gleich" when it
// also stands (in normal form) in a central file and "lokal" otherwise.
class DifferencesTab : public QWidget {
    Q_OBJECT

public:
    DifferencesTab(InstructionGui& gui, QWidget* parent = nullptr);

    // Shows the compare lines of `record`; empty for none or for a central file that has
    // not been saved or reloaded yet.
    void render(const InstructionRecord* record);
    QTreeWidget* table() const;

private:
    QTreeWidget* compare_;
};

}  // namespace leitkern
