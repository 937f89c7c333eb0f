/*
 * Maps between the two-valued language and texts or codes, with English as the fallback in every
 * direction.
 */
#include "app/lang.h"

namespace leitkern {

QString pick(Lang lang, const QString& de, const QString& en)
{
    return lang == Lang::De ? de : en;
}

QString lang_code(Lang lang)
{
    return lang == Lang::De ? QStringLiteral("de") : QStringLiteral("en");
}

Lang lang_from_value(const QString& value)
{
    // "Deutsch", "de_AT" and "GER" give German; an empty value gives English.
    const QString lowered = value.toLower();
    return lowered.startsWith(QLatin1String("de")) || lowered.startsWith(QLatin1String("ger")) ? Lang::De
                                                                                               : Lang::En;
}

}  // namespace leitkern
