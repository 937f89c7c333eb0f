/*
 * Converts the enums of contrast rows and metrics to their fixed texts and back. The to_text
 * overloads are the only place where the texts are written; the reverse functions search a list of
 * candidates by calling to_text on each, so a changed text takes effect in both directions at
 * once.
 */
#include "contrast/contrast_values.h"

#include <initializer_list>

namespace leitkern {

QString to_text(RowStatus status)
{
    // There is no default case, so compilers that check enum switches can point out a newly added
    // value that has no text yet.
    switch (status) {
    case RowStatus::Equal:
        return QStringLiteral("equal");
    case RowStatus::Reworded:
        return QStringLiteral("reworded");
    case RowStatus::LeftOnly:
        return QStringLiteral("left-only");
    case RowStatus::RightOnly:
        return QStringLiteral("right-only");
    case RowStatus::None:
        break;
    }
    return QString();
}

QString to_text(UnitKind kind)
{
    switch (kind) {
    case UnitKind::Heading:
        return QStringLiteral("heading");
    case UnitKind::Rule:
        return QStringLiteral("rule");
    case UnitKind::Code:
        return QStringLiteral("code");
    case UnitKind::Note:
        return QStringLiteral("note");
    case UnitKind::None:
        break;
    }
    return QString();
}

// Some of these texts hold umlauts, so the source must be read as UTF-8 for them to match stored
// ones.
QString to_text(RowCheck check)
{
    switch (check) {
    case RowCheck::Loss:
        return QStringLiteral("möglicher Bedeutungsverlust");
    case RowCheck::Extra:
        return QStringLiteral("Zusatzregel");
    case RowCheck::Format:
        return QStringLiteral("Format erhalten");
    case RowCheck::Critical:
        return QStringLiteral("kritische Details prüfen");
    case RowCheck::Equivalent:
        return QStringLiteral("gleichwertig");
    case RowCheck::Review:
        return QStringLiteral("gleichwertig prüfen");
    case RowCheck::None:
        break;
    }
    return QString();
}

QString to_text(Light light)
{
    switch (light) {
    case Light::Green:
        return QStringLiteral("gruen");
    case Light::Yellow:
        return QStringLiteral("gelb");
    case Light::Red:
        return QStringLiteral("rot");
    }
    // Light has no None; this is reached only by a number outside its enumerators.
    return QString();
}

namespace {

// The type of Value picks the to_text overload. The comparison is exact: "rot" fails against Green
// and Yellow and returns Red, while "Rot" returns nullopt.
template <typename Value>
std::optional<Value> value_of(const QString& text, std::initializer_list<Value> values)
{
    for (const Value value : values)
        if (to_text(value) == text)
            return value;
    return std::nullopt;
}

}  // namespace

std::optional<RowStatus> status_from_text(const QString& text)
{
    // None is left out, so an empty text gives nullopt instead of RowStatus::None. A new status
    // must be added to this list as well as to to_text, or its text cannot be read back.
    return value_of(text, {RowStatus::Equal, RowStatus::Reworded, RowStatus::LeftOnly, RowStatus::RightOnly});
}

std::optional<UnitKind> kind_from_text(const QString& text)
{
    return value_of(text, {UnitKind::Heading, UnitKind::Rule, UnitKind::Code, UnitKind::Note});
}

std::optional<RowCheck> check_from_text(const QString& text)
{
    return value_of(text, {RowCheck::Loss, RowCheck::Extra, RowCheck::Format, RowCheck::Critical,
                           RowCheck::Equivalent, RowCheck::Review});
}

std::optional<Light> light_from_text(const QString& text)
{
    return value_of(text, {Light::Green, Light::Yellow, Light::Red});
}

}  // namespace leitkern
