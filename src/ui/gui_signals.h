#pragma once

#include <QObject>

namespace leitkern {

// The signals of the window controller. They live in a base class of their own because a
// Q_OBJECT class carries Qt's static tr(const char*, ...), which would swallow every call of
// the controller's own two-language tr("Deutsch", "English") with plain string literals.
class GuiSignals : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // A record was loaded into the editor (tree selection, first record, refresh, language
    // switch, reload): every file-dependent view shows it now.
    void record_loaded();
    // The current record's stored text changed on disk and in memory (save or reload).
    void record_text_changed();
    // The window content was torn down and built again (language switch).
    void ui_rebuilt();
};

}  // namespace leitkern
