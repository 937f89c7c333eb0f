#pragma once

#include <QString>

#include <optional>

namespace leitkern {

// The values of a contrast row and of its metrics. They are data: every interface shows,
// filters and writes them as their fixed texts, whatever the interface language. `None`
// stands for a field a placeholder row leaves empty.
enum class RowStatus { None, Equal, Reworded, LeftOnly, RightOnly };
enum class UnitKind { None, Heading, Rule, Code, Note };
enum class RowCheck { None, Loss, Extra, Format, Critical, Equivalent, Review };
enum class Light { Green, Yellow, Red };

// "equal", "heading", "möglicher Bedeutungsverlust", "gruen", ...; empty for `None`.
QString to_text(RowStatus status);
QString to_text(UnitKind kind);
QString to_text(RowCheck check);
QString to_text(Light light);

// The values these texts stand for; none for any other text.
std::optional<RowStatus> status_from_text(const QString& text);
std::optional<UnitKind> kind_from_text(const QString& text);
std::optional<RowCheck> check_from_text(const QString& text);
std::optional<Light> light_from_text(const QString& text);

}  // namespace leitkern
