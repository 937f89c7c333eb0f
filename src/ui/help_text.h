#pragma once

#include <QString>

namespace leitkern {

// The built-in manual as HTML: German for "de", English for every other language.
QString help_html(const QString& lang);

}  // namespace leitkern
