#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace leitkern {

// One built-in memory proposal. Language-dependent fields are read through proposal_label.
struct MemoryProposal {
    QString title_de;
    QString title_en;
    QString area_de;
    QString area_en;
    QString target;  // one or more file names joined by " / ", the same in both languages
    QString source_de;
    QString source_en;
    QString why_de;
    QString why_en;
    QString rule_de;
    QString rule_en;
    QString risk_de;
    QString risk_en;
};

// The six entries; an entry's index (0 to 5) is its identity.
const QList<MemoryProposal>& MEMORY_PROPOSAL_SETS();

// Shown when the instruction file beside the program is missing or unreadable.
extern const QString PROPOSAL_FALLBACK_INSTRUCTION;

// APP_DIR/internal/vorschlags-anweisung.md
QString PROPOSAL_INSTRUCTION_PATH();

// The file's text (read_text) when it can be read, otherwise the fallback text.
QString read_proposal_instruction();

// The field `base` + "_" + language: "de" reads the German field, any other language the
// English one. An unknown base name gives an empty text.
QString proposal_label(const MemoryProposal& entry, const QString& base, const QString& lang);

// The ".md" names of the entry's target text resolved to files directly in `root`
// (central names spelled as in the central file table), in order, without duplicates.
QStringList proposal_target_paths(const MemoryProposal& entry, const QString& root);
// Same over the current instruction root ROOT().
QStringList proposal_target_paths(const MemoryProposal& entry);

// Heading and body of the section an adoption appends; every body line ends with "\n".
// `accepted_at` is the moment the section is composed (now_local() in the program).
std::pair<QString, QString> proposal_section(const MemoryProposal& entry, const QString& lang,
                                             const QDateTime& accepted_at);
std::pair<QString, QString> proposal_section(const MemoryProposal& entry, const QString& lang);

}  // namespace leitkern
