#pragma once

#include <QString>

namespace leitkern {

class InstructionGui;

// The toolbar's audit report export: asks for a target, then writes the same bytes as
// `leitkern-cli audit --format FORMAT`. `format` is "json", "csv" or "html".
void export_audit_report(InstructionGui& gui, const QString& format);

}  // namespace leitkern
