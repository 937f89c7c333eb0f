#pragma once

#include <QString>

namespace leitkern {

// The user-interface language. Only German and English exist; anything else reads as English.
enum class Lang { De, En };

// The German text in the German UI, the English one otherwise.
QString pick(Lang lang, const QString& de, const QString& en);

// "de" or "en", as the core functions and the language box take it.
QString lang_code(Lang lang);
// German when the lower-cased value begins with "de" or "ger", English otherwise.
Lang lang_from_value(const QString& value);

}  // namespace leitkern
