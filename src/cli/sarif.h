#pragma once

#include "app/json_io.h"
#include "catalogue/catalogue.h"
#include "contrast/audit.h"
#include "corrections/rules.h"

#include <QList>
#include <QString>

namespace leitkern::cli {

// SARIF 2.1.0 logs for code-scanning views. Files are named by URIs relative to the
// instruction root, whose own URI is given as the base "%SRCROOT%".

// One rule per contradiction rule that found something (its German title, the
// recommendation as help), one result of level "warning" per issue with a location per
// evidence line.
ordered_json issues_sarif(const QList<ContradictionIssue>& issues, const QList<InstructionRecord>& records,
                          const QString& root);

// One result per file whose light is "rot" (level "error") or "gelb" (level "warning").
ordered_json audit_sarif(const QList<AuditRow>& rows, const QString& root);

}  // namespace leitkern::cli
