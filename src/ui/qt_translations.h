#pragma once

#include <QString>

namespace leitkern {

// Qt's own texts (standard buttons, file and folder dialogs, context menus) in the UI
// language, from the translations installed with Qt.
class QtTranslations {
public:
    // Installs Qt's translation for `lang` ("de" or "en") in place of the previous one.
    // English needs none. Returns false when a translation was needed but not found.
    static bool apply(const QString& lang);
    // The language whose Qt translation is installed; empty for none.
    static QString installed();
};

}  // namespace leitkern
